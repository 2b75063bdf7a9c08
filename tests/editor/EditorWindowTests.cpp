/*
 * Checks the editor window as it opens. The tests cover its fixed size, where each of its five
 * controls sits and in what order, their starting texts and colours, and the version line. They
 * also check how the layout reacts when the window is given other sizes, and that closing the
 * window clears the shared liveness flag. Every `TEST_F` here starts with an editor freshly opened
 * by `EditorTest::SetUp`, and `access()` gives the tests a view of its private controls and state.
 */
#include "EditorTestSupport.h"

#include "editor/VersionLine.h"

#include <regex>

namespace
{
    juce::Colour textColourOf (juce::Label& label)
    {
        return label.findColour (juce::Label::textColourId);
    }
}

TEST_F (EditorTest, WindowIsFixedAt520By300)
{
    EXPECT_EQ (editor->getWidth(), 520);
    EXPECT_EQ (editor->getHeight(), 300);
    EXPECT_FALSE (editor->isResizable());

    // Five controls and nothing else: no resize corner was added.
    EXPECT_EQ (editor->getNumChildComponents(), 5);
    EXPECT_TRUE (editor->isShowing());
}

TEST_F (EditorTest, ControlsLieAtTheirRectangles)
{
    // Each case pairs a control with the bounds it must have at the default 520 x 300 size, and
    // the control's name is printed on failure.
    auto ui = access();

    struct Case { const char* name; juce::Component& control; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { "versionLabel",  ui.versionLabel(),  { 18, 262, 484, 20 } },
        { "chooseButton",  ui.chooseButton(),  { 170, 130, 158, 34 } },
        { "fileLabel",     ui.fileLabel(),     { 336, 130, 146, 34 } },
        { "processButton", ui.processButton(), { 170, 176, 312, 38 } },
        { "statusLabel",   ui.statusLabel(),   { 170, 226, 312, 28 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.control.getBounds(), c.bounds) << c.name;
}

TEST_F (EditorTest, ControlsAreStackedFromVersionLineToProcessButton)
{
    auto ui = access();
    // Child index order is also paint order, so the version line is painted first and the process
    // button last, on top of the others.
    const juce::Component* expectedOrder[] = { &ui.versionLabel(), &ui.statusLabel(), &ui.chooseButton(),
                                               &ui.fileLabel(), &ui.processButton() };

    // The loop bound of 5 matches the child count that `WindowIsFixedAt520By300` expects.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (editor->getChildComponent (i), expectedOrder[i]) << "child " << i;
}

TEST_F (EditorTest, OpensWithInitialTextsAndColours)
{
    auto ui = access();

    EXPECT_EQ (editor->findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xff0b1016));

    EXPECT_EQ (ui.statusLabel().getText(), "Ready");
    EXPECT_EQ (textColourOf (ui.statusLabel()), juce::Colour (0xff9bd4c9));
    EXPECT_EQ (ui.fileLabel().getText(), "No file selected");
    EXPECT_EQ (textColourOf (ui.fileLabel()), juce::Colour (0xffb8c7d9));
    EXPECT_EQ (textColourOf (ui.versionLabel()), juce::Colour (0xff7a8fa3));

    for (auto* label : { &ui.versionLabel(), &ui.statusLabel(), &ui.fileLabel() })
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));

    EXPECT_EQ (ui.chooseButton().getButtonText(), "Choose WAV...");
    EXPECT_EQ (ui.processButton().getButtonText(), "Process & save...");
    EXPECT_TRUE (ui.chooseButton().isEnabled());
    EXPECT_TRUE (ui.processButton().isEnabled());

    // A default-constructed `File` stands for "nothing chosen yet", and no chooser is open before
    // the user has clicked anything.
    EXPECT_TRUE (ui.selectedFile() == juce::File());
    EXPECT_TRUE (ui.lastDirectory() == juce::File());
    EXPECT_EQ (ui.openChooser(), nullptr);
    // The liveness flag must already read true while the window is open, before any job could take
    // a share of it.
    EXPECT_TRUE (ui.editorAlive()->load());
}

TEST_F (EditorTest, ButtonsHaveTheirColours)
{
    auto ui = access();

    // One case holds one colour id of one button, so a mismatch reports the button text and the
    // colour id in hex.
    struct Case { juce::TextButton& button; int colourId; juce::uint32 argb; };
    const Case cases[] = {
        { ui.chooseButton(),  juce::TextButton::buttonColourId,   0xff1a2633 },
        { ui.chooseButton(),  juce::TextButton::buttonOnColourId, 0xff223547 },
        { ui.chooseButton(),  juce::TextButton::textColourOffId,  0xffd6e8ff },
        { ui.chooseButton(),  juce::TextButton::textColourOnId,   0xffd6e8ff },
        { ui.processButton(), juce::TextButton::buttonColourId,   0xff2d6a6a },
        { ui.processButton(), juce::TextButton::buttonOnColourId, 0xff358080 },
        { ui.processButton(), juce::TextButton::textColourOffId,  0xfff0fffe },
        { ui.processButton(), juce::TextButton::textColourOnId,   0xfff0fffe },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.button.findColour (c.colourId), juce::Colour (c.argb))
            << c.button.getButtonText() << ", colour id 0x" << juce::String::toHexString (c.colourId);
}

TEST_F (EditorTest, VersionLineNamesVersionAndBuildTime)
{
    // The build date uses the "Mmm dd yyyy" form with the day padded by a space, so the 4th reads
    // "May  4 2026" with two spaces. The hour must fall in 00 to 23 and the minutes and seconds in
    // 00 to 59.
    const std::regex form (R"(Version 1\.0\.4  \(built (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
                           R"(( [1-9]|[12][0-9]|3[01]) [0-9]{4} ([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\))");

    const auto text = access().versionLabel().getText().toStdString();
    EXPECT_TRUE (std::regex_match (text, form)) << text;
}

TEST (VersionLine, JoinsVersionDateAndTime)
{
    struct Case { const char* date; const char* time; const char* expected; };
    const Case cases[] = {
        { "May  4 2026", "18:14:18", "Version 1.0.4  (built May  4 2026 18:14:18)" },
        { "Dec 31 2025", "00:00:59", "Version 1.0.4  (built Dec 31 2025 00:00:59)" },
    };

    // Each case gives a fixed date and time, so the joining is checked apart from when the test
    // binary was built.
    for (const auto& c : cases)
        EXPECT_EQ (makeVersionLine ("1.0.4", c.date, c.time), c.expected);

    // Only the prefix can be fixed, because the real date and time depend on the build.
    EXPECT_TRUE (getVersionLine().startsWith ("Version 1.0.4  (built "));
}

TEST_F (EditorTest, LayoutAtOtherSizesStaysInsideTheMarginsWithoutOverlap)
{
    // Components clamp a negative extent to zero, so what shows a strip or gap that was not
    // limited to the space left is a control reaching past the margin or over its neighbour.
    auto ui = access();
    // The sizes run from empty, through sizes smaller than the margins and sizes squeezed in one
    // direction, up to larger than the default.
    const juce::Point<int> sizes[] = { { 0, 0 }, { 10, 10 }, { 40, 50 }, { 120, 60 }, { 200, 90 }, { 200, 400 }, { 900, 700 } };

    for (auto size : sizes)
    {
        editor->setSize (size.x, size.y);
        const auto where = ::testing::Message() << size.x << " x " << size.y;

        // The margin is 18 on each side. When the window is narrower than 36, the bound stays at
        // 18: at 10 x 10, `right` and `bottom` are both 18, so every child must have shrunk to
        // zero width and height at (18, 18).
        const auto right = juce::jmax (18, size.x - 18);
        const auto bottom = juce::jmax (18, size.y - 18);

        for (auto* child : editor->getChildren())
        {
            EXPECT_GE (child->getX(), 18) << where;
            EXPECT_GE (child->getY(), 18) << where;
            EXPECT_LE (child->getRight(), right) << where;
            EXPECT_LE (child->getBottom(), bottom) << where;
        }

        // These pairs keep neighbours from overlapping: the choose button sits left of the file
        // label, and the rows run down from the buttons through the status line to the version
        // line.
        EXPECT_LE (ui.chooseButton().getRight(), ui.fileLabel().getX()) << where;
        EXPECT_LE (ui.chooseButton().getBottom(), ui.processButton().getY()) << where;
        EXPECT_LE (ui.processButton().getBottom(), ui.statusLabel().getY()) << where;
        EXPECT_LE (ui.statusLabel().getBottom(), ui.versionLabel().getY()) << where;
        EXPECT_LE (ui.fileLabel().getBottom(), ui.versionLabel().getY()) << where;
    }
}

TEST_F (EditorTest, LayoutFollowsTheWindowSize)
{
    // At 800 x 500 the panel keeps its size in the bottom-right corner inside the margins.
    editor->setSize (800, 500);
    auto ui = access();

    // At 520 the panel spans x 170 to 482. At 800 it moves right by 280 and down by 200, so the
    // choose button goes from (170, 130) to (450, 330). Its right edge stays 38 in, while the
    // version line widens to 800 - 36 = 764.
    EXPECT_EQ (ui.versionLabel().getBounds(), juce::Rectangle<int> (18, 462, 764, 20));
    EXPECT_EQ (ui.chooseButton().getBounds(), juce::Rectangle<int> (450, 330, 158, 34));
    EXPECT_EQ (ui.fileLabel().getBounds(), juce::Rectangle<int> (616, 330, 146, 34));
    EXPECT_EQ (ui.processButton().getBounds(), juce::Rectangle<int> (450, 376, 312, 38));
    EXPECT_EQ (ui.statusLabel().getBounds(), juce::Rectangle<int> (450, 426, 312, 28));

    // At 300 x 120 the panel is squeezed: each row takes what is left above it, in order.
    editor->setSize (300, 120);

    EXPECT_EQ (ui.versionLabel().getBounds(), juce::Rectangle<int> (18, 82, 264, 20));
    EXPECT_EQ (ui.chooseButton().getBounds(), juce::Rectangle<int> (18, 18, 158, 34));
    EXPECT_EQ (ui.fileLabel().getBounds(), juce::Rectangle<int> (184, 18, 78, 34));
    EXPECT_EQ (ui.processButton().getBounds(), juce::Rectangle<int> (18, 64, 244, 18));
    EXPECT_EQ (ui.statusLabel().getBounds(), juce::Rectangle<int> (18, 82, 244, 0));
}

TEST_F (EditorTest, ClosingTheWindowClearsTheLivenessFlag)
{
    // A running job keeps a share of the flag and reads it after the window has gone.
    const auto jobShare = access().editorAlive();
    // The share is taken before the window closes, just as a job started from the old editor would
    // hold it.
    ASSERT_TRUE (jobShare->load());

    reopenEditor();

    // The old share now reads false, while the new editor has its own flag object that reads true.
    // A job left over from the first window therefore never sees the second window's flag.
    EXPECT_FALSE (jobShare->load());
    EXPECT_TRUE (access().editorAlive()->load());
    EXPECT_NE (access().editorAlive(), jobShare);
}
