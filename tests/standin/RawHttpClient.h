#pragma once

#include <string>
#include <utility>
#include <vector>

/** An answer exactly as it came off the socket, taken apart. */
struct RawResponse
{
    /** The value of the first header of that name (any case), empty when there is none. */
    std::string getHeader (const std::string& name) const;

    int countHeaders (const std::string& name) const;

    /** Every byte received, up to the server closing the connection. */
    std::string received;

    /** True when a status line, headers and the whole body that Content-Length announced came. */
    bool complete = false;

    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

/** One request as it goes on the wire: Host and "Connection: close" are added, and
    Content-Length when there is a body. */
std::string makeRequestText (const std::string& method,
                             const std::string& target,
                             const std::vector<std::pair<std::string, std::string>>& headers = {},
                             const std::string& body = {});

/** Sends the bytes to 127.0.0.1:port and reads until the server closes the connection. */
RawResponse sendRawRequest (int port, const std::string& requestText);
