/*
 * Checks the exact HTTP requests the cloud exchanges send, against a local service that records
 * them. Upload tests feed awkward file names and expect line breaks removed from the X-Filename
 * header. Submit tests feed addresses with quotes, text beyond ASCII and control characters, and
 * expect the body to match JUCE's JSON writer byte for byte. A final editor test follows a numeric
 * job id through the poll and download paths and checks the download Range headers against the
 * bytes received.
 */
#include "CloudTestSupport.h"

#include "cloud/CloudExchanges.h"

namespace
{
    int countHeaders (const StandInRequest& request, const std::string& name)
    {
        // Header names are matched case-insensitively, so a second header that differs only in
        // case is still counted and fails the "exactly one" checks.
        return (int) std::count_if (request.headers.begin(), request.headers.end(), [&name] (const auto& header)
        {
            return juce::String (header.first).equalsIgnoreCase (juce::String (name));
        });
    }

    struct UploadNameCase
    {
        const char* fileName;
        const char* headerValue;
    };

    void PrintTo (const UploadNameCase& nameCase, std::ostream* os)
    {
        *os << juce::String (nameCase.headerValue).quoted();
    }

    class UploadRequest : public ::testing::TestWithParam<UploadNameCase>
    {
    protected:
        // If the service fails to start, the ASSERT in SetUp ends the test before its body runs.
        void SetUp() override  { ASSERT_TRUE (service.start()); }

        StandInService service;
    };
}

TEST_P (UploadRequest, CarriesTheFileUnchangedWithItsTypeAndName)
{
    const auto [fileName, headerValue] = GetParam();
    const auto bytes = makeBytes (100000, 1);

    const auto outcome = CloudExchanges::uploadWav (service.baseUrl(), juce::MemoryBlock (bytes.data(), bytes.size()),
                                                    juce::String::fromUTF8 (fileName));

    EXPECT_EQ (outcome.kind, ExchangeOutcome::Kind::success);
    // The service builds the address from the X-Filename it received, so the cleaned name shows up
    // in the outcome as well.
    EXPECT_EQ (outcome.value, "s3://standin/uploads/1/" + juce::String (headerValue));

    const auto requests = service.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& request = requests[0];

    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.target, "/upload");
    EXPECT_EQ (countHeaders (request, "Content-Type"), 1);
    EXPECT_EQ (request.getHeader ("Content-Type"), "audio/wav");
    EXPECT_EQ (countHeaders (request, "X-Filename"), 1);
    EXPECT_EQ (request.getHeader ("X-Filename"), headerValue);
    // Taking CR and LF out of the name keeps "X-Injected: yes" inside the X-Filename value instead
    // of becoming a header line of its own.
    EXPECT_FALSE (request.hasHeader ("X-Injected"));
    EXPECT_EQ (request.getHeader ("Content-Length"), "100000");
    EXPECT_TRUE (request.body == bytes) << "the body differs from the file's bytes";
}

INSTANTIATE_TEST_SUITE_P (FileNames, UploadRequest,
                          ::testing::Values (UploadNameCase { "take 1.wav", "take 1.wav" },
                                             UploadNameCase { "take 1\r\nX-Injected: yes.wav", "take 1X-Injected: yes.wav" },
                                             UploadNameCase { "line\nbreak\r.wav", "linebreak.wav" }));

struct SubmitBodyCase
{
    const char* uri;            // UTF-8
    const char* expectedValue;  // the JSON string as it must stand in the body, UTF-8
};

void PrintTo (const SubmitBodyCase& bodyCase, std::ostream* os)
{
    *os << bodyCase.expectedValue;
}

class SubmitRequest : public ::testing::TestWithParam<SubmitBodyCase> {};

TEST_P (SubmitRequest, BodyIsTheUploadAddressAsJuceWritesJson)
{
    StandInService service;
    ASSERT_TRUE (service.start());

    const auto outcome = CloudExchanges::submitJob (service.baseUrl(), juce::String::fromUTF8 (GetParam().uri));

    EXPECT_EQ (outcome.kind, ExchangeOutcome::Kind::success);
    EXPECT_EQ (outcome.value, "job-1");

    const auto requests = service.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& request = requests[0];

    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.target, "/jobs");
    EXPECT_EQ (countHeaders (request, "Content-Type"), 1);
    EXPECT_EQ (request.getHeader ("Content-Type"), "application/json");
    // JUCE's writer puts CRLF line ends and a two-space indent around the single property, and
    // this comparison requires that exact layout.
    EXPECT_EQ (request.body, std::string ("{\r\n  \"input_s3_uri\": ") + GetParam().expectedValue + "\r\n}");
}

INSTANTIATE_TEST_SUITE_P (Addresses, SubmitRequest,
                          ::testing::Values (
                              // Slashes stay, a quote and a backslash are escaped.
                              SubmitBodyCase { R"(s3://bucket/in/take "1" \ a.wav)",
                                               R"("s3://bucket/in/take \"1\" \\ a.wav")" },
                              // Text beyond ASCII is sent as UTF-8, not as \u escapes.
                              SubmitBodyCase { "s3://b/Aufnahme \xc3\xa4 \xe2\x82\xac \xf0\x9f\x8e\xb5.wav",
                                               "\"s3://b/Aufnahme \xc3\xa4 \xe2\x82\xac \xf0\x9f\x8e\xb5.wav\"" },
                              // Control characters are escaped, the short forms where JSON has one.
                              SubmitBodyCase { "a\tb\nc\rd\be\ff\x01g\x07h\x1f",
                                               R"("a\tb\nc\rd\be\ff\u0001g\u0007h\u001f")" }));

//==============================================================================
TEST_F (CloudWindowTest, NumericJobIdNamesThePollAndDownloadPathsAndRangesFollowTheReceivedBytes)
{
    // Here the job id comes as a JSON number instead of a string, and the client is expected to
    // use 42 as the path segment.
    service.script (StandInEndpoint::submit, StandInAnswer::fixed (200, R"({"jobId": 42})"));
    const auto result = makeBytes (100000, 2);
    service.setResult (result);

    runJob (writeInputFile ("take 1.wav", makeBytes (3000, 1)));

    const auto polls = service.requests (StandInEndpoint::poll);
    ASSERT_EQ (polls.size(), 1u);
    EXPECT_EQ (polls[0].method, "GET");
    EXPECT_EQ (polls[0].target, "/jobs/42");
    EXPECT_TRUE (polls[0].body.empty());

    const auto downloads = service.requests (StandInEndpoint::download);
    ASSERT_EQ (downloads.size(), 2u);
    EXPECT_EQ (downloads[0].method, "GET");
    EXPECT_EQ (downloads[0].target, "/jobs/42/download");
    // For a 100000-byte result, the first request asks for 65536 bytes. The second starts where
    // the received bytes end, at 65536, and asks for the next 65536. Since 34464 bytes remain, the
    // test expects no third request.
    EXPECT_EQ (downloads[0].getHeader ("Range"), "bytes=0-65535");
    EXPECT_EQ (downloads[1].target, "/jobs/42/download");
    EXPECT_EQ (downloads[1].getHeader ("Range"), "bytes=65536-131071");

    // The job went through to the save step: its dialog is open and the button stays off.
    EXPECT_NE (access().saveChooser(), nullptr);
    EXPECT_FALSE (access().processButton().isEnabled());
}
