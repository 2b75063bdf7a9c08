#include "EndToEndFixture.h"

TEST_F (EndToEnd, StateWithMarkingOffRestoresPassThroughInAnotherInstance)
{
    const auto saved = path ("off.state");
    const auto resaved = path ("resaved.state");
    const auto input = generate ("input.wav", 2);
    const auto output = path ("output.wav");

    const auto save = saveState (saved, { "--param", "mavelingEnabled=0", "--param", "mavelingIntensity=0.3" });
    ASSERT_EQ (save.exitCode, 0) << save.err;

    const auto run = render (input, output, { "--state-in", saved, "--state-out", resaved });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    EXPECT_TRUE (compare (input, output).bitIdentical);
    EXPECT_EQ (readBytes (resaved), readBytes (saved)) << "a restored instance saves what it was given";
}

TEST_F (EndToEnd, RestoredLowIntensityMarksLessThanFullIntensity)
{
    const auto input = generate ("input.wav", 2);
    double rms[2] {};
    const char* intensities[] { "0.3", "1" };

    for (int i = 0; i < 2; ++i)
    {
        const auto state = path (std::string ("intensity-") + intensities[i] + ".state");
        const auto output = path (std::string ("intensity-") + intensities[i] + ".wav");

        const auto save = saveState (state, { "--param", std::string ("mavelingIntensity=") + intensities[i] });
        ASSERT_EQ (save.exitCode, 0) << save.err;

        const auto run = render (input, output, { "--state-in", state });
        ASSERT_EQ (run.exitCode, 0) << run.err;

        const auto comparison = compare (input, output);
        EXPECT_FALSE (comparison.bitIdentical) << "intensity " << intensities[i];
        rms[i] = comparison.rmsDifference;
    }

    // The noise scales with the intensity: 0.3 leaves about 0.3 of the marks of 1.0.
    EXPECT_GT (rms[0], 0.0);
    EXPECT_LT (rms[0], 0.5 * rms[1]);
}
