/*
 * Saves plug-in state with vsthost, restores it into a new instance in a later run, and reads what
 * was restored from the render and from the state that instance saves again. States come from the
 * fixture's saveState or are built with the SavedStateBytes helpers. Broken states, such as
 * invalid UTF-8 or a damaged wrapper trailer size, must leave the new instance exactly as a fresh
 * one: its output still carries marks, and its re-saved bytes equal a freshly saved state.
 * WrapperTrailer generates the input once per test and removes earlier outputs before each render.
 */
#include "EndToEndFixture.h"
#include "SavedStateBytes.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

TEST_F (EndToEnd, StateWithMarkingOffRestoresPassThroughInAnotherInstance)
{
    const auto saved = path ("off.state");
    const auto resaved = path ("resaved.state");
    const auto input = generate ("input.wav", 2);
    const auto output = path ("output.wav");

    // Marking off plus a non-default intensity, so the re-saved state must carry both values, not
    // just the switch.
    const auto save = saveState (saved, { "--param", "mavelingEnabled=0", "--param", "mavelingIntensity=0.3" });
    ASSERT_EQ (save.exitCode, 0) << save.err;

    // The restored instance renders and then saves, so one run checks both the restored sound and
    // the restored state.
    const auto run = render (input, output, { "--state-in", saved, "--state-out", resaved });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    EXPECT_TRUE (compare (input, output).bitIdentical);
    // Byte-for-byte equality means nothing was lost or reset between restoring and saving.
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

        // Each intensity is saved by one run and restored by another, so the difference comes only
        // through the state.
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
    // With noise proportional to intensity, 0.3 gives about 0.3 of the RMS at 1.0, for example
    // 0.0003 against 0.001; requiring less than half leaves room for measurement spread.
    EXPECT_LT (rms[0], 0.5 * rms[1]);
}

TEST_F (EndToEnd, ProjectStateThatIsNotValidUTF8LeavesTheInstanceAsItWas)
{
    const auto input = generate ("input.wav", 2);
    const auto fresh = path ("fresh.state");
    // A default instance's saved state is the baseline that a rejected state must reproduce.
    ASSERT_EQ (saveState (fresh, {}).exitCode, 0);

    // Hands the bytes to a new instance as a DAW restores a project, renders the input and
    // saves the instance's state; true when the render left the input bit-identical.
    auto renderWithState = [&] (const std::vector<std::uint8_t>& bytes, const std::string& stateOut)
    {
        const auto stateFile = path ("project.state");
        const auto output = path ("output.wav");
        // The temporary stream is flushed and closed at the end of this statement, before vsthost
        // reads the file.
        std::ofstream (stateFile, std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());

        // --plugin-state-in hands the bytes to the instance as project state; --state-out saves
        // what the instance holds afterwards.
        const auto run = render (input, output, { "--plugin-state-in", stateFile, "--state-out", stateOut });
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return compare (input, output).bitIdentical;
    };

    const auto resaved = path ("resaved.state");

    {
        SCOPED_TRACE ("the smallest such state");
        // A default instance marks, so output that is not identical shows the state was not
        // applied.
        EXPECT_FALSE (renderWithState (smallestInvalidUTF8State(), resaved)) << "marking was switched off";
        EXPECT_EQ (readBytes (resaved), readBytes (fresh)) << "the instance's state changed";
    }

    // Each state would switch marking off if it were read.
    for (const auto& state : invalidUTF8States())
    {
        SCOPED_TRACE (state.name);

        // withBytes places the invalid bytes into an otherwise well-formed state.
        EXPECT_FALSE (renderWithState (state.withBytes (state.invalid), resaved)) << "marking was switched off";
        EXPECT_EQ (readBytes (resaved), readBytes (fresh)) << "the instance's state changed";

        // When validStandIn is not empty, the same state with those bytes must be restored,
        // showing that only the invalid UTF-8 caused the refusal.
        if (! state.validStandIn.empty())
            EXPECT_TRUE (renderWithState (state.withBytes (state.validStandIn), resaved)) << "valid UTF-8 in its place was not restored";
    }
}

namespace
{
    /** A state whose size field in the wrapper's trailer is this value, little-endian. */
    std::vector<std::uint8_t> withTrailerSize (std::vector<std::uint8_t> state, std::uint64_t size)
    {
        // The state is taken by value, so the caller's copy keeps its original size field.
        // Example: 0x7fffffff is written as ff ff ff 7f 00 00 00 00.
        const auto offset = wrapperTrailerSizeOffset (state);

        for (std::size_t i = 0; i < 8; ++i)
            state[offset + i] = (std::uint8_t) (size >> (8 * i));

        return state;
    }

    class WrapperTrailer : public EndToEnd
    {
    protected:
        void SetUp() override
        {
            // The base fixture's set-up runs first, before generate is used.
            EndToEnd::SetUp();
            input = generate ("input.wav", 2);
        }

        /** Hands the bytes to a new instance as a DAW restores a project, renders the input
            offline and saves the instance's state; true when the render left the input
            bit-identical. */
        bool renderWithState (const std::vector<std::uint8_t>& bytes, const std::string& stateOut)
        {
            const auto stateFile = path ("project.state");
            const auto output = path ("output.wav");
            std::ofstream (stateFile, std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());

            // Nothing of an earlier run may stand in for this one's.
            std::filesystem::remove (output);
            std::filesystem::remove (stateOut);

            // Every render loads the same file name, so the file written above is the one read.
            const auto run = render (input, output, { "--plugin-state-in", stateFile, "--state-out", stateOut });
            EXPECT_EQ (run.exitCode, 0) << run.err;
            return compare (input, output).bitIdentical;
        }

        std::string input;
    };
}

TEST_F (WrapperTrailer, DamagedSizeLeavesTheInstanceAsItWas)
{
    const auto fresh = path ("fresh.state");
    const auto resaved = path ("resaved.state");
    ASSERT_EQ (saveState (fresh, {}).exitCode, 0);

    // Both parts of this state switch marking off when they are read: the plug-in's own, and
    // the wrapper's bypass in its trailer.
    const auto saved = withWrapperTrailer (stateWithValues ("0", "0.25"), true);
    // The intact state must be restored, turning marking off, for the marked output of each
    // damaged copy to mean that the whole state was refused.
    ASSERT_TRUE (renderWithState (saved, resaved)) << "the undamaged state was not restored";

    const auto sizeOffset = wrapperTrailerSizeOffset (saved);
    std::uint64_t savedSize = 0;

    // The size field is read back little-endian, so "size + 200" can be built from the real value.
    for (std::size_t i = 0; i < 8; ++i)
        savedSize |= (std::uint64_t) saved[sizeOffset + i] << (8 * i);

    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> damaged;

    for (std::size_t i = 0; i < 8; ++i)
    {
        auto bytes = saved;
        // XOR with 0xff flips every bit of one byte; for example, a low byte of 0x40 becomes 0xbf.
        bytes[sizeOffset + i] ^= 0xff;
        damaged.emplace_back ("size byte " + std::to_string (i) + " flipped", bytes);
    }

    // The extremes cover the largest signed 32-bit value, a value negative as a signed 64-bit
    // number, all ones, and a size just past the real one.
    damaged.emplace_back ("size 2^31 - 1", withTrailerSize (saved, 0x7fffffffu));
    damaged.emplace_back ("size 2^63", withTrailerSize (saved, std::uint64_t { 1 } << 63));
    damaged.emplace_back ("size 2^64 - 1", withTrailerSize (saved, ~std::uint64_t { 0 }));
    damaged.emplace_back ("size + 200", withTrailerSize (saved, savedSize + 200));

    // The trailer's frame without the private data it announces, and the size and text alone.
    std::vector<std::uint8_t> frameOnly (8, 0);
    // Eight zero bytes, then everything from the size field to the end.
    frameOnly.insert (frameOnly.end(), saved.begin() + (std::ptrdiff_t) sizeOffset, saved.end());
    damaged.emplace_back ("only the zero, the size field and the text", frameOnly);
    damaged.emplace_back ("only the size field and the text", std::vector<std::uint8_t> (frameOnly.begin() + 8, frameOnly.end()));

    for (const auto& [name, bytes] : damaged)
    {
        SCOPED_TRACE (name);
        // Marked output and unchanged re-saved bytes together show the damaged state was refused
        // as a whole.
        EXPECT_FALSE (renderWithState (bytes, resaved)) << "marking was switched off";
        EXPECT_EQ (readBytes (resaved), readBytes (fresh)) << "the instance's state changed";
    }
}

TEST_F (WrapperTrailer, BypassSavedOnIsRestoredWithThePluginState)
{
    const auto resaved = path ("resaved.state");

    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // bitIdentical is the expected result. Bypass on gives identical output even with marking
        // on, and so does a bare trailer with bypass on and no plug-in state.
        bool bitIdentical;
    } states[] {
        { "marking on, bypass on",              withWrapperTrailer (stateWithValues ("1", "0.7"), true),  true },
        { "marking on, bypass off",             withWrapperTrailer (stateWithValues ("1", "0.7"), false), false },
        { "marking off, bypass off",            withWrapperTrailer (stateWithValues ("0", "0.7"), false), true },
        { "nothing but the trailer, bypass on", withWrapperTrailer ({}, true),                            true },
    };

    for (const auto& state : states)
    {
        SCOPED_TRACE (state.name);
        EXPECT_EQ (renderWithState (state.bytes, resaved), state.bitIdentical);
    }
}
