#include "ReferenceMarking.h"
#include "TestAccess.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using Access = PerturbationEngineTestAccess;

namespace
{
    float unitInLastPlace (float value)
    {
        const auto magnitude = std::abs (value);
        return std::nextafter (magnitude, std::numeric_limits<float>::infinity()) - magnitude;
    }
}

TEST (SpectralPerturbation, PerturbsTheBinsStrictlyBetween1And15Kilohertz)
{
    // firstBin > lastBin: no bin is perturbed.
    struct Case { double sampleRate; int maximumBlockSize; int numSamples; int firstBin; int lastBin; };

    const Case cases[] = {
        { 44100.0,  512,  512, 12, 174 },
        { 44100.0, 1024, 1024, 24, 348 },
        { 48000.0,  512,  512, 11, 159 },   // bin 160 lies exactly at 15 kHz
        { 32000.0,  512,  512, 17, 239 },   // bin 16 lies exactly at 1 kHz
        {  1000.0,  512,  512,  1,   0 },
        { 20000.0,  512,  512, 26, 255 },   // bin 256 (N/2) lies inside the band but is never touched
        { 44100.0,    2,    2,  1,   0 },   // the smallest FFT has no bin between 0 and N/2
        { 44100.0,  512,  300, 12, 174 },   // a block shorter than the FFT
        { 44100.0,  256,  600,  6,  87 },   // a block longer than the FFT
    };

    std::uint32_t seed = 500;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, FFT for " + juce::String (c.maximumBlockSize)
                      + ", block of " + juce::String (c.numSamples));

        PerturbationEngine engine;
        engine.prepare (c.sampleRate, c.maximumBlockSize);
        Access::seed (engine, ++seed);
        engine.setIntensity (1.0f);

        const auto noiseBefore = Access::noiseSource (engine);
        ReferenceMarking reference (noiseBefore, c.sampleRate, engine.getFftSize(), 1.0f);

        auto block = makeSignal (2, c.numSamples, seed);
        auto expected = copyOf (block);

        Access::perturbSpectrum (engine, block);
        reference.perturbSpectrum (expected, c.firstBin, c.lastBin);

        const auto numBins = std::max (0, c.lastBin - c.firstBin + 1);
        EXPECT_EQ (countDraws (noiseBefore, Access::noiseSource (engine), 10000), 2 * numBins);
        EXPECT_TRUE (bitIdentical (block, expected));
    }
}

TEST (SpectralPerturbation, WithNoBinInTheBandAddsTheWindowedSquareShare)
{
    // At 1 kHz no bin lies inside the band, so the stage draws nothing and each sample i
    // below the smaller of n and N/2 gains window[i]^2 * s[i] * 0.1 * intensity / N.
    // The engine's output is set against the first and third stages computed alone; what
    // the second stage adds is the difference, up to the rounding of the two sums.
    struct Case { int fftSize; int numSamples; float intensity; };

    const Case cases[] = {
        {  512,  512, 1.0f },
        {  512,  300, 0.4f },   // between N/2 and N
        {  512,  100, 0.7f },   // below N/2, still with the 512-point window
        {  256,  600, 1.0f },   // longer than the FFT
        { 1024, 1024, 0.05f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("FFT of " + juce::String (c.fftSize) + ", block of " + juce::String (c.numSamples));

        PerturbationEngine engine;
        engine.prepare (1000.0, c.fftSize);
        Access::seed (engine, 8);
        engine.setIntensity (c.intensity);

        const auto input = makeSignal (2, c.numSamples, 12);
        auto block = copyOf (input);

        ReferenceMarking reference (Access::noiseSource (engine), 1000.0, c.fftSize, c.intensity);
        auto afterFirstStage = copyOf (input);
        reference.addMicroNoise (afterFirstStage);
        auto withoutSecondStage = copyOf (afterFirstStage);
        reference.addEnergyNoise (withoutSecondStage);

        engine.process (block);

        EXPECT_EQ (Access::noiseSource (engine), reference.noise) << "the second stage drew noise";

        const auto window = ReferenceMarking::hannWindow (c.fftSize);
        const auto peak = (double) afterFirstStage.getMagnitude (0, c.numSamples);
        const auto half = c.fftSize / 2;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < c.numSamples; ++i)
            {
                const auto s = (double) afterFirstStage.getSample (channel, i);
                const auto added = (double) block.getSample (channel, i) - (double) withoutSecondStage.getSample (channel, i);
                const auto share = i < half ? (double) window[(size_t) i] * window[(size_t) i] * s * 0.1 * c.intensity / c.fftSize
                                            : 0.0;
                // Two roundings of the sums, plus the transforms' own rounding, which is
                // relative to the block's largest value rather than to this sample.
                const auto tolerance = 2.0 * unitInLastPlace (block.getSample (channel, i))
                                     + 1.0e-5 * peak * 0.1 * c.intensity / c.fftSize;

                ASSERT_NEAR (added, share, tolerance) << "channel " << channel << " sample " << i;
            }
        }
    }
}

TEST (SpectralPerturbation, LeavesSilenceSilentButStillDrawsPerBin)
{
    PerturbationEngine engine;
    engine.prepare (44100.0, 512);
    engine.setIntensity (1.0f);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    const auto silence = copyOf (block);
    const auto noiseBefore = Access::noiseSource (engine);

    Access::perturbSpectrum (engine, block);

    EXPECT_TRUE (bitIdentical (block, silence));
    EXPECT_EQ (countDraws (noiseBefore, Access::noiseSource (engine), 10000), 2 * 163);
}

TEST (SpectralPerturbation, TouchesOnlyTheFirstHalfOfTheFftInALongBlock)
{
    PerturbationEngine engine;
    engine.prepare (44100.0, 256);
    engine.setIntensity (1.0f);

    const auto input = makeSignal (2, 600, 40);
    auto block = copyOf (input);

    Access::perturbSpectrum (engine, block);

    int changedInFirstHalf = 0;

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < 600; ++i)
        {
            const auto s = input.getSample (channel, i);
            const auto out = block.getSample (channel, i);

            if (i < 128)
                changedInFirstHalf += out != s ? 1 : 0;
            else if (i < 256)
                ASSERT_NEAR (out, s, 1.0e-8f) << "rounding residue only, channel " << channel << " sample " << i;
            else
                ASSERT_EQ (out, s) << "past the FFT, channel " << channel << " sample " << i;
        }
    }

    // All but the few samples where the window is close to 0.
    EXPECT_GT (changedInFirstHalf, 2 * 110);
}

TEST (SpectralPerturbation, DoesNothingOnAnEmptyBlockOrBeforePrepare)
{
    struct Case { const char* name; bool prepared; int numSamples; };

    for (const auto& c : { Case { "empty block", true, 0 }, Case { "not prepared", false, 512 } })
    {
        PerturbationEngine engine;

        if (c.prepared)
            engine.prepare (44100.0, 512);

        engine.setIntensity (1.0f);

        auto block = makeSignal (2, c.numSamples, 2);
        const auto original = copyOf (block);
        const auto noiseBefore = Access::noiseSource (engine);

        Access::perturbSpectrum (engine, block);

        EXPECT_TRUE (bitIdentical (block, original)) << c.name;
        EXPECT_EQ (Access::noiseSource (engine), noiseBefore) << c.name;
    }
}
