/*
 * Renders a WAV file through a hosted plug-in for the render command. takeSettings gathers and
 * checks the options. runRender then loads the plug-in at the chosen rate and largest block size,
 * and applies the bus layout, any saved state, the --param settings and bypass in that order. It
 * prepares the instance, processes the audio in place with processInBlocks, and writes the result
 * and, if asked, the instance's state. Because state is restored before the parameters, --param
 * values override what the state file held.
 */
#include "Commands.h"
#include "AudioFiles.h"
#include "ChannelLayouts.h"
#include "HostedPlugin.h"
#include "StateFiles.h"

namespace
{
    struct RenderSettings
    {
        bool offline = true;
        // Never empty after parseBlockSizes. processInBlocks cycles through it, and runRender
        // prepares with its largest entry.
        std::vector<int> blockSizes;
        double sampleRate = 0.0;                 // 0: the input file's rate
        juce::String layoutName;                 // empty: from the input file's channel count
        juce::StringArray parameterSettings;
        bool bypass = false;
        juce::String stateInPath, stateOutPath;  // empty: none
        juce::String pluginStateInPath;          // empty: none
    };

    std::vector<int> parseBlockSizes (const juce::String& single, const juce::String& list)
    {
        if (single.isNotEmpty() && list.isNotEmpty())
            throw CommandError { ExitCode::badArguments, "give either --block or --blocks, not both" };

        std::vector<int> sizes;

        // Example: --blocks 64,100 gives {64, 100} and --block 256 gives {256}. With neither
        // option the loop adds nothing, and 512 is used.
        for (const auto& size : juce::StringArray::fromTokens (list.isNotEmpty() ? list : single, ",", {}))
            sizes.push_back (Arguments::toInt (size, "a block size", 1));

        if (sizes.empty())
            sizes.push_back (512);

        return sizes;
    }

    RenderSettings takeSettings (Arguments& arguments)
    {
        RenderSettings settings;

        const auto mode = arguments.takeOption ("--mode", "offline");

        if (mode != "offline" && mode != "realtime")
            throw CommandError { ExitCode::badArguments, "--mode must be offline or realtime, not " + mode.quoted() };

        settings.offline = mode == "offline";
        settings.blockSizes = parseBlockSizes (arguments.takeOption ("--block"), arguments.takeOption ("--blocks"));

        const auto rate = arguments.takeOption ("--rate");

        if (rate.isNotEmpty())
            settings.sampleRate = Arguments::toInt (rate, "--rate", 8000);

        settings.layoutName = arguments.takeOption ("--layout");
        settings.parameterSettings = arguments.takeRepeatedOption ("--param");
        settings.bypass = arguments.takeFlag ("--bypass");

        settings.stateInPath = arguments.takeOption ("--state-in");
        settings.stateOutPath = arguments.takeOption ("--state-out");
        settings.pluginStateInPath = arguments.takeOption ("--plugin-state-in");

        // Both options restore state, one through JUCE's hosted format and one as raw component
        // bytes, so only one may be given.
        if (settings.stateInPath.isNotEmpty() && settings.pluginStateInPath.isNotEmpty())
            throw CommandError { ExitCode::badArguments, "give either --state-in or --plugin-state-in, not both" };

        return settings;
    }

    juce::AudioChannelSet chooseLayout (const juce::String& layoutName, int fileChannels)
    {
        if (layoutName.isEmpty())
        {
            const auto channels = ChannelLayouts::forChannelCount (fileChannels);

            // A disabled set means no layout fits, e.g. a 3-channel input with no --layout.
            if (channels.isDisabled())
                throw CommandError { ExitCode::badArguments, "no layout takes the input's " + juce::String (fileChannels) + " channels" };

            return channels;
        }

        const auto channels = ChannelLayouts::fromName (layoutName);

        if (channels.isDisabled())
            throw CommandError { ExitCode::badArguments, "--layout must be mono, stereo or 5.1, not " + layoutName.quoted() };

        return channels;
    }

    /** Feeds the buffer through the prepared instance in place, block by block, cycling the sizes. */
    void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio, const std::vector<int>& blockSizes)
    {
        juce::MidiBuffer midi;
        const auto total = audio.getNumSamples();

        for (int start = 0, blockIndex = 0; start < total; ++blockIndex)
        {
            // Example: 1000 samples with sizes {256, 100} give blocks of 256, 100, 256, 100 and
            // 256, then a final 32, the size clamped to what remains.
            const auto size = std::min (blockSizes[(size_t) blockIndex % blockSizes.size()], total - start);
            // This buffer refers to the audio's own memory from start on, without copying, so
            // processBlock writes its output in place.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, size);

            instance.processBlock (block, midi);
            // Cleared after each block so that any events the plug-in left in it are not fed into
            // the next one.
            midi.clear();
            start += size;
        }
    }
}

int runRender (Arguments& arguments)
{
    const auto settings = takeSettings (arguments);
    const auto bundle = Arguments::toFile (arguments.takePositional ("<bundle>"));
    const auto inputFile = Arguments::toFile (arguments.takePositional ("<in.wav>"));
    const auto outputFile = Arguments::toFile (arguments.takePositional ("<out.wav>"));
    arguments.expectNothingLeft();

    auto audio = readWav (inputFile);
    const auto channels = chooseLayout (settings.layoutName, audio.samples.getNumChannels());
    const auto sampleRate = settings.sampleRate > 0.0 ? settings.sampleRate : audio.sampleRate;
    // The instance is created and later prepared with the largest size, so every block
    // processInBlocks sends fits.
    const auto maximumBlockSize = *std::max_element (settings.blockSizes.begin(), settings.blockSizes.end());

    HostedPlugin plugin (bundle, sampleRate, maximumBlockSize);
    auto& instance = plugin.getInstance();

    plugin.applyLayout (channels);

    // Checked after the layout is accepted, because an explicit --layout must still match the
    // file: 5.1 with a stereo input is refused.
    if (channels.size() != audio.samples.getNumChannels())
        throw CommandError { ExitCode::badArguments, "the " + ChannelLayouts::nameOf (channels) + " layout does not fit the input's "
                                                         + juce::String (audio.samples.getNumChannels()) + " channels" };

    if (settings.stateInPath.isNotEmpty())
    {
        const auto state = readStateFile (Arguments::toFile (settings.stateInPath));
        instance.setStateInformation (state.getData(), (int) state.getSize());
    }

    if (settings.pluginStateInPath.isNotEmpty())
        plugin.restorePluginOwnState (readStateFile (Arguments::toFile (settings.pluginStateInPath)));

    plugin.applyParameterSettings (settings.parameterSettings);

    if (settings.bypass)
    {
        auto* bypass = instance.getBypassParameter();

        if (bypass == nullptr)
            throw CommandError { ExitCode::pluginCallFailed, "the plug-in instance has no bypass parameter" };

        // Sets the normalised value to its maximum, which turns bypass on.
        bypass->setValue (1.0f);
    }

    // JUCE's VST3 hosting sends kOffline as the process mode while the instance is non-realtime.
    instance.setNonRealtime (settings.offline);
    // Comes after every setting above and after setNonRealtime, so the instance is set up in the
    // chosen mode.
    instance.prepareToPlay (sampleRate, maximumBlockSize);
    processInBlocks (instance, audio.samples, settings.blockSizes);
    instance.releaseResources();

    // The output keeps the input file's sample rate, even when --rate set a different processing
    // rate.
    writeFloatWav (outputFile, audio.samples, audio.sampleRate);

    if (settings.stateOutPath.isNotEmpty())
    {
        juce::MemoryBlock state;
        // Saved after processing and releaseResources, so it holds the state the instance ended
        // the render with.
        instance.getStateInformation (state);
        writeStateFile (Arguments::toFile (settings.stateOutPath), state);
    }

    return ExitCode::success;
}
