// ventrel-standin: runs the stand-in processing service on 127.0.0.1 until Ctrl-C, printing
// one line per request, so that a plug-in built against its address can be tried by hand.

#include "standin/StandInService.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

namespace
{
    // Set only by the signal handler and read by main's waiting loop; being atomic, a write made
    // inside the handler is seen by the loop.
    std::atomic<bool> interrupted { false };

    void onInterrupt (int)
    {
        interrupted = true;
    }

    void printUsage()
    {
        std::cout << "Usage: ventrel-standin [--port P] [--result FILE] [--statuses RUNNING,RUNNING,SUCCEEDED]\n"
                     "  --port P       listen on 127.0.0.1:P (default: a free port)\n"
                     "  --result FILE  serve this file as every job's result (default: the uploaded file)\n"
                     "  --statuses S   the statuses that each job's polls answer, the last repeating\n"
                     "                 (default: SUCCEEDED)\n"
                     "  --cut-first-download N\n"
                     "                 answer the first download with the whole result (200), its whole\n"
                     "                 length announced, but close the connection after N bytes of it\n"
                     "  --poll-answer FILE\n"
                     "                 answer every poll with 200 and the file's bytes\n";
    }

    // Empty pieces are dropped, so "RUNNING,,SUCCEEDED" gives two statuses and an empty or
    // all-comma value gives none, which setJobStatuses then ignores.
    std::vector<std::string> splitAtCommas (const std::string& text)
    {
        std::vector<std::string> parts;
        std::istringstream stream (text);

        for (std::string part; std::getline (stream, part, ',');)
            if (! part.empty())
                parts.push_back (part);

        return parts;
    }

    // Digits only, at most twelve of them, so std::atoll cannot overflow and a sign such as "-1"
    // is refused; a refused count falls through to the usage branch.
    bool isByteCount (const std::string& text)
    {
        return ! text.empty() && text.size() <= 12
            && text.find_first_not_of ("0123456789") == std::string::npos;
    }

    std::string timeOfDay()
    {
        const auto now = std::chrono::system_clock::now();
        const auto seconds = std::chrono::system_clock::to_time_t (now);
        // The milliseconds within the current second come from the epoch count modulo 1000; for
        // example, a count ending in 123456 gives 456.
        const auto millis = std::chrono::duration_cast<std::chrono::milliseconds> (now.time_since_epoch()).count() % 1000;

        std::tm local {};
        localtime_r (&seconds, &local);

        char text[32];
        std::snprintf (text, sizeof (text), "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                       static_cast<int> (millis));
        return text;
    }

    // Builds one log line such as "14:03:07.250  POST /upload  X-Filename: a.wav  (1024 bytes)  ->
    // 200", showing only the two headers that matter when trying the protocol by hand.
    std::string describe (const StandInRequest& request)
    {
        std::ostringstream line;
        line << timeOfDay() << "  " << request.method << " " << request.target;

        for (const auto* name : { "X-Filename", "Range" })
            if (request.hasHeader (name))
                line << "  " << name << ": " << request.getHeader (name);

        if (! request.body.empty())
            line << "  (" << request.body.size() << " bytes)";

        line << "  -> ";

        // An answer status of 0 is how the service records a connection closed without any answer.
        if (request.answerStatus == 0)
            line << "dropped";
        else
            line << request.answerStatus;

        return line.str();
    }
}

int main (int argc, char* argv[])
{
    int port = 0;
    std::string resultPath;
    std::vector<std::string> statuses;
    // -1 means no cut was asked for; 0 is a real value that cuts the download before any of its
    // bytes are sent.
    long long firstDownloadCut = -1;
    std::string pollAnswerPath;

    // Every option takes a value; an option given last with no value, or any unknown option, ends
    // in the usage text.
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const auto hasValue = i + 1 < argc;

        if (option == "--port" && hasValue)
        {
            // std::atoi gives 0 for text that is not a number, and port 0 makes the service take a
            // free port.
            port = std::atoi (argv[++i]);
        }
        else if (option == "--result" && hasValue)
        {
            resultPath = argv[++i];
        }
        else if (option == "--statuses" && hasValue)
        {
            statuses = splitAtCommas (argv[++i]);
        }
        else if (option == "--cut-first-download" && hasValue && isByteCount (argv[i + 1]))
        {
            firstDownloadCut = std::atoll (argv[++i]);
        }
        else if (option == "--poll-answer" && hasValue)
        {
            pollAnswerPath = argv[++i];
        }
        else
        {
            printUsage();
            // Only "--help" and "-h" exit with 0; any other unrecognised argument exits with 2
            // after the usage text.
            return option == "--help" || option == "-h" ? 0 : 2;
        }
    }

    StandInService service;

    if (! resultPath.empty())
    {
        std::ifstream file (resultPath, std::ios::binary);

        if (! file)
        {
            std::cerr << "Cannot read " << resultPath << "\n";
            return 1;
        }

        // The file is read whole in binary so its bytes are served unchanged.
        service.setResult (std::string (std::istreambuf_iterator<char> (file), {}));
    }

    // When no --statuses option was given, the list is empty and the service keeps its default.
    service.setJobStatuses (statuses);

    // The bytes sent wait a moment before the connection closes, as a connection that breaks
    // mid-way on a network does, so that the client is reading the body when it meets the cut.
    if (firstDownloadCut >= 0)
        service.script (StandInEndpoint::download,
                        StandInAnswer::wholeFile (200).cutAfter (static_cast<std::size_t> (firstDownloadCut),
                                                                 std::chrono::milliseconds (300)));

    if (! pollAnswerPath.empty())
    {
        std::ifstream file (pollAnswerPath, std::ios::binary);

        if (! file)
        {
            std::cerr << "Cannot read " << pollAnswerPath << "\n";
            return 1;
        }

        // scriptAlways, not script, so that every poll gets these bytes rather than only the
        // first.
        service.scriptAlways (StandInEndpoint::poll, StandInAnswer::fixed (200, std::string (std::istreambuf_iterator<char> (file), {})));
    }

    // Shared by the observer, which runs on the service's threads, and the banner below, so that
    // output lines never interleave.
    std::mutex printLock;
    service.setRequestObserver ([&printLock] (const StandInRequest& request)
    {
        const std::lock_guard<std::mutex> guard (printLock);
        std::cout << describe (request) << std::endl;
    });

    // All scripting is done before start so that the very first request already sees it.
    if (! service.start (port))
    {
        std::cerr << "Cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }

    // The handlers go in only after a successful start, so the interrupt can only ever lead to the
    // orderly stop below.
    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);

    {
        const std::lock_guard<std::mutex> guard (printLock);
        std::cout << "Stand-in service at " << service.baseUrl() << " (Ctrl-C to stop)" << std::endl;
    }

    // Checks the flag every 100 ms; stop then closes the socket and waits for any requests still
    // being answered.
    while (! interrupted)
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

    service.stop();
    return 0;
}
