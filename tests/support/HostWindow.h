#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A plug-in window as a host shows it: a desktop window holding the editor that the
    processor creates, which the window deletes when it closes, telling the processor first
    as a host's plug-in wrapper does. */
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* editor);
    ~HostWindow() override;
};
