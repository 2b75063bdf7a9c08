#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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
