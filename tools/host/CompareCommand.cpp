/*
 * Compares two WAV files for the compare command. runCompare reads both files through readWav, and
 * measure walks the samples the two buffers share to gather the peak and RMS difference, a count
 * of non-finite samples and whether the files are bit-identical. countText and levelText format
 * the report as one "key: value" line per fact on stdout. A difference in length or channel count
 * never throws: it shows up as "a vs b" counts and makes the files not bit-identical.
 */
#include "Commands.h"
#include "AudioFiles.h"

#include <iostream>

namespace
{
    // Result of measure. maximum and rms hold absolute sample differences, not decibels.
    // bitIdentical starts true, so any mismatch can only clear it.
    struct Difference
    {
        double maximum = 0.0;
        double rms = 0.0;
        int nonFiniteSamples = 0;
        bool bitIdentical = true;
    };

    /** Compares the samples that both buffers hold: the shorter length, the fewer channels. */
    Difference measure (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        Difference difference;
        const auto numChannels = std::min (a.getNumChannels(), b.getNumChannels());
        const auto numSamples = std::min (a.getNumSamples(), b.getNumSamples());
        double sumOfSquares = 0.0;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* x = a.getReadPointer (channel);
            const auto* y = b.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                // A NaN or infinity on either side is counted and skipped, so it cannot turn
                // maximum or the sum of squares into NaN. The sample still counts in the RMS
                // divisor below.
                if (! std::isfinite (x[i]) || ! std::isfinite (y[i]))
                {
                    ++difference.nonFiniteSamples;
                    difference.bitIdentical = false;
                    continue;
                }

                const auto delta = (double) y[i] - (double) x[i];
                difference.maximum = std::max (difference.maximum, std::abs (delta));
                sumOfSquares += delta * delta;
                // Compares the bytes, not the values: 0.0 against -0.0 gives a delta of 0 yet
                // still clears bitIdentical.
                difference.bitIdentical = difference.bitIdentical && std::memcmp (x + i, y + i, sizeof (float)) == 0;
            }
        }

        // Example: 2 channels of 48000 shared samples give a count of 96000. With no shared
        // samples the RMS stays 0 instead of dividing by zero.
        const auto count = (double) numChannels * (double) numSamples;
        difference.rms = count > 0.0 ? std::sqrt (sumOfSquares / count) : 0.0;
        // Files of different shape are never bit-identical, even when their shared part matches.
        difference.bitIdentical = difference.bitIdentical
                                  && a.getNumChannels() == b.getNumChannels()
                                  && a.getNumSamples() == b.getNumSamples();
        return difference;
    }

    juce::String countText (int a, int b)
    {
        // Example: 44100 and 48000 give "44100 vs 48000"; equal values print once.
        return a == b ? juce::String (a) : juce::String (a) + " vs " + juce::String (b);
    }

    juce::String levelText (double value)
    {
        // Example: 0.5 gives -6.0 dBFS. A difference of exactly 0 prints -inf instead of taking
        // log10 of zero.
        const auto decibels = value > 0.0 ? juce::String (20.0 * std::log10 (value), 1) : juce::String ("-inf");
        return juce::String (value, 9, false) + " (" + decibels + " dBFS)";
    }
}

int runCompare (Arguments& arguments)
{
    const auto fileA = Arguments::toFile (arguments.takePositional ("<a.wav>"));
    const auto fileB = Arguments::toFile (arguments.takePositional ("<b.wav>"));
    arguments.expectNothingLeft();

    const auto a = readWav (fileA);
    const auto b = readWav (fileB);
    const auto difference = measure (a.samples, b.samples);

    std::cout << "sample rate: " << countText ((int) a.sampleRate, (int) b.sampleRate) << '\n'
              << "samples: " << countText (a.samples.getNumSamples(), b.samples.getNumSamples()) << '\n'
              << "channels: " << countText (a.samples.getNumChannels(), b.samples.getNumChannels()) << '\n'
              << "max abs difference: " << levelText (difference.maximum) << '\n'
              << "rms difference: " << levelText (difference.rms) << '\n'
              << "non-finite samples: " << difference.nonFiniteSamples << '\n'
              << "bit-identical: " << (difference.bitIdentical ? "yes" : "no") << '\n';

    return ExitCode::success;
}
