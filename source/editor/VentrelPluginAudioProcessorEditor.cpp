#include "VentrelPluginAudioProcessorEditor.h"

#include "../processor/VentrelPluginAudioProcessor.h"

VentrelPluginAudioProcessorEditor::VentrelPluginAudioProcessorEditor (VentrelPluginAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    setResizable (false, false);
    setSize (520, 300);
}

VentrelPluginAudioProcessorEditor::~VentrelPluginAudioProcessorEditor() = default;

void VentrelPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b1016));
}
