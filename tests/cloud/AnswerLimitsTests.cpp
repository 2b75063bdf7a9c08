/*
 * Runs one full job through the editor for each case in a table of hostile or extreme service
 * answers, such as deep nesting, huge numbers, multi-megabyte bodies, bodies that never end and
 * padding at the answer cap. Each case scripts the service, and the shared test then checks five
 * things: the job ends within time and memory limits, it shows exactly the expected lines, the
 * button stays off until the job ends, the label keeps only the visible prefix of the last line,
 * and the window still paints quickly. PeakMemoryGrowth measures memory from /proc, so its figure
 * has meaning only on Linux.
 */
#include "CloudTestSupport.h"

#include "cloud/CloudExchanges.h"

#include <gmock/gmock.h>

#include <fstream>

using ::testing::ElementsAreArray;

namespace
{
    using namespace std::chrono_literals;

    constexpr auto upload = StandInEndpoint::upload;
    constexpr auto submit = StandInEndpoint::submit;
    constexpr auto poll = StandInEndpoint::poll;

    constexpr std::size_t answerCap = CloudExchanges::maximumAnswerBytes;

    /** How far the process's resident memory rose above its level at construction, at its
        highest, read from /proc. */
    class PeakMemoryGrowth
    {
    public:
        PeakMemoryGrowth()
        {
            // Writing 5 resets the peak ("VmHWM") to the current resident size.
            std::ofstream ("/proc/self/clear_refs") << "5";
            startBytes = readStatusBytes ("VmRSS:");
        }

        // The peak minus the starting level, where both values come from the same status file in
        // kilobytes and are turned into bytes.
        std::int64_t bytes() const      { return readStatusBytes ("VmHWM:") - startBytes; }

    private:
        static std::int64_t readStatusBytes (const std::string& field)
        {
            std::ifstream status ("/proc/self/status");

            // The status file is read token by token: once a token equals the field name, the
            // number after it is the size in kB. For example, the line "VmRSS: 2048 kB" gives
            // 2097152. When the field is absent, the result is 0.
            for (std::string name; status >> name;)
            {
                std::int64_t kilobytes = 0;

                if (name == field && status >> kilobytes)
                    return kilobytes * 1024;
            }

            return 0;
        }

        std::int64_t startBytes = 0;
    };

    std::int64_t millisecondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    }

    ExpectedLine failure (const juce::String& text)
    {
        return { text, errorColour };
    }

    const auto uploading = progressLines ({ "Uploading WAV..." });
    const auto submitting = progressLines ({ "Uploading WAV...", "Submitting job..." });
    const auto uploadInvalid = uploading + std::vector { failure ("Upload: Invalid response (missing input_s3_uri)") };
    const auto pollInvalid = submitting + std::vector { failure ("Jobs: Poll returned invalid JSON") };

    std::vector<ExpectedLine> jobFailedWith (const juce::String& errorText)
    {
        // A job that reports FAILED shows that status as a progress line, then the red line with
        // the service's error text appended.
        return submitting + progressLines ({ "Jobs: FAILED" }) + std::vector { failure ("Jobs: FAILED - " + errorText) };
    }

    /** Arrays nested this deep, each closed again. */
    std::string nested (std::size_t depth)
    {
        return std::string (depth, '[') + std::string (depth, ']');
    }

    /** The answer with blanks, tabs and line ends before and after it, to the given size. */
    std::string padded (const std::string& answer, std::size_t size)
    {
        const auto blanks = size - answer.size();
        std::string text;

        for (std::size_t i = 0; i < blanks; ++i)
            text += " \t\r\n"[i % 4];

        // For example, an answer of 34 characters padded to 40 gives 6 blanks, " \t\r\n \t". The
        // answer goes in at offset 3, leaving three blanks before it and three after. The size
        // must be at least the answer's length, since blanks is unsigned.
        return text.insert (blanks / 2, answer);
    }

    // This is far longer than the status label can show, so the truncation check in the test has
    // something to cut.
    const auto longErrorText = std::string (60000, 'x');

    struct AnswerCase
    {
        const char* name;
        std::function<void (StandInService&)> script;
        std::vector<ExpectedLine> lines;
    };

    void PrintTo (const AnswerCase& answerCase, std::ostream* os)
    {
        *os << answerCase.name;
    }

    /** The bodies are made when a test runs, not when the table is. */
    std::function<void (StandInService&)> answer (StandInEndpoint endpoint, int status, std::function<std::string()> body)
    {
        // The lambda captures the endpoint, status and body factory by copy, so the table's
        // entries stay valid after this returns.
        return [=] (StandInService& service) { service.script (endpoint, StandInAnswer::fixed (status, body())); };
    }

    const AnswerCase answerCases[] = {
        { "PollAnswerNested100000Deep", answer (poll, 200, [] { return std::string (100000, '['); }), pollInvalid },
        { "UploadAnswerNested100000Deep", answer (upload, 200, [] { return R"({"input_s3_uri": )" + std::string (100000, '['); }),
          uploadInvalid },
        { "PollAnswerNestedDeepWithinTheCap", answer (poll, 200, [] { return R"({"status": )" + std::string (60000, '['); }),
          pollInvalid },
        { "SubmitErrorBodyNestedDeepWithinTheCap",
          answer (submit, 500, [] { return R"({"error": "busy", "trace": )" + std::string (60000, '['); }),
          submitting + std::vector { failure ("Jobs failed (HTTP 500)") } },
        { "PollAnswerNestedToTheLimitGoesOn",
          answer (poll, 200, [] { return R"({"status": "FAILED", "error": "deep", "trace": )" + nested (63) + "}"; }),
          jobFailedWith ("deep") },

        { "PollStatusTooLargeANumber", answer (poll, 200, [] { return R"({"status": 99999999999999999999})"; }), pollInvalid },
        { "PollStatusWithTooLongAnExponent", answer (poll, 200, [] { return R"({"status": 1e9999999999})"; }), pollInvalid },
        { "UploadUriLargestNumberGoesOn",
          [] (StandInService& service)
          {
              // The largest signed 64-bit value is given as a number where a string is expected.
              // The case expects the job to go on anyway and reach FAILED with no error text.
              service.script (upload, StandInAnswer::fixed (200, R"({"input_s3_uri": 9223372036854775807})"));
              service.setJobStatuses ({ "FAILED" });
          },
          submitting + progressLines ({ "Jobs: FAILED" }) + std::vector { failure ("Jobs: FAILED") } },

        { "PollAnswerEndingInAMinus", answer (poll, 200, [] { return R"({"status":-)"; }), pollInvalid },
        { "UploadErrorBodyEndingInAMinus", answer (upload, 500, [] { return R"({"error": "disk full", "code": -)"; }),
          uploading + std::vector { failure ("Upload failed (HTTP 500)") } },

        { "PollErrorText10MB",
          answer (poll, 200, [] { return R"({"status": "FAILED", "error": ")" + std::string (10'000'000, 'x') + R"("})"; }),
          pollInvalid },
        { "PollErrorTextLongerThanTheLabelShowsGoesOn",
          answer (poll, 200, [] { return R"({"status": "FAILED", "error": ")" + longErrorText + R"("})"; }),
          jobFailedWith (longErrorText) },

        { "PollAnswerWithoutEnd",
          [] (StandInService& service)
          {
              // The tail would keep coming for 30 s, twice the 15 s the test allows, so the case
              // passes only if the client stops reading before then.
              service.script (poll, StandInAnswer::fixed (200, R"({"status": ")").withEndlessTail ("RUNNING ", 30s));
          },
          pollInvalid },

        { "PollAnswerOverTheCapOfBlanksAroundAValidAnswer",
          answer (poll, 200, [] { return padded (R"({"status": "FAILED", "error": "x"})", answerCap + 1); }),
          pollInvalid },
        { "PollAnswerFillingTheCapWithBlanksGoesOn",
          answer (poll, 200, [] { return padded (R"({"status": "FAILED", "error": "x"})", answerCap); }),
          jobFailedWith ("x") },
    };

    class AnswerLimits : public CloudWindowTest,
                         public ::testing::WithParamInterface<AnswerCase>
    {
    };
}

TEST_P (AnswerLimits, TheJobEndsOnItsLineSoonWithTheWindowUsableAndMemoryBounded)
{
    const auto& answerCase = GetParam();
    // This is taken before the script runs, so the memory used to build a 10 MB body counts toward
    // the limit too.
    const PeakMemoryGrowth memoryGrowth;
    const auto startedAt = std::chrono::steady_clock::now();

    answerCase.script (service);
    runJob (writeInputFile ("take 1.wav", makeBytes (3000, 7)));

    // Limits that only catch a hang or a flood, far above what these jobs take.
    EXPECT_LT (millisecondsSince (startedAt), 15000) << "ms for the job";
    EXPECT_LT (memoryGrowth.bytes(), 256 * 1024 * 1024) << "bytes more resident memory at the peak";

    EXPECT_THAT (shown, ElementsAreArray (answerCase.lines));

    for (const auto& line : shown)
        EXPECT_FALSE (line.processButtonEnabled) << "shown after \"Process & save...\" was enabled: " << line.text.substring (0, 100);

    EXPECT_TRUE (access().processButton().isEnabled());

    // The label holds no more of the line than it can ever show.
    const auto lastLine = answerCase.lines.back();
    // The expected text is the last line cut to maximumStatusLineLength. This only makes a
    // difference for the 60000-character error.
    EXPECT_EQ (access().statusLabel().getText(), lastLine.text.substring (0, maximumStatusLineLength));
    EXPECT_EQ (access().statusLabel().findColour (juce::Label::textColourId), lastLine.colour);

    // The window still paints at once.
    const auto paintStartedAt = std::chrono::steady_clock::now();
    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_FALSE (picture.isNull());
    EXPECT_LT (millisecondsSince (paintStartedAt), 2000) << "ms for a paint of the window";
}

// Each test takes the case's name, so a failure names the answer that caused it.
INSTANTIATE_TEST_SUITE_P (Answers, AnswerLimits, ::testing::ValuesIn (answerCases),
                          [] (const auto& testParam) { return std::string (testParam.param.name); });
