#pragma once

#include "JobRequest.h"

/** Takes the request's WAV file through the processing service at cloudBaseUrl: read,
    upload, submit, poll every 3 seconds until the job ends, download, and hand the result
    to the window. Runs on a worker thread of its own and reports every step to the window
    through posted closures; it never touches the window itself. */
void runCloudJob (JobRequest request);

/** The same job against the service at baseUrl (scheme and host, no trailing slash). */
void runCloudJob (JobRequest request, const juce::String& baseUrl);

/** For tests: while one exists, runCloudJob (request) talks to the service at the given
    base URL instead of cloudBaseUrl, so that a window's jobs can reach a local stand-in. */
class ScopedCloudBaseUrlOverride
{
public:
    explicit ScopedCloudBaseUrlOverride (const juce::String& baseUrl);
    ~ScopedCloudBaseUrlOverride();

private:
    juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedCloudBaseUrlOverride)
};
