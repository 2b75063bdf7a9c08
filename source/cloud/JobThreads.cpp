/*
 * Keeps one registry for the whole process, holding the job threads and the web streams they have
 * open, all under one mutex. start() joins the workers that have finished, clears the stop flag
 * and starts a new thread. stopAll() sets the stop flag, cancels every tracked stream and wakes
 * every pause. It then joins the workers outside the lock, so that they can still take the mutex
 * to untrack a stream or leave a pause. openStream() registers each stream before it connects, so
 * that a stop can cancel the connection too, and TrackedStream unregisters the stream when it is
 * destroyed. A DeletedAtShutdown singleton calls stopAll() while JUCE shuts down, and the static
 * registry's destructor calls it once more.
 */
#include "JobThreads.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace
{
    // The workers are kept in a std::list, so that the reference each thread captures stays valid
    // while other workers are added or erased.
    struct Worker
    {
        std::thread thread;
        // The thread sets this as its last step, so reapFinished joins only threads that have
        // already returned from their job.
        std::atomic<bool> finished { false };
    };

    class Workers
    {
    public:
        ~Workers()      { stopAll(); }

        bool start (std::function<void()> job)
        {
            std::lock_guard<std::mutex> lock (mutex);
            // Joining finished workers here keeps the list from growing with every job.
            reapFinished();
            // A new start allows new requests again after an earlier stopAll().
            stopping = false;

            // The worker is placed in the list before its thread starts, because the lambda keeps
            // a reference to it.
            auto& worker = workers.emplace_back();

            try
            {
                worker.thread = std::thread ([&worker, job = std::move (job)]
                                             {
                                                 job();
                                                 worker.finished = true;
                                             });
            }
            catch (const std::system_error&)
            {
                // std::thread reports a thread that the system cannot start only this way.
                workers.pop_back();
                return false;
            }

            return true;
        }

        void stopAll()
        {
            std::list<Worker> toJoin;

            {
                std::lock_guard<std::mutex> lock (mutex);
                stopping = true;

                // Cancelling makes any connect or read that is blocking return, so the joins below
                // can end.
                for (auto* stream : streams)
                    stream->cancel();

                // Every worker is moved out while the lock is held. A worker started after this is
                // not joined by this call.
                toJoin.splice (toJoin.end(), workers);
            }

            wakeUp.notify_all();

            // The joins happen outside the lock: a worker that is untracking a stream or in a
            // pause needs the mutex, and holding it here would deadlock.
            for (auto& worker : toJoin)
                if (worker.thread.joinable())
                    worker.thread.join();
        }

        bool pause (std::chrono::milliseconds duration)
        {
            std::unique_lock<std::mutex> lock (mutex);
            const auto until = std::chrono::steady_clock::now() + duration;
            // The predicate covers spurious wakeups. The wait returns early only when stopping is
            // set.
            wakeUp.wait_until (lock, until, [this] { return stopping; });
            return ! stopping;
        }

        bool track (juce::WebInputStream& stream)
        {
            std::lock_guard<std::mutex> lock (mutex);

            // While stopping, no stream is registered, so a request opened after the cancel round
            // cannot slip past it.
            if (stopping)
                return false;

            streams.insert (&stream);
            return true;
        }

        void untrack (juce::WebInputStream& stream)
        {
            std::lock_guard<std::mutex> lock (mutex);
            streams.erase (&stream);
        }

    private:
        // Called only from start(), with the mutex held.
        void reapFinished()
        {
            for (auto it = workers.begin(); it != workers.end();)
            {
                if (it->finished)
                {
                    it->thread.join();
                    it = workers.erase (it);
                }
                else
                {
                    ++it;
                }
            }
        }

        std::mutex mutex;
        std::condition_variable wakeUp;
        std::list<Worker> workers;
        std::set<juce::WebInputStream*> streams;
        bool stopping = false;
    };

    Workers& workers()
    {
        // A function-local static, built on first use and destroyed with the module's statics. Its
        // destructor's stopAll() is the last resort.
        static Workers instance;
        return instance;
    }

    /** Lives among JUCE's DeletedAtShutdown objects, so that the workers are stopped while
        JUCE shuts down, before the host can unload the module. */
    struct StopAtShutdown : private juce::DeletedAtShutdown
    {
        ~StopAtShutdown() override
        {
            JobThreads::stopAll();
            // Clearing the instance lets a later start() create a new shutdown hook.
            clearSingletonInstance();
        }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (StopAtShutdown)
    };

    JUCE_IMPLEMENT_SINGLETON (StopAtShutdown)

    /** A web stream that the workers' registry can cancel for as long as it exists. */
    class TrackedStream : public JobThreads::Stream
    {
    public:
        explicit TrackedStream (std::unique_ptr<juce::WebInputStream> s) : stream (std::move (s)) {}
        ~TrackedStream() override       { workers().untrack (*stream); }

        bool isError() const override                       { return stream->isError(); }
        juce::int64 getTotalLength() override               { return stream->getTotalLength(); }
        bool isExhausted() override                         { return stream->isExhausted(); }
        int read (void* destBuffer, int maxBytesToRead) override { return stream->read (destBuffer, maxBytesToRead); }
        juce::int64 getPosition() override                  { return stream->getPosition(); }
        bool setPosition (juce::int64 newPosition) override { return stream->setPosition (newPosition); }

    private:
        std::unique_ptr<juce::WebInputStream> stream;
    };
}

bool JobThreads::start (std::function<void()> job)
{
    // Creates the shutdown hook before the first worker exists, so that every worker is stopped
    // while JUCE shuts down.
    StopAtShutdown::getInstance();
    return workers().start (std::move (job));
}

void JobThreads::stopAll()                                  { workers().stopAll(); }
bool JobThreads::pause (std::chrono::milliseconds duration) { return workers().pause (duration); }

std::unique_ptr<JobThreads::Stream> JobThreads::openStream (const juce::URL& url,
                                                           const juce::URL::InputStreamOptions& options)
{
    const auto usePost = options.getParameterHandling() == juce::URL::ParameterHandling::inPostData;
    auto stream = std::make_unique<juce::WebInputStream> (url, usePost);

    if (options.getExtraHeaders().isNotEmpty())
        stream->withExtraHeaders (options.getExtraHeaders());

    if (options.getConnectionTimeoutMs() != 0)
        stream->withConnectionTimeout (options.getConnectionTimeoutMs());

    if (options.getHttpRequestCmd().isNotEmpty())
        stream->withCustomRequestCommand (options.getHttpRequestCmd());

    // The redirect limit is always applied, the default from the options included.
    stream->withNumRedirectsToFollow (options.getNumRedirectsToFollow());

    // A raw pointer is kept because ownership moves into TrackedStream below.
    auto* web = stream.get();

    // If the stream is refused during a stop, it is destroyed without ever having been registered.
    if (! workers().track (*web))
        return nullptr;

    // The stream is wrapped before connecting, so every later return path unregisters it.
    auto tracked = std::make_unique<TrackedStream> (std::move (stream));
    const auto connected = web->connect (nullptr);

    // The status and headers are written even when the connection fails, so callers can still
    // report, for example, a 404.
    if (auto* status = options.getStatusCode())
        *status = web->getStatusCode();

    if (auto* headers = options.getResponseHeaders())
        *headers = web->getResponseHeaders();

    if (! connected || web->isError())
        return nullptr;

    return tracked;
}
