/*
 * Runs the marking in three passes over a buffer, channel by channel: bounded additive noise,
 * small random offsets on the mid-band FFT bins of each channel's first fftSize samples, and noise
 * scaled by the energy of 32 segments. Every pass draws from the one noise member in a fixed
 * order, with channels in the outer loop and samples or bins in the inner loop. Because of this,
 * the sequence of draws is part of the result, and reordering any loop changes the output even
 * with the same seed. The constructor builds the FFT, window and work buffer only when fftSize is
 * positive. With 0 the spectral pass returns at once and draws nothing.
 */
#include "ReferenceMarking.h"

#include <algorithm>
#include <cmath>

ReferenceMarking::ReferenceMarking (NoiseSource noiseSource, double rate, int size, float newIntensity)
    : noise (noiseSource), sampleRate (rate), fftSize (size), intensity (newIntensity)
{
    if (fftSize > 0)
    {
        // order ends as the smallest value with 2^order >= fftSize; for fftSize 1024 the loop
        // stops at 10.
        int order = 0;

        while ((1 << order) < fftSize)
            ++order;

        fft = std::make_unique<juce::dsp::FFT> (order);
        window = hannWindow (fftSize);
        // Holds 2 * fftSize floats, the array size that JUCE's real-only transforms require.
        work.resize ((size_t) (2 * fftSize));
    }
}

std::vector<float> ReferenceMarking::hannWindow (int size)
{
    std::vector<float> values ((size_t) size);

    for (int i = 0; i < size; ++i)
    {
        // x runs from 0 to 2π across the points, so the window is symmetric. For size 5, x is 0,
        // π/2, π, 3π/2 and 2π, which gives 0, 0.5, 1, 0.5 and 0.
        const float x = (float) i * 6.2831855f / (float) (size - 1);
        values[(size_t) i] = (1.0f - std::cos (x)) * 0.5f;
    }

    return values;
}

void ReferenceMarking::process (juce::AudioBuffer<float>& buffer)
{
    // Each stage works on the previous stage's output and continues the same draw sequence, so the
    // order is fixed.
    addMicroNoise (buffer);
    perturbSpectrum (buffer);
    addEnergyNoise (buffer);
}

void ReferenceMarking::addMicroNoise (juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Each draw is scaled and then clamped, so no sample moves by more than 0.01 whatever
            // the intensity. The pass takes exactly channels × samples draws.
            const float v = std::clamp (noise.draw() * intensity, -0.01f, 0.01f);
            buffer.setSample (channel, i, v + buffer.getSample (channel, i));
        }
    }
}

void ReferenceMarking::perturbSpectrum (juce::AudioBuffer<float>& buffer)
{
    // Starting with firstBin > lastBin marks the range as empty. The first in-band bin found then
    // sets firstBin, and each later in-band bin moves lastBin.
    int firstBin = 1;
    int lastBin = 0;

    // Bin 0 and bin fftSize/2 are never considered. At 48000 Hz with fftSize 1024, bins are 46.875
    // Hz apart: bin 22 (1031.25 Hz) is the first in range, and bin 320 sits at exactly 15000 Hz
    // and is excluded, leaving lastBin 319.
    for (int bin = 1; bin < fftSize / 2; ++bin)
    {
        const float frequency = (float) sampleRate * (float) bin / (float) fftSize;

        if (frequency > 1000.0f && frequency < 15000.0f)
        {
            if (firstBin > lastBin)
                firstBin = bin;

            lastBin = bin;
        }
    }

    perturbSpectrum (buffer, firstBin, lastBin);
}

void ReferenceMarking::perturbSpectrum (juce::AudioBuffer<float>& buffer, int firstBin, int lastBin)
{
    const int n = buffer.getNumSamples();

    // An empty block or an unprepared marking returns before any draw, so the noise sequence is
    // not advanced.
    if (n == 0 || fftSize == 0)
        return;

    // Only the first m samples are windowed, transformed and changed. A block shorter than fftSize
    // leaves the rest of work at zero, and samples past fftSize are left as they are.
    const int m = std::min (n, fftSize);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        // Clearing work for each channel keeps the previous channel's spectrum out of this
        // channel's zero padding.
        std::fill (work.begin(), work.end(), 0.0f);

        for (int i = 0; i < m; ++i)
            work[(size_t) (2 * i)] = buffer.getSample (channel, i) * window[(size_t) i];

        fft->performRealOnlyForwardTransform (work.data(), false);

        for (int bin = firstBin; bin <= lastBin; ++bin)
        {
            float& re = work[(size_t) (2 * bin)];
            float& im = work[(size_t) (2 * bin + 1)];
            // Each bin gets an offset of length magnitude × 0.001 × intensity at angle draw × π,
            // with one draw per bin per channel. For example, magnitude 2 at intensity 0.5 gives
            // an offset of 0.001.
            const float magnitude = std::sqrt (im * im + re * re);
            const float amount = magnitude * 0.001f * intensity;
            const float angle = noise.draw() * 3.1415927f;
            re += std::cos (angle) * amount;
            im += std::sin (angle) * amount;
        }

        fft->performRealOnlyInverseTransform (work.data());

        // The inverse result is multiplied by the window, 1/fftSize, 0.1 and intensity, and then
        // added to the original sample. The pass therefore adds a scaled-down resynthesis rather
        // than replacing the signal.
        const float scale = 1.0f / (float) fftSize;

        for (int i = 0; i < m; ++i)
        {
            const float s = buffer.getSample (channel, i);
            buffer.setSample (channel, i, window[(size_t) i] * work[(size_t) (2 * i)] * scale * 0.1f * intensity + s);
        }
    }
}

void ReferenceMarking::addEnergyNoise (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();

    if (n == 0)
        return;

    // Integer division means trailing samples can fall outside every energy sum. For n = 100,
    // segLen is 3, the segments cover samples 0..95, and samples 96..99 are not summed.
    const int segLen = n / 32;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        for (int j = 0; j < 32; ++j)
        {
            float sum = 0.0f;

            for (int k = j * segLen; k < std::min ((j + 1) * segLen, n); ++k)
                sum += buffer.getSample (channel, k) * buffer.getSample (channel, k);

            // Blocks of fewer than 32 samples leave every segment empty: no energy, no noise.
            energies[(size_t) j] = segLen > 0 ? sum / (float) segLen : 0.0f;
            // Each gain is 1% of the segment's mean square, scaled by intensity.
            gains[(size_t) j] = energies[(size_t) j] * 0.01f * intensity;
        }

        for (int i = 0; i < n; ++i)
        {
            // The segment is chosen by proportion rather than by segLen, so trailing samples still
            // get a gain. For n = 100, i = 50 maps to segment 16 and i = 99 maps to segment 31.
            const int segment = std::clamp ((32 * i) / n, 0, 31);
            // All 32 energies are taken before this loop writes, so the added noise never feeds
            // back into its own gains. The loop takes one draw per sample.
            buffer.setSample (channel, i, noise.draw() * gains[(size_t) segment] + buffer.getSample (channel, i));
        }
    }
}
