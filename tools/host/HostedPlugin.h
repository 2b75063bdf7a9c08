#pragma once

#include "ExitCodes.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** One instance of the VST3 plug-in in a bundle, created through JUCE's VST3 hosting on the
    calling thread, which must be the message thread.
*/
class HostedPlugin
{
public:
    /** Loads the bundle's first plug-in class; throws a CommandError (pluginUnavailable) if the
        bundle is missing or holds no loadable VST3 plug-in.
    */
    HostedPlugin (const juce::File& bundle, double sampleRate, int blockSize);
    ~HostedPlugin();

    juce::AudioPluginInstance& getInstance() const noexcept  { return *instance; }
    const juce::PluginDescription& getDescription() const noexcept  { return description; }

    /** Finds a parameter by its id as JUCE reports it for the hosted instance, or by the string
        id that the plug-in gave it (which the VST3 wrapper turns into that reported id). Throws a
        CommandError (badArguments) if there is none.
    */
    juce::AudioProcessorParameter& findParameter (const juce::String& id) const;

    /** Applies settings of the form "id=value", where value is the plain (unnormalised) value,
        which the plug-in itself converts to the normalised one.
    */
    void applyParameterSettings (const juce::StringArray& settings) const;

    /** Hands the instance state bytes as the plug-in itself wrote them, the way a DAW hands
        back what a project stored: they reach the plug-in as its component state, unchecked.
    */
    void restorePluginOwnState (const juce::MemoryBlock& pluginState) const;

    /** Accepts the layout (one input and one output bus) or throws a CommandError (layoutRefused). */
    void applyLayout (const juce::AudioChannelSet& channels) const;

    static juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& input,
                                                         const juce::AudioChannelSet& output);

private:
    juce::AudioPluginFormatManager formatManager;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    JUCE_DECLARE_NON_COPYABLE (HostedPlugin)
};
