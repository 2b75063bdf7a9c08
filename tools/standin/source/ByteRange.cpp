/*
 * Turns one Range header value into a ByteRange limited to the size of the file served.
 * parseByteRange handles the three forms: malformed text gives an empty result, and a start at or
 * past the end gives an unsatisfiable range. readNumber does the digit parsing with an overflow
 * check, and wholeFileRange gives the range used when none was asked for.
 */
#include "ByteRange.h"

#include <algorithm>
#include <limits>

namespace standin
{

namespace
{
    /** Reads the decimal digits at the start of text, which must all be digits. */
    std::optional<std::uint64_t> readNumber (const std::string& text)
    {
        if (text.empty())
            return {};

        std::uint64_t value = 0;

        for (const auto c : text)
        {
            if (c < '0' || c > '9')
                return {};

            const auto digit = static_cast<std::uint64_t> (c - '0');

            // Refuses any number that would not fit in 64 bits, so an oversized value makes the
            // whole header unreadable.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                return {};

            value = value * 10 + digit;
        }

        return value;
    }
}

std::optional<ByteRange> parseByteRange (const std::string& headerValue, std::uint64_t fileSize)
{
    const std::string unit = "bytes=";

    if (headerValue.compare (0, unit.size(), unit) != 0)
        return {};

    const auto rangeText = headerValue.substr (unit.size());
    const auto dash = rangeText.find ('-');

    if (dash == std::string::npos)
        return {};

    const auto firstText = rangeText.substr (0, dash);
    const auto lastText = rangeText.substr (dash + 1);

    if (firstText.empty())
    {
        const auto suffixLength = readNumber (lastText);

        if (! suffixLength)
            return {};

        if (*suffixLength == 0 || fileSize == 0)
            return ByteRange {};

        // A suffix longer than the file takes the whole file: "bytes=-2000" on a file of 1000
        // bytes gives 0-999, and "bytes=-500" gives 500-999.
        return ByteRange { fileSize - std::min (*suffixLength, fileSize), fileSize - 1, true };
    }

    const auto first = readNumber (firstText);

    if (! first)
        return {};

    // An open end such as "bytes=100-" runs to the largest value and is clamped below, so a file
    // of 1000 bytes gives 100-999.
    auto last = std::numeric_limits<std::uint64_t>::max();

    if (! lastText.empty())
    {
        const auto lastAsked = readNumber (lastText);

        if (! lastAsked || *lastAsked < *first)
            return {};

        last = *lastAsked;
    }

    // An unsatisfiable range keeps its start in both fields for the 416 answer to report.
    if (*first >= fileSize)
        return ByteRange { *first, *first, false };

    return ByteRange { *first, std::min (last, fileSize - 1), true };
}

ByteRange wholeFileRange (std::uint64_t fileSize)
{
    // An empty file has no last byte, so it gets the default unsatisfiable range.
    if (fileSize == 0)
        return {};

    return { 0, fileSize - 1, true };
}

} // namespace standin
