#pragma once

#include "EditorWindowTest.h"
#include "FileDialogFinding.h"
#include "MessagePumping.h"
#include "WindowTestEnvironment.h"
#include "cloud/CloudJobWorker.h"

#include <standin/StandInService.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace juce
{
    /** Colours in test failure messages as ARGB hex, e.g. FFF0D78A. */
    inline void PrintTo (const Colour& colour, std::ostream* stream)
    {
        *stream << colour.toDisplayString (true);
    }
}

/** Every file below the folder, by path relative to it, with its bytes. */
std::map<juce::String, std::string> readFilesBelow (const juce::File& folder);

/** The bytes as a std::string, for comparing with what the stand-in holds. */
std::string asString (const juce::MemoryBlock& block);

/** The processor's editor in a host window, its jobs pointed at a stand-in service of the
    test's own, and every status line that a job shows recorded. Tests are skipped without
    an X display, or when a desktop dialog helper would replace JUCE's own dialogs. */
class JobWindowTest : public EditorWindowTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Writes a file below the test's folder, making its folder as needed. */
    juce::File makeFile (const juce::String& relativePath, const std::string& bytes);

    /** Drops the file onto the window, as the user would, to select it. */
    void selectByDrop (const juce::File& file);

    /** Presses "Process & save..." with an existing file selected. The editor's own part of
        the start is checked at once, before any message has run: the button is locked and
        the status reads "Uploading WAV..." in the progress colour. */
    void startJob();

    /** Waits for the save dialog of a finished job and returns its file browser. */
    juce::FileBrowserComponent* waitForSaveDialog();

    /** Presses a button of the open file dialog, once it can be pressed. */
    void pressDialogButton (const juce::String& text);

    /** A status line as a job showed it, with the state of "Process & save..." just after. */
    struct ShownLine
    {
        juce::String text;
        juce::Colour colour;
        bool processButtonEnabled;
    };

    StandInService service;
    std::unique_ptr<ScopedCloudBaseUrlOverride> serviceOverride;
    std::vector<ShownLine> shownLines;
};

/** Runs one module shutdown scenario when the program was started for it (see
    ModuleShutdownScenario.cpp); returns the process's exit code, or -1 when it was not. */
int runModuleShutdownScenarioIfAsked (int argc, char** argv);

/** The names of the module shutdown scenarios. */
std::vector<juce::String> getModuleShutdownScenarioNames();
