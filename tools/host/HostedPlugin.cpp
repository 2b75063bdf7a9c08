/*
 * Wraps one VST3 plug-in instance loaded through JUCE's VST3 hosting. The constructor finds the
 * bundle's plug-in classes, keeps the first description and creates the instance, throwing a
 * pluginUnavailable CommandError on any failure, so the other methods can count on an instance.
 * Parameter lookups accept either the id JUCE reports or the plug-in's own string id.
 * restorePluginOwnState wraps raw component bytes in the envelope that setStateInformation takes,
 * and the layout methods build one-input, one-output bus layouts.
 */
#include "HostedPlugin.h"

#include "Arguments.h"
#include "ChannelLayouts.h"

namespace
{
    /** JUCE's VST3 wrapper gives each parameter the 31-multiplier hash of its string id, with the
        top bit cleared, as its VST3 id; the hosting side reports that number as the parameter id.
    */
    juce::String vst3IdOf (const juce::String& stringId)
    {
        // Casting to unsigned before masking clears bit 31 for negative hashes: a hash of -5
        // (0xFFFFFFFB) becomes 0x7FFFFFFB, printed as 2147483643.
        return juce::String ((juce::uint32) stringId.hashCode() & 0x7fffffffu);
    }

    /** JUCE 7's VST3 hosting on Windows loads the module file inside a bundle
        (Contents/x86_64-win/<bundle name>), not the bundle folder that hosts are given. */
    juce::File moduleFileOf (const juce::File& bundle)
    {
       #if JUCE_WINDOWS
        const auto inside = bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());

        // Only a directory bundle with a module file at that place is redirected; any other path
        // is used as given.
        if (bundle.isDirectory() && inside.existsAsFile())
            return inside;
       #endif

        return bundle;
    }

    juce::String parameterIdOf (const juce::AudioProcessorParameter& parameter)
    {
        if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
            return hosted->getParameterID();

        // A parameter that is not a hosted VST3 parameter is identified by its index, so "3" names
        // the fourth parameter.
        return juce::String (parameter.getParameterIndex());
    }
}

HostedPlugin::HostedPlugin (const juce::File& bundle, double sampleRate, int blockSize)
{
    const auto fail = [&bundle] (const juce::String& reason)
    {
        return CommandError { ExitCode::pluginUnavailable, "cannot load plug-in " + bundle.getFullPathName().quoted() + ": " + reason };
    };

    if (! bundle.exists())
        throw fail ("no such bundle");

    auto format = std::make_unique<juce::VST3PluginFormat>();
    juce::OwnedArray<juce::PluginDescription> found;
    // The format searches the file before its ownership moves to formatManager. Members are
    // destroyed in reverse order, so instance goes before the format manager that created it.
    format->findAllTypesForFile (found, moduleFileOf (bundle).getFullPathName());
    formatManager.addFormat (format.release());

    if (found.isEmpty())
        throw fail ("no VST3 plug-in found in it");

    description = *found.getFirst();

    juce::String error;
    instance = formatManager.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        throw fail (error.isNotEmpty() ? error : "the plug-in could not be created");
}

HostedPlugin::~HostedPlugin()
{
    // Undoes any prepareToPlay a command left open; the unique_ptr deletes the instance
    // afterwards.
    if (instance != nullptr)
        instance->releaseResources();
}

juce::AudioProcessorParameter& HostedPlugin::findParameter (const juce::String& id) const
{
    for (auto* parameter : instance->getParameters())
    {
        const auto reportedId = parameterIdOf (*parameter);

        // The first parameter whose reported id equals either the given id or its hashed form
        // wins.
        if (reportedId == id || reportedId == vst3IdOf (id))
            return *parameter;
    }

    throw CommandError { ExitCode::badArguments, "the plug-in has no parameter " + id.quoted() };
}

void HostedPlugin::applyParameterSettings (const juce::StringArray& settings) const
{
    for (const auto& setting : settings)
    {
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto valueText = setting.fromFirstOccurrenceOf ("=", false, false).trim();

        // Without "=", the whole setting would become the id, hence the separate contains check.
        // Settings apply in order, so a later one for the same id overrides an earlier one, and an
        // error leaves the earlier ones applied.
        if (id.isEmpty() || ! setting.contains ("="))
            throw CommandError { ExitCode::badArguments, "--param needs id=value, not " + setting.quoted() };

        const auto plainValue = Arguments::toDouble (valueText, "the value of " + id);
        auto& parameter = findParameter (id);
        // The plain value goes back to text so that the plug-in's own text parsing turns it into
        // the normalised value that setValue takes.
        parameter.setValue (parameter.getValueForText (juce::String (plainValue)));
    }
}

void HostedPlugin::restorePluginOwnState (const juce::MemoryBlock& pluginState) const
{
    // JUCE's VST3 hosting keeps an instance's state as this element inside its own binary
    // envelope, with the component's bytes in JUCE's base64 form.
    juce::XmlElement hostedState ("VST3PluginState");
    hostedState.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());

    juce::MemoryBlock hostedBytes;
    juce::AudioProcessor::copyXmlToBinary (hostedState, hostedBytes);
    instance->setStateInformation (hostedBytes.getData(), (int) hostedBytes.getSize());
}

void HostedPlugin::applyLayout (const juce::AudioChannelSet& channels) const
{
    if (! instance->setBusesLayout (makeLayout (channels, channels)))
        throw CommandError { ExitCode::layoutRefused,
                             "the plug-in refuses the " + ChannelLayouts::nameOf (channels) + " bus layout" };
}

juce::AudioProcessor::BusesLayout HostedPlugin::makeLayout (const juce::AudioChannelSet& input,
                                                            const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}
