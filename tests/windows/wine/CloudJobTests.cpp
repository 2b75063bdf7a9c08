#include "NativeDialogs.h"

#include "FileDialogFinding.h"
#include "MessagePumping.h"

#include "cloud/CloudJobWorker.h"
#include "cloud/WorkerMessages.h"
#include "processor/VentrelPluginAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    juce::String environmentValue (const char* name)
    {
        return juce::SystemStats::getEnvironmentVariable (name, {});
    }

    /** The plug-in's window with a dropped input file, its jobs sent to the stand-in service
        whose address the script put in the environment, and every line it shows recorded. */
    class JobWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            serviceUrl = environmentValue ("VENTREL_STANDIN_URL");
            ASSERT_TRUE (serviceUrl.startsWith ("http://127.0.0.1:")) << serviceUrl;

            ASSERT_TRUE (folder.createDirectory());
            input = folder.getChildFile ("take.wav");
            ASSERT_TRUE (input.replaceWithText ("the take to process"));

            serviceOverride = std::make_unique<ScopedCloudBaseUrlOverride> (serviceUrl);
            setShownStatusObserver ([this] (const StatusLine& line) { shownLines.add (line.text); });

            editor.reset (processor.createEditor());
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);

            dynamic_cast<juce::FileDragAndDropTarget&> (*editor).filesDropped ({ input.getFullPathName() }, 20, 20);

            processButton = findChildComponent<juce::TextButton> (*editor, [] (auto& button) { return button.getButtonText() == "Process & save..."; });
            ASSERT_NE (processButton, nullptr);
        }

        void TearDown() override
        {
            editor = nullptr;
            setShownStatusObserver (nullptr);
            serviceOverride = nullptr;
            folder.deleteRecursively();
        }

        juce::String serviceUrl;
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("ventrel-wine-job", {}, false);
        juce::File input;
        std::unique_ptr<ScopedCloudBaseUrlOverride> serviceOverride;
        juce::StringArray shownLines;
        VentrelPluginAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        juce::TextButton* processButton = nullptr;
    };

    using CloudJob = JobWindow;
    using CloudAnswer = JobWindow;
}

// The script that runs this test starts the stand-in service, names it and the file it serves
// as every job's result in the environment, and checks the requests the service received.
TEST_F (CloudJob, OneWholeJobFromTheWindowSavesTheServedBytes)
{
    const juce::File servedFile (environmentValue ("VENTREL_STANDIN_RESULT"));
    ASSERT_TRUE (servedFile.existsAsFile()) << servedFile.getFullPathName();

    processButton->triggerClick();

    // Upload, job, polls and download end in the save dialog, which proposes the input's
    // name + "_processed.wav" beside it; accepting that saves there.
    ASSERT_TRUE (pumpMessagesUntil ([] { return acceptNativeDialog ("Save processed WAV"); }, 60000))
        << "no save dialog; the window showed: " << shownLines.joinIntoString (" | ");

    // The window shows the outcome of the save itself, in the status label.
    const auto findSavedLine = [this]
    {
        return findChildComponent<juce::Label> (*editor, [] (auto& label) { return label.getText().startsWith ("Saved: "); });
    };

    ASSERT_TRUE (pumpMessagesUntil ([&findSavedLine] { return findSavedLine() != nullptr; }, 15000))
        << "nothing saved; the job's lines were: " << shownLines.joinIntoString (" | ");

    EXPECT_EQ (findSavedLine()->getText(), "Saved: take_processed.wav");
    EXPECT_TRUE (processButton->isEnabled());

    const auto saved = folder.getChildFile ("take_processed.wav");

    juce::MemoryBlock savedBytes, servedBytes;
    EXPECT_TRUE (saved.loadFileAsData (savedBytes)) << saved.getFullPathName();
    ASSERT_TRUE (servedFile.loadFileAsData (servedBytes));
    EXPECT_EQ (savedBytes.getSize(), servedBytes.getSize());
    EXPECT_TRUE (savedBytes == servedBytes) << "the saved file differs from the served one";

    EXPECT_TRUE (shownLines.contains ("Downloading: " + juce::File::descriptionOfSizeInBytes ((juce::int64) servedBytes.getSize())
                                      + " / " + juce::File::descriptionOfSizeInBytes ((juce::int64) servedBytes.getSize())))
        << shownLines.joinIntoString (" | ");
}

// The script that runs this test starts the stand-in service with a poll answer of arrays
// nested far deeper than any thread's stack takes in recursion, within the length that the
// worker reads; the job must end on its line, with the host alive and its window usable.
TEST_F (CloudAnswer, DeeplyNestedPollAnswerEndsTheJobOnItsLine)
{
    processButton->triggerClick();

    // The click arrives as a message; the job's last line and the button then come back.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shownLines.size() >= 3 && processButton->isEnabled(); }, 60000))
        << "the job did not end; the window showed: " << shownLines.joinIntoString (" | ");

    EXPECT_EQ (shownLines, juce::StringArray ({ "Uploading WAV...", "Submitting job...", "Jobs: Poll returned invalid JSON" }));

    auto* statusLabel = findChildComponent<juce::Label> (*editor, [] (auto& label) { return label.getText() == "Jobs: Poll returned invalid JSON"; });
    ASSERT_NE (statusLabel, nullptr) << "the window does not show the failure line";
    EXPECT_FALSE (editor->createComponentSnapshot (editor->getLocalBounds()).isNull());
}
