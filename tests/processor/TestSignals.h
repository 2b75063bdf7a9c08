/*
 * Buffer helpers for the processor tests: a deep copy, a seeded signal of two tones plus noise,
 * and two gtest predicates that check for bit-identical buffers and for non-finite samples.
 * makeSignal depends only on its arguments, so equal seeds and shapes give identical buffers. That
 * lets a run through an engine and a run through a reference start from exactly the same input and
 * be compared with bitIdentical.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

/** An independent copy of a buffer. */
inline juce::AudioBuffer<float> copyOf (const juce::AudioBuffer<float>& buffer)
{
    juce::AudioBuffer<float> copy;
    /* makeCopyOf gives the copy its own storage, so later writes to either buffer leave the other
       unchanged. */
    copy.makeCopyOf (buffer);
    return copy;
}

/** A reproducible test signal: two sines per channel, a different phase on each channel,
    and a little white noise, peaking a little below `amplitude`. */
inline juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, std::uint32_t seed, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    /* A fresh generator per call means the white noise depends only on the seed and the order of
       draws, channel by channel and sample by sample. */
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> white (-1.0f, 1.0f);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = (double) i;
            /* The tones reach at most 0.9 in magnitude and the noise at most 0.1 before scaling,
               so no sample exceeds amplitude. With the default 0.5, every sample lies within ±0.5.
               Each channel shifts the two sines by channel and 2 × channel radians. */
            const auto tone = 0.6 * std::sin (0.0817 * t + channel) + 0.3 * std::sin (0.4461 * t + 2 * channel);
            samples[i] = amplitude * (float) tone + amplitude * 0.1f * white (generator);
        }
    }

    return buffer;
}

/** Passes when both buffers have the same shape and the same bits in every sample. */
inline ::testing::AssertionResult bitIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    /* A shape mismatch is reported before any sample is compared, which also keeps the sample loop
       within both buffers. */
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return ::testing::AssertionFailure() << "shape " << actual.getNumChannels() << "x" << actual.getNumSamples()
                                             << " instead of " << expected.getNumChannels() << "x" << expected.getNumSamples();

    for (int channel = 0; channel < actual.getNumChannels(); ++channel)
    {
        for (int i = 0; i < actual.getNumSamples(); ++i)
        {
            const auto a = actual.getSample (channel, i);
            const auto e = expected.getSample (channel, i);

            /* memcmp compares bit patterns, unlike ==. So 0.0 and -0.0 count as different, and two
               NaNs with the same bits count as equal. */
            if (std::memcmp (&a, &e, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << channel << " sample " << i << ": "
                                                     << juce::String (a, 12) << " instead of " << juce::String (e, 12);
        }
    }

    return ::testing::AssertionSuccess();
}

/** Passes when no sample is NaN or infinite. */
inline ::testing::AssertionResult allFinite (const juce::AudioBuffer<float>& buffer)
{
    /* Stops at the first NaN or infinity and reports only that one. */
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return ::testing::AssertionFailure() << "channel " << channel << " sample " << i << " is "
                                                     << buffer.getSample (channel, i);

    return ::testing::AssertionSuccess();
}
