#include "FileSystemFaults.h"
#include "JobWindowTestSupport.h"

namespace
{
    using namespace std::string_literals;

    // The s suffix makes a std::string that keeps the embedded zero bytes; a plain char pointer
    // would end at the first of them.
    const auto inputBytes = "RIFF\x24\0\0\0WAVEfmt the take"s;

    namespace expectedColour
    {
        // The status label's text colours are compared exactly, so a change to the editor's
        // colours must be matched here.
        const juce::Colour progress (0xfff0d78a);
        const juce::Colour success (0xff8fe8c8);
        const juce::Colour warning (0xffddb47a);
        const juce::Colour error (0xffff7a8f);
    }

    /** What the stand-in serves as the processed file: 100000 bytes, so two ranges. */
    std::string makeServedResult()
    {
        // A fixed seed gives every run the same bytes, and random content means a truncated or
        // shifted write cannot match the expected bytes by chance.
        juce::Random random (20260504);
        std::string bytes (100000, '\0');

        for (auto& byte : bytes)
            byte = (char) random.nextInt (256);

        return bytes;
    }

    // Produces text for failure messages such as "kept.wav (100000 bytes)"; the map keeps the
    // names sorted, so the two listings line up.
    juce::String listNames (const std::map<juce::String, std::string>& files)
    {
        juce::StringArray names;

        for (const auto& [name, bytes] : files)
            names.add (name + " (" + juce::String ((int) bytes.size()) + " bytes)");

        return names.joinIntoString (", ");
    }
}

// Every TEST_F makes a new fixture, so each test gets its own service state and its own copy of
// served.
class ResultSavingTest : public JobWindowTest
{
protected:
    void SetUp() override
    {
        JobWindowTest::SetUp();
        // Set before any job starts, so every download in the test is served these bytes.
        service.setResult (served);
    }

    void TearDown() override
    {
        // Cleared before the base teardown so that an observer lambda installed by a test, such as
        // the one that deletes the input folder, runs for no later request.
        service.setRequestObserver (nullptr);
        JobWindowTest::TearDown();
    }

    /** Starts a job for the selected input and waits for its save dialog, which must propose
        the input's base name + "_processed.wav" in the given folder while the button stays
        locked and the status line keeps the download's last line. */
    juce::FileBrowserComponent* runJobToSaveDialog (const juce::File& input,
                                                    const juce::File& expectedFolder,
                                                    const std::function<void()>& duringJob = {})
    {
        startJob();

        if (duringJob)
            duringJob();

        // A null browser is reported with ADD_FAILURE, which does not stop the test; each caller
        // checks the result with ASSERT_NE.
        auto* browser = waitForSaveDialog();

        if (browser == nullptr)
        {
            ADD_FAILURE() << "No save dialog came up";
            return nullptr;
        }

        EXPECT_EQ (findFileDialog()->getName(), "Save processed WAV");
        EXPECT_TRUE (browser->isSaveMode());
        EXPECT_TRUE (browser->getRoot() == expectedFolder) << browser->getRoot().getFullPathName();
        // Only the last extension is dropped: "mix.v2.wav" gives "mix.v2", so the proposal is
        // "mix.v2_processed.wav" in the expected folder.
        EXPECT_TRUE (browser->getSelectedFile (0) == expectedFolder.getChildFile (input.getFileNameWithoutExtension() + "_processed.wav"))
            << browser->getSelectedFile (0).getFullPathName();

        auto ui = access();
        EXPECT_FALSE (ui.processButton().isEnabled());
        // 100000 bytes / 1024 = 97.66, shown as "97.7 KB" on both sides: the download has ended,
        // and its line stays while the dialog is open.
        EXPECT_EQ (ui.statusLabel().getText(), "Downloading: 97.7 KB / 97.7 KB");
        EXPECT_EQ (ui.statusLabel().findColour (juce::Label::textColourId), expectedColour::progress);
        return browser;
    }

    /** Presses the dialog's button and waits for the save step to finish. */
    void finishSaveDialog (const juce::String& buttonText)
    {
        pressDialogButton (buttonText);
        // An ASSERT here returns only from this helper, so the calling test carries on to its own
        // checks.
        ASSERT_TRUE (pumpMessagesUntil ([this] { return access().processButton().isEnabled(); }));
        EXPECT_EQ (access().saveChooser(), nullptr);
        EXPECT_TRUE (pumpMessagesUntil ([] { return findFileDialog() == nullptr; }));
    }

    void expectStatus (const juce::String& text, juce::Colour colour)
    {
        EXPECT_EQ (access().statusLabel().getText(), text);
        EXPECT_EQ (access().statusLabel().findColour (juce::Label::textColourId), colour);
    }

    void expectFiles (const juce::File& where, const std::map<juce::String, std::string>& expected)
    {
        const auto actual = readFilesBelow (where);
        EXPECT_TRUE (actual == expected) << "in " << where.getFullPathName() << "\n  found:    " << listNames (actual)
                                         << "\n  expected: " << listNames (expected);
    }

    // Initialised when the fixture is built, before SetUp hands it to the service.
    const std::string served = makeServedResult();
};

TEST_F (ResultSavingTest, TheChosenNameDecidesWhereTheResultGoesAndWhatTheStatusSays)
{
    struct Case
    {
        const char* situation;
        const char* typedName;      // typed into the dialog; nullptr keeps the proposed name
        const char* button;
        bool targetExists;          // a file of the proposed name is there before
        const char* writtenFile;    // nullptr when nothing may be written
        const char* status;
        juce::Colour colour;
    };

    // "result" gains ".wav" while "result.mp3" keeps its extension; Cancel writes nothing even
    // after a name is typed; "blocker" is a regular file, so no folder of that name exists and the
    // save fails.
    const Case cases[] = {
        { "proposed name",             nullptr,             "Save",   false, "mix.v2_processed.wav", "Saved: mix.v2_processed.wav", expectedColour::success },
        { "existing file replaced",    nullptr,             "Save",   true,  "mix.v2_processed.wav", "Saved: mix.v2_processed.wav", expectedColour::success },
        { "name without extension",    "result",            "Save",   false, "result.wav",           "Saved: result.wav",           expectedColour::success },
        { "name with another extension", "result.mp3",      "Save",   false, "result.mp3",           "Saved: result.mp3",           expectedColour::success },
        { "dialog cancelled",          "ignored.wav",       "Cancel", false, nullptr,                "Save cancelled",              expectedColour::warning },
        { "folder is a regular file",  "blocker/result.wav", "Save",  false, nullptr,                "Save failed",                 expectedColour::error },
    };

    int caseNumber = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.situation);
        // A fresh editor for each case, so no state from an earlier case carries over.
        reopenEditor();

        // Each case gets its own folder (case1 to case6), so one case's files never appear in
        // another's listing.
        const auto caseFolder = folder.getChildFile ("case" + juce::String (++caseNumber));
        const auto input = makeFile (caseFolder.getFileName() + "/mix.v2.wav", inputBytes);
        makeFile (caseFolder.getFileName() + "/blocker", "a file, not a folder");

        if (c.targetExists)
            makeFile (caseFolder.getFileName() + "/mix.v2_processed.wav", "an older result");

        // The snapshot is taken after the input, the blocker and any older result exist; a
        // successful save then only adds or overwrites the written file with served.
        auto expectedFiles = readFilesBelow (caseFolder);

        selectByDrop (input);
        auto* browser = runJobToSaveDialog (input, caseFolder);
        ASSERT_NE (browser, nullptr);

        if (c.typedName != nullptr)
            browser->setFileName (c.typedName);

        finishSaveDialog (c.button);
        expectStatus (c.status, c.colour);

        if (c.writtenFile != nullptr)
            expectedFiles[c.writtenFile] = served;

        expectFiles (caseFolder, expectedFiles);
        // Nothing may be written to the music folder as a fallback, whatever the case.
        expectFiles (getMusicFolder(), {});
    }
}

TEST_F (ResultSavingTest, ASaveThatCannotBeCompletedChangesNoFile)
{
    // A fault is set up once the save dialog is open, and lasts until the save has ended.
    using Fault = std::function<std::shared_ptr<void> (const juce::File& caseFolder, const juce::File& target)>;

    // Room for 61440 bytes of the 100000, as on a disk that fills up during the write.
    const Fault diskFull = [] (const juce::File&, const juce::File&)
    {
        // Released when the holder goes out of scope, which ends the limit.
        return std::make_shared<ScopedFileSizeLimit> (61440);
    };

    const Fault readOnlyTarget = [] (const juce::File& caseFolder, const juce::File& target)
    {
        // The mayWrite checks confirm that the fault has taken hold before Save is pressed, so a
        // pass cannot come from a fault that never applied.
        EXPECT_TRUE (target.setReadOnly (true));
        auto user = std::make_shared<ScopedOrdinaryUser> (caseFolder);
        EXPECT_FALSE (mayWrite (target));
        EXPECT_TRUE (mayWrite (caseFolder)) << "the folder would let the target be replaced";
        return user;
    };

    const Fault readOnlyFolder = [] (const juce::File& caseFolder, const juce::File&)
    {
        // This case always has an older file, which must keep its bytes although the folder itself
        // cannot be written.
        EXPECT_TRUE (caseFolder.setReadOnly (true));
        auto user = std::make_shared<ScopedOrdinaryUser> (caseFolder);
        EXPECT_FALSE (mayWrite (caseFolder));
        return user;
    };

    struct Case
    {
        const char* situation;
        bool olderFile;         // a file of the proposed name is there before
        Fault fault;
    };

    const Case cases[] = {
        { "disk full, over an older file",     true,  diskFull },
        { "disk full, no earlier file",        false, diskFull },
        { "read-only target",                  true,  readOnlyTarget },
        { "folder that cannot be written",     true,  readOnlyFolder },
    };

    int caseNumber = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.situation);
        reopenEditor();

        const auto caseFolder = folder.getChildFile ("fault" + juce::String (++caseNumber));
        // Makes the folder writable again, recursively, however the iteration ends, an ASSERT
        // included.
        const juce::ScopeGuard writableAgain { [caseFolder] { caseFolder.setReadOnly (false, true); } };
        const auto input = makeFile (caseFolder.getFileName() + "/song.wav", inputBytes);
        const auto target = caseFolder.getChildFile ("song_processed.wav");

        if (c.olderFile)
            makeFile (caseFolder.getFileName() + "/" + target.getFileName(), "an older result");

        const auto filesBefore = readFilesBelow (caseFolder);

        selectByDrop (input);
        ASSERT_NE (runJobToSaveDialog (input, caseFolder), nullptr);

        {
            // The fault lives in this block only until the save has ended, so the later status and
            // file checks run without it.
            const auto fault = c.fault (caseFolder, target);
            finishSaveDialog ("Save");
        }

        expectStatus ("Save failed", expectedColour::error);
        // After a failed save the button is unlocked again, so the user can try once more.
        EXPECT_TRUE (access().processButton().isEnabled());

        // The older file keeps its bytes, and nothing is left beside it.
        expectFiles (caseFolder, filesBefore);
    }
}

TEST_F (ResultSavingTest, TheDialogStartsInTheFolderOfTheFileSelectedWhenTheResultArrives)
{
    struct Case
    {
        const char* situation;
        std::function<void (const juce::File& input)> duringJob;
        std::function<juce::File()> expectedFolder;
    };

    const Case cases[] = {
        { "input folder removed before the result",
          [this] (const juce::File& input)
          {
              // The upload has read the file; its folder goes before the job ends.
              service.setRequestObserver ([inputFolder = input.getParentDirectory()] (const StandInRequest& request)
              {
                  // By the time the upload request arrives the file has been read, so deleting its
                  // folder here leaves the job running; the dialog is then expected in the music
                  // folder.
                  if (request.endpoint == StandInEndpoint::upload)
                      inputFolder.deleteRecursively();
              });
          },
          [] { return getMusicFolder(); } },
        { "another file chosen during the job",
          [this] (const juce::File&) { selectByDrop (folder.getChildFile ("Other/next.wav")); },
          [this] { return folder.getChildFile ("Other"); } },
    };

    // Made once, before the loop; both cases share it.
    makeFile ("Other/next.wav", inputBytes);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.situation);
        reopenEditor();

        const auto input = makeFile ("Takes/mix.v2.wav", inputBytes);
        // Worked out and listed before the job, so the first case's expected folder is the music
        // folder as it was before any save.
        const auto expectedFolder = c.expectedFolder();
        auto expectedFiles = readFilesBelow (expectedFolder);

        selectByDrop (input);
        // duringJob runs right after the job starts and before the save dialog is awaited.
        ASSERT_NE (runJobToSaveDialog (input, expectedFolder, [&] { c.duringJob (input); }), nullptr);
        finishSaveDialog ("Save");
        // Cleared at once; otherwise the next case's upload would delete its newly made Takes
        // folder.
        service.setRequestObserver (nullptr);

        // The running job kept its own copy of the input: its base name is proposed.
        expectStatus ("Saved: mix.v2_processed.wav", expectedColour::success);
        expectedFiles["mix.v2_processed.wav"] = served;
        expectFiles (expectedFolder, expectedFiles);
    }
}

TEST_F (ResultSavingTest, SavingElsewhereDoesNotMoveTheNextProposal)
{
    const auto input = makeFile ("Takes/song.wav", inputBytes);
    const auto elsewhere = folder.getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());

    selectByDrop (input);
    auto* browser = runJobToSaveDialog (input, input.getParentDirectory());
    ASSERT_NE (browser, nullptr);
    // A full path sends the result to Elsewhere, yet the next dialog must still propose the
    // input's own folder.
    browser->setFileName (elsewhere.getChildFile ("kept.wav").getFullPathName());
    finishSaveDialog ("Save");
    expectStatus ("Saved: kept.wav", expectedColour::success);
    expectFiles (elsewhere, { { "kept.wav", served } });

    // The same input is still selected, and a new click starts a whole new job.
    ASSERT_NE (runJobToSaveDialog (input, input.getParentDirectory()), nullptr);
    // Each click uploads the input again; the earlier job's result is not reused.
    EXPECT_EQ (service.requests (StandInEndpoint::upload).size(), 2u);
    finishSaveDialog ("Cancel");
    expectStatus ("Save cancelled", expectedColour::warning);
}

TEST_F (ResultSavingTest, ClosingTheWindowWithTheSaveDialogOpenWritesAndShowsNothing)
{
    const auto input = makeFile ("Takes/song.wav", inputBytes);
    const auto filesBefore = readFilesBelow (folder);

    selectByDrop (input);
    auto* browser = runJobToSaveDialog (input, input.getParentDirectory());
    ASSERT_NE (browser, nullptr);

    // The user has pressed "Save", but the window closes before the press is handled.
    pressDialogButton ("Save");
    // Counted before the window closes, so any status line shown after the close would be caught.
    const auto linesBefore = shownLines.size();
    closeEditor();

    EXPECT_EQ (findFileDialog(), nullptr);
    // Gives a queued press handler time to run; the dialog must stay gone and no file may appear.
    pumpMessagesFor (500);
    EXPECT_EQ (findFileDialog(), nullptr);
    // No modal component may be left behind by the dialog that was open.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_EQ (shownLines.size(), linesBefore);
    expectFiles (folder, filesBefore);
    expectFiles (getMusicFolder(), {});
}
