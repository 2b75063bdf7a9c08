#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class VentrelPluginAudioProcessorEditor;

/** What the window hands a job worker when it starts it. The worker owns it. */
struct JobRequest
{
    /** Passed on to every closure the worker posts; only ever tested on the message thread. */
    juce::Component::SafePointer<VentrelPluginAudioProcessorEditor> safeEditor;

    /** A copy of the chosen input file at the moment of the click. */
    juce::File inputFile;

    /** The window's liveness flag, shared with it: false once the window has closed. */
    std::shared_ptr<std::atomic<bool>> editorAlive;

    bool isEditorAlive() const      { return editorAlive != nullptr && editorAlive->load(); }
};
