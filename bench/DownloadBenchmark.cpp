// The ranged download of a finished job's result from the stand-in service on loopback, timed
// beside the curl program making the same range requests one after another, with the peak heap
// use of the download set against the size of the file.
//
//   DownloadBenchmark [repetitions] [file size in bytes]      (defaults: 3, 26214400)
//
// The stand-in runs in a child process, so that this process's heap holds nothing but the
// download. curl is timed two ways: one process that makes every request (a -K config whose
// entries are joined by "next", so it keeps its connection open between them), and one
// process per request (a new connection each time, as the download makes).

#include "HeapPeak.h"

#include "cloud/RangedDownload.h"

#include <standin/StandInService.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn, so each curl process gets this process's environment.
extern char** environ;

namespace
{
    // Each request asks for this many bytes, so the default 26214400 bytes take exactly 400
    // ranges; when the size is not a multiple, the last range asks for bytes past the end.
    constexpr std::int64_t rangeSpan = 65536;

    using Clock = std::chrono::steady_clock;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    // The vector is taken by value, so sorting leaves the caller's order alone. For {3,1,2}, index
    // 1 of the sorted values gives 2; with four values the two middle ones are averaged. main
    // always passes at least one value, because repetitions is at least 1.
    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    /** The served file: bytes that differ from range to range, so a misplaced range shows. */
    std::string makeResult (std::int64_t size)
    {
        std::string bytes ((size_t) size, '\0');

        // Each byte depends only on its position, so main can compare the downloaded bytes with
        // this same string.
        for (std::int64_t i = 0; i < size; ++i)
            bytes[(size_t) i] = (char) ((i * 2654435761u) >> 13);

        return bytes;
    }

    /** Runs the stand-in in a child process until this process closes the pipe. */
    class StandInProcess
    {
    public:
        // The child reports its port through one pipe and then blocks on the other until the
        // parent closes its end. A port of 0 means the service did not start or no port arrived,
        // and main stops on it.
        explicit StandInProcess (const std::string& result)
        {
            int portPipe[2], stopPipe[2];

            // If a pipe cannot be made, child stays -1 and port stays 0, so the destructor does
            // nothing and main reports the failure.
            if (pipe (portPipe) != 0 || pipe (stopPipe) != 0)
                return;

            child = fork();

            if (child == 0)
            {
                // Each side closes the ends it does not use, so closing the parent's stop end is
                // the only thing that ends the child's read.
                close (portPipe[0]);
                close (stopPipe[1]);

                StandInService service;
                service.setResult (result);
                const int servedPort = service.start() ? service.port() : 0;
                (void) ! write (portPipe[1], &servedPort, sizeof (servedPort));

                // No byte is ever sent: the read returns once the parent closes its write end, and
                // the service is stopped then.
                char ignored;
                (void) ! read (stopPipe[0], &ignored, 1);
                service.stop();
                // _exit leaves without running the exit handlers and static destructors that fork
                // copied from the parent.
                _exit (0);
            }

            close (portPipe[1]);
            close (stopPipe[0]);
            stopWriter = stopPipe[1];

            // If fork failed, this process held the only write end and has already closed it, so
            // the read sees end of file and port becomes 0; a short read gives 0 as well.
            if (read (portPipe[0], &port, sizeof (port)) != (ssize_t) sizeof (port))
                port = 0;

            close (portPipe[0]);
        }

        // Closing the stop end lets the child stop its service and exit; waitpid then reaps it.
        ~StandInProcess()
        {
            if (child > 0)
            {
                close (stopWriter);
                waitpid (child, nullptr, 0);
            }
        }

        std::string downloadUrl() const
        {
            return "http://127.0.0.1:" + std::to_string (port) + "/jobs/job-1/download";
        }

        int port = 0;

    private:
        // Stays -1 unless fork ran, which keeps the destructor from closing or waiting on
        // anything.
        pid_t child = -1;
        int stopWriter = -1;
    };

    /** Runs a program to its end with its output read whole; returns its exit status. */
    int runProgram (const std::vector<std::string>& arguments, std::string& output)
    {
        // Output is appended rather than replaced, which lets runCurlPerRequest gather one report
        // from many processes. The child's stdout becomes the pipe's write end, and its copy of
        // the read end is closed.
        int outputPipe[2];

        if (pipe (outputPipe) != 0)
            return -1;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, outputPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose (&actions, outputPipe[0]);

        std::vector<char*> argv;

        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));

        argv.push_back (nullptr);

        pid_t pid = 0;
        // argv[0] is used as a path, so the program is not looked up on PATH.
        const auto spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        // Closing the parent's copy of the write end is what lets the read loop end when the child
        // exits; if the spawn failed, the read sees end of file at once.
        close (outputPipe[1]);

        char buffer[4096];

        for (ssize_t n; (n = read (outputPipe[0], buffer, sizeof (buffer))) > 0;)
            output.append (buffer, (size_t) n);

        close (outputPipe[0]);

        if (spawned != 0)
            return -1;

        int status = 0;
        waitpid (pid, &status, 0);
        // A program ended by a signal also gives -1.
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    std::string rangeHeader (std::int64_t first)
    {
        // Both bounds are inclusive: first 65536 gives "Range: bytes=65536-131071".
        return "Range: bytes=" + std::to_string (first) + "-" + std::to_string (first + rangeSpan - 1);
    }

    /** What curl reported for its transfers: "<status> <bytes>" per line, summed up. */
    struct CurlOutcome
    {
        // True only when curl exited with 0 and every line it reported carried status 206.
        bool ok = false;
        int transfers = 0;
        std::int64_t bytes = 0;
    };

    // Blank lines, such as the one after the final newline, are skipped. Every other line counts
    // one transfer: its text before the first space must be 206, and its number after the space is
    // added to bytes. "206 65536\n206 34464\n" gives 2 transfers and 100000 bytes.
    CurlOutcome readCurlReport (int exitStatus, const std::string& report)
    {
        CurlOutcome outcome;
        outcome.ok = exitStatus == 0;

        for (const auto& line : juce::StringArray::fromLines (report))
        {
            if (line.isEmpty())
                continue;

            ++outcome.transfers;
            outcome.ok = outcome.ok && line.upToFirstOccurrenceOf (" ", false, false) == "206";
            outcome.bytes += line.fromFirstOccurrenceOf (" ", false, false).getLargeIntValue();
        }

        return outcome;
    }

    /** curl with one config that holds every request, entries joined by "next". */
    CurlOutcome runCurlWithConfig (const juce::File& config)
    {
        std::string report;
        // -s turns off the progress meter and -S still prints errors, so stdout holds only the
        // write-out lines.
        const auto status = runProgram ({ VENTREL_CURL_PROGRAM, "-s", "-S", "-K", config.getFullPathName().toStdString() },
                                        report);
        return readCurlReport (status, report);
    }

    juce::File writeCurlConfig (const std::string& url, int numRequests)
    {
        // The file stays on disk through every run and is deleted by main afterwards.
        auto config = juce::File::createTempFile (".curlrc");
        juce::String text;

        for (int i = 0; i < numRequests; ++i)
        {
            if (i > 0)
                text << "next\n";

            // The doubled backslash puts a literal \n into the config, which curl's write-out
            // turns into a newline, so each transfer reports on its own line.
            text << "url = \"" << url << "\"\n"
                 << "header = \"" << rangeHeader (i * rangeSpan) << "\"\n"
                 << "output = \"/dev/null\"\n"
                 << "write-out = \"%{http_code} %{size_download}\\n\"\n";
        }

        config.replaceWithText (text);
        return config;
    }

    /** One curl process per request. */
    CurlOutcome runCurlPerRequest (const std::string& url, int numRequests)
    {
        std::string report;
        auto allExited = true;

        // runProgram is called before the && so that every request still runs after one has
        // failed; any nonzero exit makes the status passed on 1.
        for (int i = 0; i < numRequests; ++i)
            allExited = runProgram ({ VENTREL_CURL_PROGRAM, "-s", "-S", "-o", "/dev/null", "-H", rangeHeader (i * rangeSpan),
                                      "-w", "%{http_code} %{size_download}\\n", url },
                                    report) == 0 && allExited;

        return readCurlReport (allExited ? 0 : 1, report);
    }

    struct DownloadOutcome
    {
        bool ok = false;
        double seconds = 0;
        std::int64_t heapBefore = 0;
        // The highest heap reached above heapBefore while the download ran.
        std::int64_t peakAbove = 0;
    };

    DownloadOutcome runDownload (const std::string& url, const std::string& expected)
    {
        // No window: the status lines go nowhere, as after a window has closed, but the
        // download itself goes on while editorAlive says the window is open.
        JobRequest request { {}, juce::File(), std::make_shared<std::atomic<bool>> (true) };
        juce::MemoryBlock output;
        DownloadOutcome outcome;

        outcome.heapBefore = HeapPeak::liveBytes();
        // The peak starts again from the bytes held now, so peakAbove counts only what the
        // download adds on top of them.
        HeapPeak::resetPeak();
        const auto start = Clock::now();

        const auto downloaded = downloadWithRetry (request, url, "Download", output);

        outcome.seconds = secondsSince (start);
        outcome.peakAbove = HeapPeak::peakBytes() - outcome.heapBefore;
        // Success needs the call's own result and a byte-for-byte match with the served file.
        outcome.ok = downloaded && output.getSize() == expected.size()
                     && std::memcmp (output.getData(), expected.data(), expected.size()) == 0;
        return outcome;
    }
}

int main (int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, which max raises to 1 repetition; the size is
    // likewise at least 1 byte.
    const auto repetitions = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    const auto fileSize = argc > 2 ? std::max<std::int64_t> (1, std::atoll (argv[2])) : (std::int64_t) 26214400;
    // Ceiling division: a 100000-byte file gives (100000 + 65535) / 65536 = 2 requests.
    const auto numRequests = (int) ((fileSize + rangeSpan - 1) / rangeSpan);

    const auto result = makeResult (fileSize);
    StandInProcess standIn (result);

    if (standIn.port == 0)
    {
        std::fprintf (stderr, "The stand-in service did not start\n");
        return 1;
    }

    const auto url = standIn.downloadUrl();
    const auto curlConfig = writeCurlConfig (url, numRequests);

    std::printf ("Ranged download of %lld bytes (%d requests of up to %lld bytes) from %s\n\n",
                 (long long) fileSize, numRequests, (long long) rangeSpan, url.c_str());
    std::printf ("run   downloadWithRetry   curl, one process (-K)   curl, one process per request   peak heap above start\n");

    std::vector<double> downloadTimes, curlTimes, curlPerRequestTimes;
    std::int64_t worstPeak = 0, heapBefore = 0;
    auto allOk = true;

    // The three ways of downloading run one after the other in each run, never at the same time.
    for (int run = 1; run <= repetitions; ++run)
    {
        const auto download = runDownload (url, result);

        auto start = Clock::now();
        const auto curl = runCurlWithConfig (curlConfig);
        const auto curlSeconds = secondsSince (start);

        start = Clock::now();
        const auto curlPerRequest = runCurlPerRequest (url, numRequests);
        const auto curlPerRequestSeconds = secondsSince (start);

        // A curl run matches when it exited with 0, every line reported 206, it made numRequests
        // transfers, and their sizes add up to the file size.
        const auto curlMatches = [&] (const CurlOutcome& c)
        {
            return c.ok && c.transfers == numRequests && c.bytes == fileSize;
        };

        allOk = allOk && download.ok && curlMatches (curl) && curlMatches (curlPerRequest);

        std::printf ("%3d   %14.3f s%s   %19.3f s%s   %26.3f s%s   %12lld bytes\n",
                     run,
                     download.seconds, download.ok ? " " : "!",
                     curlSeconds, curlMatches (curl) ? " " : "!",
                     curlPerRequestSeconds, curlMatches (curlPerRequest) ? " " : "!",
                     (long long) download.peakAbove);

        downloadTimes.push_back (download.seconds);
        curlTimes.push_back (curlSeconds);
        curlPerRequestTimes.push_back (curlPerRequestSeconds);
        worstPeak = std::max (worstPeak, download.peakAbove);
        // Only the last run's value is kept for the memory line of the summary.
        heapBefore = download.heapBefore;
    }

    curlConfig.deleteFile();

    const auto downloadMedian = median (downloadTimes);
    const auto curlMedian = median (curlTimes);
    const auto curlPerRequestMedian = median (curlPerRequestTimes);

    std::printf ("\nmedian  downloadWithRetry %.3f s (%.1f ms per request)\n", downloadMedian, 1000.0 * downloadMedian / numRequests);
    std::printf ("        curl, one process %.3f s (%.1f ms per request)\n", curlMedian, 1000.0 * curlMedian / numRequests);
    std::printf ("        curl, one process per request %.3f s (%.1f ms per request)\n",
                 curlPerRequestMedian, 1000.0 * curlPerRequestMedian / numRequests);
    // A ratio above 1 means the download took longer than curl did.
    std::printf ("ratio   downloadWithRetry / curl, one process: %.2fx   / curl, one process per request: %.2fx   (target: 1.5x)\n",
                 downloadMedian / curlMedian, downloadMedian / curlPerRequestMedian);
    // worstPeak is the largest peak over all runs, set against the file size: 52428800 bytes for a
    // 26214400-byte file prints 2.00x.
    std::printf ("memory  peak heap above the %lld bytes held before the call: %lld bytes = %.2fx the file size (target: 2.2x)\n",
                 (long long) heapBefore, (long long) worstPeak, (double) worstPeak / (double) fileSize);

    if (! allOk)
        std::printf ("\nA transfer marked ! did not deliver the whole file in %d ranges\n", numRequests);

    // The exit status is 1 if any transfer in any run failed its check.
    return allOk ? 0 : 1;
}
