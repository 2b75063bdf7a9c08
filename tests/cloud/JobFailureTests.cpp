#include "CloudTestSupport.h"

#include <gmock/gmock.h>

using ::testing::ElementsAreArray;

namespace
{
    using namespace std::chrono_literals;

    enum class Input { wavFile, missingFile, emptyFile, folder };

    // A line in errorColour; every failure case ends with exactly one of these.
    ExpectedLine failure (const char* text)
    {
        return { text, errorColour };
    }

    // Shared leading lines: each failure case expects one of these prefixes and then its own
    // lines.
    const auto uploading = progressLines ({ "Uploading WAV..." });
    const auto submitting = progressLines ({ "Uploading WAV...", "Submitting job..." });
    const auto downloading = progressLines ({ "Uploading WAV...", "Submitting job...", "Jobs: SUCCEEDED",
                                              "Downloading...", "Download (1/3): Starting..." });

    struct FailureCase
    {
        const char* name;
        Input input;
        bool serviceUnreachable;
        // Called on the service before the job runs, to queue or fix its answers.
        std::function<void (StandInService&)> script;
        std::vector<ExpectedLine> lines;
    };

    void PrintTo (const FailureCase& failureCase, std::ostream* os)
    {
        *os << failureCase.name;
    }

    std::function<void (StandInService&)> answer (StandInEndpoint endpoint, int status, std::string body)
    {
        return [=] (StandInService& service) { service.script (endpoint, StandInAnswer::fixed (status, body)); };
    }

    std::function<void (StandInService&)> pollStatuses (std::vector<std::string> statuses)
    {
        return [=] (StandInService& service) { service.setJobStatuses (statuses); };
    }

    const auto nothingScripted = [] (StandInService&) {};

    constexpr auto upload = StandInEndpoint::upload;
    constexpr auto submit = StandInEndpoint::submit;
    constexpr auto poll = StandInEndpoint::poll;

    // Upload succeeds only for statuses 200 to 299, so 199 and 300 fail. The error text from a
    // JSON body is appended after " - " only when it is present and not empty; a number is shown
    // as its text, "413".
    const FailureCase failureCases[] = {
        { "MissingFile", Input::missingFile, false, nothingScripted,
          uploading + std::vector { failure ("Upload: Failed to read WAV file") } },
        { "EmptyFile", Input::emptyFile, false, nothingScripted,
          uploading + std::vector { failure ("Upload: Failed to read WAV file") } },
        { "Folder", Input::folder, false, nothingScripted,
          uploading + std::vector { failure ("Upload: Failed to read WAV file") } },

        { "UploadServiceUnreachable", Input::wavFile, true, nothingScripted,
          uploading + std::vector { failure ("Upload failed (HTTP 0)") } },
        { "UploadStatus199", Input::wavFile, false, answer (upload, 199, R"({"input_s3_uri": "s3://a/b.wav"})"),
          uploading + std::vector { failure ("Upload failed (HTTP 199)") } },
        { "UploadStatus300", Input::wavFile, false, answer (upload, 300, R"({"input_s3_uri": "s3://a/b.wav"})"),
          uploading + std::vector { failure ("Upload failed (HTTP 300)") } },
        { "UploadStatus413WithErrorText", Input::wavFile, false, answer (upload, 413, R"({"error": "file too large"})"),
          uploading + std::vector { failure ("Upload failed (HTTP 413) - file too large") } },
        { "UploadStatus413WithTextThatIsNotJson", Input::wavFile, false, answer (upload, 413, "file too large"),
          uploading + std::vector { failure ("Upload failed (HTTP 413)") } },
        { "UploadStatus413WithEmptyErrorText", Input::wavFile, false, answer (upload, 413, R"({"error": ""})"),
          uploading + std::vector { failure ("Upload failed (HTTP 413)") } },
        { "UploadStatus500DiskFull", Input::wavFile, false, answer (upload, 500, R"({"error": "disk full"})"),
          uploading + std::vector { failure ("Upload failed (HTTP 500) - disk full") } },

        { "UploadAnswerWithEmptyUri", Input::wavFile, false, answer (upload, 200, R"({"input_s3_uri": ""})"),
          uploading + std::vector { failure ("Upload: Invalid response (missing input_s3_uri)") } },
        { "UploadAnswerWithoutUri", Input::wavFile, false, answer (upload, 200, R"({"uri": "s3://a/b.wav"})"),
          uploading + std::vector { failure ("Upload: Invalid response (missing input_s3_uri)") } },
        { "UploadAnswerNotJson", Input::wavFile, false, answer (upload, 200, "input_s3_uri=s3://a/b.wav"),
          uploading + std::vector { failure ("Upload: Invalid response (missing input_s3_uri)") } },
        { "UploadAnswerEmpty", Input::wavFile, false, answer (upload, 200, ""),
          uploading + std::vector { failure ("Upload: Invalid response (missing input_s3_uri)") } },

        { "SubmitStatus404WithErrorText", Input::wavFile, false, answer (submit, 404, R"({"error": "no such upload"})"),
          submitting + std::vector { failure ("Jobs failed (HTTP 404) - no such upload") } },
        { "SubmitStatus404WithoutErrorText", Input::wavFile, false, answer (submit, 404, R"({"message": "no such upload"})"),
          submitting + std::vector { failure ("Jobs failed (HTTP 404)") } },
        { "SubmitStatus413WithNumberAsErrorText", Input::wavFile, false, answer (submit, 413, R"({"error": 413})"),
          submitting + std::vector { failure ("Jobs failed (HTTP 413) - 413") } },
        { "SubmitAnswerWithEmptyJobId", Input::wavFile, false, answer (submit, 200, R"({"jobId": ""})"),
          submitting + std::vector { failure ("Jobs: Invalid response (missing jobId)") } },
        { "SubmitAnswerNotAnObject", Input::wavFile, false, answer (submit, 200, R"(["job-1"])"),
          submitting + std::vector { failure ("Jobs: Invalid response (missing jobId)") } },

        { "PollStatus503WithErrorText", Input::wavFile, false, answer (poll, 503, R"({"error": "busy"})"),
          submitting + std::vector { failure ("Jobs: Poll failed (HTTP 503)") } },
        { "PollConnectionDropped", Input::wavFile, false,
          [] (StandInService& service) { service.script (poll, StandInAnswer::drop()); },
          submitting + std::vector { failure ("Jobs: Poll failed (HTTP 0)") } },
        { "PollAnswerNotJson", Input::wavFile, false, answer (poll, 200, "RUNNING"),
          submitting + std::vector { failure ("Jobs: Poll returned invalid JSON") } },
        { "PollAnswerEmpty", Input::wavFile, false, answer (poll, 200, ""),
          submitting + std::vector { failure ("Jobs: Poll returned invalid JSON") } },
        { "PollAnswerWithoutStatus", Input::wavFile, false, answer (poll, 200, R"({"state": "RUNNING"})"),
          submitting + std::vector { failure ("Jobs: Poll returned invalid JSON") } },

        { "JobFailedWithErrorText", Input::wavFile, false, answer (poll, 200, R"({"status": "FAILED", "error": "bad audio"})"),
          submitting + progressLines ({ "Jobs: FAILED" }) + std::vector { failure ("Jobs: FAILED - bad audio") } },
        { "JobFailedWithoutErrorText", Input::wavFile, false, pollStatuses ({ "FAILED" }),
          submitting + progressLines ({ "Jobs: FAILED" }) + std::vector { failure ("Jobs: FAILED") } },

        { "DownloadAnsweredEmpty", Input::wavFile, false,
          [] (StandInService& service)
          {
              // An empty result served whole ends the download at once, with no retry lines;
              // RangedDownload's EmptyWholeFileEndsAtOnce shows the single request.
              service.setResult ({});
              service.scriptAlways (StandInEndpoint::download, StandInAnswer::wholeFile (200));
          },
          downloading + std::vector { failure ("Download: Failed") } },
        { "DownloadFailingThreeTimes", Input::wavFile, false,
          [] (StandInService& service) { service.scriptAlways (StandInEndpoint::download, StandInAnswer::fixed (500)); },
          downloading
              + std::vector<ExpectedLine> { { "Download: Retry...", warningColour },
                                            { "Download (2/3): Starting...", progressColour },
                                            { "Download: Retry...", warningColour },
                                            { "Download (3/3): Starting...", progressColour },
                                            { "Download: Retry...", warningColour } }
              + std::vector { failure ("Download: Failed") } },
    };

    class JobFailure : public CloudWindowTest,
                       public ::testing::WithParamInterface<FailureCase>
    {
    protected:
        juce::File makeInput (Input input)
        {
            switch (input)
            {
                // A 3000-byte random file under a name with a blank in it.
                case Input::wavFile:     return writeInputFile ("take 1.wav", makeBytes (3000, 7));
                // Not created, so the file is missing when the upload reads it.
                case Input::missingFile: return folder.getChildFile ("gone.wav");
                case Input::emptyFile:   return writeInputFile ("empty.wav", {});
                // Leaves the switch and reaches the code below, which makes a directory with a
                // .wav name.
                case Input::folder:      break;
            }

            auto subfolder = folder.getChildFile ("folder.wav");
            EXPECT_TRUE (subfolder.createDirectory());
            return subfolder;
        }
    };
}

TEST_P (JobFailure, ShowsItsLineWhileProcessIsDisabledThenEnablesProcessAgain)
{
    const auto& failureCase = GetParam();
    // Scripts go in before the job starts, since the job asks the service at once.
    failureCase.script (service);

    const auto input = makeInput (failureCase.input);
    runJob (input, failureCase.serviceUnreachable ? "http://127.0.0.1:" + juce::String (findClosedPort())
                                                  : baseUrl());

    EXPECT_THAT (shown, ElementsAreArray (failureCase.lines));

    for (const auto& line : shown)
        EXPECT_FALSE (line.processButtonEnabled) << "shown after \"Process & save...\" was enabled: " << line.text;

    EXPECT_TRUE (access().processButton().isEnabled());

    // The window keeps the failure line.
    EXPECT_EQ (access().statusLabel().getText(), failureCase.lines.back().text);
    // The label keeps the error colour as well as the text, not just the final progress colour.
    EXPECT_EQ (access().statusLabel().findColour (juce::Label::textColourId), errorColour);
}

INSTANTIATE_TEST_SUITE_P (FailureExits, JobFailure, ::testing::ValuesIn (failureCases),
                          [] (const auto& testParam) { return std::string (testParam.param.name); });

//==============================================================================
class NonTerminalStatus : public CloudWindowTest,
                          public ::testing::WithParamInterface<const char*>
{
};

TEST_P (NonTerminalStatus, IsShownAndPolledAgainAfterThreeSeconds)
{
    // These are lower- and mixed-case forms of terminal statuses; the job does not take them as
    // terminal.
    const juce::String status = GetParam();
    // The second poll answers FAILED, so the job ends after exactly two polls.
    service.setJobStatuses ({ status.toStdString(), "FAILED" });

    runJob (writeInputFile ("take 1.wav", makeBytes (3000, 7)));

    // The unrecognized status is shown as it came, in progressColour, before FAILED.
    EXPECT_THAT (shown, ElementsAreArray (submitting
                                          + std::vector<ExpectedLine> { { "Jobs: " + status, progressColour },
                                                                        { "Jobs: FAILED", progressColour } }
                                          + std::vector { failure ("Jobs: FAILED") }));

    const auto polls = service.requests (StandInEndpoint::poll);
    ASSERT_EQ (polls.size(), 2u);
    const auto pause = polls[1].receivedAt - polls[0].receivedAt;
    EXPECT_GE (pause, 3000ms);
    EXPECT_LT (pause, 4500ms);
}

INSTANTIATE_TEST_SUITE_P (CaseSensitive, NonTerminalStatus, ::testing::Values ("succeeded", "Failed"),
                          [] (const auto& testParam) { return std::string (testParam.param); });

//==============================================================================
TEST_F (CloudWindowTest, AnyStatusFrom200To299IsASuccessfulAnswer)
{
    // Each endpoint answers once with a success status other than 200. The jobId from the submit
    // answer decides the download path checked below.
    service.script (StandInEndpoint::upload, StandInAnswer::fixed (201, R"({"input_s3_uri": "s3://a/take 1.wav"})"));
    service.script (StandInEndpoint::submit, StandInAnswer::fixed (299, R"({"jobId": "job-7"})"));
    service.script (StandInEndpoint::poll, StandInAnswer::fixed (202, R"({"status": "SUCCEEDED"})"));
    const auto bytes = makeBytes (3000, 7);

    runJob (writeInputFile ("take 1.wav", bytes));

    // 3000 bytes fit in one 65536-byte range, so there is one progress line: 3000 / 1024 = 2.9 KB.
    EXPECT_THAT (shown, ElementsAreArray (downloading + progressLines ({ "Downloading: 2.9 KB / 2.9 KB" })));
    ASSERT_EQ (service.requests (StandInEndpoint::download).size(), 1u);
    EXPECT_EQ (service.requests (StandInEndpoint::download)[0].target, "/jobs/job-7/download");
    // After a successful job the button stays off, unlike on every failure exit above.
    EXPECT_FALSE (access().processButton().isEnabled());
}
