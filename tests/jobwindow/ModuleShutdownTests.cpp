#include "JobWindowTestSupport.h"

// Each scenario runs in a fresh process (ModuleShutdownScenario.cpp), because JUCE shuts down
// for good only when its last initialiser goes, and that is the moment under test.
class ModuleShutdownTest : public ::testing::TestWithParam<juce::String>
{
protected:
    /** Runs the scenario and returns its report as key=value pairs, with the whole report
        text under "report". */
    juce::StringPairArray runScenario()
    {
        const auto report = juce::File::createTempFile (".report");
        const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        juce::ChildProcess child;
        juce::StringPairArray values;

        if (! child.start (juce::StringArray { program.getFullPathName(),
                                               "--module-shutdown-scenario=" + GetParam(),
                                               "--report=" + report.getFullPathName() }, 0))
        {
            ADD_FAILURE() << "The scenario process did not start";
            return values;
        }

        if (! child.waitForProcessToFinish (120000))
        {
            child.kill();
            ADD_FAILURE() << "The scenario process did not end within two minutes";
        }

        values.set ("exit-code", juce::String (child.getExitCode()));
        values.set ("report", report.loadFileAsString());

        for (const auto& line : juce::StringArray::fromLines (values["report"]))
            if (line.containsChar ('='))
                values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

        report.deleteFile();
        return values;
    }
};

TEST_P (ModuleShutdownTest, JuceShutsDownPromptlyAndTheJobAsksNothingMore)
{
    if (! hasDisplay())
        GTEST_SKIP() << "The scenario opens the plug-in window and needs an X display (DISPLAY is not set)";

    const auto result = runScenario();
    const auto report = result["report"];

    // A crash or a sanitizer's report ends the process before its last line.
    ASSERT_EQ (result["finished"], "1") << report;
    EXPECT_EQ (result["exit-code"], "0") << report;
    ASSERT_EQ (result["phase-reached"], "1") << report;

    // The wrapper's shutdown must not wait out a minute-long request or a 3-second pause.
    EXPECT_LT (result["shutdown-ms"].getIntValue(), 2000) << report;

    // No worker thread is left when JUCE has shut down, and nothing asks the service for
    // anything afterwards.
    EXPECT_EQ (result["requests-later"], result["requests-at-shutdown"]) << report;
    EXPECT_EQ (result["threads-after-shutdown"], result["threads-before-juce"]) << report;

    std::cout << "[ shutdown ] " << GetParam() << ": " << result["shutdown-ms"] << " ms" << std::endl;
}

INSTANTIATE_TEST_SUITE_P (ModuleShutdown, ModuleShutdownTest,
                          ::testing::ValuesIn (getModuleShutdownScenarioNames()),
                          [] (const auto& scenario) { return scenario.param.toStdString(); });
