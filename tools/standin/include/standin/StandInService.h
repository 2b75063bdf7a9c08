#pragma once

#include "StandInRequest.h"
#include "StandInAnswer.h"
#include "StandInEndpoint.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/** A local stand-in for the remote processing service, for tests and demonstrations.

    It listens on 127.0.0.1 in threads of its own and, unless told otherwise, plays the
    ordinary protocol:
    - POST /upload keeps the body as the uploaded file and answers 200
      {"input_s3_uri": "s3://standin/uploads/<n>/<X-Filename>"} (400 without X-Filename);
    - POST /jobs reads input_s3_uri from its JSON body and answers 200 {"jobId": "job-<n>"}
      (400 when the member is missing);
    - GET /jobs/<id> answers 200 {"status": "..."} with the next of the job statuses, the
      last one repeating;
    - GET /jobs/<id>/download serves the result: 206 with Content-Range for a "Range:
      bytes=a-b" request, 416 for a range starting at or past the end, 200 with the whole
      result when no Range is asked for.
    Any other path is answered 404 {"error": "not found"}. Every request is logged, except one
    whose Range header the HTTP library cannot read: the library itself answers that with 416.

    Each endpoint has a queue of scripted answers, taken one per request in order; once it is
    empty the endpoint's standing answer (normally StandInAnswer::normal()) is used. All calls
    are thread-safe and may be made while requests are being answered.
*/
class StandInService
{
public:
    StandInService();

    /** Stops the service. */
    ~StandInService();

    StandInService (const StandInService&) = delete;
    StandInService& operator= (const StandInService&) = delete;

    /** Listens on 127.0.0.1 at the given port, or at a free one chosen by the system when it
        is 0. Returns false when the port cannot be had or the service is already running. */
    bool start (int portToUse = 0);

    /** Closes the listening socket, ends any scripted delay at once and waits for the
        requests in progress to finish. The script, the job statuses and the log stay, so the
        service can be started again. */
    void stop();

    bool isRunning() const;

    /** The port it listens on, 0 when it is not running. */
    int port() const;

    /** "http://127.0.0.1:" followed by the port. */
    std::string baseUrl() const;

    //==============================================================================
    /** Queues an answer for the next request(s) to this endpoint, after any already queued. */
    void script (StandInEndpoint endpoint, StandInAnswer answer, int numTimes = 1);

    /** The answer used once the endpoint's queue is empty, instead of the normal one. */
    void scriptAlways (StandInEndpoint endpoint, StandInAnswer answer);

    /** Empties every queue and brings back every endpoint's normal answer. */
    void clearScript();

    /** The statuses that the normal poll answer gives, one per poll of a job, counted for
        each job id on its own; the last repeats. Scripted poll answers do not advance a job
        through them. The default is just "SUCCEEDED"; an empty list is ignored. */
    void setJobStatuses (std::vector<std::string> statuses);

    /** The bytes that every download serves from now on. Until this is called, a job's result
        is the file uploaded under its input_s3_uri, or failing that the latest upload. */
    void setResult (std::string bytes);

    //==============================================================================
    /** A copy of the log: every request in the order in which it was read. */
    std::vector<StandInRequest> requests() const;

    /** The logged requests that reached one endpoint. */
    std::vector<StandInRequest> requests (StandInEndpoint endpoint) const;

    /** Empties the log. */
    void clear();

    /** Waits until the log holds at least this many requests; false on timeout. */
    bool waitForRequests (std::size_t count, std::chrono::milliseconds timeout) const;

    /** Called on the service's own threads with every request as soon as it is logged. */
    void setRequestObserver (std::function<void (const StandInRequest&)> observer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
