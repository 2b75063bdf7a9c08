/*
 * Finds JUCE's own file dialog among the desktop's top-level components, then one of its buttons
 * by exact text, searching nested children depth-first.
 */
#include "FileDialogFinding.h"

juce::FileChooserDialogBox* findFileDialog()
{
    auto& desktop = juce::Desktop::getInstance();

    // Only the first dialog in desktop order is returned.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            return dialog;

    return nullptr;
}

juce::TextButton* findDialogButton (juce::FileChooserDialogBox& dialog, const juce::String& text)
{
    return findChildComponent<juce::TextButton> (dialog, [&text] (juce::TextButton& button)
    {
        return button.getButtonText() == text;
    });
}
