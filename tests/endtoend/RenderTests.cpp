/*
 * Renders generated WAV files through vsthost with the EndToEnd fixture and compares output with
 * input. Settings that must not mark give bit-identical output. Offline marking gives a small,
 * nonzero difference that must fall within per-case RMS and peak bounds. A six-channel file is
 * refused with exit code 5 and leaves no output file. Each case table feeds one parameterized
 * suite, and PrintTo and caseName turn a case into its name.
 */
#include "EndToEndFixture.h"

namespace
{
    // The options are appended to the render command; name becomes the test's name.
    struct PassThroughCase
    {
        const char* name;
        std::vector<std::string> options;
    };

    // Each entry must leave the signal untouched: real-time mode, even at full intensity, plus
    // offline renders with bypass, marking disabled or intensity zero.
    const PassThroughCase passThroughCases[] {
        { "RealTime",                { "--mode", "realtime" } },
        { "RealTimeAtFullIntensity", { "--mode", "realtime", "--param", "mavelingIntensity=1" } },
        { "OfflineBypassed",         { "--bypass" } },
        { "OfflineMarkingDisabled",  { "--param", "mavelingEnabled=0" } },
        { "OfflineIntensityZero",    { "--param", "mavelingIntensity=0" } }
    };

    // Googletest prints a parameter with this in failure messages instead of dumping its bytes.
    void PrintTo (const PassThroughCase& testCase, std::ostream* stream)
    {
        *stream << testCase.name;
    }

    /** The marks are noise of standard deviation 0.001 x intensity with a little on top, so the
        RMS difference sits close to that figure, and the largest difference stays far below
        anything audible. Measured over 30 renders of two-second signals: RMS 0.000499 to 0.000501
        at intensity 0.5 and 0.000998 to 0.001004 at 1.0; largest difference 0.0022 to 0.0029 at
        0.5 and 0.0044 to 0.0055 at 1.0.
    */
    struct MarkingCase
    {
        const char* name;
        int channels;
        std::vector<std::string> options;
        // The RMS difference must lie strictly between minimumRms and maximumRms, and the largest
        // single difference must stay below maximumAbs.
        double minimumRms, maximumRms, maximumAbs;
    };

    // FullIntensity expects RMS 0.0008 to 0.0012 around the measured 0.001; VaryingBlockSizes
    // widens the RMS ceiling to 0.0008. Every case still expects 96000 samples, including the
    // 44100 rate.
    const MarkingCase markingCases[] {
        { "DefaultIntensity",   2, {},                                      0.0004, 0.0006, 0.005 },
        { "FullIntensity",      2, { "--param", "mavelingIntensity=1" },    0.0008, 0.0012, 0.010 },
        { "VaryingBlockSizes",  2, { "--blocks", "1,7,31,100,512" },        0.0004, 0.0008, 0.005 },
        { "OtherSampleRate",    2, { "--rate", "44100", "--block", "480" }, 0.0004, 0.0006, 0.005 },
        { "MonoFile",           1, {},                                      0.0004, 0.0006, 0.005 }
    };

    void PrintTo (const MarkingCase& testCase, std::ostream* stream)
    {
        *stream << testCase.name;
    }

    // Each fixture joins EndToEnd's helpers with one case table as its parameter.
    class PassThroughRender : public EndToEnd, public ::testing::WithParamInterface<PassThroughCase> {};
    class MarkedRender : public EndToEnd, public ::testing::WithParamInterface<MarkingCase> {};

    // Test names built from these must be letters, digits and underscores only, as every case name
    // here is.
    template <typename Case>
    std::string caseName (const ::testing::TestParamInfo<Case>& info)
    {
        return info.param.name;
    }
}

TEST_P (PassThroughRender, OutputIsBitIdenticalToInput)
{
    const auto input = generate ("input.wav", 2);
    const auto output = path ("output.wav");

    const auto run = render (input, output, GetParam().options);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto comparison = compare (input, output);
    // The report's values arrive as text, so counts are compared as strings.
    EXPECT_EQ (comparison.samples, "96000");
    EXPECT_EQ (comparison.channels, "2");
    // On failure, the largest difference shows how far from identical the output was.
    EXPECT_TRUE (comparison.bitIdentical) << "largest difference " << comparison.maxAbsDifference;
}

INSTANTIATE_TEST_SUITE_P (Render, PassThroughRender, ::testing::ValuesIn (passThroughCases), caseName<PassThroughCase>);

TEST_P (MarkedRender, OfflineOutputCarriesFaintMarks)
{
    const auto& expected = GetParam();
    const auto input = generate ("input.wav", expected.channels);
    const auto output = path ("output.wav");

    const auto run = render (input, output, expected.options);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto comparison = compare (input, output);
    EXPECT_EQ (comparison.samples, "96000");
    EXPECT_EQ (comparison.channels, std::to_string (expected.channels));
    // Output that is not bit-identical proves marking ran; the bounds then check its size.
    EXPECT_FALSE (comparison.bitIdentical);
    EXPECT_EQ (comparison.nonFiniteSamples, 0);
    EXPECT_GT (comparison.rmsDifference, expected.minimumRms);
    EXPECT_LT (comparison.rmsDifference, expected.maximumRms);
    EXPECT_LT (comparison.maxAbsDifference, expected.maximumAbs);
}

INSTANTIATE_TEST_SUITE_P (Render, MarkedRender, ::testing::ValuesIn (markingCases), caseName<MarkingCase>);

// A six-channel input is the one case where the host must refuse and exit with its own code.
TEST_F (EndToEnd, FiveOneFileIsRefusedWithItsOwnExitCode)
{
    const auto input = generate ("surround.wav", 6);
    const auto output = path ("output.wav");

    const auto run = render (input, output);

    EXPECT_EQ (run.exitCode, 5);
    EXPECT_NE (run.err.find ("refuses the 5.1 bus layout"), std::string::npos) << run.err;
    // A refused render must not leave a partial or empty output file behind.
    EXPECT_FALSE (exists (output));
}
