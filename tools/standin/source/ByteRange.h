#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace standin
{

/** A byte range that a request asked for, resolved against the size of the file served. */
struct ByteRange
{
    std::uint64_t first = 0;

    /** Inclusive, and no further than the last byte of the file. */
    std::uint64_t last = 0;

    /** False when the range starts at or past the end of the file (or the file is empty). */
    bool satisfiable = false;
};

/** Reads one range of a Range header value: "bytes=first-last", "bytes=first-" or
    "bytes=-suffixLength". Empty when the value is none of these. */
std::optional<ByteRange> parseByteRange (const std::string& headerValue, std::uint64_t fileSize);

/** The whole file as a range, for an answer that needs one when none was asked for. */
ByteRange wholeFileRange (std::uint64_t fileSize);

} // namespace standin
