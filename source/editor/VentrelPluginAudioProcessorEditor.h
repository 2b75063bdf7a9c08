#pragma once

#include "../cloud/JobResult.h"
#include "../cloud/StatusLine.h"
#include "../cloud/WorkerMessages.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class VentrelPluginAudioProcessor;

/** The plug-in window, a fixed 520 x 300 view: the painted background with the title,
    the "Choose WAV..." and "Process & save..." buttons, the chosen file, the status line
    and the version line. A WAV file can also be dropped onto it.

    Everything here runs on the message thread. The only value another thread sees is
    editorAlive, which a running job shares and the destructor clears first. */
class VentrelPluginAudioProcessorEditor : public juce::AudioProcessorEditor,
                                          public juce::FileDragAndDropTarget
{
public:
    explicit VentrelPluginAudioProcessorEditor (VentrelPluginAudioProcessor& processor);
    ~VentrelPluginAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    /** Opens the open dialog, in the folder of the last chosen file when it still exists,
        otherwise in the user's Music folder. */
    void chooseInputFile();

    /** The open dialog's completion callback; it releases the dialog as its last step. */
    void inputFileChosen (const juce::FileChooser& chooser);

    /** Remembers the file and its folder and shows the choice. */
    void selectInputFile (const juce::File& file);

    /** The "Process & save..." action: starts a cloud job for the selected file, or opens
        the open dialog when no existing file is selected. */
    void startProcessing();

    /** A finished job's result arrives here, on the message thread, to be saved where the
        user chooses; nothing happens when the window has closed meanwhile. */
    static void promptSaveResult (EditorHandle safeEditor, JobResult result);

    /** The save dialog, proposing the given file. */
    static std::unique_ptr<juce::FileChooser> makeSaveChooser (const juce::File& proposedFile);

    /** The save dialog's callback: writes the bytes where the user chose and shows how it went. */
    static void writeChosenResult (const EditorHandle& safeEditor,
                                   const juce::MemoryBlock& bytes,
                                   const juce::FileChooser& chooser);

    /** Shows a line in the status label, text first, then colour; the label is given at most
        maximumStatusLineLength characters of the text. */
    void setStatusLine (const StatusLine& line);

    VentrelPluginAudioProcessor& processorRef;

    juce::Label versionLabel;
    juce::Label statusLabel;
    juce::TextButton chooseButton;
    juce::Label fileLabel;
    juce::TextButton processButton;

    juce::File selectedFile;
    juce::File lastDirectory;

    std::unique_ptr<juce::FileChooser> saveChooser;
    std::unique_ptr<juce::FileChooser> openChooser;

    std::shared_ptr<std::atomic<bool>> editorAlive = std::make_shared<std::atomic<bool>> (true);

    // What a running job's posted closures may touch.
    friend void showStatus (const EditorHandle&, const StatusLine&);
    friend void reenableProcessButton (const EditorHandle&);
    friend void postJobResult (const EditorHandle&, JobResult);

    // Lets the window tests reach the controls and the remembered files.
    friend struct EditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VentrelPluginAudioProcessorEditor)
};
