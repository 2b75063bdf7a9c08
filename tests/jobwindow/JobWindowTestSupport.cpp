#include "JobWindowTestSupport.h"

std::map<juce::String, std::string> readFilesBelow (const juce::File& folder)
{
    std::map<juce::String, std::string> files;

    // Recursive and files only, so folders appear only as parts of the relative paths used as
    // keys.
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
    // The size-taking constructor keeps zero bytes that a C-string conversion would cut off.
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

void JobWindowTest::SetUp()
{
    EditorWindowTest::SetUp();

    // The base set-up may have skipped the test (no display) or failed; nothing below should run
    // then.
    if (IsSkipped() || HasFatalFailure())
        return;

    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "A desktop file dialog helper (zenity or kdialog) is installed; these tests drive JUCE's own dialog";

    ASSERT_TRUE (service.start());
    // The override is held by pointer so that TearDown can remove it before the service stops.
    serviceOverride = std::make_unique<ScopedCloudBaseUrlOverride> (service.baseUrl());

    setShownStatusObserver ([this] (const StatusLine& line)
    {
        // The observer can fire while no editor is open, so the button is only queried when one
        // exists.
        shownLines.push_back ({ line.text, line.colour, editor != nullptr && access().processButton().isEnabled() });
    });

    reopenEditor();
}

void JobWindowTest::TearDown()
{
    closeEditor();
    // Pending messages get a moment to run while the observer is still set, before it is cleared.
    pumpMessagesFor (20);
    setShownStatusObserver (nullptr);
    serviceOverride.reset();
    service.stop();
    EditorWindowTest::TearDown();

    // Only the top level is listed; deleteRecursively removes whatever lies below each entry.
    for (const auto& entry : juce::RangedDirectoryIterator (getMusicFolder(), false, "*",
                                                            juce::File::findFilesAndDirectories))
        entry.getFile().deleteRecursively();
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
    // The drop point is arbitrary; only the dropped path matters.
    editor->filesDropped ({ file.getFullPathName() }, 10, 10);
}

void JobWindowTest::startJob()
{
    auto ui = access();
    ASSERT_TRUE (ui.processButton().isEnabled());

    // The button's own click handler, run directly so that nothing else runs in between.
    ui.processButton().onClick();

    // Checked at once, with no message run, so these reflect only what the click handler itself
    // did.
    EXPECT_FALSE (ui.processButton().isEnabled());
    EXPECT_EQ (ui.statusLabel().getText(), "Uploading WAV...");
    EXPECT_EQ (ui.statusLabel().findColour (juce::Label::textColourId), juce::Colour (0xfff0d78a));
}

juce::FileBrowserComponent* JobWindowTest::waitForSaveDialog()
{
    // The save dialog comes only after a whole job, hence the 20-second wait.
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
    // The button is pressed only once it is enabled.
    ASSERT_TRUE (pumpMessagesUntil ([button] { return button->isEnabled(); })) << text;
    button->triggerClick();
}

int main (int argc, char** argv)
{
    const auto scenarioResult = runModuleShutdownScenarioIfAsked (argc, argv);

    // Zero or more means a scenario ran and its exit code ends the process.
    if (scenarioResult >= 0)
        return scenarioResult;

    return runWindowTests (argc, argv, "ventrel-jobwindow-tests");
}
