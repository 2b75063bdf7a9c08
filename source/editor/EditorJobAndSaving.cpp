/*
 * Starts a cloud job from the window and saves its result. startProcessing disables the button and
 * hands a JobRequest to a worker thread. The finished result comes back through postJobResult into
 * promptSaveResult, which opens a save dialog. writeChosenResult then writes the bytes, shows how
 * it went and enables the button again.
 */
#include "VentrelPluginAudioProcessorEditor.h"
#include "WholeFileReplacement.h"

#include "../cloud/CloudJobWorker.h"
#include "../cloud/JobThreads.h"
#include "../cloud/StatusLine.h"

void VentrelPluginAudioProcessorEditor::startProcessing()
{
    // A job needs an existing input file; without one, the user picks it first.
    if (! selectedFile.existsAsFile())
    {
        chooseInputFile();
        return;
    }

    // This keeps a second job from starting while one runs; writeChosenResult, a posted re-enable
    // request or the failure branch below enables it again.
    processButton.setEnabled (false);
    setStatusLine ({ "Uploading WAV...", progressColour });

    // The worker gets a handle and the shared editorAlive flag rather than the editor itself, so
    // it can tell when the window has gone.
    JobRequest request { EditorHandle (this), selectedFile, editorAlive };

    // The window never waits for its job: the worker reports back through posted closures.
    const auto started = JobThreads::start ([request = std::move (request)]() mutable
                                            {
                                                runCloudJob (std::move (request));
                                            });

    // When no worker runs, nothing else would enable the button again, so it is done here.
    if (! started)
    {
        setStatusLine ({ "Could not start the job", errorColour });
        processButton.setEnabled (true);
    }
}

void VentrelPluginAudioProcessorEditor::promptSaveResult (EditorHandle safeEditor,
                                                          JobResult result)
{
    auto* editor = safeEditor.getComponent();

    if (editor == nullptr)
        return;

    const auto startFolder = editor->lastDirectory.isDirectory()
                                 ? editor->lastDirectory
                                 : juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    // For example, lastDirectory Music/Takes and baseName "song" propose
    // Music/Takes/song_processed.wav. The chooser is kept in the editor so it lives until its
    // asynchronous callback runs.
    editor->saveChooser = makeSaveChooser (startFolder.getChildFile (result.baseName + "_processed.wav"));
    editor->saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                      [safeEditor, bytes = std::move (result.bytes)] (const juce::FileChooser& chooser)
                                      {
                                          writeChosenResult (safeEditor, bytes, chooser);
                                      });
}

std::unique_ptr<juce::FileChooser> VentrelPluginAudioProcessorEditor::makeSaveChooser (const juce::File& proposedFile)
{
    return std::make_unique<juce::FileChooser> ("Save processed WAV", proposedFile, "*.wav", true, false, nullptr);
}

void VentrelPluginAudioProcessorEditor::writeChosenResult (const EditorHandle& safeEditor,
                                                           const juce::MemoryBlock& bytes,
                                                           const juce::FileChooser& chooser)
{
    auto* editor = safeEditor.getComponent();

    if (editor == nullptr)
        return;

    auto target = chooser.getResult();

    // An empty File as the result means the dialog was cancelled.
    if (target == juce::File())
    {
        editor->setStatusLine ({ "Save cancelled", warningColour });
    }
    else
    {
        // For example, "take" becomes "take.wav", while "take.flac" keeps its own extension.
        if (target.getFileExtension().isEmpty())
            target = target.withFileExtension (".wav");

        if (replaceFileWhole (target, bytes))
            editor->setStatusLine ({ "Saved: " + target.getFileName(), successColour });
        else
            editor->setStatusLine ({ "Save failed", errorColour });
    }

    // The button comes back after a cancel or a failed write too, so the user can always start
    // another job.
    editor->processButton.setEnabled (true);

    // This destroys the chooser that is calling us, so nothing may touch it afterwards.
    editor->saveChooser.reset();
}

void VentrelPluginAudioProcessorEditor::setStatusLine (const StatusLine& line)
{
    // Texts shorter than the limit pass through whole.
    statusLabel.setText (line.text.substring (0, maximumStatusLineLength), juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, line.colour);
}
