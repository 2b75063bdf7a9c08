/*
 * A small blocking HTTP/1.1 client on POSIX sockets. makeRequestText builds the exact request
 * bytes. sendRawRequest writes them to the loopback port and reads until the peer closes or a
 * receive times out. parseResponse then splits the bytes into status, headers and body. Nothing is
 * decoded: a chunked body keeps its chunk-size lines in body, and complete is true only when a
 * single Content-Length header matches the body length.
 */
#include "RawHttpClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{
    bool namesMatch (const std::string& a, const std::string& b)
    {
        // Passing both ends to std::equal also compares lengths, so a name that is only a prefix
        // of another never matches.
        return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (unsigned char x, unsigned char y)
        {
            return std::tolower (x) == std::tolower (y);
        });
    }

    void parseResponse (RawResponse& response)
    {
        const auto headEnd = response.received.find ("\r\n\r\n");

        // Without a blank line or the "HTTP/1.1 " prefix, the response keeps status 0, no headers,
        // an empty body and complete false, while received still holds the bytes.
        if (headEnd == std::string::npos || response.received.compare (0, 9, "HTTP/1.1 ") != 0)
            return;

        // The status is the three characters right after "HTTP/1.1 ".
        response.status = std::stoi (response.received.substr (9, 3));

        // Header parsing starts just past the status line's CRLF.
        auto lineStart = response.received.find ("\r\n") + 2;

        // Each pass takes one header line. The last header ends at headEnd, so the next start of
        // headEnd + 2 stops the loop before the blank line.
        while (lineStart < headEnd + 2)
        {
            const auto lineEnd = response.received.find ("\r\n", lineStart);
            const auto line = response.received.substr (lineStart, lineEnd - lineStart);
            const auto colon = line.find (':');
            // Spaces after the colon are skipped but trailing ones are kept. A header with nothing
            // after the colon gets an empty value.
            const auto valueStart = line.find_first_not_of (' ', colon + 1);

            response.headers.emplace_back (line.substr (0, colon),
                                           valueStart == std::string::npos ? std::string() : line.substr (valueStart));
            lineStart = lineEnd + 2;
        }

        // Everything after the blank line is kept as the body, including chunk framing.
        response.body = response.received.substr (headEnd + 4);
        // With "Content-Length: 10" and 10 body bytes, complete is true. A second Content-Length
        // header, or a body cut short, makes it false.
        response.complete = response.countHeaders ("Content-Length") == 1
                         && response.getHeader ("Content-Length") == std::to_string (response.body.size());
    }
}

std::string RawResponse::getHeader (const std::string& name) const
{
    for (const auto& [headerName, value] : headers)
        if (namesMatch (headerName, name))
            return value;

    return {};
}

int RawResponse::countHeaders (const std::string& name) const
{
    return static_cast<int> (std::count_if (headers.begin(), headers.end(),
                                            [&] (const auto& header) { return namesMatch (header.first, name); }));
}

std::string makeRequestText (const std::string& method,
                             const std::string& target,
                             const std::vector<std::pair<std::string, std::string>>& headers,
                             const std::string& body)
{
    // "Connection: close" asks the server to end the connection after answering, which is what
    // ends the read loop.
    auto text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";

    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";

    // An empty body gets no Content-Length line at all.
    if (! body.empty())
        text += "Content-Length: " + std::to_string (body.size()) + "\r\n";

    return text + "\r\n" + body;
}

RawResponse sendRawRequest (int port, const std::string& requestText)
{
    RawResponse response;
    const auto socketHandle = ::socket (AF_INET, SOCK_STREAM, 0);

    if (socketHandle < 0)
        return response;

    // A 20-second receive timeout makes a silent server end the read with whatever came so far,
    // instead of blocking forever.
    timeval timeout { 20, 0 };
    ::setsockopt (socketHandle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons (static_cast<uint16_t> (port));
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

    if (::connect (socketHandle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
    {
        for (std::size_t sent = 0; sent < requestText.size();)
        {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
            // Partial sends resume from the offset already sent.
            const auto numSent = ::send (socketHandle, requestText.data() + sent, requestText.size() - sent, MSG_NOSIGNAL);

            if (numSent <= 0)
                break;

            sent += static_cast<std::size_t> (numSent);
        }

        char buffer[65536];

        for (;;)
        {
            const auto numRead = ::recv (socketHandle, buffer, sizeof (buffer), 0);

            // 0 means the peer closed, and a negative value means an error or the timeout; either
            // one ends reading.
            if (numRead <= 0)
                break;

            response.received.append (buffer, static_cast<std::size_t> (numRead));
        }

        // Parsing runs only after a successful connect. A failed connect returns a default
        // response with empty received and status 0.
        parseResponse (response);
    }

    ::close (socketHandle);
    return response;
}
