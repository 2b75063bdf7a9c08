#include "PerturbationEngine.h"

#include <algorithm>
#include <cmath>

// The second stage: each channel's windowed samples go through the real-only FFT in
// JUCE's interleaved pair layout, every bin strictly between 1 kHz and 15 kHz moves by
// a small vector proportional to its magnitude at a small random angle, and a faint
// share of the inverse transform is added back to the samples.
void PerturbationEngine::perturbSpectrum (juce::AudioBuffer<float>& buffer)
{
    const auto n = buffer.getNumSamples();
    const auto size = fftSize;

    if (n == 0 || fft == nullptr || size == 0)
        return;

    const auto m = std::min (n, size);
    const auto half = size / 2;
    auto* data = fftData.data();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < m; ++i)
        {
            data[2 * i] = samples[i] * window[(size_t) i];
            data[2 * i + 1] = 0.0f;
        }

        for (int i = n; i < size; ++i)
        {
            data[2 * i] = 0.0f;
            data[2 * i + 1] = 0.0f;
        }

        fft->performRealOnlyForwardTransform (data, false);

        for (int j = 1; j < half; ++j)
        {
            const auto frequency = (float) sampleRate * (float) j / (float) size;

            // The bin frequencies only grow with j, so the band ends at the first bin
            // that reaches 15 kHz.
            if (! (frequency < 15000.0f))
                break;

            if (! (frequency > 1000.0f))
                continue;

            auto& re = data[2 * j];
            auto& im = data[2 * j + 1];
            const auto magnitude = std::sqrt (im * im + re * re);
            const auto amount = magnitude * 0.001f * intensity;
            const auto angle = noise (randomEngine) * 3.1415927f;

            re += std::cos (angle) * amount;
            im += std::sin (angle) * amount;
        }

        fft->performRealOnlyInverseTransform (data);

        const auto scale = 1.0f / (float) size;

        for (int i = 0; i < m; ++i)
            samples[i] = window[(size_t) i] * data[2 * i] * scale * 0.1f * intensity + samples[i];
    }
}
