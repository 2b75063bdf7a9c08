// The module shutdown scenarios, each run in a process of its own: the test program is started
// again with --module-shutdown-scenario=<name> --report=<file>. The process does what a host
// does with the plug-in's module: JUCE initialised, a processor, its editor in a window, a job
// started from the window and caught in one of its long waits; then the window and the
// processor go, and JUCE shuts down as the VST3 wrapper does when the host releases the
// module. The report file receives key=value lines, which ModuleShutdownTests.cpp reads.

#include "JobWindowTestSupport.h"

#include <chrono>
#include <fcntl.h>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace
{
    using namespace std::chrono_literals;

    /** A job phase that the scenario waits for before it closes everything. */
    struct Scenario
    {
        const char* name;
        std::function<void (StandInService&)> script;
        std::function<bool (const StandInService&, const juce::StringArray& shownLines)> reached;
    };

    const Scenario scenarios[] = {
        // The upload request is in flight: the service holds its answer back for a minute.
        { "upload",
          [] (StandInService& service)
          {
              service.script (StandInEndpoint::upload, StandInAnswer::normal().withDelay (60s));
          },
          [] (const StandInService& service, const juce::StringArray&)
          {
              return ! service.requests (StandInEndpoint::upload).empty();
          } },

        // The job runs on and on: the worker sits in its 3-second pause between polls.
        { "pause",
          [] (StandInService& service)
          {
              service.setJobStatuses ({ "RUNNING" });
          },
          [] (const StandInService&, const juce::StringArray& shownLines)
          {
              return shownLines.contains ("Jobs: RUNNING");
          } },

        // The ranged download is under way: three ranges came back, the fourth is held back.
        { "download",
          [] (StandInService& service)
          {
              service.setResult (std::string (1024 * 1024, 'r'));
              service.script (StandInEndpoint::download, StandInAnswer::range(), 3);
              service.scriptAlways (StandInEndpoint::download, StandInAnswer::range().withDelay (60s));
          },
          [] (const StandInService& service, const juce::StringArray&)
          {
              return service.requests (StandInEndpoint::download).size() >= 4;
          } },
    };

    int countThreadsOfThisProcess()
    {
        int count = 0;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                                juce::File::findDirectories))
        {
            juce::ignoreUnused (entry);
            ++count;
        }

        return count;
    }

    /** Sends this process's output, a sanitizer's report included, to the report file. */
    bool redirectOutputTo (const char* path)
    {
        const auto fd = open (path, O_WRONLY | O_CREAT | O_TRUNC, 0644);

        if (fd < 0)
            return false;

        dup2 (fd, STDOUT_FILENO);
        dup2 (fd, STDERR_FILENO);
        close (fd);
        return true;
    }

    int runScenario (const Scenario& scenario)
    {
        StandInService service;

        if (! service.start())
        {
            std::cout << "error=the stand-in service did not start" << std::endl;
            return 1;
        }

        // One request first, so that every thread the service serves with is already there.
        juce::URL (juce::String (service.baseUrl()) + "/ready")
            .createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress));
        service.clear();
        scenario.script (service);

        const auto threadsBeforeJuce = countThreadsOfThisProcess();

        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("ventrel-shutdown-" + juce::Uuid().toString());
        const auto input = folder.getChildFile ("take.wav");
        folder.createDirectory();
        input.replaceWithText ("RIFF input of a job caught in the middle");

        installXErrorHandler();
        auto gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        ScopedCloudBaseUrlOverride serviceOverride (service.baseUrl());

        juce::StringArray shownLines;
        setShownStatusObserver ([&shownLines] (const StatusLine& line) { shownLines.add (line.text); });

        auto processor = std::make_unique<VentrelPluginAudioProcessor>();
        auto* editor = dynamic_cast<VentrelPluginAudioProcessorEditor*> (processor->createEditorIfNeeded());
        auto window = std::make_unique<HostWindow> (editor);

        editor->filesDropped ({ input.getFullPathName() }, 10, 10);
        EditorTestAccess { *editor }.processButton().triggerClick();

        const auto reached = pumpMessagesUntil ([&] { return scenario.reached (service, shownLines); }, 20000);
        std::cout << "phase-reached=" << (reached ? 1 : 0) << std::endl;
        std::cout << "lines-shown=" << shownLines.joinIntoString (" | ") << std::endl;

        // The host closes the window and releases the plug-in instance, then the module.
        window.reset();
        processor.reset();
        setShownStatusObserver (nullptr);

        const auto shutdownStart = std::chrono::steady_clock::now();
        gui.reset();
        const auto shutdownTime = std::chrono::steady_clock::now() - shutdownStart;

        const auto threadsAfterShutdown = countThreadsOfThisProcess();

        std::cout << "shutdown-ms="
                  << std::chrono::duration_cast<std::chrono::milliseconds> (shutdownTime).count() << std::endl;
        std::cout << "threads-before-juce=" << threadsBeforeJuce << std::endl;
        std::cout << "threads-after-shutdown=" << threadsAfterShutdown << std::endl;

        // Longer than a pause between polls: a worker left running would have asked again.
        const auto requestsAtShutdown = service.requests().size();
        std::this_thread::sleep_for (3500ms);
        std::cout << "requests-at-shutdown=" << requestsAtShutdown << std::endl;
        std::cout << "requests-later=" << service.requests().size() << std::endl;

        service.stop();
        folder.deleteRecursively();

        std::cout << "finished=1" << std::endl;
        return 0;
    }
}

int runModuleShutdownScenarioIfAsked (int argc, char** argv)
{
    juce::String scenarioName, reportPath;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument.startsWith ("--module-shutdown-scenario="))
            scenarioName = argument.fromFirstOccurrenceOf ("=", false, false);
        else if (argument.startsWith ("--report="))
            reportPath = argument.fromFirstOccurrenceOf ("=", false, false);
    }

    if (scenarioName.isEmpty())
        return -1;

    if (reportPath.isEmpty() || ! redirectOutputTo (reportPath.toRawUTF8()))
        return 2;

    for (const auto& scenario : scenarios)
        if (scenarioName == scenario.name)
            return runScenario (scenario);

    std::cout << "error=no scenario named " << scenarioName << std::endl;
    return 2;
}

std::vector<juce::String> getModuleShutdownScenarioNames()
{
    std::vector<juce::String> names;

    for (const auto& scenario : scenarios)
        names.emplace_back (scenario.name);

    return names;
}
