#include "EditorTestSupport.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace juce
{
    // The message loop's single step. JUCE keeps its own loop helpers for builds that allow
    // modal loops; this build does not, so the tests drive the loop with this call.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    juce::File testHome;

    // A bare X server without a window manager lacks some of the atoms JUCE asks for, and the
    // default handler ends the process at the first such error. A host application installs
    // its own handler; the tests do the same and let those errors pass.
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    /** Starts JUCE's message thread and window system once for the whole test program, with
        a home folder of its own so that the dialogs' default folders are known. */
    class JuceGuiEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            // Test programs run side by side, each with a home folder of its own.
            testHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("ventrel-editor-tests-" + juce::Uuid().toString());
            testHome.getChildFile ("Music").createDirectory();
            setenv ("HOME", testHome.getFullPathName().toRawUTF8(), 1);

            XInitThreads();
            XSetErrorHandler (ignoreXError);

            gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            gui.reset();
            testHome.deleteRecursively();
        }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };
}

bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    pumpMessagesUntil ([end] { return juce::Time::getMillisecondCounter() >= end; }, milliseconds + 1000);
}

juce::File getTestHome()
{
    return testHome;
}

juce::FileChooserDialogBox* findOpenFileDialog()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            return dialog;

    return nullptr;
}

juce::TextButton* findDialogButton (juce::FileChooserDialogBox& dialog, const juce::String& text)
{
    return findChildComponent<juce::TextButton> (dialog, [&text] (juce::TextButton& button)
    {
        return button.getButtonText() == text;
    });
}

HostWindow::HostWindow (juce::AudioProcessorEditor* editor)
    : juce::DocumentWindow ("Ventrel Mavel", juce::Colours::black, juce::DocumentWindow::closeButton)
{
    // The window takes the editor's size once; tests that lay the editor out at other
    // sizes then leave the X window alone.
    const auto editorSize = editor->getLocalBounds();
    setUsingNativeTitleBar (true);
    setContentOwned (editor, false);
    setBounds (editorSize.withPosition (40, 40));
    setVisible (true);
}

void EditorTest::SetUp()
{
    if (! hasDisplay())
        GTEST_SKIP() << "These tests open windows and need an X display (DISPLAY is not set)";

    folder = getTestHome().getNonexistentChildFile ("test", {}, false);
    ASSERT_TRUE (folder.createDirectory());

    reopenEditor();
}

void EditorTest::TearDown()
{
    closeEditor();
    pumpMessagesFor (20);

    if (folder != juce::File())
        folder.deleteRecursively();
}

void EditorTest::reopenEditor()
{
    closeEditor();

    editor = dynamic_cast<VentrelPluginAudioProcessorEditor*> (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    window = std::make_unique<HostWindow> (editor);
    pumpMessagesUntil ([this] { return editor->isShowing(); });
}

void EditorTest::closeEditor()
{
    window.reset();
    editor = nullptr;
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment());
    return RUN_ALL_TESTS();
}
