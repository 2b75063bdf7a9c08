/*
 * Checks what the editor's paint draws at 520 x 300, apart from its child controls. Expected
 * colours at known points are rebuilt from the diagonal gradient, with the translucent shape
 * colours composited over it. Text boxes are checked by the horizontal centre of their light
 * pixels. The picture is compared before and after a file is dropped. A full snapshot is saved as
 * PNG and read back. paintOnly hides the children around its snapshot, so most tests see only the
 * painted background.
 */
#include "EditorTestSupport.h"

namespace
{
    const juce::Colour gradientStart (0xff0b1016);
    const juce::Colour gradientEnd (0xff0e1822);

    // The window's picture at 520 x 300, layer by layer, as the painting describes it.
    const auto halfDiscFill   = juce::Colour::fromRGBA (0x15, 0x2a, 0x36, 217);
    const auto dotColour      = juce::Colour::fromRGB (0x5e, 0xe0, 0xd0);
    const auto panelShape     = juce::Colour::fromRGBA (0x15, 0x30, 0x38, 140);
    const auto upperTriangle  = juce::Colour::fromRGBA (0x1b, 0x3a, 0x4a, 61);
    const auto lowerTriangle  = juce::Colour::fromRGBA (0x0d, 0x24, 0x30, 89);

    /** The diagonal gradient at the centre of pixel (x, y) of a 520 x 300 window. */
    juce::Colour gradientAt (int x, int y)
    {
        const auto px = (float) x + 0.5f, py = (float) y + 0.5f;
        // t projects the pixel centre onto the diagonal from (0, 0) to (520, 300) and divides by
        // that diagonal's squared length, so it runs from 0 at the top-left to 1 at the
        // bottom-right; for the point (260, 150), (135200 + 45000) / (270400 + 90000) = 0.5.
        const auto t = (px * 520.0f + py * 300.0f) / (520.0f * 520.0f + 300.0f * 300.0f);
        return gradientStart.interpolatedWith (gradientEnd, t);
    }

    // Composites a translucent layer onto what lies under it, so expected colours can be built up
    // layer by layer in the order the picture stacks them.
    juce::Colour over (juce::Colour below, juce::Colour above)
    {
        return below.overlaidWith (above);
    }

    ::testing::AssertionResult isCloseTo (juce::Colour actual, juce::Colour expected)
    {
        // Red, green and blue may each differ by up to 2 to allow for rounding in blending, while
        // alpha must be exactly 255.
        constexpr int tolerance = 2;
        const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

        if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
            && near (actual.getBlue(), expected.getBlue()) && actual.getAlpha() == 255)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true)
                                             << ", expected about " << expected.toDisplayString (true);
    }

    /** The horizontal centre of the pixels in the box that pass the test, or -1 for none. */
    float inkCentreX (const juce::Image& image, juce::Rectangle<int> box, const std::function<bool (juce::Colour)>& isInk)
    {
        // Starting left beyond the box's right edge and right before its left edge makes right <
        // left exactly when no pixel passed.
        int left = box.getRight(), right = box.getX() - 1;

        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                if (isInk (image.getPixelAt (x, y)))
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }

        // The +1 gives the centre of the covered pixel span; ink in columns 258 to 261 gives (258
        // + 261 + 1) / 2 = 260.
        return right < left ? -1.0f : (float) (left + right + 1) * 0.5f;
    }
}

class EditorPaintingTest : public EditorTest
{
protected:
    /** What paint itself draws: a snapshot of the window with its controls hidden. */
    juce::Image paintOnly()
    {
        for (auto* child : editor->getChildren())
            child->setVisible (false);

        auto image = editor->createComponentSnapshot (editor->getLocalBounds());

        for (auto* child : editor->getChildren())
            child->setVisible (true);

        return image;
    }
};

TEST_F (EditorPaintingTest, ShapesAndColoursAtKnownPoints)
{
    const auto image = paintOnly();
    ASSERT_EQ (image.getWidth(), 520);
    ASSERT_EQ (image.getHeight(), 300);

    struct Case { const char* where; int x, y; juce::Colour expected; };
    // Each expected colour is stacked from the gradient upwards; the dots use dotColour at alphas
    // 89, 74 and 59 from top to bottom, and only the top and middle dots lie on the half disc.
    const Case cases[] = {
        { "top-left corner: the gradient's first colour",        0,   0,   gradientAt (0, 0) },
        { "open background between the shapes",                  150, 200, gradientAt (150, 200) },
        { "bottom-right corner, under the rounded panel shape",  519, 299, over (gradientAt (519, 299), panelShape) },
        { "half disc, right of the window's left edge",          4,   128, over (gradientAt (4, 128), halfDiscFill) },
        { "just below the half disc's chord, which has no line", 25,  150, gradientAt (25, 150) },
        { "top dot, on the half disc",                           15,  138, over (over (gradientAt (15, 138), halfDiscFill), dotColour.withAlpha ((juce::uint8) 89)) },
        { "middle dot, on the half disc",                        15,  149, over (over (gradientAt (15, 149), halfDiscFill), dotColour.withAlpha ((juce::uint8) 74)) },
        { "bottom dot, below the half disc",                     15,  160, over (gradientAt (15, 160), dotColour.withAlpha ((juce::uint8) 59)) },
        { "rounded panel shape inside its top-left corner",      320, 192, over (gradientAt (320, 192), panelShape) },
        { "outside the panel shape's rounded corner",            311, 183, gradientAt (311, 183) },
        { "upper triangle",                                      480, 20,  over (gradientAt (480, 20), upperTriangle) },
        { "lower triangle",                                      20,  290, over (gradientAt (20, 290), lowerTriangle) },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (isCloseTo (image.getPixelAt (c.x, c.y), c.expected)) << c.where << " (" << c.x << ", " << c.y << ")";
}

TEST_F (EditorPaintingTest, HalfDiscIsOutlinedAlongItsArc)
{
    // Column x = 30 crosses the arc near y 122; the outline brightens it well above the fill.
    const auto image = paintOnly();
    const auto fillGreen = over (gradientAt (30, 140), halfDiscFill).getGreen();

    // Scanning y from 110 to 134 in column 30 finds the brightest green across the arc, which must
    // beat the fill's green, sampled lower at y 140, by at least 20.
    int brightestGreen = 0;
    for (int y = 110; y < 135; ++y)
        brightestGreen = juce::jmax (brightestGreen, (int) image.getPixelAt (30, y).getGreen());

    EXPECT_GE (brightestGreen, fillGreen + 20);
}

TEST_F (EditorPaintingTest, TitleAndSubtitleAreCentredInTheirBoxes)
{
    const auto image = paintOnly();

    // Title "Ventrel" in the box (18, 46, 484, 38): light glyphs around x 260.
    const auto titleCentre = inkCentreX (image, { 18, 46, 484, 38 }, [] (juce::Colour c)
    {
        return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
    });
    EXPECT_NEAR (titleCentre, 260.0f, 4.0f);

    // Subtitle in the box (18, 84, 484, 18), in a pale teal.
    const auto subtitleCentre = inkCentreX (image, { 18, 84, 484, 18 }, [] (juce::Colour c)
    {
        return c.getGreen() > 120 && c.getGreen() > c.getRed() + 20;
    });
    EXPECT_NEAR (subtitleCentre, 260.0f, 4.0f);

    // Nothing light above the title box or between the subtitle and the controls.
    EXPECT_LT (inkCentreX (image, { 18, 18, 484, 26 }, [] (juce::Colour c) { return c.getGreen() > 100; }), 0.0f);
    // As in the check above, a negative centre means no pixel with green above 100 lay in the box.
    EXPECT_LT (inkCentreX (image, { 18, 104, 140, 100 }, [] (juce::Colour c) { return c.getGreen() > 100; }), 0.0f);
}

TEST_F (EditorPaintingTest, PictureDependsOnlyOnTheSize)
{
    const auto before = paintOnly();

    auto wav = folder.getChildFile ("take.wav");
    ASSERT_TRUE (wav.replaceWithText ("RIFF"));
    editor->filesDropped ({ wav.getFullPathName() }, 10, 10);
    ASSERT_EQ (access().fileLabel().getText(), "Selected: take.wav");

    const auto after = paintOnly();

    // Every third pixel in each direction is compared, which is enough to catch a change in the
    // painted picture once the file label has changed.
    for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 520; x += 3)
            ASSERT_EQ (before.getPixelAt (x, y), after.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (EditorPaintingTest, WholeWindowSnapshotIsWrittenAsPng)
{
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());

    // Deleting any earlier file first ensures that the image read back below is the one written
    // here.
    const juce::File png (VENTREL_EDITOR_SNAPSHOT_PATH);
    png.deleteFile();

    {
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, out));
    }

    const auto readBack = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (readBack.isValid());
    EXPECT_EQ (readBack.getWidth(), 520);
    EXPECT_EQ (readBack.getHeight(), 300);

    // The controls are drawn over the picture: the "Process & save..." button's teal fill
    // shows near its left end.
    const auto button = readBack.getPixelAt (176, 195);
    EXPECT_NEAR (button.getRed(), 0x2d, 12);
    EXPECT_NEAR (button.getGreen(), 0x6a, 12);
    EXPECT_NEAR (button.getBlue(), 0x6a, 12);
}
