/*
 * Writes a reproducible multi-channel test signal to a 32-bit float WAV for the generate command.
 * runGenerate parses the options and checks their bounds. makeTestSignal sums the fixed partials
 * with a little seeded noise and fades both ends, and writeFloatWav stores the result.
 */
#include "Commands.h"
#include "AudioFiles.h"

namespace
{
    /** Partials of the test signal: spread over the audible range so that every stage of an
        effect sees energy, at a moderate overall level.
    */
    struct Partial
    {
        double frequency;
        float amplitude;
    };

    // The amplitudes add up to 0.50; with the noise added, the peak can reach at most 0.51, well
    // below full scale.
    constexpr Partial partials[] { { 110.0, 0.20f }, { 440.0, 0.12f }, { 1250.0, 0.08f },
                                   { 3300.0, 0.05f }, { 7000.0, 0.03f }, { 11000.0, 0.02f } };

    constexpr float noiseAmplitude = 0.01f;
    constexpr double fadeSeconds = 0.01;

    /** A reproducible test signal: the same arguments always give the same samples. */
    juce::AudioBuffer<float> makeTestSignal (double seconds, double sampleRate, int numChannels)
    {
        const auto numSamples = (int) std::llround (seconds * sampleRate);
        // Example: 3 s at 48000 Hz gives 144000 samples and a fade of 480. For very short signals
        // the fade is capped at half the length and kept at least 1, so the divisions below never
        // divide by zero.
        const auto fadeLength = std::max (1, std::min (numSamples / 2, (int) (fadeSeconds * sampleRate)));
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        // The fixed seed, drawn in the same order on every run, is what makes equal arguments give
        // equal samples. Channels draw successive values, so their noise differs.
        juce::Random random (0x5eed);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = signal.getWritePointer (channel);
            // The partials are shifted by 0.7 radians per channel, so the channels are not copies
            // of each other.
            const auto phaseOffset = 0.7 * channel;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto time = i / sampleRate;
                auto value = noiseAmplitude * (2.0f * random.nextFloat() - 1.0f);

                for (const auto& partial : partials)
                    value += partial.amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * partial.frequency * time + phaseOffset);

                // A linear ramp in and out: sample 0 and the last sample are 0, and with a fade of
                // 480, sample 240 is scaled by 0.5.
                const auto fade = (float) std::min ({ 1.0, (double) i / fadeLength, (double) (numSamples - 1 - i) / fadeLength });
                samples[i] = value * fade;
            }
        }

        return signal;
    }
}

int runGenerate (Arguments& arguments)
{
    const auto seconds = Arguments::toDouble (arguments.takeOption ("--seconds", "3"), "--seconds");
    const auto sampleRate = Arguments::toInt (arguments.takeOption ("--rate", "48000"), "--rate", 8000);
    const auto numChannels = Arguments::toInt (arguments.takeOption ("--channels", "2"), "--channels", 1);
    const auto outputFile = Arguments::toFile (arguments.takePositional ("<out.wav>"));
    arguments.expectNothingLeft();

    // Both bounds are checked before any buffer is allocated, so an oversized request fails with
    // badArguments instead of allocating.
    if (seconds <= 0.0 || seconds > 600.0)
        throw CommandError { ExitCode::badArguments, "--seconds must be above 0 and at most 600" };

    if (numChannels > 8)
        throw CommandError { ExitCode::badArguments, "--channels must be at most 8" };

    writeFloatWav (outputFile, makeTestSignal (seconds, sampleRate, numChannels), sampleRate);
    return ExitCode::success;
}
