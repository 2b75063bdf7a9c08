/*
 * Captures a PNG of a plug-in's editor for the snapshot command. prepareSnapshot readies X11
 * before JUCE starts. runSnapshot checks the display, loads the plug-in and puts its editor in an
 * EditorWindow. It runs the message loop for the wait so the editor can paint, then reads the
 * editor's area of the window back from the X server through X11Capture and writes it with
 * writePng.
 */
#include "Commands.h"
#include "HostedPlugin.h"
#include "X11Capture.h"

namespace
{
    /** A top-level window holding the plug-in's editor, as a DAW shows it. */
    class EditorWindow : public juce::DocumentWindow
    {
    public:
        EditorWindow (const juce::String& title, juce::AudioProcessorEditor* editor)
            : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (true);
            // The window takes ownership of the editor. Because window is declared after plugin in
            // runSnapshot, the editor is deleted before the instance.
            setContentOwned (editor, true);
            setResizable (false, false);
            setTopLeftPosition (40, 40);
            setVisible (true);
        }

        // Left empty so that a click on the close button cannot close the window during the wait.
        void closeButtonPressed() override {}
    };

    void runMessageLoopFor (int milliseconds)
    {
        // The loop runs until the timer's callback stops it, so the editor gets that many
        // milliseconds of messages to open and paint.
        juce::Timer::callAfterDelay (milliseconds, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

    void writePng (const juce::File& file, const juce::Image& image)
    {
        const auto fail = [&file]
        {
            return CommandError { ExitCode::unwritableOutput, "cannot write PNG file " + file.getFullPathName().quoted() };
        };

        // An existing PNG is removed first because FileOutputStream appends to an existing file;
        // deleteFile also succeeds when there is no file.
        if (! file.deleteFile())
            throw fail();

        juce::FileOutputStream stream (file);

        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
            throw fail();
    }
}

void prepareSnapshot()
{
    X11Capture::prepareForWindows();
}

int runSnapshot (Arguments& arguments)
{
    const auto waitMilliseconds = Arguments::toInt (arguments.takeOption ("--wait-ms", "1500"), "--wait-ms", 0);
    const auto bundle = Arguments::toFile (arguments.takePositional ("<bundle>"));
    const auto pngFile = Arguments::toFile (arguments.takePositional ("<out.png>"));
    arguments.expectNothingLeft();

    const auto displayName = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (displayName.isEmpty())
        throw CommandError { ExitCode::noDisplay, "no X display: DISPLAY is not set" };

    if (! X11Capture::isDisplayAvailable())
        throw CommandError { ExitCode::noDisplay, "cannot open the X display " + displayName.quoted() };

    HostedPlugin plugin (bundle, 48000.0, 512);
    auto* editor = plugin.getInstance().createEditorIfNeeded();

    if (editor == nullptr)
        throw CommandError { ExitCode::pluginCallFailed, "the plug-in has no editor" };

    EditorWindow window (plugin.getDescription().name, editor);
    runMessageLoopFor (waitMilliseconds);

    auto* peer = window.getPeer();

    if (peer == nullptr)
        throw CommandError { ExitCode::noDisplay, "the editor's window did not open" };

    // The editor's bounds are converted into the coordinates of the peer's component, since the
    // capture reads from that native window.
    const auto area = peer->getComponent().getLocalArea (editor, editor->getLocalBounds());
    const auto image = X11Capture::captureWindowArea (peer->getNativeHandle(), area);

    if (! image.isValid())
        throw CommandError { ExitCode::noDisplay, "cannot read the editor's window from the X server" };

    writePng (pngFile, image);
    return ExitCode::success;
}
