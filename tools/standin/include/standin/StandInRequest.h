#pragma once

#include "StandInEndpoint.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** One request as the stand-in service received it, with the status it answered. */
struct StandInRequest
{
    /** The first value of the named header, matching the name without regard to case;
        empty when the request had no such header. */
    std::string getHeader (const std::string& name) const;

    bool hasHeader (const std::string& name) const;

    std::string method;

    /** The request target exactly as it stood on the request line, e.g. "/jobs/42". */
    std::string target;

    /** The target's path with percent-escapes decoded, as it was routed. */
    std::string path;

    /** The endpoint that answered; empty for a path that none of them serves (answered 404). */
    std::optional<StandInEndpoint> endpoint;

    /** Every header line of the request, with names spelt as the client sent them, grouped by
        name in case-insensitive alphabetical order (the HTTP library keeps no arrival order). */
    std::vector<std::pair<std::string, std::string>> headers;

    /** The body's raw bytes whatever its Content-Type, after any chunked transfer coding,
        and any gzip or deflate Content-Encoding, has been undone. */
    std::string body;

    /** When the request had been read whole. */
    std::chrono::steady_clock::time_point receivedAt;

    /** The status of the answer, or 0 when the connection was dropped without one. */
    int answerStatus = 0;
};
