/*
 * Builds the plug-in instance the host loads: its buses, its two parameters, its state and the
 * block callback that hands audio to PerturbationEngine. The host calls prepareToPlay before any
 * processBlock, and that call sizes the engine's FFT and buffers. Each processBlock reads both
 * parameters from the store into the atomic fields, then runs the engine only when the host
 * renders offline and the effect is enabled. Programs are fixed at one, with no name.
 */
#include "VentrelPluginAudioProcessor.h"

#include "ParameterIds.h"
#include "../editor/VentrelPluginAudioProcessorEditor.h"

VentrelPluginAudioProcessor::VentrelPluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("VentrelPluginParams"), createParameterLayout())
{
}

VentrelPluginAudioProcessor::~VentrelPluginAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout VentrelPluginAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIds::mavelingEnabled, 0 },
                                                            "Maveling Enabled",
                                                            true));

    // A skew of 1 keeps the range linear, and the step of 0.01 makes host values snap to
    // hundredths. The default of 0.5 matches the engine's and currentIntensity's starting values,
    // so nothing jumps before the first block.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::mavelingIntensity, 0 },
                                                             "Maveling Intensity",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f, 1.0f, false),
                                                             0.5f));
    return layout;
}

const juce::String VentrelPluginAudioProcessor::getName() const
{
    return "Ventrel Mavel";
}

void VentrelPluginAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // This is where the engine allocates, so it must come before the first processBlock, which
    // only reuses those buffers.
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
}

void VentrelPluginAudioProcessor::releaseResources()
{
    // reset only zeroes the work buffers, so the FFT and window built by prepareToPlay survive
    // until the next prepareToPlay.
    engine.reset();
}

void VentrelPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    // Outputs with no matching input could hold stale data, so they are zeroed first. With the
    // equal input and output layouts that isBusesLayoutSupported accepts, this loop has no
    // channels to visit.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // The bool parameter's raw value is 0 or 1, and the 0.5 threshold turns it back into a flag.
    currentEnabled = parameters.getRawParameterValue (ParameterIds::mavelingEnabled)->load() > 0.5f;
    currentIntensity = parameters.getRawParameterValue (ParameterIds::mavelingIntensity)->load();

    // In real-time playback the block leaves here unchanged, so only offline renders are marked.
    if (! (isNonRealtime() && currentEnabled.load()))
        return;

    // The engine clamps the intensity to 0..1, and it returns at once when the value is 0.
    engine.setIntensity (currentIntensity.load());
    engine.process (buffer);
}

double VentrelPluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VentrelPluginAudioProcessor::acceptsMidi() const            { return false; }
bool VentrelPluginAudioProcessor::producesMidi() const           { return false; }
bool VentrelPluginAudioProcessor::isMidiEffect() const           { return false; }

juce::AudioProcessorEditor* VentrelPluginAudioProcessor::createEditor()
{
    return new VentrelPluginAudioProcessorEditor (*this);
}

bool VentrelPluginAudioProcessor::hasEditor() const { return true; }

int VentrelPluginAudioProcessor::getNumPrograms()                              { return 1; }
int VentrelPluginAudioProcessor::getCurrentProgram()                           { return 0; }
void VentrelPluginAudioProcessor::setCurrentProgram (int)                      {}
const juce::String VentrelPluginAudioProcessor::getProgramName (int)           { return {}; }
void VentrelPluginAudioProcessor::changeProgramName (int, const juce::String&) {}

bool VentrelPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // A mono input feeding a stereo output, or the reverse, is refused, so every channel the
    // engine writes is an input channel.
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VentrelPluginAudioProcessor();
}
