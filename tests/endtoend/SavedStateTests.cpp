#include "EndToEndFixture.h"

#include <fstream>
#include <string>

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

namespace
{
    /** The plug-in's own state bytes around a text given as raw bytes: "VC2!", the text's
        length as a little-endian 32-bit count, the text and a zero byte. */
    std::string pluginState (const std::string& text)
    {
        std::string bytes = "VC2!";

        for (int shift = 0; shift < 32; shift += 8)
            bytes += (char) ((text.size() >> shift) & 0xff);

        return bytes + text + '\0';
    }

    /** A saved state's text that switches marking off and sets the intensity to the value's
        text, with the comment text between the two elements. */
    std::string paramsText (const std::string& intensityValue, const std::string& comment = " ")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VentrelPluginParams>"
               "<PARAM id=\"mavelingEnabled\" value=\"0.0\"/><!--" + comment + "-->"
               "<PARAM id=\"mavelingIntensity\" value=\"" + intensityValue + "\"/></VentrelPluginParams>";
    }
}

TEST_F (EndToEnd, ProjectStateThatIsNotValidUTF8LeavesTheInstanceAsItWas)
{
    const auto input = generate ("input.wav", 2);
    const auto fresh = path ("fresh.state");
    ASSERT_EQ (saveState (fresh, {}).exitCode, 0);

    struct Case { const char* name; std::string bytes; };

    // Each would switch marking off if it were read; the first is the smallest such state.
    const Case cases[] = {
        { "four-byte lead after the root's opening tag", "VC2!" + std::string ("\x17\0\0\0", 4) + "<VentrelPluginParams>\xF3" + '\0' },
        { "three-byte sequence cut at the end",          pluginState (paramsText ("0.25") + "\xE2\x82") },
        { "lone two-byte lead after a PARAM element",    pluginState ("<VentrelPluginParams><PARAM id=\"mavelingEnabled\" value=\"0\"/>\xC3") },
        { "0xFF inside a value",                         pluginState (paramsText ("0.25\xFF")) },
        { "stray continuation byte in a comment",        pluginState (paramsText ("0.25", "\x80")) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        const auto stateFile = path ("damaged.state");
        const auto output = path ("damaged.wav");
        const auto resaved = path ("damaged-resaved.state");
        std::ofstream (stateFile, std::ios::binary) << c.bytes;

        const auto run = render (input, output, { "--plugin-state-in", stateFile, "--state-out", resaved });
        ASSERT_EQ (run.exitCode, 0) << run.err;

        EXPECT_EQ (readBytes (resaved), readBytes (fresh)) << "the instance's state changed";
        EXPECT_FALSE (compare (input, output).bitIdentical) << "marking was switched off";
    }

    // A state with two-, three- and four-byte characters in a comment is restored: marking
    // off, intensity 0.25.
    const auto validFile = path ("valid.state");
    const auto output = path ("valid.wav");
    const auto resaved = path ("valid-resaved.state");
    const auto expected = path ("expected.state");
    std::ofstream (validFile, std::ios::binary) << pluginState (paramsText ("0.25", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));

    const auto run = render (input, output, { "--plugin-state-in", validFile, "--state-out", resaved });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    ASSERT_EQ (saveState (expected, { "--param", "mavelingEnabled=0", "--param", "mavelingIntensity=0.25" }).exitCode, 0);

    EXPECT_TRUE (compare (input, output).bitIdentical);
    EXPECT_EQ (readBytes (resaved), readBytes (expected));
}
