#include "JobWindowTestSupport.h"

namespace
{
    using namespace std::string_literals;

    // The s suffix makes a std::string that keeps the embedded zero bytes, so comparing the upload
    // covers every byte.
    const auto inputBytes = "RIFF\x24\0\0\0WAVEfmt input of the job"s;
}

using JobStartTest = JobWindowTest;

TEST_F (JobStartTest, WithoutAnExistingFileTheOpenDialogComesUpInsteadOfAJob)
{
    // prepare leaves the editor in one situation with no usable file before the click.
    struct Case { const char* situation; std::function<void()> prepare; };
    const Case cases[] = {
        { "nothing chosen yet", [] {} },
        { "chosen file deleted since", [this]
          {
              const auto file = makeFile ("gone.wav", inputBytes);
              selectByDrop (file);
              file.deleteFile();
          } },
        { "chosen file replaced by a folder", [this]
          {
              // The path is deleted and then made a folder, so the selection names something that
              // exists but is not a file.
              const auto file = makeFile ("became-folder.wav", inputBytes);
              selectByDrop (file);
              file.deleteFile();
              file.createDirectory();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.situation);
        // The editor is reopened before prepare, so the selection a case makes is the one the
        // click sees.
        reopenEditor();
        c.prepare();

        auto ui = access();
        // Captured before the click, to show later that a click without a file changes neither the
        // text nor the colour.
        const auto textBefore = ui.statusLabel().getText();
        const auto colourBefore = ui.statusLabel().findColour (juce::Label::textColourId);

        // triggerClick does not run the handler at once, so messages are pumped until the dialog
        // appears.
        ui.processButton().triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([] { return findFileDialog() != nullptr; }));

        EXPECT_EQ (findFileDialog()->getName(), "Select WAV file to watermark");
        EXPECT_NE (ui.openChooser(), nullptr);
        EXPECT_TRUE (ui.processButton().isEnabled());

        // Long enough for a started job to have reached the service and shown its first line.
        pumpMessagesFor (500);
        // Half a second without requests or shown lines shows no job was started in the
        // background.
        EXPECT_TRUE (service.requests().empty());
        EXPECT_TRUE (shownLines.empty());
        EXPECT_EQ (ui.statusLabel().getText(), textBefore);
        EXPECT_EQ (ui.statusLabel().findColour (juce::Label::textColourId), colourBefore);
    }
}

TEST_F (JobStartTest, WithAFileTheButtonLocksAndTheJobRunsUntilTheSaveDialogCloses)
{
    // The file sits in a subfolder with a space in its name; the upload must carry only "take
    // 1.wav".
    const auto input = makeFile ("Takes/take 1.wav", inputBytes);
    service.setResult ("processed");
    selectByDrop (input);

    startJob();

    // The job reads the file and takes it to the service under its own name.
    ASSERT_TRUE (service.waitForRequests (1, std::chrono::seconds (10)));
    const auto uploads = service.requests (StandInEndpoint::upload);
    ASSERT_EQ (uploads.size(), 1u);
    // The body must match the file's bytes exactly, zero bytes included.
    EXPECT_EQ (uploads[0].body, inputBytes);
    EXPECT_EQ (uploads[0].getHeader ("X-Filename"), "take 1.wav");

    // The button stays locked through the whole job and while its result waits to be saved.
    ASSERT_NE (waitForSaveDialog(), nullptr);
    EXPECT_FALSE (access().processButton().isEnabled());
    ASSERT_FALSE (shownLines.empty());

    // The observer records the button state as each line is shown, so this covers every moment of
    // the job, not just the end.
    for (const auto& line : shownLines)
        EXPECT_FALSE (line.processButtonEnabled) << line.text;

    pressDialogButton ("Cancel");
    // Cancelling the save is what unlocks the button; it comes back once the dialog has closed.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return access().processButton().isEnabled(); }));
}

TEST_F (JobStartTest, AFailedJobGetsTheButtonBackThroughTheWorkersRequest)
{
    // script makes the service fail at one stage, and failureLine is the status text expected for
    // that failure.
    struct Case { const char* situation; std::function<void()> script; const char* failureLine; };
    const Case cases[] = {
        { "upload refused", [this] { service.script (StandInEndpoint::upload, StandInAnswer::fixed (500, R"({"error": "disk full"})")); },
          "Upload failed (HTTP 500) - disk full" },
        { "job failed on the service", [this] { service.setJobStatuses ({ "FAILED" }); },
          "Jobs: FAILED" },
        { "result not served", [this] { service.scriptAlways (StandInEndpoint::download, StandInAnswer::fixed (404)); },
          "Download: Failed" },
    };

    const auto input = makeFile ("take.wav", inputBytes);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.situation);
        // Scripts and job statuses from the previous case are reset before this case adds its own
        // failure.
        service.clearScript();
        service.setJobStatuses ({ "SUCCEEDED" });
        c.script();
        reopenEditor();
        shownLines.clear();
        selectByDrop (input);

        startJob();
        // Up to 20 seconds, since a failing job may go through several service round trips first.
        ASSERT_TRUE (pumpMessagesUntil ([this] { return access().processButton().isEnabled(); }, 20000));

        // The failure line was applied while the button was still locked; the worker's
        // request that followed it unlocked the button and left the line standing.
        ASSERT_FALSE (shownLines.empty());
        EXPECT_EQ (shownLines.back().text, c.failureLine);
        // The same colour is expected on the recorded line and, below, on the label.
        EXPECT_EQ (shownLines.back().colour, juce::Colour (0xffff7a8f));
        EXPECT_FALSE (shownLines.back().processButtonEnabled);

        EXPECT_EQ (access().statusLabel().getText(), c.failureLine);
        EXPECT_EQ (access().statusLabel().findColour (juce::Label::textColourId), juce::Colour (0xffff7a8f));
        // A failed job opens neither dialog, so there is nothing left to save.
        EXPECT_EQ (findFileDialog(), nullptr);
        EXPECT_EQ (access().saveChooser(), nullptr);
    }
}
