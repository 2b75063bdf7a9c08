#pragma once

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

    /** The "Process & save..." action. */
    void startProcessing();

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

    // Lets the window tests reach the controls and the remembered files.
    friend struct EditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VentrelPluginAudioProcessorEditor)
};
