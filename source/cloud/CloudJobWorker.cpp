/*
 * Runs one job from start to end on its worker thread: it reads the input WAV whole, uploads it,
 * submits a job with the returned input_s3_uri, then polls the job's address with a pause between
 * polls until the status is SUCCEEDED or FAILED, and downloads the result in ranged pieces for the
 * window. Each failure posts an error line and a re-enable request and ends the job. A closed
 * window ends it with nothing posted, at the start and before each poll. The base URL is
 * cloudBaseUrl unless a ScopedCloudBaseUrlOverride exists; the override and its reader share one
 * mutex.
 */
#include "CloudJobWorker.h"

#include "CloudBaseUrl.h"
#include "CloudExchanges.h"
#include "JobThreads.h"
#include "RangedDownload.h"
#include "StatusLine.h"
#include "WorkerMessages.h"

#include <mutex>

namespace
{
    // JobThreads::pause waits this long between polls, and a stopAll() cuts the wait short.
    constexpr std::chrono::seconds pauseBetweenPolls { 3 };

    // Guards baseUrlOverride, which overrides can set or restore on other threads while a job is
    // reading it.
    std::mutex baseUrlMutex;
    juce::String baseUrlOverride;

    juce::String serviceBaseUrl()
    {
        std::lock_guard<std::mutex> lock (baseUrlMutex);
        // An empty override means none is set. The copy is made under the lock, so an override
        // ending on another thread cannot change the text while it is being read.
        return baseUrlOverride.isNotEmpty() ? baseUrlOverride : juce::String (cloudBaseUrl);
    }

    /** The file's bytes, read whole, or nothing when it cannot be read completely or is empty. */
    bool readInputFile (const juce::File& file, juce::MemoryBlock& bytes)
    {
        if (! file.existsAsFile())
            return false;

        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return false;

        const auto bytesRead = (juce::int64) stream.readIntoMemoryBlock (bytes);
        // A short read, such as a file that shrank after its size was taken, is refused. So is a
        // file of zero bytes.
        return bytesRead == file.getSize() && ! bytes.isEmpty();
    }

    // For example, "Upload failed (HTTP 500)" with the error text "quota" gives "Upload failed
    // (HTTP 500) - quota". An empty error text leaves the line as it is.
    juce::String withErrorText (juce::String line, const juce::String& errorText)
    {
        if (errorText.isNotEmpty())
            line << " - " << errorText;

        return line;
    }

    // Returns void, so the steps can write "return fail (...)" to post the error and end the job
    // in one statement.
    void fail (const JobRequest& request, const juce::String& line)
    {
        postStatus (request.safeEditor, line, errorColour);
        postReenableRequest (request.safeEditor);
    }

    // A request that got no HTTP answer gives "(HTTP 0)".
    juce::String httpStatusText (int status)
    {
        return "(HTTP " + juce::String (status) + ")";
    }
}

ScopedCloudBaseUrlOverride::ScopedCloudBaseUrlOverride (const juce::String& baseUrl)
{
    std::lock_guard<std::mutex> lock (baseUrlMutex);
    // Keeps the previous override so that nested overrides restore it in reverse order.
    previous = std::exchange (baseUrlOverride, baseUrl);
}

ScopedCloudBaseUrlOverride::~ScopedCloudBaseUrlOverride()
{
    std::lock_guard<std::mutex> lock (baseUrlMutex);
    baseUrlOverride = previous;
}

void runCloudJob (JobRequest request)
{
    // The base URL is read once, so an override that ends while the job runs does not change which
    // service the job talks to.
    runCloudJob (std::move (request), serviceBaseUrl());
}

void runCloudJob (JobRequest request, const juce::String& baseUrl)
{
    using Kind = ExchangeOutcome::Kind;

    if (! request.isEditorAlive())
        return;

    postStatus (request.safeEditor, "Uploading WAV...", progressColour);

    juce::MemoryBlock inputBytes;

    if (! readInputFile (request.inputFile, inputBytes))
        return fail (request, "Upload: Failed to read WAV file");

    const auto upload = CloudExchanges::uploadWav (baseUrl, inputBytes, request.inputFile.getFileName());

    if (upload.kind == Kind::requestFailure)
        return fail (request, withErrorText ("Upload failed " + httpStatusText (upload.status), upload.errorText));

    if (upload.kind == Kind::invalidAnswer)
        return fail (request, "Upload: Invalid response (missing input_s3_uri)");

    postStatus (request.safeEditor, "Submitting job...", progressColour);

    const auto submission = CloudExchanges::submitJob (baseUrl, upload.value);

    if (submission.kind == Kind::requestFailure)
        return fail (request, withErrorText ("Jobs failed " + httpStatusText (submission.status), submission.errorText));

    if (submission.kind == Kind::invalidAnswer)
        return fail (request, "Jobs: Invalid response (missing jobId)");

    // The job id goes into the path as it came, for example "<base>/jobs/abc" with its download at
    // "<base>/jobs/abc/download".
    const auto pollUrl = baseUrl + "/jobs/" + submission.value;
    const auto downloadUrl = pollUrl + "/download";

    for (;;)
    {
        if (! request.isEditorAlive())
            return;

        const auto poll = CloudExchanges::pollJob (pollUrl);

        if (poll.kind == Kind::requestFailure)
            return fail (request, "Jobs: Poll failed " + httpStatusText (poll.status));

        if (poll.kind == Kind::invalidAnswer)
            return fail (request, "Jobs: Poll returned invalid JSON");

        // Every status is shown, the final ones included. Any value other than SUCCEEDED or
        // FAILED, for example "RUNNING", leads to another poll.
        postStatus (request.safeEditor, "Jobs: " + poll.value, progressColour);

        if (poll.value == "SUCCEEDED")
            break;

        if (poll.value == "FAILED")
            return fail (request, withErrorText ("Jobs: FAILED", errorFromResponse (poll.answer)));

        // A module shutdown cuts the pause short; the liveness test that follows ends the
        // job then, because every window has closed by that time.
        JobThreads::pause (pauseBetweenPolls);
    }

    postStatus (request.safeEditor, "Downloading...", progressColour);

    juce::MemoryBlock result;

    // downloadWithRetry posts its own progress and retry lines, and this call adds the final error
    // line.
    if (! downloadWithRetry (request, downloadUrl, "Download", result))
        return fail (request, "Download: Failed");

    // The result is named after the input file without its extension, for example "take1" for
    // "take1.wav".
    postJobResult (request.safeEditor, { std::move (result), request.inputFile.getFileNameWithoutExtension() });
}
