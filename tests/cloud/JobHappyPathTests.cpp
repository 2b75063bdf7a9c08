#include "CloudTestSupport.h"

#include "cloud/CloudJobWorker.h"

#include <gmock/gmock.h>

using ::testing::ElementsAreArray;
using namespace std::chrono_literals;

TEST_F (CloudWindowTest, JobPollsUntilSucceededDownloadsAndHandsTheResultToTheSaveStep)
{
    // Two RUNNING answers before SUCCEEDED give two 3-second pauses to measure.
    service.setJobStatuses ({ "RUNNING", "RUNNING", "SUCCEEDED" });
    // 100000 bytes take two ranges, 65536 and 34464, so two download requests and two progress
    // lines: 65536 / 1024 = 64.0 KB and 100000 / 1024 = 97.7 KB.
    const auto result = makeBytes (100000, 3);
    service.setResult (result);

    const ScopedCloudBaseUrlOverride useStandIn (baseUrl());
    access().selectInputFile (writeInputFile ("take 1.wav", makeBytes (5000, 4)));
    access().startProcessing();
    EXPECT_FALSE (access().processButton().isEnabled());

    // The save dialog opening marks the end of the download; 20 s covers the two polling pauses
    // and the transfers.
    ASSERT_TRUE (pumpMessagesUntil ([] { return findFileDialog() != nullptr; }, 20000));

    EXPECT_THAT (shown, ElementsAreArray (progressLines ({ "Uploading WAV...",
                                                           "Submitting job...",
                                                           "Jobs: RUNNING",
                                                           "Jobs: RUNNING",
                                                           "Jobs: SUCCEEDED",
                                                           "Downloading...",
                                                           "Download (1/3): Starting...",
                                                           "Downloading: 64.0 KB / 97.7 KB",
                                                           "Downloading: 97.7 KB / 97.7 KB" })));

    // The first poll follows the submission at once, each later one a 3-second pause after
    // the answer before it.
    const auto requests = service.requests();
    // Seven requests: upload, submit, three polls, two download ranges.
    ASSERT_EQ (requests.size(), 7u);
    const StandInEndpoint order[] = { StandInEndpoint::upload, StandInEndpoint::submit, StandInEndpoint::poll,
                                      StandInEndpoint::poll, StandInEndpoint::poll, StandInEndpoint::download,
                                      StandInEndpoint::download };

    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ (requests[i].endpoint, order[i]) << "request " << i << ": " << requests[i].target;

    // The first poll goes out right after the submit answer, without the 3-second pause.
    EXPECT_LT (requests[2].receivedAt - requests[1].receivedAt, 1000ms);

    for (size_t i = 3; i <= 4; ++i)
    {
        const auto pause = requests[i].receivedAt - requests[i - 1].receivedAt;
        EXPECT_GE (pause, 3000ms) << "poll " << i - 1;
        EXPECT_LT (pause, 4000ms) << "poll " << i - 1;
    }

    // The save step has the result: its dialog proposes the input's name and the button
    // stays off while it is open.
    EXPECT_NE (access().saveChooser(), nullptr);
    EXPECT_FALSE (access().processButton().isEnabled());
    EXPECT_EQ (access().statusLabel().getText(), "Downloading: 97.7 KB / 97.7 KB");

    auto* dialog = findFileDialog();
    auto* browser = findChildComponent<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    const auto proposed = browser->getSelectedFile (0);
    // Proposed in the input's folder as its name without extension plus "_processed.wav".
    EXPECT_EQ (proposed, folder.getChildFile ("take 1_processed.wav"));

    // Saving writes exactly the bytes that the service served.
    auto* saveButton = findChildComponent<juce::TextButton> (*dialog, [] (juce::TextButton& button)
    {
        return button.getButtonText() == "Save";
    });
    ASSERT_NE (saveButton, nullptr);
    saveButton->triggerClick();
    // The button comes back once the save step has ended.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return access().processButton().isEnabled(); }, 10000));

    juce::MemoryBlock saved;
    ASSERT_TRUE (proposed.loadFileAsData (saved));
    EXPECT_TRUE (saved == juce::MemoryBlock (result.data(), result.size())) << "the saved file differs from the download";
}
