#include "PerturbationEngine.h"

#include <algorithm>
#include <cmath>

PerturbationEngine::PerturbationEngine()
{
    // The one seeding of the generator: every instance gets its own noise sequence,
    // and successive renders by one instance continue it.
    std::random_device entropy;
    randomEngine.seed (entropy());
}

void PerturbationEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;

    // A window of one point would divide by zero and log2 (0) has no value, so the
    // smallest FFT is two points, whatever maximum the host announces.
    const auto blockSize = std::max (2, maximumBlockSize);
    fftOrder = (int) std::ceil (std::log2 ((double) blockSize));
    fftSize = 1 << fftOrder;

    fft = std::make_unique<juce::dsp::FFT> (fftOrder);

    fftData.resize ((size_t) (2 * fftSize), 0.0f);
    window.resize ((size_t) fftSize);

    const auto lastIndex = (float) (fftSize - 1);

    for (int i = 0; i < fftSize; ++i)
    {
        const auto x = (float) i * 6.2831855f / lastIndex;
        window[(size_t) i] = (1.0f - std::cos (x)) * 0.5f;
    }

    reset();
}

void PerturbationEngine::reset()
{
    std::fill (bandEnergy.begin(), bandEnergy.end(), 0.0f);
    std::fill (bandGain.begin(), bandGain.end(), 0.0f);
    std::fill (fftData.begin(), fftData.end(), 0.0f);
}

void PerturbationEngine::setIntensity (float newIntensity)
{
    if (newIntensity < 0.0f)
        intensity = 0.0f;
    else if (newIntensity > 1.0f)
        intensity = 1.0f;
    else
        intensity = newIntensity;
}

void PerturbationEngine::process (juce::AudioBuffer<float>& buffer)
{
    if (! (intensity > 0.0f))
        return;

    addMicroNoise (buffer);
    perturbSpectrum (buffer);
    addEnergyNoise (buffer);
}

void PerturbationEngine::addMicroNoise (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    const auto scale = intensity;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            auto v = noise (randomEngine) * scale;

            if (v < -0.01f)
                v = -0.01f;
            else if (v > 0.01f)
                v = 0.01f;

            samples[i] = v + samples[i];
        }
    }
}

namespace
{
    /** The first sample i of a block of n samples for which (32 * i) / n equals segment. */
    int firstSampleOfSegment (int segment, int n)
    {
        return (int) (((juce::int64) segment * n + PerturbationEngine::numEnergySegments - 1)
                      / PerturbationEngine::numEnergySegments);
    }
}

void PerturbationEngine::addEnergyNoise (juce::AudioBuffer<float>& buffer)
{
    const auto n = buffer.getNumSamples();

    if (n == 0)
        return;

    const auto segLen = n / numEnergySegments;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int j = 0; j < numEnergySegments; ++j)
        {
            const auto begin = j * segLen;
            const auto end = std::min ((j + 1) * segLen, n);
            auto sum = 0.0f;

            for (int k = begin; k < end; ++k)
                sum += samples[k] * samples[k];

            // Blocks of fewer than 32 samples have empty segments: they carry no energy
            // and so no noise, rather than the NaN that 0 / 0 would spread over the block.
            bandEnergy[(size_t) j] = segLen > 0 ? sum / (float) segLen : 0.0f;
            bandGain[(size_t) j] = bandEnergy[(size_t) j] * 0.01f * intensity;
        }

        // Sample i takes the gain of segment (32 * i) / n: segment seg covers the samples
        // from ceil (seg * n / 32) up to ceil ((seg + 1) * n / 32), in ascending order.
        for (int seg = 0; seg < numEnergySegments; ++seg)
        {
            const auto gain = bandGain[(size_t) seg];
            const auto end = firstSampleOfSegment (seg + 1, n);

            for (int i = firstSampleOfSegment (seg, n); i < end; ++i)
                samples[i] = noise (randomEngine) * gain + samples[i];
        }
    }
}
