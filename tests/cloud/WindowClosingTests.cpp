#include "CloudTestSupport.h"

#include "cloud/CloudJobWorker.h"
#include "cloud/WorkerMessages.h"

#include <array>

using namespace std::chrono_literals;

namespace
{
    /** Jobs whose window closes, checked from the service's side (the requests that still
        come) and from a window opened again in its place (which nothing of the old job may
        reach). */
    class WindowClosing : public CloudWindowTest
    {
    protected:
        void SetUp() override
        {
            CloudWindowTest::SetUp();
            service.setRequestObserver ([this] (const StandInRequest& request)
            {
                if (request.endpoint)
                    ++received[(size_t) *request.endpoint];
            });
        }

        /** Requests that have reached the endpoint so far, counted as they arrive. */
        int requestsReceived (StandInEndpoint endpoint) const
        {
            return received[(size_t) endpoint].load();
        }

        /** Closes the window and opens a new one in its place, as a host does when the user
            closes the plug-in window and opens it again. */
        void reopenEditor()
        {
            CloudWindowTest::reopenEditor();
            linesBeforeReopening = shown.size();
        }

        /** Nothing that the old window's job posted reached the new window. */
        void expectNewWindowUntouched()
        {
            EXPECT_EQ (shown.size(), linesBeforeReopening) << "a line reached the new window: " << shown.back().text;
            EXPECT_EQ (access().statusLabel().getText(), "Ready");
            EXPECT_EQ (findFileDialog(), nullptr);
        }

        std::size_t linesBeforeReopening = 0;
        std::array<std::atomic<int>, 4> received {};
    };
}

TEST_F (WindowClosing, BeforeTheJobStartsNoRequestIsMade)
{
    auto request = makeRequest (writeInputFile ("take 1.wav", makeBytes (3000, 8)));
    reopenEditor();

    runOnWorker ([&request, this] { runCloudJob (std::move (request), baseUrl()); });

    EXPECT_TRUE (service.requests().empty());
    expectNewWindowUntouched();
}

TEST_F (WindowClosing, AJobThatFindsItsWindowClosedAtTheStartPostsNothing)
{
    // The window stays open here and only the job's flag says it has closed, so that any
    // line the job posted would still be shown.
    auto request = makeRequest (writeInputFile ("take 1.wav", makeBytes (3000, 8)));
    request.editorAlive = std::make_shared<std::atomic<bool>> (false);

    runOnWorker ([&request, this] { runCloudJob (std::move (request), baseUrl()); });

    EXPECT_TRUE (shown.empty());
    EXPECT_TRUE (service.requests().empty());
    EXPECT_EQ (access().statusLabel().getText(), "Ready");
}

TEST_F (WindowClosing, DuringTheUploadTheJobIsStillSubmittedButNeverPolled)
{
    service.script (StandInEndpoint::upload, StandInAnswer::normal().withDelay (2000ms));
    WorkerThread worker ([request = makeRequest (writeInputFile ("take 1.wav", makeBytes (3000, 8))),
                          url = baseUrl()]() mutable
                         {
                             runCloudJob (std::move (request), url);
                         });

    // The upload is waiting for its answer when the window closes.
    const auto uploading = pumpMessagesUntil ([this] { return requestsReceived (StandInEndpoint::upload) == 1; }, 10000);
    reopenEditor();
    ASSERT_TRUE (uploading);
    ASSERT_TRUE (worker.finishWhilePumping (10000));
    runPostedMessages();

    EXPECT_EQ (service.requests (StandInEndpoint::submit).size(), 1u);
    EXPECT_TRUE (service.requests (StandInEndpoint::poll).empty());
    expectNewWindowUntouched();
}

TEST_F (WindowClosing, DuringThePauseBetweenPollsTheJobEndsWithoutPollingAgain)
{
    service.setJobStatuses ({ "RUNNING" });
    WorkerThread worker ([request = makeRequest (writeInputFile ("take 1.wav", makeBytes (3000, 8))),
                          url = baseUrl()]() mutable
                         {
                             runCloudJob (std::move (request), url);
                         });

    const auto polled = pumpMessagesUntil ([this] { return ! shown.empty() && shown.back().text == "Jobs: RUNNING"; }, 10000);
    reopenEditor();
    const auto closedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE (polled);

    ASSERT_TRUE (worker.finishWhilePumping (10000));
    EXPECT_LT (std::chrono::steady_clock::now() - closedAt, 3500ms) << "the job did not end after its pause";
    runPostedMessages();

    EXPECT_EQ (service.requests (StandInEndpoint::poll).size(), 1u);
    EXPECT_EQ (service.requests().size(), 3u);
    expectNewWindowUntouched();
}

TEST_F (WindowClosing, DuringTheDownloadTheJobStopsBeforeTheNextRange)
{
    service.setResult (makeBytes (5 * 65536, 9));
    service.script (StandInEndpoint::download, StandInAnswer::range());
    service.script (StandInEndpoint::download, StandInAnswer::range().withDelay (2000ms));

    WorkerThread worker ([request = makeRequest (writeInputFile ("take 1.wav", makeBytes (3000, 8))),
                          url = baseUrl()]() mutable
                         {
                             runCloudJob (std::move (request), url);
                         });

    // The second range request is waiting for its answer when the window closes.
    const auto downloading = pumpMessagesUntil ([this] { return requestsReceived (StandInEndpoint::download) == 2; }, 10000);
    reopenEditor();
    ASSERT_TRUE (downloading);
    ASSERT_TRUE (worker.finishWhilePumping (10000));
    runPostedMessages();

    EXPECT_EQ (service.requests (StandInEndpoint::download).size(), 2u);
    expectNewWindowUntouched();
}

TEST_F (WindowClosing, ClosuresArrivingAfterTheWindowClosedChangeNothing)
{
    const EditorHandle closedWindow (editor);
    reopenEditor();
    access().processButton().setEnabled (false);

    WorkerThread worker ([closedWindow]
                         {
                             postStatus (closedWindow, "Jobs: FAILED", errorColour);
                             postReenableRequest (closedWindow);
                             postJobResult (closedWindow, { juce::MemoryBlock (1000, true), "take" });
                         });

    ASSERT_TRUE (worker.finishWhilePumping (5000));
    runPostedMessages();

    expectNewWindowUntouched();
    EXPECT_FALSE (access().processButton().isEnabled());
    EXPECT_EQ (access().saveChooser(), nullptr);
}
