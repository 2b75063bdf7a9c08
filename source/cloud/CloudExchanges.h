#pragma once

#include <juce_core/juce_core.h>

/** What one request to the processing service came to. */
struct ExchangeOutcome
{
    enum class Kind
    {
        success,            // status 200..299 and the member read is not empty
        invalidAnswer,      // status 200..299 but the member is missing or empty
        requestFailure      // no answer, or a status outside 200..299
    };

    Kind kind = Kind::requestFailure;
    juce::String value;         // the member's text, on success
    int status = 0;             // the HTTP status; 0 when no HTTP answer came
    juce::String errorText;     // the service's error text of a failed upload or submission
    juce::var answer;           // the parsed answer of a successful request
};

/** The `error` member of a parsed answer as text, or an empty string. */
juce::String errorFromResponse (const juce::var& response);

/** The three requests a job makes of the processing service, each blocking the calling
    thread until it has an answer, has failed or has timed out. */
namespace CloudExchanges
{
    /** The longest answer body that is read, that of a failed request included. Every answer
        of the service is a small object of a few hundred bytes; a longer body is taken as
        text that is not JSON. */
    constexpr int maximumAnswerBytes = 64 * 1024;

    /** POST baseUrl + "/upload" with the file's bytes; reads `input_s3_uri`. */
    ExchangeOutcome uploadWav (const juce::String& baseUrl,
                               const juce::MemoryBlock& fileBytes,
                               const juce::String& fileName);

    /** POST baseUrl + "/jobs" with the uploaded file's address; reads `jobId`. */
    ExchangeOutcome submitJob (const juce::String& baseUrl, const juce::String& inputS3Uri);

    /** GET the job's address; reads `status`. */
    ExchangeOutcome pollJob (const juce::String& pollUrl);

    /** The file name as the upload's X-Filename header carries it: the name with every
        control character dropped, so that no name can end the header or add another. */
    juce::String headerSafeFileName (const juce::String& fileName);
}
