#include "processor/PerturbationEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#if defined (__GNUC__)
 #define VENTREL_INLINE_ALL_CALLS __attribute__ ((noinline, flatten))
#else
 #define VENTREL_INLINE_ALL_CALLS
#endif

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int numChannels = 2;
    constexpr float intensity = 0.5f;

    // A stereo block of two tones per channel, one below and one inside the perturbed band,
    // peaking at 0.4.
    juce::AudioBuffer<float> makeProgrammeBlock (int numSamples)
    {
        juce::AudioBuffer<float> block (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto low = 220.0 * (channel + 1);
            const auto high = 3000.0 + 1000.0 * channel;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = (double) i / sampleRate;
                block.setSample (channel, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * low * t)
                                                       + 0.1 * std::sin (juce::MathConstants<double>::twoPi * high * t)));
            }
        }

        return block;
    }

    // Bins below half the FFT size whose frequency lies strictly between 1 kHz and 15 kHz,
    // worked out in single precision the way the engine does, so both sides draw alike.
    int countInBandBins (int fftSize)
    {
        auto count = 0;

        for (int j = 1; j < fftSize / 2; ++j)
        {
            const auto frequency = (float) sampleRate * (float) j / (float) fftSize;

            if (frequency > 1000.0f && frequency < 15000.0f)
                ++count;
        }

        return count;
    }

    // The floor's draws, with the distribution and the generator inlined into the loop: the
    // cheapest way to make them with the standard library's code, and one that does not move
    // when link-time inlining decides differently from one build to the next.
    VENTREL_INLINE_ALL_CALLS float sumOfDraws (std::normal_distribution<float>& noise,
                                               std::mt19937& randomEngine, int count)
    {
        auto sum = 0.0f;

        for (int i = 0; i < count; ++i)
            sum += noise (randomEngine);

        return sum;
    }

    // Items are samples summed over both channels; "realtime" is seconds of audio per second.
    void setThroughputCounters (benchmark::State& state, int blockSize)
    {
        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize * numChannels);
        state.counters["realtime"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                         benchmark::Counter::kIsIterationInvariantRate);
    }

    void engineProcess (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);

        PerturbationEngine engine;
        engine.prepare (sampleRate, blockSize);
        engine.setIntensity (intensity);

        const auto programme = makeProgrammeBlock (blockSize);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            // Fresh audio every block, as a host delivers it: marking the same block over and
            // over would let the spectral add-back grow it without bound. The copy is counted
            // against the engine.
            for (int channel = 0; channel < numChannels; ++channel)
                block.copyFrom (channel, 0, programme, channel, 0, blockSize);

            engine.process (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        setThroughputCounters (state, blockSize);
        state.counters["draws"] = (double) (numChannels * (2 * blockSize + countInBandBins (engine.getFftSize())));
    }

    // What the algorithm cannot do without on the same block: per channel, one normal draw for
    // every sample of the first and third stages and one for every in-band bin, then one forward
    // and one inverse real-only transform of the FFT size over a buffer twice that long.
    void algorithmFloor (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        const auto fftOrder = (int) std::ceil (std::log2 ((double) blockSize));

        juce::dsp::FFT fft (fftOrder);
        const auto fftSize = fft.getSize();
        const auto drawsPerChannel = 2 * blockSize + countInBandBins (fftSize);

        const auto programme = makeProgrammeBlock (blockSize);
        std::vector<float> fftData ((size_t) (2 * fftSize), 0.0f);

        for (int i = 0; i < std::min (blockSize, fftSize); ++i)
            fftData[(size_t) (2 * i)] = programme.getSample (0, i);

        std::mt19937 randomEngine;
        std::normal_distribution<float> noise { 0.0f, 0.001f };
        juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            for (int channel = 0; channel < numChannels; ++channel)
            {
                benchmark::DoNotOptimize (sumOfDraws (noise, randomEngine, drawsPerChannel));

                fft.performRealOnlyForwardTransform (fftData.data(), false);
                fft.performRealOnlyInverseTransform (fftData.data());
            }

            benchmark::ClobberMemory();
        }

        setThroughputCounters (state, blockSize);
        state.counters["draws"] = (double) (numChannels * drawsPerChannel);
    }
}

BENCHMARK (engineProcess)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (algorithmFloor)->Arg (64)->Arg (512)->Arg (4096);

BENCHMARK_MAIN();
