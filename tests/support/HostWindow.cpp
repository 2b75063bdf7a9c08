#include "HostWindow.h"

HostWindow::HostWindow (juce::AudioProcessorEditor* editor)
    : juce::DocumentWindow ("Ventrel Mavel", juce::Colours::black, juce::DocumentWindow::closeButton)
{
    // The window takes the editor's size once; tests that lay the editor out at other
    // sizes then leave the X window alone.
    const auto editorSize = editor->getLocalBounds();
    setUsingNativeTitleBar (true);
    setContentOwned (editor, false);
    setBounds (editorSize.withPosition (40, 40));
    setVisible (true);
}

HostWindow::~HostWindow()
{
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()))
        editor->processor.editorBeingDeleted (editor);

    clearContentComponent();
}
