#include "standin/StandInService.h"

#include "ByteRange.h"
#include "ConnectionDrop.h"
#include "HeaderNames.h"
#include "JsonText.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

using namespace standin;

namespace
{
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    /** Everything that goes into one answer, prepared before it is written. */
    struct Reply
    {
        int status = 200;
        HeaderList headers;
        std::string body;
        // When set and below body.size(), only that many bytes are written before the connection
        // fails; see writeReply.
        std::optional<std::size_t> bytesBeforeCut;
        std::chrono::milliseconds pauseBeforeCut { 0 };
        // Set only for a drop answer; handle then tries to shut the socket down instead of
        // answering.
        bool dropConnection = false;
        std::chrono::milliseconds delay { 0 };
        // A non-empty filler makes writeReply stream the body and then filler, chunked and
        // time-limited.
        std::string endlessFiller;
        std::chrono::milliseconds endlessDuration { 0 };
    };

    Reply makeJsonReply (int status, std::string body)
    {
        Reply reply;
        reply.status = status;
        reply.headers = { { "Content-Type", "application/json" } };
        reply.body = std::move (body);
        return reply;
    }

    // Produces a body such as {"error": "not found"}, with the text escaped by quoteJson.
    Reply makeErrorReply (int status, const std::string& errorText)
    {
        return makeJsonReply (status, "{\"error\": " + quoteJson (errorText) + "}");
    }

    // An empty body gets no Content-Type, so 416 and zero-length answers carry none unless the
    // answer adds one.
    Reply makeFileReply (int status, std::string body)
    {
        Reply reply;
        reply.status = status;

        if (! body.empty())
            reply.headers = { { "Content-Type", "application/octet-stream" } };

        reply.body = std::move (body);
        return reply;
    }

    // Removes every header that matches the name, duplicates included, under headerNamesMatch's
    // rules.
    void removeHeader (HeaderList& headers, const std::string& name)
    {
        headers.erase (std::remove_if (headers.begin(), headers.end(),
                                       [&] (const auto& header) { return headerNamesMatch (header.first, name); }),
                       headers.end());
    }

    // Removals run before additions, so an answer that removes and adds one name ends with the
    // added value. Each addition first replaces any existing header of that name.
    void applyHeaderEdits (Reply& reply, const StandInAnswer& answer)
    {
        for (const auto& name : answer.removedHeaders)
            removeHeader (reply.headers, name);

        for (const auto& [name, value] : answer.addedHeaders)
        {
            removeHeader (reply.headers, name);
            reply.headers.emplace_back (name, value);
        }
    }

    /** The download's answer for a range: 206 with the bytes asked for, or 416. */
    Reply makeRangeReply (const std::string& file, const ByteRange& asked, const StandInAnswer& answer)
    {
        // withTotal can override the size shown after the slash; otherwise it is the file's real
        // size.
        const auto total = answer.totalText.value_or (std::to_string (file.size()));

        if (! asked.satisfiable)
        {
            auto reply = makeFileReply (416, {});
            reply.headers.emplace_back ("Content-Range", "bytes */" + total);
            return reply;
        }

        // asked.last is inclusive, so a request for bytes 10-19 gives a length of 10.
        auto length = asked.last - asked.first + 1;

        // A set bodyLength replaces the asked length but never runs past the file's end. With a
        // 100-byte file, first 90 and bodyLength 50, the length becomes 10.
        if (answer.bodyLength)
            length = std::min<std::uint64_t> (*answer.bodyLength, file.size() - asked.first);

        auto reply = makeFileReply (206, file.substr (asked.first, length));
        // A zero length, as with bodyLength 0, cannot be written as first-last, so the header uses
        // the unsatisfied form instead.
        reply.headers.emplace_back ("Content-Range", length > 0 ? "bytes " + std::to_string (asked.first) + "-"
                                                                      + std::to_string (asked.first + length - 1) + "/" + total
                                                                : "bytes */" + total);
        return reply;
    }

    /** Request headers that the HTTP library adds itself to every request it hands over. */
    bool isAddedByLibrary (const std::string& name)
    {
        return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
    }

    // Copies the request into a log entry without the library's address headers; handle fills in
    // answerStatus once the reply is known.
    StandInRequest makeRecord (std::optional<StandInEndpoint> endpoint, const httplib::Request& request)
    {
        StandInRequest record;
        record.method = request.method;
        record.target = request.target;
        record.path = request.path;
        record.endpoint = endpoint;
        record.body = request.body;
        // The steady clock suits measuring gaps between requests, not wall-clock time.
        record.receivedAt = std::chrono::steady_clock::now();

        for (const auto& [name, value] : request.headers)
            if (! isAddedByLibrary (name))
                record.headers.emplace_back (name, value);

        return record;
    }

    /** The library hands its handlers a const reference to a Request that its connection loop
        holds as a plain, non-const local, so changing it is safe. The stand-in changes it where
        the library would otherwise reshape what goes in or out (see below). */
    httplib::Request& heldByConnection (const httplib::Request& request)
    {
        return const_cast<httplib::Request&> (request);
    }

    /** Reads the body raw whatever its Content-Type. Left alone, the library would take a
        multipart body apart, and refuse a form-encoded one over 8 KB before any handler ran. */
    void readRawBody (const httplib::Request& request, const httplib::ContentReader& readContent)
    {
        // In HTTP/1.1 a request without either header has no body; reading one would wait
        // for the client to close the connection.
        if (! request.has_header ("Content-Length") && ! request.has_header ("Transfer-Encoding"))
            return;

        auto& libraryRequest = heldByConnection (request);
        // Every Content-Type value is saved, duplicates included, and removed for the read. The
        // values are put back afterwards, so handle and the log still see them.
        const auto contentTypes = libraryRequest.headers.equal_range ("Content-Type");
        const httplib::Headers savedContentTypes (contentTypes.first, contentTypes.second);
        libraryRequest.headers.erase ("Content-Type");

        // Appending to the library's own body string lets makeRecord and the endpoint handlers
        // read it through request.body as usual.
        readContent ([&libraryRequest] (const char* data, std::size_t numBytes)
        {
            libraryRequest.body.append (data, numBytes);
            return true;
        });

        libraryRequest.headers.insert (savedContentTypes.begin(), savedContentTypes.end());
    }

    /** The body, then the filler again and again in chunks of 16 KiB or more until the client
        goes, the server stops or the time is up. */
    void writeEndlessBody (const Reply& reply, const std::string& contentType, httplib::Response& response)
    {
        // The deadline is fixed before streaming starts, so the duration counts from when the
        // reply is set up.
        const auto deadline = std::chrono::steady_clock::now() + reply.endlessDuration;
        // The strings go behind shared pointers that the provider captures by value, so they
        // outlive this function while the library keeps calling the provider.
        auto bodyStart = std::make_shared<std::string> (reply.body);
        auto block = std::make_shared<std::string>();

        // Called only with a non-empty filler. A one-byte filler gives a 16384-byte block; a
        // 10000-byte filler gives 20000.
        while (block->size() < 16384)
            *block += reply.endlessFiller;

        response.set_chunked_content_provider (contentType.empty() ? "application/octet-stream" : contentType,
                                               [bodyStart, block, deadline] (std::size_t offset, httplib::DataSink& sink)
                                               {
                                                   // The first call, at offset 0, sends only the body;
                                                   // every later call sends filler. An empty body goes
                                                   // straight to filler.
                                                   if (offset == 0 && ! bodyStart->empty())
                                                       return sink.write (bodyStart->data(), bodyStart->size());

                                                   if (std::chrono::steady_clock::now() >= deadline)
                                                   {
                                                       // done ends the chunked stream normally once the
                                                       // time is up.
                                                       sink.done();
                                                       return true;
                                                   }

                                                   // About 16 MB a second: a flood for a client, not for the machine.
                                                   std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                                   sink.write (block->data(), block->size());
                                                   return true;
                                               });
    }

    /** Hands the prepared answer to the HTTP library so that it goes out exactly as it is. */
    void writeReply (const Reply& reply, const httplib::Request& request, httplib::Response& response)
    {
        // Left alone, the library would cut the body down to the request's Range itself and
        // compress it for a client that accepts that.
        auto& libraryRequest = heldByConnection (request);
        // Done just before the response is filled, so the library leaves a 206 body that
        // makeRangeReply already cut as it is.
        libraryRequest.ranges.clear();
        libraryRequest.headers.erase ("Accept-Encoding");

        response.status = reply.status;

        std::string contentType;

        // Content-Type is held back and passed to whichever path sets the body: the content
        // providers take it as an argument, and the plain body gets it as a header at the end.
        for (const auto& [name, value] : reply.headers)
        {
            if (headerNamesMatch (name, "Content-Type"))
                contentType = value;
            else
                response.set_header (name, value);
        }

        // A cut at or beyond the body's size has no effect, and the whole body goes out normally.
        if (reply.bytesBeforeCut && *reply.bytesBeforeCut < reply.body.size())
        {
            auto body = std::make_shared<std::string> (reply.body);
            const auto bytesToSend = *reply.bytesBeforeCut;
            const auto pause = reply.pauseBeforeCut;

            // The provider sends the first bytes and then reports failure, upon which the
            // library closes the connection with the rest of the announced body missing.
            response.set_content_provider (body->size(),
                                           contentType.empty() ? "application/octet-stream" : contentType,
                                           [body, bytesToSend, pause] (std::size_t offset, std::size_t, httplib::DataSink& sink)
                                           {
                                               // The full size is announced, but only the bytes
                                               // before bytesToSend are written; with bytesToSend 0
                                               // no body bytes are sent.
                                               if (offset < bytesToSend)
                                                   sink.write (body->data() + offset, bytesToSend - offset);

                                               // The pause keeps the connection open after the
                                               // partial body, before the failure closes it.
                                               if (pause > std::chrono::milliseconds (0))
                                                   std::this_thread::sleep_for (pause);

                                               return false;
                                           });
            return;
        }

        // A cut comes first: an answer with both a cut and an endless tail is only cut.
        if (! reply.endlessFiller.empty())
            return writeEndlessBody (reply, contentType, response);

        if (! contentType.empty())
            response.set_header ("Content-Type", contentType);

        response.body = reply.body;
    }
}

//==============================================================================
struct StandInService::Impl
{
    // Stopping here joins the listener thread before the members it uses are destroyed.
    ~Impl()
    {
        stop();
    }

    // lifecycleLock makes start and stop run one at a time; a second start while running returns
    // false and leaves the server alone.
    bool start (int portToUse)
    {
        const std::lock_guard<std::mutex> lifecycle (lifecycleLock);

        if (server != nullptr)
            return false;

        auto newServer = std::make_unique<httplib::Server>();
        addRoutes (*newServer);

        // Port 0 asks for any free port, and bind_to_any_port returns the one it got. A failed
        // fixed bind maps to -1, so the check below covers both cases.
        const auto boundPort = portToUse == 0 ? newServer->bind_to_any_port ("127.0.0.1")
                                              : (newServer->bind_to_port ("127.0.0.1", portToUse) ? portToUse : -1);
        if (boundPort <= 0)
            return false;

        // The server is stored before the thread starts because the thread reads it through this.
        server = std::move (newServer);
        listenerFinished = false;
        listener = std::thread ([this]
        {
            server->listen_after_bind();
            // Set when listening ends, whether after stop or because it failed.
            listenerFinished = true;
        });

        // The library only honours stop() once its accept loop runs.
        while (! server->is_running() && ! listenerFinished)
            std::this_thread::yield();

        // Listening ended without ever running, so start fails and drops the server.
        if (listenerFinished)
        {
            listener.join();
            server.reset();
            return false;
        }

        // port is set only once the server runs, so isRunning becomes true only then.
        port = boundPort;
        return true;
    }

    void stop()
    {
        const std::lock_guard<std::mutex> lifecycle (lifecycleLock);

        if (server == nullptr)
            return;

        {
            const std::lock_guard<std::mutex> guard (lock);
            // Handlers waiting out a delay check stopping, so notifying them lets shutdown go
            // ahead without sitting through full delays.
            stopping = true;
        }

        changed.notify_all();
        // The server is stopped after the waiters are woken, and the join waits for listen to
        // return.
        server->stop();
        listener.join();
        server.reset();
        port = 0;

        const std::lock_guard<std::mutex> guard (lock);
        // Cleared so that delays work again after a later start.
        stopping = false;
    }

    //==============================================================================
    void addRoutes (httplib::Server& target)
    {
        // Routes without a body go straight to handle; routeWithBody reads the body raw first.
        const auto route = [this] (std::optional<StandInEndpoint> endpoint)
        {
            return [this, endpoint] (const httplib::Request& request, httplib::Response& response)
            {
                handle (endpoint, request, response);
            };
        };

        const auto routeWithBody = [this] (std::optional<StandInEndpoint> endpoint)
        {
            return [this, endpoint] (const httplib::Request& request, httplib::Response& response,
                                     const httplib::ContentReader& readContent)
            {
                readRawBody (request, readContent);
                handle (endpoint, request, response);
            };
        };

        // Specific paths are registered before the catch-all patterns so they match first. Any
        // other path is logged with no endpoint and answered 404.
        target.Post ("/upload", routeWithBody (StandInEndpoint::upload));
        target.Post ("/jobs", routeWithBody (StandInEndpoint::submit));
        // The capture becomes request.matches[1], the job id used by poll and download; [^/]+
        // keeps /jobs/x/download from matching here.
        target.Get (R"(/jobs/([^/]+))", route (StandInEndpoint::poll));
        target.Get (R"(/jobs/([^/]+)/download)", route (StandInEndpoint::download));

        target.Get (".*", route (std::nullopt));
        target.Post (".*", routeWithBody (std::nullopt));
        target.Put (".*", routeWithBody (std::nullopt));
        target.Patch (".*", routeWithBody (std::nullopt));
        target.Delete (".*", routeWithBody (std::nullopt));
    }

    void handle (std::optional<StandInEndpoint> endpoint, const httplib::Request& request, httplib::Response& response)
    {
        auto record = makeRecord (endpoint, request);
        std::function<void (const StandInRequest&)> observerToCall;
        Reply reply;

        {
            const std::lock_guard<std::mutex> guard (lock);
            // Done under the lock because preparing uses up scripted answers and changes the
            // model. A dropped connection is logged with status 0.
            reply = endpoint ? prepareReply (*endpoint, request) : makeErrorReply (404, "not found");
            record.answerStatus = reply.dropConnection ? 0 : reply.status;
            log.push_back (record);
            observerToCall = observer;
        }

        // waitForRequests wakes here, once the record is in the log.
        changed.notify_all();

        // The observer is copied under the lock and called outside it, so it can call back into
        // the service without blocking on the same mutex.
        if (observerToCall)
            observerToCall (record);

        if (reply.delay > std::chrono::milliseconds (0))
        {
            std::unique_lock<std::mutex> guard (lock);
            // The wait ends early when stop sets stopping.
            changed.wait_for (guard, reply.delay, [this] { return stopping; });
        }

        // When shutDownConnection returns true the socket is shut, so the status set here reaches
        // no one.
        if (reply.dropConnection && shutDownConnection (request))
        {
            response.status = 500;   // written to a closed socket, so nobody sees it
            return;
        }

        if (reply.dropConnection)
        {
            // Without the socket, the nearest thing: a one-byte body announced and never sent.
            reply.body = " ";
            reply.bytesBeforeCut = 0;
        }

        writeReply (reply, request, response);
    }

    //==============================================================================
    // Everything below runs with the lock held.

    StandInAnswer takeAnswer (StandInEndpoint endpoint)
    {
        // operator[] creates an empty queue the first time an endpoint is used.
        auto& queue = queued[endpoint];

        // Queued answers are used once each, oldest first. After they run out, the standing answer
        // applies every time, or else the normal one.
        if (queue.empty())
        {
            const auto standingAnswer = standing.find (endpoint);
            return standingAnswer != standing.end() ? standingAnswer->second : StandInAnswer::normal();
        }

        auto answer = std::move (queue.front());
        queue.pop_front();
        return answer;
    }

    Reply prepareReply (StandInEndpoint endpoint, const httplib::Request& request)
    {
        // The latest upload is kept whatever the scripted answer, so downloads can fall back to it
        // even when the upload got a fixed or dropped answer.
        if (endpoint == StandInEndpoint::upload)
            latestUpload = request.body;

        const auto answer = takeAnswer (endpoint);
        Reply reply;

        switch (answer.kind)
        {
            case StandInAnswer::Kind::fixed:
                reply = makeJsonReply (answer.status, answer.body);
                break;

            // A drop reply keeps the default status of 200, but handle logs 0 for it.
            case StandInAnswer::Kind::drop:
                reply.dropConnection = true;
                break;

            case StandInAnswer::Kind::normal:
            case StandInAnswer::Kind::wholeFile:
            case StandInAnswer::Kind::range:
                reply = prepareEndpointReply (endpoint, answer, request);
                break;
        }

        // Header edits, cut, tail and delay are applied on top of every kind, so a fixed answer
        // can still be delayed or cut.
        applyHeaderEdits (reply, answer);

        if (answer.bytesBeforeCut)
        {
            reply.bytesBeforeCut = answer.bytesBeforeCut;
            reply.pauseBeforeCut = answer.pauseBeforeCut;
        }

        reply.endlessFiller = answer.endlessFiller;
        reply.endlessDuration = answer.endlessDuration;

        reply.delay = answer.delay;
        return reply;
    }

    Reply prepareEndpointReply (StandInEndpoint endpoint, const StandInAnswer& answer, const httplib::Request& request)
    {
        switch (endpoint)
        {
            case StandInEndpoint::upload:   return acceptUpload (request);
            case StandInEndpoint::submit:   return acceptJob (request);
            // Only download falls through to the file handling below.
            case StandInEndpoint::poll:     return reportStatus (request.matches[1]);
            case StandInEndpoint::download: break;
        }

        const auto& file = getResult (request.matches[1]);
        // asked is empty when parseByteRange yields no range for the Range header, including when
        // the header is absent.
        const auto asked = parseByteRange (request.get_header_value ("Range"), file.size());

        // A range answer serves a range even without a Range header, falling back to the whole
        // file. A normal answer serves one only if a range was asked. wholeFile always sends the
        // file with its own status.
        if (answer.kind == StandInAnswer::Kind::range || (answer.kind == StandInAnswer::Kind::normal && asked))
            return makeRangeReply (file, asked.value_or (wholeFileRange (file.size())), answer);

        // bodyLength can shorten the file but not lengthen it: for 100 bytes, bodyLength 40 sends
        // the first 40 and bodyLength 500 sends all 100.
        const auto length = std::min (answer.bodyLength.value_or (file.size()), file.size());
        return makeFileReply (answer.status, file.substr (0, length));
    }

    Reply acceptUpload (const httplib::Request& request)
    {
        if (! request.has_header ("X-Filename"))
            return makeErrorReply (400, "missing X-Filename");

        const auto uri = "s3://standin/uploads/" + std::to_string (++numUploads) + "/"
                       + request.get_header_value ("X-Filename");
        uploadsByUri[uri] = request.body;

        return makeJsonReply (200, "{\"input_s3_uri\": " + quoteJson (uri) + "}");
    }

    Reply acceptJob (const httplib::Request& request)
    {
        const auto uri = readJsonStringMember (request.body, "input_s3_uri");

        // An empty URI is refused just like a missing one.
        if (! uri || uri->empty())
            return makeErrorReply (400, "missing input_s3_uri");

        // Job ids also count from 1. The job is linked to the URI even if no upload has it, and
        // its download then falls back to the latest upload.
        const auto jobId = "job-" + std::to_string (++numJobs);
        uploadUriByJob[jobId] = *uri;

        return makeJsonReply (200, "{\"jobId\": " + quoteJson (jobId) + "}");
    }

    Reply reportStatus (const std::string& jobId)
    {
        // Each job id counts its own polls, unknown ids included. Past the end of the list the
        // last status repeats: with RUNNING, SUCCEEDED, three polls give RUNNING, SUCCEEDED,
        // SUCCEEDED. setJobStatuses ignores an empty list, so size() - 1 cannot wrap.
        const auto pollIndex = numPollsByJob[jobId]++;
        const auto& status = jobStatuses[std::min (pollIndex, jobStatuses.size() - 1)];

        return makeJsonReply (200, "{\"status\": " + quoteJson (status) + "}");
    }

    const std::string& getResult (const std::string& jobId) const
    {
        // Bytes set by setResult win for every job. Otherwise the job's own upload is used, then
        // the latest upload, which is empty before any upload.
        if (result)
            return *result;

        const auto job = uploadUriByJob.find (jobId);

        if (job != uploadUriByJob.end())
        {
            const auto upload = uploadsByUri.find (job->second);

            if (upload != uploadsByUri.end())
                return upload->second;
        }

        return latestUpload;
    }

    //==============================================================================
    std::mutex lifecycleLock;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    // Atomic because the listener thread sets it while start spins on it.
    std::atomic<bool> listenerFinished { false };
    // Atomic so that isRunning, port and baseUrl can read it without taking a lock.
    std::atomic<int> port { 0 };

    // Guards all the state below. It is mutable so that const readers such as requests and
    // waitForRequests can lock it.
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    // True only while stop runs, so that delays end early.
    bool stopping = false;

    std::map<StandInEndpoint, std::deque<StandInAnswer>> queued;
    std::map<StandInEndpoint, StandInAnswer> standing;
    std::vector<std::string> jobStatuses { "SUCCEEDED" };
    // When set, every download returns these bytes.
    std::optional<std::string> result;

    int numUploads = 0;
    int numJobs = 0;
    std::map<std::string, std::string> uploadsByUri;
    std::map<std::string, std::string> uploadUriByJob;
    std::map<std::string, std::size_t> numPollsByJob;
    std::string latestUpload;

    // Every request in arrival order, matched to an endpoint or not; only clear empties it.
    std::vector<StandInRequest> log;
    std::function<void (const StandInRequest&)> observer;
};

//==============================================================================
StandInService::StandInService() : impl (std::make_unique<Impl>()) {}

StandInService::~StandInService() = default;

bool StandInService::start (int portToUse)
{
    return impl->start (portToUse);
}

void StandInService::stop()
{
    impl->stop();
}

bool StandInService::isRunning() const
{
    // Running means a port has been set, which start does only once the server runs.
    return impl->port != 0;
}

int StandInService::port() const
{
    return impl->port;
}

std::string StandInService::baseUrl() const
{
    // Gives port 0 in the URL when the service is not running.
    return "http://127.0.0.1:" + std::to_string (impl->port);
}

// Appends numTimes copies behind any answers already queued; a count of 0 or less queues nothing.
void StandInService::script (StandInEndpoint endpoint, StandInAnswer answer, int numTimes)
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    auto& queue = impl->queued[endpoint];

    for (int i = 0; i < numTimes; ++i)
        queue.push_back (answer);
}

// Replaces any earlier standing answer, which is used only while the endpoint's queue is empty.
void StandInService::scriptAlways (StandInEndpoint endpoint, StandInAnswer answer)
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    impl->standing[endpoint] = std::move (answer);
}

// Clears scripted answers only; uploads, jobs, poll counts, statuses, result and the log stay.
void StandInService::clearScript()
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    impl->queued.clear();
    impl->standing.clear();
}

void StandInService::setJobStatuses (std::vector<std::string> statuses)
{
    // An empty list is ignored, which keeps reportStatus's index in range. Poll counts are not
    // reset, so a job already polled twice reads index 2 of the new list.
    if (statuses.empty())
        return;

    const std::lock_guard<std::mutex> guard (impl->lock);
    impl->jobStatuses = std::move (statuses);
}

void StandInService::setResult (std::string bytes)
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    impl->result = std::move (bytes);
}

// Returns a copy, so callers can read it while new requests arrive.
std::vector<StandInRequest> StandInService::requests() const
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    return impl->log;
}

// Requests that matched no endpoint are left out.
std::vector<StandInRequest> StandInService::requests (StandInEndpoint endpoint) const
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    std::vector<StandInRequest> matching;

    for (const auto& request : impl->log)
        if (request.endpoint == endpoint)
            matching.push_back (request);

    return matching;
}

// Clears the log only, so later counts in waitForRequests start from zero.
void StandInService::clear()
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    impl->log.clear();
}

bool StandInService::waitForRequests (std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard (impl->lock);
    // Counts the whole log, including requests logged before the call, and returns false if the
    // timeout passes first.
    return impl->changed.wait_for (guard, timeout, [&] { return impl->log.size() >= count; });
}

// Takes effect from the next request; a request already being handled keeps the observer it
// copied.
void StandInService::setRequestObserver (std::function<void (const StandInRequest&)> newObserver)
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    impl->observer = std::move (newObserver);
}
