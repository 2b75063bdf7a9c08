#pragma once

#include "ExitCodes.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** A whole WAV file in memory. */
struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a WAV file whole; throws a CommandError (unreadableInput) if it cannot. */
AudioFile readWav (const juce::File& file);

/** Writes a new 32-bit float WAV file, replacing any file of that name; throws a CommandError
    (unwritableOutput) if it cannot.
*/
void writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate);
