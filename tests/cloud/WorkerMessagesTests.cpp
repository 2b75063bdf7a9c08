/*
 * Checks that status lines posted from a worker thread while the message loop is idle are shown in
 * posting order, with the label left at the last line.
 */
#include "CloudTestSupport.h"

#include "cloud/WorkerMessages.h"

#include <gmock/gmock.h>

using ::testing::ElementsAreArray;

TEST_F (CloudWindowTest, LinesQueuedWhileTheWindowIsBusyAreAllShownInOrder)
{
    const std::vector<ExpectedLine> lines { { "Download (1/3): Starting...", progressColour },
                                            { "Download: Retry...", warningColour },
                                            { "Download (2/3): Starting...", progressColour },
                                            { "Download: Failed", errorColour } };

    // Every line is posted before the message loop runs any of them.
    WorkerThread worker ([&lines, window = EditorHandle (editor)]
                         {
                             for (const auto& line : lines)
                                 postStatus (window, line.text, line.colour);
                         });
    // Joining first leaves all four lines queued at once, and only runPostedMessages then delivers
    // them, so the order within a backlog is what gets tested.
    worker.join();
    runPostedMessages();

    EXPECT_THAT (shown, ElementsAreArray (lines));
    EXPECT_EQ (access().statusLabel().getText(), "Download: Failed");
    EXPECT_EQ (access().statusLabel().findColour (juce::Label::textColourId), errorColour);
}
