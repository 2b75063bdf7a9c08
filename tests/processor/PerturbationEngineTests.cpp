/*
 * Checks PerturbationEngine against ReferenceMarking and against expectations computed inside the
 * tests. Engine state is reached both through public getters and through
 * PerturbationEngineTestAccess, which seeds the noise, replaces its distribution, reads the
 * NoiseSource and runs single stages. The first and third stages draw once per sample and are
 * replayed draw by draw. Draw counts come from countDraws, which compares a copied NoiseSource
 * with the engine's current one. The full test feeds several blocks in a row and requires
 * bit-identical output and equal noise state after each block.
 */
#include "ReferenceMarking.h"
#include "TestAccess.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using Access = PerturbationEngineTestAccess;

namespace
{
    // Allows up to 1 << 20 draws and returns -1 if the engine's noise state is not reached within
    // them.
    long totalDraws (const NoiseSource& before, const PerturbationEngine& engine)
    {
        return countDraws (before, Access::noiseSource (engine), 1 << 20);
    }
}

// Before prepare there is no FFT, the FFT data and window are empty, and the 32 band energies and
// gains are all zero.
TEST (PerturbationEngine, StartsUnpreparedWithItsInitialValues)
{
    PerturbationEngine engine;

    EXPECT_EQ (engine.getSampleRate(), 44100.0);
    EXPECT_EQ (engine.getIntensity(), 0.5f);
    EXPECT_FALSE (engine.hasFft());
    EXPECT_EQ (engine.getFftOrder(), 0);
    EXPECT_EQ (engine.getFftSize(), 0);
    EXPECT_TRUE (engine.getFftData().empty());
    EXPECT_TRUE (engine.getWindow().empty());
    EXPECT_EQ (engine.getBandEnergy(), std::vector<float> (32, 0.0f));
    EXPECT_EQ (engine.getBandGain(), std::vector<float> (32, 0.0f));
}

// Two engines built the same way start with different noise states, so each instance draws its own
// sequence.
TEST (PerturbationEngine, EachInstanceHasItsOwnNoiseSequence)
{
    PerturbationEngine first, second;

    EXPECT_NE (Access::noiseSource (first), Access::noiseSource (second));
}

// The FFT size is the smallest power of two of at least the block size, with order 1 as the
// minimum. For example, 480 gives order 9 and size 512, while 513 gives order 10 and size 1024;
// block sizes of 1 and 0 both give size 2.
TEST (PerturbationEngine, PrepareSizesTheFftForTheLargestBlock)
{
    struct Case { double sampleRate; int maximumBlockSize; int order; int size; };

    const Case cases[] = {
        { 44100.0, 512, 9, 512 },
        { 48000.0, 480, 9, 512 },
        { 44100.0, 513, 10, 1024 },
        { 96000.0, 4096, 12, 4096 },
        { 22050.0, 3, 2, 4 },
        { 44100.0, 2, 1, 2 },
        { 44100.0, 1, 1, 2 },     // a single-point window would divide by zero
        { 44100.0, 0, 1, 2 },     // log2 (0) has no value
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.maximumBlockSize) + " samples");

        PerturbationEngine engine;
        engine.prepare (c.sampleRate, c.maximumBlockSize);

        EXPECT_EQ (engine.getSampleRate(), c.sampleRate);
        EXPECT_EQ (engine.getFftOrder(), c.order);
        EXPECT_EQ (engine.getFftSize(), c.size);
        EXPECT_TRUE (engine.hasFft());
        // prepare leaves twice fftSize floats in the FFT data, all zero.
        EXPECT_EQ (engine.getFftData(), std::vector<float> ((size_t) (2 * c.size), 0.0f));
        EXPECT_EQ (engine.getWindow().size(), (size_t) c.size);
    }
}

TEST (PerturbationEngine, WindowIsTheSymmetricSinglePrecisionHannWindow)
{
    // A maximum block size of 1 yields a window of 2 points. Both points are 0, because the cosine
    // argument is 0 at the first point and 2π at the last.
    for (const auto maximumBlockSize : { 1, 4, 300, 512, 1024, 4096 })
    {
        PerturbationEngine engine;
        engine.prepare (44100.0, maximumBlockSize);

        const auto& window = engine.getWindow();
        const auto size = (int) window.size();
        SCOPED_TRACE ("window of " + juce::String (size) + " points");

        EXPECT_EQ (window, ReferenceMarking::hannWindow (size));
        EXPECT_EQ (window.front(), 0.0f);
        EXPECT_NEAR (window.back(), 0.0f, 1.0e-6f);

        for (int i = 0; i < size; ++i)
        {
            // The exact value is computed in double; the 2e-6 tolerance allows for float rounding
            // and also checks that the window is symmetric.
            const auto exact = 0.5 * (1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * i / (size - 1)));
            ASSERT_NEAR (window[(size_t) i], exact, 2.0e-6) << "point " << i;
            ASSERT_NEAR (window[(size_t) i], window[(size_t) (size - 1 - i)], 2.0e-6) << "point " << i;
        }
    }
}

TEST (PerturbationEngine, SetIntensityLimitsToZeroToOne)
{
    struct Case { float given; float stored; };

    // Values outside [0, 1] are clamped to the nearest end; values inside are stored unchanged.
    const Case cases[] = { { -0.3f, 0.0f }, { 1.7f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.37f, 0.37f } };

    for (const auto& c : cases)
    {
        PerturbationEngine engine;
        engine.setIntensity (c.given);
        EXPECT_EQ (engine.getIntensity(), c.stored) << "given " << c.given;
    }
}

TEST (PerturbationEngine, LeavesTheBlockAndTheNoiseAloneAtIntensityZeroOrWithoutSamples)
{
    struct Case { const char* name; bool prepared; float intensity; int numSamples; };

    // Intensity 0, whether given directly or reached by clamping -0.3, and empty blocks must leave
    // the block bit-identical and draw no noise, whether or not the engine is prepared.
    const Case cases[] = {
        { "intensity 0", true, 0.0f, 512 },
        { "intensity limited to 0", true, -0.3f, 512 },
        { "intensity 0, not prepared", false, 0.0f, 64 },
        { "empty block", true, 0.5f, 0 },
        { "empty block, not prepared", false, 1.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        PerturbationEngine engine;

        if (c.prepared)
            engine.prepare (44100.0, 512);

        engine.setIntensity (c.intensity);

        auto block = makeSignal (2, c.numSamples, 7);
        const auto original = copyOf (block);
        const auto noiseBefore = Access::noiseSource (engine);

        engine.process (block);

        EXPECT_TRUE (bitIdentical (block, original));
        EXPECT_EQ (Access::noiseSource (engine), noiseBefore);
    }
}

TEST (PerturbationEngine, FirstStageAddsAtMostOneHundredthToASample)
{
    // A wide distribution stands in for the rare large draw, so that many draws go past
    // the limit; the limit applies to the draw after scaling by the intensity.
    struct Case { float deviation; float intensity; };

    // With deviation 0.02 and intensity 1, the limit of 0.01 is half a deviation, so about 31% of
    // the 800 draws lie beyond it on each side. With 0.05 and 0.5, the scaled deviation is 0.025
    // and about 34% lie beyond it on each side. Both are far above the 50 the test requires.
    for (const auto c : { Case { 0.02f, 1.0f }, Case { 0.05f, 0.5f } })
    {
        PerturbationEngine engine;
        Access::seed (engine, 99);
        Access::setDistribution (engine, std::normal_distribution<float> (0.0f, c.deviation));
        engine.setIntensity (c.intensity);

        auto block = makeSignal (2, 400, 3);
        const auto original = copyOf (block);
        auto noise = Access::noiseSource (engine);

        Access::addMicroNoise (engine, block);

        int above = 0, below = 0;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                // The replay runs through all of channel 0 and then channel 1, one draw per
                // sample, matching the engine's order.
                const auto scaledDraw = noise.draw() * c.intensity;
                const auto s = original.getSample (channel, i);
                auto added = scaledDraw;

                if (scaledDraw > 0.01f)
                {
                    added = 0.01f;
                    ++above;
                }
                else if (scaledDraw < -0.01f)
                {
                    added = -0.01f;
                    ++below;
                }

                ASSERT_EQ (block.getSample (channel, i), added + s) << "channel " << channel << " sample " << i;
            }
        }

        EXPECT_GT (above, 50);
        EXPECT_GT (below, 50);
        // Equal noise state after the replay shows that the stage made exactly 800 draws.
        EXPECT_EQ (Access::noiseSource (engine), noise);
    }
}

TEST (PerturbationEngine, ThirdStageMapsSamplesToSegments)
{
    // Even energy segments are loud and odd ones quiet, so a sample given the wrong
    // segment's gain receives noise of a very different size. The samples after the
    // last whole segment are louder still: were they measured, segment 31 would show it.
    struct Case { int numSamples; int segLen; std::vector<std::pair<int, int>> sampleSegments; };

    const Case cases[] = {
        { 100, 3, { { 0, 0 }, { 2, 0 }, { 3, 0 }, { 4, 1 }, { 95, 30 }, { 96, 30 }, { 97, 31 }, { 99, 31 } } },
        { 64, 2, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 62, 31 }, { 63, 31 } } },
    };

    const auto intensity = 0.8f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numSamples) + " samples");

        juce::AudioBuffer<float> block (1, c.numSamples);

        for (int i = 0; i < c.numSamples; ++i)
        {
            // An energy segment is numSamples / 32 samples long, rounded down: 3 samples for 100
            // and 2 for 64.
            const auto energySegment = i / c.segLen;
            block.setSample (0, i, energySegment >= 32 ? 2.0f : (energySegment % 2 == 0 ? 0.9f : -0.05f));
        }

        const auto original = copyOf (block);

        PerturbationEngine engine;
        Access::seed (engine, 5);
        engine.setIntensity (intensity);
        auto noise = Access::noiseSource (engine);

        Access::addEnergyNoise (engine, block);

        const auto& energies = engine.getBandEnergy();
        const auto& gains = engine.getBandGain();

        for (int j = 0; j < 32; ++j)
        {
            const auto level = j % 2 == 0 ? 0.9f : 0.05f;
            // Each segment's energy is the mean square of its segLen samples, so 0.81 for loud
            // segments and 0.0025 for quiet ones, up to float rounding.
            EXPECT_FLOAT_EQ (energies[(size_t) j], level * level) << "segment " << j;
            // Exact equality holds only if the gain is the float product formed in this order.
            EXPECT_EQ (gains[(size_t) j], energies[(size_t) j] * 0.01f * intensity) << "segment " << j;
        }

        std::vector<float> draws;

        // One draw per sample on the single channel, in sample order.
        for (int i = 0; i < c.numSamples; ++i)
            draws.push_back (noise.draw());

        auto expectedWithGainOf = [&] (int i, int segment)
        {
            return draws[(size_t) i] * gains[(size_t) segment] + original.getSample (0, i);
        };

        // Gains map by 32 * i / numSamples, not by i / segLen. In the 100-sample case, sample 3
        // lies in quiet energy segment 1 but takes segment 0's gain, since 96 / 100 = 0. Samples
        // 96 to 99 were not measured, yet 97 maps to segment 31.
        for (const auto& [sample, segment] : c.sampleSegments)
            EXPECT_EQ (block.getSample (0, sample), expectedWithGainOf (sample, segment)) << "sample " << sample;

        for (int i = 0; i < c.numSamples; ++i)
            ASSERT_EQ (block.getSample (0, i), expectedWithGainOf (i, 32 * i / c.numSamples)) << "sample " << i;

        EXPECT_EQ (Access::noiseSource (engine), noise);
    }
}

// The engine is never prepared here, which shows the third stage works without an FFT.
TEST (PerturbationEngine, ThirdStageAddsNothingToSilence)
{
    for (const auto numSamples : { 64, 100, 512 })
    {
        PerturbationEngine engine;
        engine.setIntensity (1.0f);

        juce::AudioBuffer<float> block (2, numSamples);
        block.clear();
        const auto silence = copyOf (block);
        const auto noiseBefore = Access::noiseSource (engine);

        Access::addEnergyNoise (engine, block);

        EXPECT_TRUE (bitIdentical (block, silence)) << numSamples << " samples";
        EXPECT_EQ (engine.getBandGain(), std::vector<float> (32, 0.0f));
        // Silence gives zero energy and zero gain, but the stage still draws once per sample in
        // each channel.
        EXPECT_EQ (totalDraws (noiseBefore, engine), 2 * numSamples) << "one draw per sample, still";
    }
}

// Without prepare, the spectral stage is skipped. A reference built with FFT size 0 applies only
// the first and third stages, each drawing 2 × 256 times, for 1024 draws in total.
TEST (PerturbationEngine, BeforePrepareOnlyTheFirstAndThirdStagesAct)
{
    PerturbationEngine engine;
    Access::seed (engine, 11);
    engine.setIntensity (0.9f);

    auto block = makeSignal (2, 256, 21);
    auto expected = copyOf (block);
    const auto noiseBefore = Access::noiseSource (engine);

    ReferenceMarking reference (noiseBefore, 44100.0, 0, 0.9f);
    reference.addMicroNoise (expected);
    reference.addEnergyNoise (expected);

    engine.process (block);

    EXPECT_TRUE (bitIdentical (block, expected));
    EXPECT_EQ (totalDraws (noiseBefore, engine), 2 * 2 * 256);
}

TEST (PerturbationEngine, MarksExactlyAsTheFormulasSay)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        int maximumBlockSize;
        int fftSize;
        int numChannels;
        int numSamples;
        float intensity;
        float deviation;
    };

    // A deviation of 0.001 keeps almost every first-stage draw under the 0.01 limit, while 0.02
    // sends many draws past it. fftSize is the size prepare is expected to choose for each block
    // size.
    const Case cases[] = {
        { "44.1 kHz, full blocks",                    44100.0,  512,  512, 2,  512, 0.5f,  0.001f },
        { "48 kHz, FFT above the block size",         48000.0,  480,  512, 2,  480, 1.0f,  0.001f },
        { "block shorter than the prepared maximum",  44100.0, 1024, 1024, 2,  700, 0.3f,  0.001f },
        { "block longer than the FFT",                44100.0,  256,  256, 1,  600, 0.8f,  0.001f },
        { "96 kHz mono",                              96000.0,  100,  128, 1,  100, 0.01f, 0.001f },
        { "32 kHz",                                   32000.0,  512,  512, 2,  512, 0.7f,  0.001f },
        { "no bin inside the band",                    1000.0,  512,  512, 2,  512, 1.0f,  0.001f },
        { "fewer than 32 samples",                    44100.0,   64,   64, 2,   31, 0.5f,  0.001f },
        { "three channels",                           44100.0,  128,  128, 3,  128, 0.6f,  0.001f },
        { "draws beyond the first stage's limit",     44100.0,  512,  512, 2,  512, 1.0f,  0.02f },
    };

    std::uint32_t seed = 1000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        PerturbationEngine engine;
        engine.prepare (c.sampleRate, c.maximumBlockSize);
        Access::seed (engine, ++seed);
        Access::setDistribution (engine, std::normal_distribution<float> (0.0f, c.deviation));
        engine.setIntensity (c.intensity);

        ReferenceMarking reference (Access::noiseSource (engine), c.sampleRate, c.fftSize, c.intensity);

        // Several blocks in a row, so that the noise carries over between blocks.
        for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
        {
            // Each block gets its own signal seed, derived from the case seed and the block index.
            auto block = makeSignal (c.numChannels, c.numSamples, seed * 10 + (std::uint32_t) blockIndex);
            auto expected = copyOf (block);

            engine.process (block);
            reference.process (expected);

            ASSERT_TRUE (bitIdentical (block, expected)) << "block " << blockIndex;
            ASSERT_EQ (Access::noiseSource (engine), reference.noise) << "block " << blockIndex;
            // The band energies and gains must match the reference exactly after every block, not
            // only the output.
            EXPECT_EQ (engine.getBandEnergy(), std::vector<float> (reference.energies.begin(), reference.energies.end()));
            EXPECT_EQ (engine.getBandGain(), std::vector<float> (reference.gains.begin(), reference.gains.end()));
        }
    }
}

TEST (PerturbationEngine, ResetZeroesTheWorkBuffersButKeepsTheWindow)
{
    PerturbationEngine engine;
    engine.prepare (44100.0, 512);
    engine.setIntensity (1.0f);

    auto block = makeSignal (2, 512, 4);
    engine.process (block);

    const auto isZero = [] (float v) { return v == 0.0f; };
    // These checks make sure the buffers were non-zero before reset, so the zero checks afterwards
    // prove that reset cleared them.
    ASSERT_FALSE (std::all_of (engine.getBandEnergy().begin(), engine.getBandEnergy().end(), isZero));
    ASSERT_FALSE (std::all_of (engine.getBandGain().begin(), engine.getBandGain().end(), isZero));
    ASSERT_FALSE (std::all_of (engine.getFftData().begin(), engine.getFftData().end(), isZero));
    // A copy is taken, so it can be compared with the window after reset.
    const auto window = engine.getWindow();

    engine.reset();

    EXPECT_EQ (engine.getBandEnergy(), std::vector<float> (32, 0.0f));
    EXPECT_EQ (engine.getBandGain(), std::vector<float> (32, 0.0f));
    // 1024 floats, twice the FFT size of 512, all zeroed.
    EXPECT_EQ (engine.getFftData(), std::vector<float> (1024, 0.0f));
    EXPECT_EQ (engine.getWindow(), window);
    EXPECT_EQ (engine.getFftSize(), 512);
    EXPECT_TRUE (engine.hasFft());
    EXPECT_EQ (engine.getIntensity(), 1.0f);
    EXPECT_EQ (engine.getSampleRate(), 44100.0);
}

// Resetting the engine, or preparing it again at another rate and size, must leave the noise state
// untouched. A restarted engine therefore keeps producing output bit-identical to an uninterrupted
// one.
TEST (PerturbationEngine, ResetAndPrepareContinueTheNoiseSequence)
{
    PerturbationEngine restarted, uninterrupted;

    for (auto* engine : { &restarted, &uninterrupted })
    {
        engine->prepare (48000.0, 256);
        Access::seed (*engine, 77);
        engine->setIntensity (0.6f);
    }

    for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
    {
        auto first = makeSignal (2, 256, 30 + (std::uint32_t) blockIndex);
        auto second = copyOf (first);

        restarted.process (first);
        uninterrupted.process (second);
        ASSERT_TRUE (bitIdentical (first, second)) << "block " << blockIndex;

        const auto noiseBefore = Access::noiseSource (restarted);
        restarted.reset();
        EXPECT_EQ (Access::noiseSource (restarted), noiseBefore);
        restarted.prepare (96000.0, 1024);
        EXPECT_EQ (Access::noiseSource (restarted), noiseBefore);
        // Preparing again at the original settings means the next block runs under the same FFT as
        // the uninterrupted engine.
        restarted.prepare (48000.0, 256);
        EXPECT_EQ (Access::noiseSource (restarted), noiseBefore);
    }
}

TEST (PerturbationEngine, BlocksOfFewerThan32SamplesStayFinite)
{
    // Such blocks have no whole energy segment: the third stage still draws once per
    // sample but adds nothing.
    struct Preparation { double sampleRate; int maximumBlockSize; int fftSize; };

    // Maximum block sizes of 1 and 0 both lead to an FFT of size 2.
    for (const auto preparation : { Preparation { 44100.0, 512, 512 }, Preparation { 44100.0, 1, 2 }, Preparation { 48000.0, 0, 2 } })
    {
        PerturbationEngine engine;
        engine.prepare (preparation.sampleRate, preparation.maximumBlockSize);
        Access::seed (engine, 3);
        engine.setIntensity (1.0f);
        ReferenceMarking reference (Access::noiseSource (engine), preparation.sampleRate, preparation.fftSize, 1.0f);

        // The reference runs alongside the engine over all 31 block sizes, so the noise state
        // carries over between blocks here too.
        for (int numSamples = 1; numSamples < 32; ++numSamples)
        {
            SCOPED_TRACE ("prepared for " + juce::String (preparation.maximumBlockSize) + ", block of " + juce::String (numSamples));

            auto block = makeSignal (2, numSamples, (std::uint32_t) numSamples);
            auto expected = copyOf (block);

            engine.process (block);
            reference.process (expected);

            ASSERT_TRUE (allFinite (block));
            ASSERT_TRUE (bitIdentical (block, expected));
            // With fewer than 32 samples the segment length is 0, so every band gain stays zero.
            ASSERT_EQ (engine.getBandGain(), std::vector<float> (32, 0.0f));
        }
    }
}
