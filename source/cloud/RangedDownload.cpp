/*
 * Fetches a finished job's result as a series of 64 KiB Range requests. It appends each 206 body,
 * posts progress, and retries a whole attempt from byte zero up to three times. If the first
 * request gets a 200 answer, the whole body is taken at once. Each attempt ends as complete,
 * failed, empty whole file or window closed, and only a failed attempt is retried.
 * parseLeadingInt64 reads the total size from the Content-Range header, saturating at the int64
 * limits.
 */
#include "RangedDownload.h"

#include "JobThreads.h"
#include "StatusLine.h"
#include "WorkerMessages.h"

#include <limits>

namespace
{
    // Each request asks for this many bytes: first "bytes=0-65535", then "bytes=65536-131071", and
    // so on.
    constexpr juce::int64 rangeSpan = 65536;
    constexpr int attemptLimit = 3;
    // 25 × 1024 × 1024 bytes. The size is checked after each piece that did not complete the
    // download.
    constexpr juce::int64 sizeCap = 26214400;
    constexpr int connectionTimeoutMs = 15000;
    constexpr int redirectLimit = 5;

    juce::String progressText (juce::int64 received, juce::int64 total)
    {
        auto text = "Downloading: " + juce::File::descriptionOfSizeInBytes (received);

        // An unknown total (-1) or a total of zero shows only the bytes received.
        if (total >= 1)
            text << " / " << juce::File::descriptionOfSizeInBytes (total);

        return text;
    }

    /** The file size after the last "/" of a Content-Range value, or -1 when it names none. */
    juce::int64 totalFromContentRange (const juce::String& contentRange)
    {
        if (contentRange.isEmpty() || ! contentRange.containsChar ('/'))
            return -1;

        // For example, "bytes 0-65535/1000000" gives 1000000.
        return parseLeadingInt64 (contentRange.substring (contentRange.lastIndexOfChar ('/') + 1));
    }

    /** Whether an answer's body, read to its end, came whole: the transport reported no
        failure, and the body is not shorter than the Content-Length that the answer declared.
        The declared length counts only while no content coding stands between it and the
        bytes read. libcurl reports a connection that closed early as an error; WinINet only
        ends the body early, which the declared length shows. */
    bool arrivedWhole (const JobThreads::Stream& stream, juce::int64 declaredLength,
                       const juce::StringPairArray& responseHeaders, std::size_t bodySize)
    {
        if (stream.isError())
            return false;

        const auto contentCoding = responseHeaders["Content-Encoding"].trim();

        // With a content coding, the declared length counts encoded bytes and not the decoded
        // body, so only the transport's error flag is used.
        if (contentCoding.isNotEmpty() && ! contentCoding.equalsIgnoreCase ("identity"))
            return true;

        // -1 means no length was declared, and then only the transport's report counts.
        return declaredLength < 0 || (juce::int64) bodySize >= declaredLength;
    }

    enum class AttemptEnd { complete, failed, emptyWholeFile, windowClosed };

    AttemptEnd runAttempt (const JobRequest& request, const juce::String& downloadUrl, juce::MemoryBlock& output)
    {
        // Each attempt starts again from byte zero, dropping what an earlier attempt received.
        output.reset();
        juce::int64 received = 0;
        juce::int64 total = -1;

        for (;;)
        {
            if (! request.isEditorAlive())
                return AttemptEnd::windowClosed;

            juce::StringPairArray responseHeaders;
            int status = 0;
            const auto range = "Range: bytes=" + juce::String (received) + "-"
                             + juce::String (received + rangeSpan - 1) + "\r\n";

            const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                     .withHttpRequestCmd ("GET")
                                     .withExtraHeaders (range)
                                     .withConnectionTimeoutMs (connectionTimeoutMs)
                                     .withNumRedirectsToFollow (redirectLimit)
                                     .withStatusCode (&status)
                                     .withResponseHeaders (&responseHeaders);

            const auto stream = JobThreads::openStream (juce::URL (downloadUrl), options);

            if (stream == nullptr)
                return AttemptEnd::failed;

            const auto declaredLength = stream->getTotalLength();

            if (status == 200)
            {
                // A 200 answer ignored the range and carries the whole file. After earlier pieces,
                // that would repeat bytes already received, so it is accepted only on the first
                // request.
                if (received != 0)
                    return AttemptEnd::failed;

                stream->readIntoMemoryBlock (output);

                if (! arrivedWhole (*stream, declaredLength, responseHeaders, output.getSize()))
                    return AttemptEnd::failed;

                // An empty whole file is not retried, because another attempt would not change it.
                return output.isEmpty() ? AttemptEnd::emptyWholeFile : AttemptEnd::complete;
            }

            // Any other status, for example 416 or 404, fails the attempt.
            if (status != 206)
                return AttemptEnd::failed;

            if (total < 0)
                total = totalFromContentRange (responseHeaders["Content-Range"]);

            juce::MemoryBlock body;
            stream->readIntoMemoryBlock (body);

            // An empty piece fails the attempt, so the loop cannot repeat without progress.
            if (body.isEmpty() || ! arrivedWhole (*stream, declaredLength, responseHeaders, body.getSize()))
                return AttemptEnd::failed;

            output.append (body.getData(), body.getSize());
            received += (juce::int64) body.getSize();

            postStatus (request.safeEditor, progressText ((juce::int64) output.getSize(), total), progressColour);

            // With a total of 100000, the pieces are 65536 and 34464 bytes, and received then
            // reaches 100000. With an unknown total, a piece shorter than rangeSpan marks the end.
            if ((total > 0 && received >= total) || (total < 0 && (juce::int64) body.getSize() < rangeSpan))
                return AttemptEnd::complete;

            if ((juce::int64) output.getSize() > sizeCap)
                return AttemptEnd::failed;
        }
    }
}

bool downloadWithRetry (const JobRequest& request,
                        const juce::String& downloadUrl,
                        const juce::String& label,
                        juce::MemoryBlock& output)
{
    for (int attempt = 1; attempt <= attemptLimit; ++attempt)
    {
        if (! request.isEditorAlive())
            return false;

        postStatus (request.safeEditor,
                    label + " (" + juce::String (attempt) + "/" + juce::String (attemptLimit) + "): Starting...",
                    progressColour);

        switch (runAttempt (request, downloadUrl, output))
        {
            case AttemptEnd::complete:        return true;
            // Neither an empty file nor a closed window is retried.
            case AttemptEnd::emptyWholeFile:  return false;
            case AttemptEnd::windowClosed:    return false;
            case AttemptEnd::failed:          break;
        }

        // This is posted after every failed attempt, the last one included, before false is
        // returned.
        postStatus (request.safeEditor, label + ": Retry...", warningColour);
    }

    return false;
}

// Skips leading whitespace, takes an optional sign, then reads digits up to the first non-digit.
// No digits give 0, and " 123abc" gives 123.
juce::int64 parseLeadingInt64 (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    constexpr auto limit = (juce::uint64) std::numeric_limits<juce::int64>::max();
    juce::uint64 magnitude = 0;
    auto overflowed = false;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (juce::uint64) (*p - '0');

        // The bound allows magnitudes up to 2^63, so "-9223372036854775808" reaches the int64
        // minimum. Anything beyond that only sets overflowed.
        if (magnitude > (limit + 1 - digit) / 10)
            overflowed = true;
        else
            magnitude = magnitude * 10 + digit;
    }

    if (negative)
        return (overflowed || magnitude > limit) ? std::numeric_limits<juce::int64>::min()
                                                 : -(juce::int64) magnitude;

    // A positive magnitude of 2^63 or more, or any overflow, saturates to the int64 maximum.
    return (overflowed || magnitude > limit) ? std::numeric_limits<juce::int64>::max()
                                             : (juce::int64) magnitude;
}
