#include "HostRunner.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
    std::map<std::string, std::string> infoReport()
    {
        const auto run = runHost ({ "info", pluginBundle() });
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return parseReport (run.out);
    }

    /** JUCE's VST3 wrapper derives each parameter's VST3 id from its string id (a 31-multiplier
        hash with the top bit cleared). Hosts file automation and saved projects under that number,
        so a renamed string id would orphan them.
    */
    std::string vst3IdOf (const std::string& stringId)
    {
        std::uint32_t hash = 0;

        for (const auto character : stringId)
            hash = 31 * hash + (std::uint32_t) (unsigned char) character;

        return std::to_string (hash & 0x7fffffffu);
    }
}

TEST (HostIdentity, HostListsTheProductByItsMakerAndVersion)
{
    auto info = infoReport();

    EXPECT_EQ (info["name"], "Ventrel Mavel");
    EXPECT_EQ (info["manufacturer"], "VentrelAudio");
    EXPECT_EQ (info["version"], "1.0.4");
    EXPECT_NE (info["category"].find ("Fx"), std::string::npos) << info["category"];
    EXPECT_EQ (info["instrument"], "no");
    EXPECT_EQ (info["accepts midi"], "no");
    EXPECT_EQ (info["latency samples"], "0");
    EXPECT_EQ (info["tail seconds"], "0");
}

TEST (HostIdentity, StereoByDefaultAndMonoAccepted)
{
    auto info = infoReport();

    EXPECT_EQ (info["inputs"], "2");
    EXPECT_EQ (info["outputs"], "2");
    EXPECT_EQ (info["main bus"], "stereo->stereo");

    // JUCE's VST3 wrapper accepts switching a bus off whatever the processor says, so a host
    // cannot see the processor's answer for a disabled input; that rule is tested on the processor.
    const std::pair<const char*, const char*> layouts[] {
        { "layout mono->mono",     "accepted" },
        { "layout stereo->stereo", "accepted" },
        { "layout mono->stereo",   "refused" },
        { "layout stereo->mono",   "refused" },
        { "layout 5.1->5.1",       "refused" }
    };

    for (const auto& [layout, answer] : layouts)
        EXPECT_EQ (info[layout], answer) << layout;
}

TEST (HostIdentity, TwoParametersInOrderThenTheWrappersBypass)
{
    auto info = infoReport();

    ASSERT_EQ (info["parameters"], "3");

    EXPECT_EQ (info["parameter 0 name"], "Maveling Enabled");
    EXPECT_EQ (info["parameter 0 id"], vst3IdOf ("mavelingEnabled"));
    EXPECT_EQ (info["parameter 0 default"], "1");
    EXPECT_EQ (info["parameter 0 bypass"], "no");

    EXPECT_EQ (info["parameter 1 name"], "Maveling Intensity");
    EXPECT_EQ (info["parameter 1 id"], vst3IdOf ("mavelingIntensity"));
    EXPECT_EQ (info["parameter 1 default"], "0.5");
    EXPECT_EQ (info["parameter 1 bypass"], "no");

    EXPECT_EQ (info["parameter 2 bypass"], "yes");
    EXPECT_EQ (info["parameter 2 default"], "0");
}
