#pragma once

#include "PerturbationEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The plug-in instance the host talks to. It marks the audio with the
    PerturbationEngine only while the host renders offline with the effect enabled;
    in real-time playback the audio passes through unchanged. */
class VentrelPluginAudioProcessor : public juce::AudioProcessor
{
public:
    VentrelPluginAudioProcessor();
    ~VentrelPluginAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorValueTreeState parameters;

private:
    std::atomic<bool> currentEnabled { true };
    std::atomic<float> currentIntensity { 0.5f };
    PerturbationEngine engine;

    // Lets the unit tests look at the last block's values and at the engine.
    friend struct ProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VentrelPluginAudioProcessor)
};
