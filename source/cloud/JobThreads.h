#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>

/** Owns the job worker threads of every window of this module.

    A window starts a job and never waits for it. Before the module goes away, though,
    every worker must be finished, or the host would unload code that is still running:
    stopAll() cancels the requests in flight, cuts the pauses between polls short, and
    joins every worker. It runs on its own when JUCE shuts down (the last plug-in instance
    and the factory have gone), and once more, as a last resort, when the module's
    statics are destroyed.
*/
class JobThreads
{
public:
    /** Runs the job on a new thread; false when the system cannot start one. Message thread only. */
    static bool start (std::function<void()> job);

    /** Stops and joins every worker; afterwards new requests fail until the next start(). */
    static void stopAll();

    /** For the workers: waits for the given time on the steady clock, or less when a stop
        is asked for. Returns false when a stop has been asked for. */
    static bool pause (std::chrono::milliseconds duration);

    /** An answer's body as a worker reads it. */
    class Stream : public juce::InputStream
    {
    public:
        /** True when the transport has reported a failure, e.g. a connection that closed before
            the whole body had come. Not every transport reports one: libcurl does, WinINet
            does not. */
        virtual bool isError() const = 0;
    };

    /** For the workers: makes the request as URL::createInputStream does, with the same
        options, but so that stopAll() can cancel it while it connects or reads. Returns
        nothing when the request fails or a stop has been asked for. */
    static std::unique_ptr<Stream> openStream (const juce::URL& url,
                                               const juce::URL::InputStreamOptions& options);
};
