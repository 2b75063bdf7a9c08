#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VentrelPluginAudioProcessor;

/** The plug-in window: a fixed 520 x 300 view. */
class VentrelPluginAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VentrelPluginAudioProcessorEditor (VentrelPluginAudioProcessor& processor);
    ~VentrelPluginAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VentrelPluginAudioProcessorEditor)
};
