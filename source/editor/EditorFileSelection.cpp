#include "VentrelPluginAudioProcessorEditor.h"

#include "../cloud/StatusLine.h"

void VentrelPluginAudioProcessorEditor::chooseInputFile()
{
    const auto startFolder = lastDirectory.isDirectory()
                                 ? lastDirectory
                                 : juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    // Replacing a chooser that is still open closes its dialog without calling it back.
    openChooser = std::make_unique<juce::FileChooser> ("Select WAV file to watermark", startFolder, "*.wav",
                                                       true, false, nullptr);

    openChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser) { inputFileChosen (chooser); });
}

void VentrelPluginAudioProcessorEditor::inputFileChosen (const juce::FileChooser& chooser)
{
    // The pattern only filters what the dialog lists: any existing file it returns is taken.
    const auto result = chooser.getResult();

    if (result.existsAsFile())
        selectInputFile (result);

    // This destroys the chooser that is calling us, so nothing may touch it afterwards.
    openChooser.reset();
}

void VentrelPluginAudioProcessorEditor::selectInputFile (const juce::File& file)
{
    selectedFile = file;
    lastDirectory = file.getParentDirectory();

    fileLabel.setText ("Selected: " + file.getFileName(), juce::dontSendNotification);
    setStatusLine ({ "Ready to process", readyColour });
}

bool VentrelPluginAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the names count here; whether they exist is checked when they are dropped.
    for (const auto& path : files)
        if (path.endsWithIgnoreCase (".wav"))
            return true;

    return false;
}

void VentrelPluginAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
    {
        const juce::File file (path);

        if (file.existsAsFile() && file.hasFileExtension ("wav"))
        {
            selectInputFile (file);
            return;
        }
    }
}
