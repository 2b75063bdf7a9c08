#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** One answer that a test scripts for the stand-in service.

    Make one with a factory, then refine it with the with...() calls, each of which returns
    a changed copy:

        StandInAnswer::fixed (500, R"({"error": "disk full"})")
        StandInAnswer::range().withTotal ("*").withDelay (std::chrono::milliseconds (200))
        StandInAnswer::normal().withoutHeader ("Content-Range")

    wholeFile() and range() shape download answers; at the other endpoints they act as
    normal(). The answer's headers are built first (status, Content-Type, Content-Range), then the
    removals and then the additions below are applied, matching names without regard to case.
    Content-Length always follows the body actually prepared (see cutAfter()), and a non-empty
    body always carries a Content-Type.
*/
struct StandInAnswer
{
    enum class Kind
    {
        normal,     // what the endpoint does when nothing is scripted
        fixed,      // exactly the given status and body
        wholeFile,  // download: the whole result, whatever range was asked
        range,      // download: 206 with the range asked, even without a Range header
        drop        // the connection is closed without any answer
    };

    /** The endpoint's ordinary behaviour. */
    static StandInAnswer normal();

    /** Exactly this status and body, sent as application/json unless a header replaces it. */
    static StandInAnswer fixed (int status, std::string body = {});

    /** Download: the whole result as application/octet-stream with this status and no
        Content-Range, whether or not a Range was asked for. */
    static StandInAnswer wholeFile (int status = 200);

    /** Download: 206 with the bytes asked for and "Content-Range: bytes a-b/total"; a range
        that starts at or past the end of the result gets 416 with a Content-Range of "bytes *"
        followed by "/" and the total. Without a Range header the whole result is taken as
        the range asked. */
    static StandInAnswer range();

    /** Reads the request whole, then closes the connection without writing a byte. */
    static StandInAnswer drop();

    /** Adds a header, replacing any that the answer would carry under the same name. */
    StandInAnswer withHeader (std::string name, std::string value) const;

    /** Leaves out a header that the answer would otherwise carry, e.g. "Content-Range". */
    StandInAnswer withoutHeader (std::string name) const;

    /** Waits this long after the request has been read before answering (or dropping).
        Stopping the service ends the wait early. */
    StandInAnswer withDelay (std::chrono::milliseconds delay) const;

    /** Download (normal, range, wholeFile): serves this many bytes from the first byte of
        the range (or of the file) instead of the span asked, at most up to the end of the
        result. Content-Range, when sent, names the bytes actually served. */
    StandInAnswer withBodyLength (std::size_t numBytes) const;

    /** Download (normal, range): the text after the "/" of Content-Range, e.g. "*". */
    StandInAnswer withTotal (std::string totalText) const;

    /** Announces the whole body in Content-Length but closes the connection after sending
        only this many of its bytes. With a pause, the bytes sent wait that long for the client
        before the connection closes, as on a network where the break comes later than the
        first bytes: the client is then already reading the body when it meets the cut.
        Stopping the service does not cut the pause short. */
    StandInAnswer cutAfter (std::size_t numBytesSent,
                            std::chrono::milliseconds pauseBeforeClosing = std::chrono::milliseconds (0)) const;

    /** Sends the body without a Content-Length, in chunks, and after it the filler over and
        over, as a body that does not end: until the client closes the connection, the service
        stops, or this much time has passed, when the body is ended properly. */
    StandInAnswer withEndlessTail (std::string filler, std::chrono::milliseconds duration) const;

    Kind kind = Kind::normal;
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> addedHeaders;
    std::vector<std::string> removedHeaders;
    std::chrono::milliseconds delay { 0 };
    std::optional<std::size_t> bodyLength;
    std::optional<std::string> totalText;
    std::optional<std::size_t> bytesBeforeCut;
    std::chrono::milliseconds pauseBeforeCut { 0 };
    std::string endlessFiller;
    std::chrono::milliseconds endlessDuration { 0 };
};
