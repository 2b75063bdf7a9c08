/*
 * Covers how the editor picks its input file: by dragging files onto it, through the choose
 * button's file dialog, and through the process button when no usable file is chosen. Each check
 * goes through `access()` to read the chosen file, the last folder and the two labels. The dialog
 * tests drive JUCE's own `FileChooserDialogBox` by pumping messages until it appears or closes,
 * and they skip themselves when a desktop dialog helper would be used instead. Files live under
 * the fixture's `folder` and hold four bytes, because selection looks only at existence and the
 * file name.
 */
#include "EditorTestSupport.h"

namespace
{
    // The status line keeps this colour both before and after a file is chosen.
    const juce::Colour expectedReadyColour (0xff9bd4c9);
}

class FileSelectionTest : public EditorTest
{
protected:
    // Creates any missing parent folders and writes the four bytes "RIFF". That is enough for the
    // file to exist; it is not valid audio.
    juce::File makeFile (const juce::String& relativePath)
    {
        auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("RIFF"));
        return file;
    }

    /** Clicks the button and waits for the file dialog that it opens. */
    juce::FileChooserDialogBox* clickAndWaitForDialog (juce::Button& button)
    {
        // The dialog opens asynchronously, so the click alone does not make it findable. Messages
        // are pumped until it appears, and the result is null if it never does.
        button.triggerClick();
        pumpMessagesUntil ([] { return findFileDialog() != nullptr; });
        return findFileDialog();
    }

    static juce::FileBrowserComponent* browserOf (juce::FileChooserDialogBox& dialog)
    {
        return findChildComponent<juce::FileBrowserComponent> (dialog);
    }

    // A successful choice also records the file's folder as the last directory, and resets the
    // status line to "Ready to process" in the ready colour.
    void expectSelected (const juce::File& file)
    {
        auto ui = access();
        EXPECT_TRUE (ui.selectedFile() == file) << ui.selectedFile().getFullPathName();
        EXPECT_TRUE (ui.lastDirectory() == file.getParentDirectory()) << ui.lastDirectory().getFullPathName();
        EXPECT_EQ (ui.fileLabel().getText(), "Selected: " + file.getFileName());
        EXPECT_EQ (ui.fileLabel().findColour (juce::Label::textColourId), juce::Colour (0xffb8c7d9));
        EXPECT_EQ (ui.statusLabel().getText(), "Ready to process");
        EXPECT_EQ (ui.statusLabel().findColour (juce::Label::textColourId), expectedReadyColour);
    }

    // Matches the editor's opening state exactly, so it also proves that an ignored drop or a
    // cancelled dialog left no trace.
    void expectNothingSelected()
    {
        auto ui = access();
        EXPECT_TRUE (ui.selectedFile() == juce::File());
        EXPECT_TRUE (ui.lastDirectory() == juce::File());
        EXPECT_EQ (ui.fileLabel().getText(), "No file selected");
        EXPECT_EQ (ui.statusLabel().getText(), "Ready");
        EXPECT_EQ (ui.statusLabel().findColour (juce::Label::textColourId), expectedReadyColour);
    }

    // The native dialog would not be a JUCE component, so `findFileDialog` could not see or drive
    // it.
    void skipWhenADesktopDialogIsUsed()
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "A desktop file dialog helper (zenity or kdialog) is installed; these tests drive JUCE's own dialog";
    }
};

TEST_F (FileSelectionTest, DragAndDropTakesTheFirstExistingWavFile)
{
    makeFile ("notes.txt");
    makeFile ("b.WAV");
    makeFile ("c.wav");
    makeFile ("d.Wav");
    makeFile ("song.wav.txt");
    // A folder named like a WAV file, used to check that only real files are taken.
    folder.getChildFile ("x.wav").createDirectory();

    struct Case { std::vector<const char*> paths; bool interested; const char* selected; };
    // Interest depends on names alone: any path ending in .wav, in any letter case, makes the
    // editor interested even if it is missing or is a folder. Selection then takes the first path
    // that is an existing file. "song.wav.txt", "notes.txt" and an empty list raise no interest
    // and select nothing.
    const Case cases[] = {
        { { "notes.txt", "b.WAV", "c.wav" }, true,  "b.WAV" },
        { { "x.wav" },                       true,  nullptr },   // a folder with a WAV-like name
        { { "x.wav", "c.wav" },              true,  "c.wav" },
        { { "song.wav.txt" },                false, nullptr },
        { { "missing.wav" },                 true,  nullptr },
        { { "missing.wav", "d.Wav" },        true,  "d.Wav" },
        { { "notes.txt" },                   false, nullptr },
        { {},                                false, nullptr },
    };

    for (const auto& c : cases)
    {
        // Each case needs a fresh editor, so that a choice left from an earlier case cannot make
        // `expectNothingSelected` fail.
        reopenEditor();

        juce::StringArray paths;
        for (auto* name : c.paths)
            paths.add (folder.getChildFile (name).getFullPathName());

        SCOPED_TRACE (paths.joinIntoString (", ").toStdString());
        EXPECT_EQ (editor->isInterestedInFileDrag (paths), c.interested);

        // The drop position is arbitrary; only the paths count.
        editor->filesDropped (paths, 100, 100);

        if (c.selected != nullptr)
            expectSelected (folder.getChildFile (c.selected));
        else
            expectNothingSelected();
    }
}

TEST_F (FileSelectionTest, DropWithoutQualifyingFileKeepsTheEarlierChoice)
{
    const auto chosen = makeFile ("Audio/Take 1.wav");
    editor->filesDropped ({ chosen.getFullPathName() }, 0, 0);
    expectSelected (chosen);

    const auto other = makeFile ("Other/notes.txt");
    // A drop with only a text file and a missing WAV must leave the earlier choice and its folder
    // untouched.
    editor->filesDropped ({ other.getFullPathName(), folder.getChildFile ("gone.wav").getFullPathName() }, 0, 0);
    expectSelected (chosen);

    const auto next = makeFile ("Other/next.wav");
    editor->filesDropped ({ next.getFullPathName() }, 0, 0);
    expectSelected (next);
}

TEST_F (FileSelectionTest, ChooseButtonOpensTheWavDialogInTheMusicFolder)
{
    skipWhenADesktopDialogIsUsed();

    auto* dialog = clickAndWaitForDialog (access().chooseButton());
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isShowing());
    EXPECT_NE (dialog->getPeer(), nullptr);
    EXPECT_EQ (dialog->getName(), "Select WAV file to watermark");
    EXPECT_NE (access().openChooser(), nullptr);

    auto* browser = browserOf (*dialog);
    ASSERT_NE (browser, nullptr);
    // With nothing chosen yet, the dialog starts in the Music folder under the test's home
    // directory.
    EXPECT_TRUE (browser->getRoot() == getTestHome().getChildFile ("Music")) << browser->getRoot().getFullPathName();

    // An open dialog for one WAV file: no folders, only *.wav listed.
    EXPECT_FALSE (browser->isSaveMode());
    EXPECT_EQ (browser->getActionVerb(), "Open");
    EXPECT_TRUE (browser->isFileSuitable (folder.getChildFile ("a.wav")));
    EXPECT_FALSE (browser->isFileSuitable (folder.getChildFile ("a.mp3")));
    // Typing a folder's path must not count as a valid choice, because the dialog accepts files
    // only.
    browser->setFileName (folder.getFullPathName());
    EXPECT_FALSE (browser->currentFileIsValid());
}

TEST_F (FileSelectionTest, ChoosingInTheDialogSelectsTheFile)
{
    skipWhenADesktopDialogIsUsed();
    const auto take = makeFile ("Audio/Take 1.wav");

    auto* dialog = clickAndWaitForDialog (access().chooseButton());
    ASSERT_NE (dialog, nullptr);

    auto* browser = browserOf (*dialog);
    ASSERT_NE (browser, nullptr);
    // Points the browser at the file's folder and names the file, as a user browsing there would.
    browser->setRoot (take.getParentDirectory());
    browser->setFileName (take.getFileName());

    auto* open = findDialogButton (*dialog, "Open");
    ASSERT_NE (open, nullptr);
    // The Open button becomes enabled only after the browser has taken in the typed name, so the
    // test waits for that before clicking.
    ASSERT_TRUE (pumpMessagesUntil ([open] { return open->isEnabled(); }));
    open->triggerClick();

    // The editor clears its chooser when the dialog's result has been handled, so a null chooser
    // shows the callback has run.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return access().openChooser() == nullptr; }));
    expectSelected (take);
    EXPECT_EQ (findFileDialog(), nullptr);

    // The next dialog starts in the folder the file came from.
    dialog = clickAndWaitForDialog (access().chooseButton());
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (browserOf (*dialog), nullptr);
    // The second dialog must start in "Audio", the folder recorded as the last directory.
    EXPECT_TRUE (browserOf (*dialog)->getRoot() == take.getParentDirectory());
}

// The dialog's *.wav filter only limits what is listed. A path typed in full can name any file,
// and the editor takes whatever existing file comes back.
TEST_F (FileSelectionTest, AnyExistingFileTheDialogReturnsIsTaken)
{
    skipWhenADesktopDialogIsUsed();
    const auto typed = makeFile ("notes.txt");

    auto* dialog = clickAndWaitForDialog (access().chooseButton());
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (browserOf (*dialog), nullptr);
    browserOf (*dialog)->setFileName (typed.getFullPathName());

    auto* open = findDialogButton (*dialog, "Open");
    ASSERT_NE (open, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([open] { return open->isEnabled(); }));
    open->triggerClick();

    ASSERT_TRUE (pumpMessagesUntil ([this] { return access().openChooser() == nullptr; }));
    expectSelected (typed);
}

TEST_F (FileSelectionTest, CancellingTheDialogChangesNothing)
{
    skipWhenADesktopDialogIsUsed();
    const auto chosen = makeFile ("Audio/Take 1.wav");
    editor->filesDropped ({ chosen.getFullPathName() }, 0, 0);

    auto* dialog = clickAndWaitForDialog (access().chooseButton());
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (browserOf (*dialog), nullptr);
    // A different file is typed before cancelling, so a leak of the typed name would show up as a
    // change of selection.
    browserOf (*dialog)->setFileName (makeFile ("Other/other.wav").getFullPathName());

    auto* cancel = findDialogButton (*dialog, "Cancel");
    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();

    ASSERT_TRUE (pumpMessagesUntil ([this] { return access().openChooser() == nullptr; }));
    expectSelected (chosen);
    // The dialog may be removed after the chooser is cleared, so its disappearance is waited for
    // separately.
    EXPECT_TRUE (pumpMessagesUntil ([] { return findFileDialog() == nullptr; }));
}

TEST_F (FileSelectionTest, StartFolderFallsBackToMusicWhenTheLastFolderIsGone)
{
    skipWhenADesktopDialogIsUsed();
    const auto chosen = makeFile ("Audio/Take 1.wav");
    editor->filesDropped ({ chosen.getFullPathName() }, 0, 0);
    // Deleting "Audio" leaves the recorded last directory pointing nowhere.
    ASSERT_TRUE (chosen.getParentDirectory().deleteRecursively());

    auto* dialog = clickAndWaitForDialog (access().chooseButton());
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (browserOf (*dialog), nullptr);
    EXPECT_TRUE (browserOf (*dialog)->getRoot() == getTestHome().getChildFile ("Music"));
}

// In each case the process button has no existing file to work on, so it must open the chooser.
// The button must stay enabled and the status text must stay as it was.
TEST_F (FileSelectionTest, ProcessWithoutAnExistingFileOpensTheDialog)
{
    skipWhenADesktopDialogIsUsed();

    struct Case { const char* situation; std::function<void()> prepare; };
    const Case cases[] = {
        { "nothing chosen yet", [] {} },
        { "chosen file deleted since", [this]
          {
              const auto file = makeFile ("gone.wav");
              editor->filesDropped ({ file.getFullPathName() }, 0, 0);
              file.deleteFile();
          } },
        { "chosen file replaced by a folder", [this]
          {
              const auto file = makeFile ("became-folder.wav");
              editor->filesDropped ({ file.getFullPathName() }, 0, 0);
              // Deleting the file and creating a folder at the same path means the path still
              // exists but is no longer a file.
              file.deleteFile();
              file.createDirectory();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.situation);
        reopenEditor();
        c.prepare();
        const auto statusBefore = access().statusLabel().getText();

        // The dialog title is the same one the choose button uses.
        auto* dialog = clickAndWaitForDialog (access().processButton());
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "Select WAV file to watermark");
        EXPECT_TRUE (access().processButton().isEnabled());
        EXPECT_EQ (access().statusLabel().getText(), statusBefore);
    }
}

TEST_F (FileSelectionTest, ClosingTheWindowTakesTheOpenDialogWithIt)
{
    skipWhenADesktopDialogIsUsed();
    const auto wav = makeFile ("late.wav");

    auto* dialog = clickAndWaitForDialog (access().chooseButton());
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (browserOf (*dialog), nullptr);

    // The user has picked a file and pressed "Open", but the window closes before the
    // press is handled: the dialog's answer must never reach the deleted editor.
    browserOf (*dialog)->setFileName (wav.getFullPathName());
    auto* open = findDialogButton (*dialog, "Open");
    ASSERT_NE (open, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([open] { return open->isEnabled(); }));
    open->triggerClick();

    // The editor closes while the "Open" press may still be queued.
    closeEditor();

    EXPECT_EQ (findFileDialog(), nullptr);
    // The 300 ms of pumping gives any queued dialog result time to arrive. Afterwards no dialog
    // and no modal component may be left, and the processor must have no editor.
    pumpMessagesFor (300);
    EXPECT_EQ (findFileDialog(), nullptr);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // A window opened again starts afresh.
    reopenEditor();
    // A reopened editor must not have picked up the file from the dialog that was torn down.
    expectNothingSelected();
}
