/*
 * Loads a plug-in and prints what a host sees of it, one "key: value" line each on stdout: its
 * description, main bus layout, MIDI input, answers to a fixed set of layout proposals, latency
 * and tail, and every parameter. Layouts are asked while the instance is unprepared. Latency and
 * tail are read between prepareToPlay and releaseResources, and the parameters after that.
 */
#include "Commands.h"
#include "ChannelLayouts.h"
#include "HostedPlugin.h"

#include <iostream>

namespace
{
    constexpr double infoSampleRate = 48000.0;
    constexpr int infoBlockSize = 512;

    void print (const juce::String& key, const juce::String& value)
    {
        std::cout << key << ": " << value << '\n';
    }

    void printIdentity (const juce::PluginDescription& description)
    {
        print ("name", description.name);
        print ("manufacturer", description.manufacturerName);
        print ("version", description.version);
        print ("format", description.pluginFormatName);
        print ("category", description.category);
        print ("unique id", juce::String::toHexString (description.uniqueId));
        print ("file", description.fileOrIdentifier);
        print ("inputs", juce::String (description.numInputChannels));
        print ("outputs", juce::String (description.numOutputChannels));
        print ("instrument", description.isInstrument ? "yes" : "no");
    }

    juce::String mainBusName (const juce::AudioPluginInstance& instance, bool isInput)
    {
        // A plug-in with no bus in that direction shows "none", so one without inputs prints e.g.
        // "none->stereo".
        return instance.getBusCount (isInput) > 0 ? ChannelLayouts::nameOf (instance.getChannelLayoutOfBus (isInput, 0))
                                                  : "none";
    }

    /** Asks the inactive instance about each layout a DAW might propose. */
    void printLayouts (const juce::AudioPluginInstance& instance)
    {
        using Set = juce::AudioChannelSet;

        const std::pair<Set, Set> proposals[] {
            { Set::mono(),           Set::mono() },
            { Set::stereo(),         Set::stereo() },
            { Set::mono(),           Set::stereo() },
            { Set::stereo(),         Set::mono() },
            { Set::create5point1(),  Set::create5point1() },
            { Set::disabled(),       Set::stereo() }
        };

        for (const auto& [input, output] : proposals)
        {
            // checkBusesLayoutSupported only asks; the instance keeps its current layout, so
            // earlier proposals do not affect later ones.
            const auto accepted = instance.checkBusesLayoutSupported (HostedPlugin::makeLayout (input, output));
            // Keys look like "layout mono->stereo". The disabled-input proposal asks whether the
            // plug-in can run with no input at all.
            print ("layout " + ChannelLayouts::nameOf (input) + "->" + ChannelLayouts::nameOf (output),
                   accepted ? "accepted" : "refused");
        }
    }

    void printParameters (const juce::AudioPluginInstance& instance)
    {
        const auto& parameters = instance.getParameters();
        const auto* bypass = instance.getBypassParameter();

        print ("parameters", juce::String (parameters.size()));

        for (auto* parameter : parameters)
        {
            // Keys are built from the parameter index, e.g. "parameter 0 name", so every line
            // about one parameter shares a prefix.
            const auto key = "parameter " + juce::String (parameter->getParameterIndex());
            const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (parameter);
            const auto defaultValue = parameter->getDefaultValue();

            print (key + " name", parameter->getName (256));
            // Only hosted parameters have an id; the others print an empty value, though
            // findParameter still finds them by their index.
            print (key + " id", hosted != nullptr ? hosted->getParameterID() : juce::String());
            print (key + " default", juce::String (defaultValue));
            // The default is a normalised value; this line shows the plug-in's own text for it,
            // limited to 256 characters like the name.
            print (key + " default text", parameter->getText (defaultValue, 256));
            // The bypass parameter is recognised by pointer identity with the instance's bypass
            // parameter.
            print (key + " bypass", parameter == bypass ? "yes" : "no");
        }
    }
}

int runInfo (Arguments& arguments)
{
    const auto bundle = Arguments::toFile (arguments.takePositional ("<bundle>"));
    arguments.expectNothingLeft();

    HostedPlugin plugin (bundle, infoSampleRate, infoBlockSize);
    auto& instance = plugin.getInstance();

    printIdentity (plugin.getDescription());
    print ("main bus", mainBusName (instance, true) + "->" + mainBusName (instance, false));
    print ("accepts midi", instance.acceptsMidi() ? "yes" : "no");
    printLayouts (instance);

    // Latency and tail are only known once the instance is set up for processing.
    instance.prepareToPlay (infoSampleRate, infoBlockSize);
    print ("latency samples", juce::String (instance.getLatencySamples()));
    print ("tail seconds", juce::String (instance.getTailLengthSeconds()));
    instance.releaseResources();

    printParameters (instance);
    return ExitCode::success;
}
