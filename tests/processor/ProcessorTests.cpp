/*
 * Checks the processor's fixed identity, its two parameters, its single program and its accepted
 * bus layouts, then how processBlock routes audio. Blocks pass through unchanged in real time,
 * when switched off, at intensity 0 and when bypassed. Offline with the effect on, the
 * PerturbationEngine marks the block. The fixture's prepare seeds the processor's engine after
 * prepareToPlay with the same seed that markedByEngine gives a lone engine, so the two outputs can
 * be compared bit for bit. The noise source's state before and after a block tells whether the
 * engine drew anything and how many draws it made. Later tests cover MIDI, channel clearing,
 * allocation and finite output.
 */
#include "AllocationCounter.h"
#include "TestAccess.h"
#include "TestSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

using EngineAccess = PerturbationEngineTestAccess;

namespace
{
    // Builds a layout with exactly one input bus and one output bus, matching the processor's
    // single bus on each side.
    juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    /** What a lone engine, prepared and seeded like the processor's, makes of a block. */
    juce::AudioBuffer<float> markedByEngine (const juce::AudioBuffer<float>& input, double sampleRate, int maximumBlockSize,
                                             std::uint32_t seed, float intensity)
    {
        // A fresh engine goes through the same steps as the processor's: prepare, then seed, then
        // intensity. Its output is the reference that offline blocks must match exactly.
        PerturbationEngine engine;
        engine.prepare (sampleRate, maximumBlockSize);
        EngineAccess::seed (engine, seed);
        engine.setIntensity (intensity);

        auto output = copyOf (input);
        engine.process (output);
        return output;
    }

    /** Accepts every bus layout, so that a block can have more output than input channels. */
    struct AnyLayoutProcessor : public VentrelPluginAudioProcessor
    {
        // Accepting any layout lets the test set a mono or disabled input beside a stereo output,
        // which the processor itself rejects.
        bool isBusesLayoutSupported (const BusesLayout&) const override    { return true; }
    };
}

class ProcessorTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    VentrelPluginAudioProcessor processor;

    static constexpr std::uint32_t seed = 4242;

    void setParameter (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float rawValue (const char* id)    { return processor.parameters.getRawParameterValue (id)->load(); }

    PerturbationEngine& engine()       { return ProcessorTestAccess::engine (processor); }

    // Seeding comes after prepareToPlay, so the processor's engine and the reference engine in
    // markedByEngine both start their noise from the seed.
    void prepare (bool offline, double sampleRate, int maximumBlockSize)
    {
        processor.setNonRealtime (offline);
        processor.prepareToPlay (sampleRate, maximumBlockSize);
        EngineAccess::seed (engine(), seed);
    }

    void process (juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }

    // Counts how many draws the engine's noise source has made since the saved copy, which lets a
    // test check an expected draw count.
    long drawsSince (const NoiseSource& before)
    {
        return countDraws (before, EngineAccess::noiseSource (engine()), 1 << 20);
    }
};

TEST_F (ProcessorTest, ReportsItsIdentity)
{
    // The factory function must return this processor type.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    EXPECT_NE (dynamic_cast<VentrelPluginAudioProcessor*> (created.get()), nullptr);

    EXPECT_EQ (processor.getName(), "Ventrel Mavel");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST_F (ProcessorTest, HasItsTwoParametersInHostOrder)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 2);

    auto* enabled = dynamic_cast<juce::AudioParameterBool*> (parameters[0]);
    auto* intensity = dynamic_cast<juce::AudioParameterFloat*> (parameters[1]);
    ASSERT_NE (enabled, nullptr);
    ASSERT_NE (intensity, nullptr);

    EXPECT_EQ (enabled->paramID, "mavelingEnabled");
    EXPECT_EQ (enabled->getName (100), "Maveling Enabled");
    // Defaults are normalized values: 1 for enabled, and 0.5 for intensity, which its 0 to 1 range
    // leaves at 0.5 in real units.
    EXPECT_EQ (parameters[0]->getDefaultValue(), 1.0f);

    EXPECT_EQ (intensity->paramID, "mavelingIntensity");
    EXPECT_EQ (intensity->getName (100), "Maveling Intensity");
    EXPECT_EQ (intensity->range.start, 0.0f);
    EXPECT_EQ (intensity->range.end, 1.0f);
    EXPECT_EQ (intensity->range.interval, 0.01f);
    EXPECT_EQ (intensity->range.skew, 1.0f);
    EXPECT_FALSE (intensity->range.symmetricSkew);
    EXPECT_EQ (intensity->convertFrom0to1 (parameters[1]->getDefaultValue()), 0.5f);

    // The framework's default texts: "On"/"Off", and two decimals for steps of 0.01.
    EXPECT_EQ (enabled->getCurrentValueAsText(), "On");
    EXPECT_EQ (parameters[0]->getText (0.0f, 100), "Off");
    EXPECT_EQ (intensity->getCurrentValueAsText(), "0.50");
    EXPECT_FLOAT_EQ (intensity->convertFrom0to1 (parameters[1]->getValueForText ("0.37")), 0.37f);

    for (auto* parameter : { static_cast<juce::RangedAudioParameter*> (enabled), static_cast<juce::RangedAudioParameter*> (intensity) })
    {
        SCOPED_TRACE (parameter->paramID);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_FALSE (parameter->isOrientationInverted());
    }

    // The state tree's type is the root element name that ProcessorStateTests expects in the saved
    // XML.
    EXPECT_EQ (processor.parameters.state.getType().toString(), "VentrelPluginParams");
}

TEST_F (ProcessorTest, HasOneNamelessProgramThatCannotChange)
{
    // Program calls must not touch the state, so the saved bytes before and after are compared.
    juce::MemoryBlock stateBefore;
    processor.getStateInformation (stateBefore);

    EXPECT_EQ (processor.getNumPrograms(), 1);

    // The indices include out-of-range ones, -1 and 7. Every index is expected to report program 0
    // with an empty name, even after a rename.
    for (const auto index : { -1, 0, 1, 7 })
    {
        processor.setCurrentProgram (index);
        processor.changeProgramName (index, "Renamed");

        EXPECT_EQ (processor.getCurrentProgram(), 0) << "index " << index;
        EXPECT_EQ (processor.getProgramName (index), "") << "index " << index;
    }

    juce::MemoryBlock stateAfter;
    processor.getStateInformation (stateAfter);
    EXPECT_EQ (stateAfter, stateBefore);
}

TEST_F (ProcessorTest, AcceptsMonoAndStereoWithTheSameSetOnBothSides)
{
    using Set = juce::AudioChannelSet;

    struct Case { const char* name; Set input; Set output; bool accepted; };

    // Only mono to mono and stereo to stereo pass. Mismatched sets, a disabled side, 5.1 and a
    // single discrete channel are all rejected.
    const Case cases[] = {
        { "mono to mono",           Set::mono(),            Set::mono(),            true },
        { "stereo to stereo",       Set::stereo(),          Set::stereo(),          true },
        { "mono to stereo",         Set::mono(),            Set::stereo(),          false },
        { "stereo to mono",         Set::stereo(),          Set::mono(),            false },
        { "no input to stereo",     Set::disabled(),        Set::stereo(),          false },
        { "stereo to no output",    Set::stereo(),          Set::disabled(),        false },
        { "5.1 to 5.1",             Set::create5point1(),   Set::create5point1(),   false },
        { "one discrete channel",   Set::discreteChannels (1), Set::discreteChannels (1), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (layoutOf (c.input, c.output)), c.accepted) << c.name;
}

TEST_F (ProcessorTest, PassesRealTimeBlocksThroughUnchanged)
{
    // The offline block first hands 0.3 to the engine, so the real-time block that follows can
    // show the engine did not receive the new 0.7.
    prepare (true, 44100.0, 256);
    setParameter ("mavelingIntensity", 0.3f);
    auto offlineBlock = makeSignal (2, 256, 1);
    process (offlineBlock);
    const auto engineIntensity = engine().getIntensity();
    ASSERT_EQ (engineIntensity, rawValue ("mavelingIntensity"));

    processor.setNonRealtime (false);
    setParameter ("mavelingIntensity", 0.7f);

    auto block = makeSignal (2, 256, 2);
    const auto original = copyOf (block);
    const auto noiseBefore = EngineAccess::noiseSource (engine());

    process (block);

    // In real time the block stays bit-identical. The processor still reads the new intensity, but
    // the engine keeps 0.3 and its noise source does not move.
    EXPECT_TRUE (bitIdentical (block, original));
    EXPECT_TRUE (ProcessorTestAccess::currentEnabled (processor));
    EXPECT_FLOAT_EQ (ProcessorTestAccess::currentIntensity (processor), 0.7f);
    EXPECT_EQ (ProcessorTestAccess::currentIntensity (processor), rawValue ("mavelingIntensity"));
    EXPECT_EQ (engine().getIntensity(), engineIntensity);
    EXPECT_EQ (EngineAccess::noiseSource (engine()), noiseBefore);
}

TEST_F (ProcessorTest, LeavesOfflineBlocksUnchangedWhenOffOrAtIntensityZero)
{
    struct Case { const char* name; float enabled; float intensity; float engineIntensity; };

    // When off, the engine keeps 0.5 instead of taking 0.8, so intensity is not passed on. At
    // intensity 0 the engine receives 0 yet leaves both the block and the noise unchanged.
    const Case cases[] = {
        { "switched off", 0.0f, 0.8f, 0.5f },   // the engine is not reached at all
        { "intensity 0",  1.0f, 0.0f, 0.0f },   // the engine is reached but draws nothing
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        prepare (true, 48000.0, 512);
        setParameter ("mavelingEnabled", c.enabled);
        setParameter ("mavelingIntensity", c.intensity);

        auto block = makeSignal (2, 512, 3);
        const auto original = copyOf (block);
        const auto noiseBefore = EngineAccess::noiseSource (engine());

        process (block);

        EXPECT_TRUE (bitIdentical (block, original));
        EXPECT_EQ (EngineAccess::noiseSource (engine()), noiseBefore);
        EXPECT_EQ (engine().getIntensity(), c.engineIntensity);
        EXPECT_EQ (ProcessorTestAccess::currentEnabled (processor), c.enabled > 0.5f);
        EXPECT_EQ (ProcessorTestAccess::currentIntensity (processor), rawValue ("mavelingIntensity"));
        EXPECT_FLOAT_EQ (ProcessorTestAccess::currentIntensity (processor), c.intensity);
    }
}

TEST_F (ProcessorTest, CountsTheEffectAsOnOnlyAboveHalf)
{
    // Through the parameter, a bool snaps to 0 or 1; the raw value that processBlock reads
    // is set here directly to reach the threshold itself.
    struct Case { float raw; bool on; };

    // The threshold is strictly above 0.5: 0.5 itself and the float just below it count as off,
    // and the float just above it counts as on.
    const Case cases[] = {
        { 0.5f, false },
        { std::nextafter (0.5f, 1.0f), true },
        { std::nextafter (0.5f, 0.0f), false },
        { 0.0f, false },
        { 1.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("raw value " + juce::String (c.raw, 9));

        prepare (true, 44100.0, 128);
        processor.parameters.getRawParameterValue ("mavelingEnabled")->store (c.raw);

        const auto input = makeSignal (2, 128, 5);
        auto block = copyOf (input);
        process (block);

        EXPECT_EQ (ProcessorTestAccess::currentEnabled (processor), c.on);

        // When on, the engine's intensity is expected to be 0.5, the default intensity parameter
        // this test leaves alone.
        if (c.on)
            EXPECT_TRUE (bitIdentical (block, markedByEngine (input, 44100.0, 128, seed, 0.5f)));
        else
            EXPECT_TRUE (bitIdentical (block, input));
    }
}

TEST_F (ProcessorTest, StartsOnAtHalfIntensityAndMarksOfflineRendersSo)
{
    EXPECT_EQ (rawValue ("mavelingEnabled"), 1.0f);
    EXPECT_EQ (rawValue ("mavelingIntensity"), 0.5f);
    EXPECT_TRUE (ProcessorTestAccess::currentEnabled (processor));
    EXPECT_EQ (ProcessorTestAccess::currentIntensity (processor), 0.5f);

    prepare (true, 44100.0, 512);

    const auto input = makeSignal (2, 512, 6);
    auto block = copyOf (input);
    process (block);

    EXPECT_EQ (engine().getIntensity(), 0.5f);
    // The defaults alone are enough to mark an offline block: enabled and intensity 0.5.
    EXPECT_TRUE (bitIdentical (block, markedByEngine (input, 44100.0, 512, seed, 0.5f)));
}

TEST_F (ProcessorTest, MarksOfflineBlocksWithEachStageOnceOnEveryChannel)
{
    struct Case { const char* name; juce::AudioChannelSet layout; float intensity; int numSamples; };

    const Case cases[] = {
        { "stereo at 0.01",  juce::AudioChannelSet::stereo(), 0.01f, 512 },
        { "mono at 1",       juce::AudioChannelSet::mono(),   1.0f,  512 },
        { "stereo, a block below the prepared maximum", juce::AudioChannelSet::stereo(), 0.37f, 300 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The layout is set before prepare, so the engine is prepared for the channel count under
        // test.
        ASSERT_TRUE (processor.setBusesLayout (layoutOf (c.layout, c.layout)));
        prepare (true, 44100.0, 512);
        setParameter ("mavelingIntensity", c.intensity);

        const auto numChannels = c.layout.size();
        const auto input = makeSignal (numChannels, c.numSamples, 7);
        auto block = copyOf (input);
        const auto noiseBefore = EngineAccess::noiseSource (engine());

        process (block);

        // One draw per sample in the first and third stages, one per bin from 12 to 174
        // in the second, on every channel.
        EXPECT_EQ (drawsSince (noiseBefore), numChannels * (2 * c.numSamples + 163));
        // The expected block uses the raw intensity value rather than c.intensity, so it matches
        // the value the processor passes to the engine after normalization.
        EXPECT_TRUE (bitIdentical (block, markedByEngine (input, 44100.0, 512, seed, rawValue ("mavelingIntensity"))));
    }
}

TEST_F (ProcessorTest, LeavesTheMidiBufferAsItCame)
{
    for (const auto offline : { true, false })
    {
        prepare (offline, 44100.0, 256);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 90), 17);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 255);
        const auto before = midi;

        auto block = makeSignal (2, 256, 8);
        processor.processBlock (block, midi);

        // MIDI events must survive byte for byte in both modes, since the processor neither takes
        // nor makes MIDI.
        EXPECT_EQ (midi.data, before.data) << (offline ? "offline" : "real time");
    }
}

TEST_F (ProcessorTest, BypassedBlocksPassUnmarkedEvenOffline)
{
    prepare (true, 44100.0, 256);
    setParameter ("mavelingIntensity", 0.9f);

    auto block = makeSignal (2, 256, 9);
    const auto original = copyOf (block);
    const auto noiseBefore = EngineAccess::noiseSource (engine());
    juce::MidiBuffer midi;

    // The bypass path is called directly with intensity set to 0.9. The block, the noise and the
    // processor's current intensity, still 0.5, must all stay as before.
    processor.processBlockBypassed (block, midi);

    EXPECT_TRUE (bitIdentical (block, original));
    EXPECT_EQ (EngineAccess::noiseSource (engine()), noiseBefore);
    EXPECT_EQ (ProcessorTestAccess::currentIntensity (processor), 0.5f);
}

TEST_F (ProcessorTest, PrepareAndReleaseReachTheEngine)
{
    prepare (true, 96000.0, 700);
    EXPECT_EQ (engine().getSampleRate(), 96000.0);
    // At 96000 Hz the engine reports an FFT size of 1024. Its FFT data holds 2048 floats, twice
    // that size, and the band vectors hold 32 values.
    EXPECT_EQ (engine().getFftSize(), 1024);

    auto block = makeSignal (2, 700, 10);
    process (block);
    // Processing one block first makes the band energy non-zero, so the zeroing after
    // releaseResources can be observed.
    ASSERT_NE (engine().getBandEnergy(), std::vector<float> (32, 0.0f));

    const auto window = engine().getWindow();
    processor.releaseResources();

    EXPECT_EQ (engine().getBandEnergy(), std::vector<float> (32, 0.0f));
    EXPECT_EQ (engine().getBandGain(), std::vector<float> (32, 0.0f));
    EXPECT_EQ (engine().getFftData(), std::vector<float> (2048, 0.0f));
    // Releasing zeroes the analysis buffers but keeps the window, so a later prepare need not
    // rebuild it.
    EXPECT_EQ (engine().getWindow(), window);
}

TEST (ProcessorChannels, ClearsOutputChannelsThatHaveNoInput)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    struct Case { const char* name; juce::AudioChannelSet input; bool offline; };

    const Case cases[] = {
        { "mono in, real time", juce::AudioChannelSet::mono(),     false },
        { "mono in, offline",   juce::AudioChannelSet::mono(),     true },
        { "no input, offline",  juce::AudioChannelSet::disabled(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        AnyLayoutProcessor processor;
        ASSERT_TRUE (processor.setBusesLayout (layoutOf (c.input, juce::AudioChannelSet::stereo())));
        processor.setNonRealtime (c.offline);
        processor.prepareToPlay (44100.0, 256);
        EngineAccess::seed (ProcessorTestAccess::engine (processor), 17);

        auto block = makeSignal (2, 256, 11);
        auto expected = copyOf (block);

        // Output channels from the input's channel count up to 2 are cleared: only channel 1 for
        // mono input, and both channels when input is disabled.
        for (int channel = c.input.size(); channel < 2; ++channel)
            expected.clear (channel, 0, 256);

        // Offline, marking runs on the cleared block, so a cleared channel carries only what the
        // engine adds to silence.
        if (c.offline)
            expected = markedByEngine (expected, 44100.0, 256, 17, 0.5f);

        juce::MidiBuffer midi;
        processor.processBlock (block, midi);

        EXPECT_TRUE (bitIdentical (block, expected));
    }
}

TEST_F (ProcessorTest, ProcessBlockAllocatesNothing)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer owns the allocator in this build";

    struct Case { const char* name; bool offline; bool enabled; };

    const Case cases[] = {
        { "offline, marking", true,  true },
        { "offline, off",     true,  false },
        { "real time",        false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        prepare (c.offline, 48000.0, 1024);
        setParameter ("mavelingEnabled", c.enabled ? 1.0f : 0.0f);

        // The warm-up block runs before counting begins, so any allocation on first use falls
        // outside the measured calls.
        auto warmUp = makeSignal (2, 1024, 12);
        process (warmUp);

        // The block sizes include the prepared maximum, a single sample and odd sizes below it, so
        // a size-dependent path that allocates would be caught.
        for (const auto numSamples : { 1024, 1, 31, 100, 512 })
        {
            auto block = makeSignal (2, numSamples, 13);
            juce::MidiBuffer midi;

            ScopedAllocationCounter counter;
            processor.processBlock (block, midi);

            EXPECT_EQ (counter.getAllocations(), 0) << numSamples << " samples";
            EXPECT_EQ (counter.getReleases(), 0) << numSamples << " samples";
        }
    }
}

TEST_F (ProcessorTest, OutputStaysFiniteAtEverySampleRateAndBlockSize)
{
    setParameter ("mavelingIntensity", 1.0f);

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto maximumBlockSize : { 1, 7, 31, 32, 64, 100, 512, 1024, 4096 })
        {
            prepare (true, sampleRate, maximumBlockSize);

            // Three sizes per preparation: the maximum, half of it rounded up and 1. A maximum of
            // 7 gives blocks of 7, 4 and 1.
            for (const auto numSamples : { maximumBlockSize, (maximumBlockSize + 1) / 2, 1 })
            {
                SCOPED_TRACE (juce::String (sampleRate) + " Hz, prepared for " + juce::String (maximumBlockSize)
                              + ", block of " + juce::String (numSamples));

                // The loud block has amplitude 1.0 and the silent one is all zeros, covering the
                // loudest input and the case with no energy to analyse.
                auto loud = makeSignal (2, numSamples, (std::uint32_t) numSamples, 1.0f);
                juce::AudioBuffer<float> silent (2, numSamples);
                silent.clear();

                for (auto* block : { &loud, &silent })
                {
                    process (*block);
                    // ASSERT stops the whole test at the first non-finite block, so the trace
                    // names the exact rate and sizes.
                    ASSERT_TRUE (allFinite (*block));
                }
            }
        }
    }
}
