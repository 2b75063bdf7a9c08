/*
 * Gives tests direct reach into one editor's members: each accessor returns a reference or pointer
 * into the live editor, so reads follow its current state and calls run its own methods. It holds
 * only a reference, so it must not outlive that editor.
 */
#pragma once

#include "editor/VentrelPluginAudioProcessorEditor.h"

#include <atomic>
#include <memory>

/** Reaches the editor's controls, remembered files, dialogs and job steps from the tests. */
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
    const juce::FileChooser* saveChooser() const     { return editor.saveChooser.get(); }
    /* Returned by value, so the test keeps its own share of the flag and can still read it after
       the editor is deleted. */
    std::shared_ptr<std::atomic<bool>> editorAlive() { return editor.editorAlive; }

    void selectInputFile (const juce::File& file)    { editor.selectInputFile (file); }
    void startProcessing()                           { editor.startProcessing(); }
};
