#include "EndToEndFixture.h"
#include "SavedStateBytes.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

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

TEST_F (EndToEnd, ProjectStateThatIsNotValidUTF8LeavesTheInstanceAsItWas)
{
    const auto input = generate ("input.wav", 2);
    const auto fresh = path ("fresh.state");
    ASSERT_EQ (saveState (fresh, {}).exitCode, 0);

    // Hands the bytes to a new instance as a DAW restores a project, renders the input and
    // saves the instance's state; true when the render left the input bit-identical.
    auto renderWithState = [&] (const std::vector<std::uint8_t>& bytes, const std::string& stateOut)
    {
        const auto stateFile = path ("project.state");
        const auto output = path ("output.wav");
        std::ofstream (stateFile, std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());

        const auto run = render (input, output, { "--plugin-state-in", stateFile, "--state-out", stateOut });
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return compare (input, output).bitIdentical;
    };

    const auto resaved = path ("resaved.state");

    {
        SCOPED_TRACE ("the smallest such state");
        EXPECT_FALSE (renderWithState (smallestInvalidUTF8State(), resaved)) << "marking was switched off";
        EXPECT_EQ (readBytes (resaved), readBytes (fresh)) << "the instance's state changed";
    }

    // Each state would switch marking off if it were read.
    for (const auto& state : invalidUTF8States())
    {
        SCOPED_TRACE (state.name);

        EXPECT_FALSE (renderWithState (state.withBytes (state.invalid), resaved)) << "marking was switched off";
        EXPECT_EQ (readBytes (resaved), readBytes (fresh)) << "the instance's state changed";

        if (! state.validStandIn.empty())
            EXPECT_TRUE (renderWithState (state.withBytes (state.validStandIn), resaved)) << "valid UTF-8 in its place was not restored";
    }
}
