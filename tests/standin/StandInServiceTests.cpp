#include "RawHttpClient.h"

#include <standin/StandInService.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <sys/wait.h>

namespace
{
    using namespace std::chrono_literals;

    // 100000 bytes is more than one 65536-byte range, so a ranged download needs two requests, the
    // second returning 34464 bytes.
    constexpr std::size_t fileSize = 100000;

    /** Bytes that a text-minded server would spoil: zeros, CR LF pairs, every byte value. */
    std::string makeTestFile()
    {
        // A fixed seed makes the file identical in every test and every run.
        std::mt19937 random (1234);
        std::string bytes (fileSize, '\0');

        for (auto& byte : bytes)
            byte = static_cast<char> (random() & 0xff);

        // Writing bytes 10..13 guarantees a CR LF pair and zero bytes whatever the random values
        // are. The four-byte length keeps the embedded zeros, which a plain literal would cut at
        // the first NUL.
        bytes.replace (10, 4, std::string ("\r\n\0\0", 4));
        return bytes;
    }

    RawResponse post (const StandInService& service, const std::string& target,
                      const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body)
    {
        return sendRawRequest (service.port(), makeRequestText ("POST", target, headers, body));
    }

    RawResponse get (const StandInService& service, const std::string& target, const std::string& range = {})
    {
        std::vector<std::pair<std::string, std::string>> headers;

        if (! range.empty())
            headers.emplace_back ("Range", range);

        return sendRawRequest (service.port(), makeRequestText ("GET", target, headers));
    }

    RawResponse upload (const StandInService& service, const std::string& bytes)
    {
        // The filename contains a space, and the expected upload URIs carry it unescaped.
        return post (service, "/upload", { { "Content-Type", "audio/wav" }, { "X-Filename", "take 1.wav" } }, bytes);
    }

    /** curl's exit code for a download request: 0 for success, 52 for an empty reply, 18 for
        a body shorter than announced. */
    int fetchWithCurl (const StandInService& service, const std::string& target)
    {
        const std::string curl = VENTREL_CURL_PROGRAM;
        // The target is wrapped in single quotes for the shell, and the Range header asks for the
        // first 65536 bytes.
        const auto command = curl + " --silent --max-time 20 --output /dev/null --header 'Range: bytes=0-65535' '"
                           + service.baseUrl() + target + "'";
        const auto status = std::system (command.c_str());
        // A curl ended by a signal yields -1, which matches none of the expected exit codes.
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
}

//==============================================================================
TEST (StandInService, CarriesAnUploadThroughJobPollsAndARangedDownload)
{
    StandInService service;
    ASSERT_TRUE (service.start());
    EXPECT_EQ (service.baseUrl(), "http://127.0.0.1:" + std::to_string (service.port()));

    // Polls step through these statuses in order. Once the list runs out, the last status repeats,
    // as the third poll below shows.
    service.setJobStatuses ({ "RUNNING", "SUCCEEDED" });
    const auto file = makeTestFile();

    const auto uploaded = upload (service, file);
    EXPECT_TRUE (uploaded.complete);
    EXPECT_EQ (uploaded.status, 200);
    EXPECT_EQ (uploaded.getHeader ("Content-Type"), "application/json");
    // Uploads are numbered from 1, and that number appears in the returned URI.
    EXPECT_EQ (uploaded.body, R"({"input_s3_uri": "s3://standin/uploads/1/take 1.wav"})");

    // The job body as JUCE's JSON writer lays it out.
    const auto submitted = post (service, "/jobs", { { "Content-Type", "application/json" } },
                                 "{\r\n  \"input_s3_uri\": \"s3://standin/uploads/1/take 1.wav\"\r\n}");
    EXPECT_EQ (submitted.status, 200);
    EXPECT_EQ (submitted.body, R"({"jobId": "job-1"})");

    // Three polls see RUNNING, SUCCEEDED and then SUCCEEDED again.
    for (const auto* expected : { R"({"status": "RUNNING"})", R"({"status": "SUCCEEDED"})", R"({"status": "SUCCEEDED"})" })
    {
        const auto polled = get (service, "/jobs/job-1");
        EXPECT_EQ (polled.status, 200);
        EXPECT_EQ (polled.body, expected);
    }

    struct RangeCase
    {
        std::string range;
        int status;
        std::string contentRange;
        std::size_t first, length;
    };

    const RangeCase ranges[] = {
        { "bytes=0-65535",      206, "bytes 0-65535/100000",     0,     65536 },
        { "bytes=65536-131071", 206, "bytes 65536-99999/100000", 65536, 34464 },
        { "bytes=99999-99999",  206, "bytes 99999-99999/100000", 99999, 1 },
        { "bytes=100000-165535", 416, "bytes */100000",          0,     0 },
        { "",                   200, "",                         0,     100000 },
    };

    std::string reassembled;

    for (const auto& expected : ranges)
    {
        SCOPED_TRACE (expected.range);
        const auto downloaded = get (service, "/jobs/job-1/download", expected.range);

        EXPECT_TRUE (downloaded.complete);
        EXPECT_EQ (downloaded.status, expected.status);
        EXPECT_EQ (downloaded.getHeader ("Content-Range"), expected.contentRange);
        // Content-Range must appear exactly once when expected and not at all otherwise.
        EXPECT_EQ (downloaded.countHeaders ("Content-Range"), expected.contentRange.empty() ? 0 : 1);
        EXPECT_TRUE (downloaded.body == file.substr (expected.first, expected.length));

        // Only 206 pieces that continue where reassembled ends are appended. Pieces at 0 and 65536
        // fill it to 100000, so the 99999 piece is skipped.
        if (expected.first == reassembled.size() && expected.status == 206)
            reassembled += downloaded.body;
    }

    // Two ranged pieces must rebuild the file exactly, zero bytes and CR LF pairs included.
    EXPECT_TRUE (reassembled == file);

    // A second upload is a second file, and its job serves that one.
    const auto otherFile = file.substr (0, 5000);
    EXPECT_EQ (upload (service, otherFile).body, R"({"input_s3_uri": "s3://standin/uploads/2/take 1.wav"})");
    // This job body escapes its slashes and has no spaces, yet it still refers to upload 2 and
    // yields job-2.
    EXPECT_EQ (post (service, "/jobs", {}, R"({"input_s3_uri":"s3:\/\/standin\/uploads\/2\/take 1.wav"})").body,
               R"({"jobId": "job-2"})");
    // The 5000-byte file comes back whole for a 0-65535 range.
    EXPECT_TRUE (get (service, "/jobs/job-2/download", "bytes=0-65535").body == otherFile);
    // job-1 still serves the first file after a second upload.
    EXPECT_TRUE (get (service, "/jobs/job-1/download", "bytes=0-65535").body == file.substr (0, 65536));
}

TEST (StandInService, SendsEachScriptedAnswerExactlyAsScripted)
{
    const auto file = makeTestFile();

    struct Case
    {
        const char* name;
        StandInEndpoint endpoint;
        StandInAnswer answer;
        std::string target;
        std::string range;
        int status;
        std::string body;
        std::string headerName;
        std::optional<std::string> headerValue;   // empty: the header must be absent
    };

    // Each case scripts a single answer. The scripted answers cover error and odd statuses, added
    // or removed headers, a whole file sent for a range, a "*" total, bodies shorter or longer
    // than the range (with Content-Range following the real length), and a script that overrides
    // the 416 a past-the-end range would get.
    const Case cases[] = {
        { "upload error", StandInEndpoint::upload, StandInAnswer::fixed (500, R"({"error": "disk full"})"),
          "/upload", {}, 500, R"({"error": "disk full"})", "Content-Type", "application/json" },
        { "numeric job id", StandInEndpoint::submit, StandInAnswer::fixed (200, R"({"jobId": 42})"),
          "/jobs", {}, 200, R"({"jobId": 42})", "Content-Type", "application/json" },
        { "upload 201", StandInEndpoint::upload, StandInAnswer::fixed (201, R"({"input_s3_uri": "s3://x"})"),
          "/upload", {}, 201, R"({"input_s3_uri": "s3://x"})", "Content-Type", "application/json" },
        { "poll not json", StandInEndpoint::poll, StandInAnswer::fixed (200, "<html>").withHeader ("Content-Type", "text/html"),
          "/jobs/job-1", {}, 200, "<html>", "Content-Type", "text/html" },
        { "poll empty status", StandInEndpoint::poll, StandInAnswer::fixed (200, R"({"status": ""})"),
          "/jobs/job-1", {}, 200, R"({"status": ""})", "Content-Type", "application/json" },
        { "redirect", StandInEndpoint::poll, StandInAnswer::fixed (302).withHeader ("Location", "/jobs/job-2"),
          "/jobs/job-1", {}, 302, "", "Location", "/jobs/job-2" },
        { "whole file for a range", StandInEndpoint::download, StandInAnswer::wholeFile(),
          "/jobs/job-1/download", "bytes=0-65535", 200, file, "Content-Range", std::nullopt },
        { "star total", StandInEndpoint::download, StandInAnswer::range().withTotal ("*"),
          "/jobs/job-1/download", "bytes=65536-131071", 206, file.substr (65536), "Content-Range", "bytes 65536-99999/*" },
        { "no Content-Range", StandInEndpoint::download, StandInAnswer::normal().withoutHeader ("Content-Range"),
          "/jobs/job-1/download", "bytes=0-65535", 206, file.substr (0, 65536), "Content-Range", std::nullopt },
        { "shorter body", StandInEndpoint::download, StandInAnswer::range().withBodyLength (10),
          "/jobs/job-1/download", "bytes=0-65535", 206, file.substr (0, 10), "Content-Range", "bytes 0-9/100000" },
        { "longer body", StandInEndpoint::download, StandInAnswer::range().withBodyLength (70000),
          "/jobs/job-1/download", "bytes=0-65535", 206, file.substr (0, 70000), "Content-Range", "bytes 0-69999/100000" },
        { "empty 206", StandInEndpoint::download, StandInAnswer::fixed (206),
          "/jobs/job-1/download", "bytes=0-65535", 206, "", "Content-Range", std::nullopt },
        { "empty 200", StandInEndpoint::download, StandInAnswer::wholeFile().withBodyLength (0),
          "/jobs/job-1/download", "bytes=0-65535", 200, "", "Content-Type", std::nullopt },
        { "range past the end, scripted", StandInEndpoint::download, StandInAnswer::fixed (500, R"({"error": "gone"})"),
          "/jobs/job-1/download", "bytes=200000-265535", 500, R"({"error": "gone"})", "Content-Range", std::nullopt },
    };

    for (const auto& scripted : cases)
    {
        SCOPED_TRACE (scripted.name);

        // A fresh service for each case keeps scripts and upload counters from carrying over
        // between cases.
        StandInService service;
        ASSERT_TRUE (service.start());
        service.setResult (file);
        service.script (scripted.endpoint, scripted.answer);

        // The upload and submit endpoints are reached by POST with a "{}" body, and every other
        // case by GET.
        const auto response = scripted.target == "/upload" || scripted.target == "/jobs"
                                ? post (service, scripted.target, { { "X-Filename", "a.wav" } }, "{}")
                                : get (service, scripted.target, scripted.range);

        // Every case is expected to arrive complete, so the sent Content-Length always matches the
        // bytes actually sent, even for the shorter and longer bodies.
        EXPECT_TRUE (response.complete);
        EXPECT_EQ (response.status, scripted.status);
        EXPECT_TRUE (response.body == scripted.body) << response.body.size() << " bytes came";
        // Exactly one Content-Length, at most one Content-Type and no Content-Encoding are
        // expected, so nothing is added twice or compressed.
        EXPECT_EQ (response.countHeaders ("Content-Length"), 1);
        EXPECT_LE (response.countHeaders ("Content-Type"), 1);
        EXPECT_EQ (response.countHeaders ("Content-Encoding"), 0);

        if (scripted.headerValue)
            EXPECT_EQ (response.getHeader (scripted.headerName), *scripted.headerValue);
        else
            EXPECT_EQ (response.countHeaders (scripted.headerName), 0);
    }
}

TEST (StandInService, TakesQueuedAnswersInOrderThenTheStandingOne)
{
    StandInService service;
    ASSERT_TRUE (service.start());
    service.setResult (makeTestFile());

    // The count of 2 queues two normal answers, followed by one 503. The standing wholeFile answer
    // is used only once the queue is empty.
    service.script (StandInEndpoint::download, StandInAnswer::normal(), 2);
    service.script (StandInEndpoint::download, StandInAnswer::fixed (503, R"({"error": "busy"})"));
    service.scriptAlways (StandInEndpoint::download, StandInAnswer::wholeFile());

    // Expected in order: two normal ranged answers, the queued 503, then the standing 200 for
    // every request after that.
    for (const auto expected : { 206, 206, 503, 200, 200 })
        EXPECT_EQ (get (service, "/jobs/job-1/download", "bytes=0-65535").status, expected);

    // clearScript drops the standing answer too, so the normal ranged 206 returns.
    service.clearScript();
    EXPECT_EQ (get (service, "/jobs/job-1/download", "bytes=0-65535").status, 206);

    // Scripted polls do not move a job through its statuses.
    service.setJobStatuses ({ "QUEUED", "RUNNING", "FAILED" });
    // The scripted 500 answers the first poll with an empty body. The status list is not advanced,
    // so the next three polls still begin at QUEUED.
    service.script (StandInEndpoint::poll, StandInAnswer::fixed (500));

    for (const auto* expected : { "", R"({"status": "QUEUED"})", R"({"status": "RUNNING"})", R"({"status": "FAILED"})" })
        EXPECT_EQ (get (service, "/jobs/7").body, expected);
}

TEST (StandInService, DroppedAndCutAnswersAreFailuresForARealClient)
{
    StandInService service;
    ASSERT_TRUE (service.start());
    service.setResult (makeTestFile());

    // Two dropped answers are queued, then one cut after 1000 bytes. The fourth request gets the
    // normal answer.
    service.script (StandInEndpoint::download, StandInAnswer::drop(), 2);
    service.script (StandInEndpoint::download, StandInAnswer::range().cutAfter (1000));

    constexpr int emptyReply = 52, partialFile = 18, success = 0;

    for (const auto expected : { emptyReply, emptyReply, partialFile, success })
        EXPECT_EQ (fetchWithCurl (service, "/jobs/job-1/download"), expected);

    service.script (StandInEndpoint::upload, StandInAnswer::drop());
    // A dropped upload sends no bytes at all, not even a status line.
    const auto dropped = upload (service, makeTestFile());
    EXPECT_TRUE (dropped.received.empty());

    // Five requests are logged: four downloads and the upload.
    const auto log = service.requests();
    ASSERT_EQ (log.size(), 5u);

    // 0 stands for no answer at all; the cut answer had announced its status.
    const int answerStatuses[] = { 0, 0, 206, 206, 0 };

    for (std::size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ (log[i].answerStatus, answerStatuses[i]) << "request " << i;
}

TEST (StandInService, ACutAnswerCanHoldItsFirstBytesBeforeClosing)
{
    StandInService service;
    ASSERT_TRUE (service.start());
    const auto file = makeTestFile();
    service.setResult (file);

    // The whole file is announced with status 200, but only the first 50000 bytes are sent, and
    // the connection stays open 300 ms before closing.
    service.script (StandInEndpoint::download, StandInAnswer::wholeFile (200).cutAfter (50000, 300ms));
    const auto before = std::chrono::steady_clock::now();
    const auto cut = get (service, "/jobs/job-1/download");

    // The elapsed time covers the 300 ms hold before the close.
    EXPECT_GE (std::chrono::steady_clock::now() - before, 300ms);
    EXPECT_EQ (cut.status, 200);
    // Content-Length still announces all 100000 bytes, so the cut body leaves complete false.
    EXPECT_EQ (cut.getHeader ("Content-Length"), std::to_string (fileSize));
    EXPECT_FALSE (cut.complete);
    EXPECT_TRUE (cut.body == file.substr (0, 50000)) << cut.body.size() << " bytes received";
}

TEST (StandInService, LogsEveryRequestAsReceived)
{
    StandInService service;
    std::vector<std::string> observed;
    std::mutex observedLock;

    // The observer is set before start() and may be called from the service's threads, so the
    // vector is guarded by a mutex.
    service.setRequestObserver ([&] (const StandInRequest& request)
    {
        const std::lock_guard<std::mutex> guard (observedLock);
        observed.push_back (request.method + " " + request.target);
    });

    ASSERT_TRUE (service.start());

    // 8 bytes with zeros and a CR LF, plus "data", make a 12-byte body.
    const auto body = std::string ("RIFF\0\0\r\n", 8) + "data";
    post (service, "/upload", { { "Content-Type", "audio/wav" }, { "X-FileName", "take 1.wav" } }, body);
    // The log keeps the target as sent and a percent-decoded path beside it.
    get (service, "/jobs/job%201");
    get (service, "/jobs/42/download", "bytes=65536-131071");
    get (service, "/nowhere");

    // A body that claims to be a form is kept raw too, however long.
    const std::string formBody (10000, '=');
    // 10000 '=' bytes under a form content type must still be stored byte for byte.
    const auto formUpload = post (service, "/upload", { { "Content-Type", "application/x-www-form-urlencoded" },
                                                        { "X-Filename", "form.wav" } }, formBody);
    EXPECT_EQ (formUpload.status, 200);

    // Waiting for all five entries makes sure every request is in the log before it is read.
    ASSERT_TRUE (service.waitForRequests (5, 5s));

    const auto log = service.requests();
    ASSERT_EQ (log.size(), 5u);

    EXPECT_EQ (log[0].method, "POST");
    EXPECT_EQ (log[0].target, "/upload");
    EXPECT_EQ (log[0].endpoint, StandInEndpoint::upload);
    EXPECT_TRUE (log[0].body == body);
    // Header lookup ignores case, while the stored header keeps the sender's spelling
    // "X-FileName".
    EXPECT_EQ (log[0].getHeader ("x-filename"), "take 1.wav");
    EXPECT_NE (std::find (log[0].headers.begin(), log[0].headers.end(),
                          std::pair<std::string, std::string> ("X-FileName", "take 1.wav")),
               log[0].headers.end());
    // The logged Content-Length is the one makeRequestText added for the 12-byte body.
    EXPECT_EQ (log[0].getHeader ("Content-Length"), "12");
    EXPECT_EQ (log[0].answerStatus, 200);

    EXPECT_EQ (log[1].target, "/jobs/job%201");
    EXPECT_EQ (log[1].path, "/jobs/job 1");
    EXPECT_EQ (log[1].endpoint, StandInEndpoint::poll);
    EXPECT_TRUE (log[1].body.empty());

    EXPECT_EQ (log[2].endpoint, StandInEndpoint::download);
    EXPECT_EQ (log[2].getHeader ("Range"), "bytes=65536-131071");
    EXPECT_EQ (log[2].answerStatus, 416);

    // A path that matches no endpoint is logged with no endpoint and answered with 404.
    EXPECT_EQ (log[3].endpoint, std::nullopt);
    EXPECT_EQ (log[3].answerStatus, 404);

    EXPECT_TRUE (log[4].body == formBody);
    EXPECT_EQ (log[4].getHeader ("Content-Type"), "application/x-www-form-urlencoded");

    // Only what the client sent: the Host, Connection and Range lines of the raw request.
    EXPECT_EQ (log[2].headers.size(), 3u);

    // receivedAt never decreases along the log.
    for (std::size_t i = 1; i < log.size(); ++i)
        EXPECT_LE (log[i - 1].receivedAt, log[i].receivedAt);

    // Filtering the log by endpoint leaves only the one poll.
    EXPECT_EQ (service.requests (StandInEndpoint::poll).size(), 1u);
    EXPECT_EQ (observed, (std::vector<std::string> { "POST /upload", "GET /jobs/job%201",
                                                     "GET /jobs/42/download", "GET /nowhere", "POST /upload" }));

    // clear() empties the request log.
    service.clear();
    EXPECT_TRUE (service.requests().empty());
}

TEST (StandInService, DelaysAnAnswerUntilItsTimeOrUntilStopped)
{
    StandInService service;
    ASSERT_TRUE (service.start());

    // One poll is held for 300 ms before the normal answer is sent.
    service.script (StandInEndpoint::poll, StandInAnswer::normal().withDelay (300ms));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ (get (service, "/jobs/job-1").status, 200);
    EXPECT_GE (std::chrono::steady_clock::now() - before, 300ms);

    // A delay far beyond any test's patience must not hold up stop().
    service.script (StandInEndpoint::poll, StandInAnswer::normal().withDelay (std::chrono::hours (1)));
    // The request with a one-hour delay runs on another thread. Waiting for two logged requests
    // confirms the service holds it before stop() is called.
    auto pending = std::async (std::launch::async, [&] { return get (service, "/jobs/job-1"); });
    ASSERT_TRUE (service.waitForRequests (2, 5s));

    // stop() must release the held answer, so the pending request finishes well within 10 s.
    service.stop();
    EXPECT_FALSE (service.isRunning());
    EXPECT_EQ (pending.wait_for (10s), std::future_status::ready);
}

TEST (StandInService, StreamsAnEndlessTailUntilItsTimeIsUpOrUntilStopped)
{
    StandInService service;
    ASSERT_TRUE (service.start());

    // After the scripted start, the body repeats "RUNNING " for 300 ms and then ends.
    service.script (StandInEndpoint::poll, StandInAnswer::fixed (200, R"({"status": ")").withEndlessTail ("RUNNING ", 300ms));
    const auto before = std::chrono::steady_clock::now();
    const auto answer = get (service, "/jobs/job-1");
    EXPECT_GE (std::chrono::steady_clock::now() - before, 300ms);

    // Chunked, without a length: the body starts as scripted, goes on with the filler and
    // ends with the last, empty chunk.
    EXPECT_EQ (answer.status, 200);
    EXPECT_EQ (answer.countHeaders ("Content-Length"), 0);
    EXPECT_EQ (answer.getHeader ("Transfer-Encoding"), "chunked");
    EXPECT_NE (answer.body.find (R"({"status": ")"), std::string::npos);
    EXPECT_NE (answer.body.find ("RUNNING RUNNING RUNNING "), std::string::npos);
    // More than 16384 body bytes must arrive within those 300 ms.
    EXPECT_GT (answer.body.size(), 16384u);
    // Because RawResponse does not decode chunks, the body ends with the final empty chunk as
    // sent.
    EXPECT_EQ (answer.body.substr (answer.body.size() - 5), "0\r\n\r\n");

    // This filler would run for an hour, so only stop() can end it.
    service.script (StandInEndpoint::poll, StandInAnswer::fixed (200, "[").withEndlessTail (" ", std::chrono::hours (1)));
    auto pending = std::async (std::launch::async, [&] { return get (service, "/jobs/job-1"); });
    ASSERT_TRUE (service.waitForRequests (2, 5s));

    service.stop();
    EXPECT_EQ (pending.wait_for (10s), std::future_status::ready);
}
