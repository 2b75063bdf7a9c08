#include "CloudTestSupport.h"

#include "cloud/RangedDownload.h"

#include <gmock/gmock.h>

#include <limits>

using ::testing::ElementsAreArray;

namespace
{
    ExpectedLine starting (int attempt)
    {
        // Attempts are numbered from 1, out of a fixed 3.
        return { "Download (" + juce::String (attempt) + "/3): Starting...", progressColour };
    }

    ExpectedLine downloaded (const char* sizes)
    {
        return { "Downloading: " + juce::String (sizes), progressColour };
    }

    const ExpectedLine retry { "Download: Retry...", warningColour };

    /** The lines and range starts of three attempts that each go the same way. */
    std::vector<ExpectedLine> threeTimes (std::vector<ExpectedLine> attemptLines)
    {
        std::vector<ExpectedLine> lines;

        for (int attempt = 1; attempt <= 3; ++attempt)
        {
            lines.push_back (starting (attempt));
            lines.insert (lines.end(), attemptLines.begin(), attemptLines.end());
            lines.push_back (retry);
        }

        return lines;
    }

    // Each attempt asks for the same range starts, since each one starts again at byte 0.
    std::vector<juce::int64> threeTimes (const std::vector<juce::int64>& attemptRanges)
    {
        std::vector<juce::int64> ranges;

        for (int attempt = 1; attempt <= 3; ++attempt)
            ranges.insert (ranges.end(), attemptRanges.begin(), attemptRanges.end());

        return ranges;
    }

    // 26214400 is 400 full ranges of 65536 bytes, shown as 25.0 MB.
    constexpr std::size_t sizeCap = 26214400;
    // 401 × 65536 = 26279936 bytes, shown as 25.1 MB.
    constexpr std::size_t fullRanges401 = 401 * 65536;

    struct RangedCase
    {
        const char* name;
        std::size_t fileSize;
        std::function<void (StandInService&)> script;
        bool completes;
        std::vector<juce::int64> rangeStarts;   // the first byte asked for by each request, in order
        std::vector<ExpectedLine> lines;
    };

    void PrintTo (const RangedCase& rangedCase, std::ostream* os)
    {
        *os << rangedCase.name;
    }

    constexpr auto download = StandInEndpoint::download;

    /** How long a cut answer's first bytes wait for the client before the connection closes. */
    constexpr std::chrono::milliseconds cutLate (200);

    void always (StandInService& service, StandInAnswer answer)
    {
        service.scriptAlways (download, std::move (answer));
    }

    const RangedCase rangedCases[] = {
        { "TotalNotAMultipleOfTheSpan", 100000, [] (StandInService&) {},
          true, { 0, 65536 },
          { starting (1), downloaded ("64.0 KB / 97.7 KB"), downloaded ("97.7 KB / 97.7 KB") } },
        { "TotalAnExactMultipleOfTheSpan", 131072, [] (StandInService&) {},
          true, { 0, 65536 },
          { starting (1), downloaded ("64.0 KB / 128.0 KB"), downloaded ("128.0 KB / 128.0 KB") } },

        { "NoContentRange", 100000,
          [] (StandInService& s) { always (s, StandInAnswer::range().withoutHeader ("Content-Range")); },
          true, { 0, 65536 },
          { starting (1), downloaded ("64.0 KB"), downloaded ("97.7 KB") } },
        { "ContentRangeWithoutSlash", 100000,
          [] (StandInService& s) { always (s, StandInAnswer::range().withHeader ("Content-Range", "bytes 0-65535")); },
          true, { 0, 65536 },
          { starting (1), downloaded ("64.0 KB"), downloaded ("97.7 KB") } },
        { "NoContentRangeAndAnExactMultipleAsksPastTheEnd", 131072,
          [] (StandInService& s) { always (s, StandInAnswer::range().withoutHeader ("Content-Range")); },
          false, threeTimes (std::vector<juce::int64> { 0, 65536, 131072 }),
          threeTimes ({ downloaded ("64.0 KB"), downloaded ("128.0 KB") }) },
        { "StarTotalNeverCompletes", 100000,
          [] (StandInService& s) { always (s, StandInAnswer::range().withTotal ("*")); },
          false, threeTimes (std::vector<juce::int64> { 0, 65536, 100000 }),
          threeTimes ({ downloaded ("64.0 KB"), downloaded ("97.7 KB") }) },

        { "WholeFileOnTheFirstRequest", 100000,
          [] (StandInService& s) { always (s, StandInAnswer::wholeFile (200)); },
          true, { 0 },
          { starting (1) } },
        { "EmptyWholeFileEndsAtOnce", 0,
          [] (StandInService& s) { always (s, StandInAnswer::wholeFile (200)); },
          false, { 0 },
          { starting (1) } },
        { "WholeFileAfterARangeFailsTheAttempt", 100000,
          [] (StandInService& s)
          {
              // Attempt 1 gets a range and then a 200; the 200 fails that attempt, and attempt 2
              // restarts at 0 with default answers.
              s.script (download, StandInAnswer::range());
              s.script (download, StandInAnswer::wholeFile (200));
          },
          true, { 0, 65536, 0, 65536 },
          { starting (1), downloaded ("64.0 KB / 97.7 KB"), retry,
            starting (2), downloaded ("64.0 KB / 97.7 KB"), downloaded ("97.7 KB / 97.7 KB") } },
        { "EmptyRangeBodyFailsTheAttempt", 100000,
          [] (StandInService& s) { s.script (download, StandInAnswer::fixed (206)); },
          true, { 0, 0, 65536 },
          { starting (1), retry,
            starting (2), downloaded ("64.0 KB / 97.7 KB"), downloaded ("97.7 KB / 97.7 KB") } },

        { "LongerRangeBody", 200000,
          [] (StandInService& s) { s.script (download, StandInAnswer::range().withBodyLength (80000)); },
          true, { 0, 80000, 145536 },
          { starting (1), downloaded ("78.1 KB / 195.3 KB"), downloaded ("142.1 KB / 195.3 KB"),
            downloaded ("195.3 KB / 195.3 KB") } },
        { "ShorterRangeBody", 100000,
          [] (StandInService& s) { s.script (download, StandInAnswer::range().withBodyLength (30000)); },
          true, { 0, 30000, 95536 },
          { starting (1), downloaded ("29.3 KB / 97.7 KB"), downloaded ("93.3 KB / 97.7 KB"),
            downloaded ("97.7 KB / 97.7 KB") } },
        { "BodyPastAKnownTotalIsKeptWhole", 100000,
          [] (StandInService& s) { always (s, StandInAnswer::range().withTotal ("70000")); },
          true, { 0, 65536 },
          { starting (1), downloaded ("64.0 KB / 68.4 KB"), downloaded ("97.7 KB / 68.4 KB") } },

        { "DroppedConnectionThenSuccess", 100000,
          [] (StandInService& s) { s.script (download, StandInAnswer::drop()); },
          true, { 0, 0, 65536 },
          { starting (1), retry,
            starting (2), downloaded ("64.0 KB / 97.7 KB"), downloaded ("97.7 KB / 97.7 KB") } },
        { "ThreeFailedAttempts", 100000,
          [] (StandInService& s) { always (s, StandInAnswer::fixed (500)); },
          false, { 0, 0, 0 },
          threeTimes (std::vector<ExpectedLine> {}) },
        { "ThreeAttemptsFailingAfterProgress", 100000,
          [] (StandInService& s)
          {
              // Attempt 1 gets a range and then a 302; attempt 2 gets a 404 at once; attempt 3
              // gets a range and then a 200 whole file. Each fails, so the download does not
              // complete.
              s.script (download, StandInAnswer::range());
              s.script (download, StandInAnswer::fixed (302));
              s.script (download, StandInAnswer::fixed (404));
              s.script (download, StandInAnswer::range());
              s.script (download, StandInAnswer::wholeFile (200));
          },
          false, { 0, 65536, 0, 0, 65536 },
          { starting (1), downloaded ("64.0 KB / 97.7 KB"), retry,
            starting (2), retry,
            starting (3), downloaded ("64.0 KB / 97.7 KB"), retry } },

        // Answers that declare their whole length in Content-Length but close the connection
        // before all of it has been sent, while the client is already reading the body: the
        // part that came is never used.
        { "CutWholeFileIsFetchedAgain", 100000,
          [] (StandInService& s) { s.script (download, StandInAnswer::wholeFile (200).cutAfter (50000, cutLate)); },
          true, { 0, 0, 65536 },
          { starting (1), retry,
            starting (2), downloaded ("64.0 KB / 97.7 KB"), downloaded ("97.7 KB / 97.7 KB") } },
        { "CutRangeWithoutContentRangeIsNotTheLast", 100000,
          [] (StandInService& s) { s.script (download, StandInAnswer::range().withoutHeader ("Content-Range").cutAfter (60000, cutLate)); },
          true, { 0, 0, 65536 },
          { starting (1), retry,
            starting (2), downloaded ("64.0 KB / 97.7 KB"), downloaded ("97.7 KB / 97.7 KB") } },
        { "CutRangeWithATotalStartsOver", 100000,
          [] (StandInService& s)
          {
              // The first attempt's good range is not kept; after the cut, attempt 2 fetches both
              // ranges again.
              s.script (download, StandInAnswer::range());
              s.script (download, StandInAnswer::range().cutAfter (20000, cutLate));
          },
          true, { 0, 65536, 0, 65536 },
          { starting (1), downloaded ("64.0 KB / 97.7 KB"), retry,
            starting (2), downloaded ("64.0 KB / 97.7 KB"), downloaded ("97.7 KB / 97.7 KB") } },
        { "ThreeCutAttemptsFail", 100000,
          [] (StandInService& s) { always (s, StandInAnswer::wholeFile (200).cutAfter (50000, cutLate)); },
          false, { 0, 0, 0 },
          threeTimes (std::vector<ExpectedLine> {}) },

        // The first range body brings the download to the size cap exactly, which is not above
        // it, so one more range is asked for: a file of 401 full ranges completes with it, and
        // a file one byte longer is still incomplete and over the cap, on every attempt.
        { "FourHundredAndOneFullRangesComplete", fullRanges401,
          [] (StandInService& s) { s.script (download, StandInAnswer::range().withBodyLength (sizeCap)); },
          true, { 0, (juce::int64) sizeCap },
          { starting (1), downloaded ("25.0 MB / 25.1 MB"), downloaded ("25.1 MB / 25.1 MB") } },
        { "OneByteMoreFailsEveryAttemptOverTheCap", fullRanges401 + 1,
          [] (StandInService& s)
          {
              for (int attempt = 0; attempt < 3; ++attempt)
              {
                  // Each attempt gets a cap-sized body and then a default range; the 65536 bytes
                  // it brings leave the file one byte short, so no attempt completes.
                  s.script (download, StandInAnswer::range().withBodyLength (sizeCap));
                  s.script (download, StandInAnswer::range());
              }
          },
          false, threeTimes (std::vector<juce::int64> { 0, (juce::int64) sizeCap }),
          threeTimes ({ downloaded ("25.0 MB / 25.1 MB"), downloaded ("25.1 MB / 25.1 MB") }) },
    };

    class RangedDownload : public CloudWindowTest,
                           public ::testing::WithParamInterface<RangedCase>
    {
    };
}

TEST_P (RangedDownload, RequestsShowsAndReturns)
{
    const auto& rangedCase = GetParam();
    // Seed 5 gives the same bytes that the comparison below expects.
    const auto file = makeBytes (rangedCase.fileSize, 5);
    service.setResult (file);
    rangedCase.script (service);

    juce::MemoryBlock output;
    auto completed = false;
    // Only the download runs, so the request has no input file.
    const auto request = makeRequest ({});

    runOnWorker ([&]
    {
        // "Download" is the prefix of the status lines; the worker writes completed and output by
        // reference, and they are read only after runOnWorker has joined it.
        completed = downloadWithRetry (request, baseUrl() + "/jobs/job-1/download", "Download", output);
    });

    EXPECT_EQ (completed, rangedCase.completes);

    if (rangedCase.completes)
    {
        // Output is compared only for downloads that complete.
        EXPECT_TRUE (output == juce::MemoryBlock (file.data(), file.size())) << "the bytes differ from the file served";
    }

    std::vector<std::string> expectedRanges, ranges;

    for (auto first : rangedCase.rangeStarts)
        expectedRanges.push_back ("bytes=" + std::to_string (first) + "-" + std::to_string (first + 65535));

    for (const auto& downloadRequest : service.requests (download))
        ranges.push_back (downloadRequest.getHeader ("Range"));

    EXPECT_EQ (ranges, expectedRanges);
    EXPECT_THAT (shown, ElementsAreArray (rangedCase.lines));
}

INSTANTIATE_TEST_SUITE_P (Cases, RangedDownload, ::testing::ValuesIn (rangedCases),
                          [] (const auto& testParam) { return std::string (testParam.param.name); });

//==============================================================================
TEST (ContentRangeTotal, IsReadAsALeadingSignedDecimal)
{
    // Values beyond the 64-bit range are clamped to these bounds rather than wrapping.
    constexpr auto max = std::numeric_limits<juce::int64>::max();
    constexpr auto min = std::numeric_limits<juce::int64>::min();

    const struct
    {
        const char* text;
        juce::int64 value;
    } cases[] = {
        { "97", 97 },
        { "  42abc", 42 },
        { "+7", 7 },
        { "-3", -3 },
        { "", 0 },
        { "*", 0 },
        { "abc", 0 },
        { "- 5", 0 },
        { "9223372036854775807", max },
        { "-9223372036854775808", min },
        { "99999999999999999999", max },
        { "-99999999999999999999", min },
        { "\t\n 12", 12 },
    };

    for (const auto& [text, value] : cases)
        EXPECT_EQ (parseLeadingInt64 (text), value) << "\"" << text << "\"";
}
