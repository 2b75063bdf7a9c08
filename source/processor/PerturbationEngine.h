#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <random>
#include <vector>

/** Marks a block of audio in place with three faint perturbations, applied one after
    the other to every channel: bounded Gaussian noise, a small magnitude-proportional
    perturbation of the spectrum between 1 kHz and 15 kHz, and Gaussian noise scaled by
    the energy of 32 time segments of the block.

    prepare() and reset() allocate and belong to the message thread; setIntensity() and
    process() belong to the audio thread and neither allocate nor lock. The caller keeps
    the two apart (the host never overlaps activation with block processing).
*/
#if defined (__GNUC__) || defined (__clang__)
 /** Inlines the noise draws into the stages' sample loops: the distribution's call costs
     more than its arithmetic there. */
 #define VENTREL_INLINE_DRAWS __attribute__ ((flatten))
#else
 #define VENTREL_INLINE_DRAWS
#endif

class PerturbationEngine
{
public:
    static constexpr int numEnergySegments = 32;

    PerturbationEngine();

    /** Builds the FFT, its work buffer and the Hann window for blocks of up to
        maximumBlockSize samples, then calls reset(). Sizes below 2 are treated as 2. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Zeroes the work buffers; the window, the FFT and the noise sequence stay. */
    void reset();

    /** Stores the value limited to 0..1. */
    void setIntensity (float newIntensity);

    /** Runs the three stages once each over the whole block, in place. */
    void process (juce::AudioBuffer<float>& buffer);

    double getSampleRate() const noexcept                { return sampleRate; }
    float getIntensity() const noexcept                  { return intensity; }
    int getFftOrder() const noexcept                     { return fftOrder; }
    int getFftSize() const noexcept                      { return fftSize; }
    bool hasFft() const noexcept                         { return fft != nullptr; }
    const std::vector<float>& getFftData() const noexcept    { return fftData; }
    const std::vector<float>& getWindow() const noexcept     { return window; }
    const std::vector<float>& getBandEnergy() const noexcept { return bandEnergy; }
    const std::vector<float>& getBandGain() const noexcept   { return bandGain; }

private:
    VENTREL_INLINE_DRAWS void addMicroNoise (juce::AudioBuffer<float>& buffer);
    VENTREL_INLINE_DRAWS void perturbSpectrum (juce::AudioBuffer<float>& buffer);
    VENTREL_INLINE_DRAWS void addEnergyNoise (juce::AudioBuffer<float>& buffer);

    double sampleRate = 44100.0;
    float intensity = 0.5f;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> fftData;
    std::vector<float> window;
    int fftOrder = 0;
    int fftSize = 0;
    std::mt19937 randomEngine;
    std::normal_distribution<float> noise { 0.0f, 0.001f };
    std::vector<float> bandEnergy = std::vector<float> (numEnergySegments, 0.0f);
    std::vector<float> bandGain = std::vector<float> (numEnergySegments, 0.0f);

    // Lets the unit tests seed and inspect the generator; the product never reseeds it.
    friend struct PerturbationEngineTestAccess;

    JUCE_DECLARE_NON_COPYABLE (PerturbationEngine)
};
