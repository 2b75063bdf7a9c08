#include "JobWindowTestSupport.h"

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

    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    /** Starts JUCE's message thread and window system once for the whole test program, with
        a home folder of its own so that the dialogs' fallback folder is known. */
    class JuceGuiEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            testHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("ventrel-jobwindow-tests-" + juce::Uuid().toString());
            testHome.getChildFile ("Music").createDirectory();
            setenv ("HOME", testHome.getFullPathName().toRawUTF8(), 1);

            installXErrorHandler();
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

void installXErrorHandler()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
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

juce::File getMusicFolder()
{
    return testHome.getChildFile ("Music");
}

juce::FileChooserDialogBox* findFileDialog()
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

std::map<juce::String, std::string> readFilesBelow (const juce::File& folder)
{
    std::map<juce::String, std::string> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        juce::MemoryBlock bytes;
        entry.getFile().loadFileAsData (bytes);
        files[entry.getFile().getRelativePathFrom (folder)] = asString (bytes);
    }

    return files;
}

std::string asString (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

HostWindow::HostWindow (juce::AudioProcessorEditor* editor)
    : juce::DocumentWindow ("Ventrel Mavel", juce::Colours::black, juce::DocumentWindow::closeButton)
{
    const auto editorSize = editor->getLocalBounds();
    setUsingNativeTitleBar (true);
    setContentOwned (editor, false);
    setBounds (editorSize.withPosition (40, 40));
    setVisible (true);
}

void JobWindowTest::SetUp()
{
    if (! hasDisplay())
        GTEST_SKIP() << "These tests open windows and need an X display (DISPLAY is not set)";

    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "A desktop file dialog helper (zenity or kdialog) is installed; these tests drive JUCE's own dialog";

    folder = getTestHome().getNonexistentChildFile ("test", {}, false);
    ASSERT_TRUE (folder.createDirectory());

    ASSERT_TRUE (service.start());
    serviceOverride = std::make_unique<ScopedCloudBaseUrlOverride> (service.baseUrl());

    setShownStatusObserver ([this] (const StatusLine& line)
    {
        shownLines.push_back ({ line.text, line.colour, editor != nullptr && access().processButton().isEnabled() });
    });

    reopenEditor();
}

void JobWindowTest::TearDown()
{
    closeEditor();
    pumpMessagesFor (20);
    setShownStatusObserver (nullptr);
    serviceOverride.reset();
    service.stop();

    if (folder != juce::File())
        folder.deleteRecursively();

    for (const auto& entry : juce::RangedDirectoryIterator (getMusicFolder(), false, "*",
                                                            juce::File::findFilesAndDirectories))
        entry.getFile().deleteRecursively();
}

void JobWindowTest::reopenEditor()
{
    closeEditor();

    editor = dynamic_cast<VentrelPluginAudioProcessorEditor*> (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    window = std::make_unique<HostWindow> (editor);
    pumpMessagesUntil ([this] { return editor->isShowing(); });
}

void JobWindowTest::closeEditor()
{
    window.reset();
    editor = nullptr;
}

juce::File JobWindowTest::makeFile (const juce::String& relativePath, const std::string& bytes)
{
    auto file = folder.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}

void JobWindowTest::selectByDrop (const juce::File& file)
{
    editor->filesDropped ({ file.getFullPathName() }, 10, 10);
}

void JobWindowTest::startJob()
{
    auto ui = access();
    ASSERT_TRUE (ui.processButton().isEnabled());

    // The button's own click handler, run directly so that nothing else runs in between.
    ui.processButton().onClick();

    EXPECT_FALSE (ui.processButton().isEnabled());
    EXPECT_EQ (ui.statusLabel().getText(), "Uploading WAV...");
    EXPECT_EQ (ui.statusLabel().findColour (juce::Label::textColourId), juce::Colour (0xfff0d78a));
}

juce::FileBrowserComponent* JobWindowTest::waitForSaveDialog()
{
    if (! pumpMessagesUntil ([] { return findFileDialog() != nullptr; }, 20000))
        return nullptr;

    return findChildComponent<juce::FileBrowserComponent> (*findFileDialog());
}

void JobWindowTest::pressDialogButton (const juce::String& text)
{
    auto* dialog = findFileDialog();
    ASSERT_NE (dialog, nullptr);

    auto* button = findDialogButton (*dialog, text);
    ASSERT_NE (button, nullptr) << text;
    ASSERT_TRUE (pumpMessagesUntil ([button] { return button->isEnabled(); })) << text;
    button->triggerClick();
}

int main (int argc, char** argv)
{
    const auto scenarioResult = runModuleShutdownScenarioIfAsked (argc, argv);

    if (scenarioResult >= 0)
        return scenarioResult;

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment());
    return RUN_ALL_TESTS();
}
