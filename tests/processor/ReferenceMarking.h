#pragma once

#include "NoiseSource.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

/** The marking written out plainly from its formulas, one sample and one bin at a time,
    drawing from its own copy of the engine's noise source. Given the same noise source,
    sample rate, FFT size and intensity as an engine, it must produce the engine's output
    bit for bit.

    An FFT size of 0 stands for an engine that has not been prepared, whose spectral stage
    does nothing. The intensity is taken as it is, already within 0..1.
*/
class ReferenceMarking
{
public:
    ReferenceMarking (NoiseSource noiseSource, double sampleRate, int fftSize, float intensity);

    /** The three stages, in order. */
    void process (juce::AudioBuffer<float>& buffer);

    void addMicroNoise (juce::AudioBuffer<float>& buffer);

    /** Perturbs the bins whose centre frequency lies strictly between 1 kHz and 15 kHz. */
    void perturbSpectrum (juce::AudioBuffer<float>& buffer);

    /** Perturbs the bins firstBin..lastBin (none when firstBin > lastBin) instead. */
    void perturbSpectrum (juce::AudioBuffer<float>& buffer, int firstBin, int lastBin);

    void addEnergyNoise (juce::AudioBuffer<float>& buffer);

    /** The symmetric Hann window of `size` points as the engine defines it, in single precision. */
    static std::vector<float> hannWindow (int size);

    NoiseSource noise;

    /** The last channel's segment energies and noise gains after addEnergyNoise. */
    std::array<float, 32> energies {};
    std::array<float, 32> gains {};

private:
    double sampleRate;
    int fftSize;
    float intensity;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    std::vector<float> work;
};
