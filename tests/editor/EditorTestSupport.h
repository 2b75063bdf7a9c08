#pragma once

#include "editor/VentrelPluginAudioProcessorEditor.h"
#include "processor/VentrelPluginAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

/** Reaches the editor's controls and remembered files from the tests. */
struct EditorTestAccess
{
    VentrelPluginAudioProcessorEditor& editor;

    juce::Label& versionLabel()                      { return editor.versionLabel; }
    juce::Label& statusLabel()                       { return editor.statusLabel; }
    juce::TextButton& chooseButton()                 { return editor.chooseButton; }
    juce::Label& fileLabel()                         { return editor.fileLabel; }
    juce::TextButton& processButton()                { return editor.processButton; }
    const juce::File& selectedFile() const           { return editor.selectedFile; }
    const juce::File& lastDirectory() const          { return editor.lastDirectory; }
    const juce::FileChooser* openChooser() const     { return editor.openChooser.get(); }
    std::shared_ptr<std::atomic<bool>> editorAlive() { return editor.editorAlive; }
};

/** True when an X display is there to open windows on. */
bool hasDisplay();

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Runs the message loop for the given time. */
void pumpMessagesFor (int milliseconds);

/** The folder that stands in for the user's home folder during the tests. It holds an
    empty Music folder, the fallback start folder of the open dialog. */
juce::File getTestHome();

/** The file dialog that is open on the desktop, or nullptr. */
juce::FileChooserDialogBox* findOpenFileDialog();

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

/** The button of an open file dialog whose text is the given one, or nullptr. */
juce::TextButton* findDialogButton (juce::FileChooserDialogBox& dialog, const juce::String& text);

/** A plug-in window as a host shows it: a desktop window holding the editor that the
    processor creates, which the window deletes when it closes. */
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* editor);
};

/** Opens the processor's editor in a host window for each test and closes it afterwards.
    Tests are skipped when there is no X display. */
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Closes the current window, deleting its editor, and opens a new one. */
    void reopenEditor();
    void closeEditor();

    EditorTestAccess access() { return { *editor }; }

    /** A folder of the test's own, removed after the test. */
    juce::File folder;

    VentrelPluginAudioProcessor processor;
    std::unique_ptr<HostWindow> window;
    VentrelPluginAudioProcessorEditor* editor = nullptr;
};
