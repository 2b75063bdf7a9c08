#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The channel layouts that vsthost names on its command line and in its reports. */
namespace ChannelLayouts
{
    inline juce::AudioChannelSet fromName (const juce::String& name)
    {
        if (name == "mono")    return juce::AudioChannelSet::mono();
        if (name == "stereo")  return juce::AudioChannelSet::stereo();
        if (name == "5.1")     return juce::AudioChannelSet::create5point1();

        return juce::AudioChannelSet::disabled();
    }

    inline juce::String nameOf (const juce::AudioChannelSet& channels)
    {
        if (channels == juce::AudioChannelSet::mono())           return "mono";
        if (channels == juce::AudioChannelSet::stereo())         return "stereo";
        if (channels == juce::AudioChannelSet::create5point1())  return "5.1";
        if (channels.isDisabled())                               return "disabled";

        return channels.getDescription();
    }

    /** The layout for a file with this many channels, or a disabled set if there is none. */
    inline juce::AudioChannelSet forChannelCount (int numChannels)
    {
        switch (numChannels)
        {
            case 1:  return juce::AudioChannelSet::mono();
            case 2:  return juce::AudioChannelSet::stereo();
            case 6:  return juce::AudioChannelSet::create5point1();
            default: return juce::AudioChannelSet::disabled();
        }
    }
}
