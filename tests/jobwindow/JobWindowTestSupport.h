#pragma once

#include "cloud/CloudJobWorker.h"
#include "editor/VentrelPluginAudioProcessorEditor.h"
#include "processor/VentrelPluginAudioProcessor.h"

#include <standin/StandInService.h>

#include <gtest/gtest.h>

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

/** Reaches the editor's controls and dialogs from the tests. */
struct EditorTestAccess
{
    VentrelPluginAudioProcessorEditor& editor;

    juce::Label& statusLabel()                      { return editor.statusLabel; }
    juce::TextButton& processButton()               { return editor.processButton; }
    const juce::FileChooser* saveChooser() const    { return editor.saveChooser.get(); }
    const juce::FileChooser* openChooser() const    { return editor.openChooser.get(); }
};

/** True when an X display is there to open windows on. */
bool hasDisplay();

/** Lets the harmless X errors of a bare X server pass instead of ending the process, as a
    host application's own handler does. Call before JUCE opens the display. */
void installXErrorHandler();

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Runs the message loop for the given time. */
void pumpMessagesFor (int milliseconds);

/** The folder that stands in for the user's home folder in this test program; it holds a
    Music folder, the dialogs' fallback start folder. */
juce::File getTestHome();
juce::File getMusicFolder();

/** The file dialog that is open on the desktop, or nullptr. */
juce::FileChooserDialogBox* findFileDialog();

/** The first component inside the given one (at any depth) that is a T and passes the test. */
template <typename T>
T* findChildComponent (juce::Component& parent, const std::function<bool (T&)>& test = [] (T&) { return true; })
{
    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child); match != nullptr && test (*match))
            return match;

        if (auto* inner = findChildComponent<T> (*child, test))
            return inner;
    }

    return nullptr;
}

/** The button of a file dialog whose text is the given one, or nullptr. */
juce::TextButton* findDialogButton (juce::FileChooserDialogBox& dialog, const juce::String& text);

/** Every file below the folder, by path relative to it, with its bytes. */
std::map<juce::String, std::string> readFilesBelow (const juce::File& folder);

/** The bytes as a std::string, for comparing with what the stand-in holds. */
std::string asString (const juce::MemoryBlock& block);

/** A plug-in window as a host shows it: a desktop window holding the editor that the
    processor creates, which the window deletes when it closes. */
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* editor);
};

/** The processor's editor in a host window, its jobs pointed at a stand-in service of the
    test's own, and every status line that a job shows recorded. Tests are skipped without
    an X display, or when a desktop dialog helper would replace JUCE's own dialogs. */
class JobWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Closes the current window, deleting its editor, and opens a new one. */
    void reopenEditor();
    void closeEditor();

    EditorTestAccess access() { return { *editor }; }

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

    juce::File folder;
    StandInService service;
    std::unique_ptr<ScopedCloudBaseUrlOverride> serviceOverride;
    std::vector<ShownLine> shownLines;

    VentrelPluginAudioProcessor processor;
    std::unique_ptr<HostWindow> window;
    VentrelPluginAudioProcessorEditor* editor = nullptr;
};

/** Runs one module shutdown scenario when the program was started for it (see
    ModuleShutdownScenario.cpp); returns the process's exit code, or -1 when it was not. */
int runModuleShutdownScenarioIfAsked (int argc, char** argv);

/** The names of the module shutdown scenarios. */
std::vector<juce::String> getModuleShutdownScenarioNames();
