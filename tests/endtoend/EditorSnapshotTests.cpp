/*
 * Runs the host's snapshot command on the plug-in bundle to render the editor into a PNG. It then
 * checks the image's size, its top-left background colour and the presence of a light title pixel
 * near the middle of row 65. It is skipped when no X display is set.
 */
#include "EndToEndFixture.h"
#include "PngFile.h"

#include <cstdlib>

namespace
{
    int channel (std::uint32_t rgb, int shift)
    {
        // For example, shift 16 gives red, 8 gives green and 0 gives blue in an 0xRRGGBB value.
        return (int) ((rgb >> shift) & 0xff);
    }

    // Each of the three colour channels must lie within `tolerance` of the expected value. Alpha,
    // in the top byte, is never compared.
    bool isNear (std::uint32_t rgb, std::uint32_t expected, int tolerance)
    {
        for (const auto shift : { 16, 8, 0 })
            if (std::abs (channel (rgb, shift) - channel (expected, shift)) > tolerance)
                return false;

        return true;
    }

    bool isLight (std::uint32_t rgb)
    {
        // A pixel counts as light when all three channels are at least 0xc0, which is 192.
        return channel (rgb, 16) >= 0xc0 && channel (rgb, 8) >= 0xc0 && channel (rgb, 0) >= 0xc0;
    }
}

TEST_F (EndToEnd, SnapshotShowsTheEditorAsAHostOpensIt)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (the test script starts Xvfb)";

    const auto png = path ("editor.png");
    const auto run = runHost ({ "snapshot", pluginBundle(), png });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto image = readPng (png);
    ASSERT_EQ (image.width, 520);
    ASSERT_EQ (image.height, 300);

    // The background gradient starts dark at the top-left corner...
    EXPECT_TRUE (isNear (image.pixelAt (0, 0), 0x0b1016, 2)) << std::hex << image.pixelAt (0, 0);

    // ...and the light title is centred across the window, about 65 pixels down.
    bool titleSeen = false;

    // The scan covers x 200 to 320 of the 520-wide image, centred on 260, and stops at the first
    // light pixel.
    for (int x = 200; x <= 320 && ! titleSeen; ++x)
        titleSeen = isLight (image.pixelAt (x, 65));

    EXPECT_TRUE (titleSeen) << "no light title pixel on row 65 around the centre";
}
