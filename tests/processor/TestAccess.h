#pragma once

#include "NoiseSource.h"
#include "processor/PerturbationEngine.h"
#include "processor/VentrelPluginAudioProcessor.h"

#include <cstdint>

/** Reaches into the engine: seeds its generator with a known value, copies or replaces its
    noise source, and runs a single stage on its own. */
struct PerturbationEngineTestAccess
{
    static void seed (PerturbationEngine& engine, std::uint32_t seed)
    {
        engine.randomEngine.seed (seed);
        engine.noise.reset();
    }

    static NoiseSource noiseSource (const PerturbationEngine& engine)
    {
        return { engine.randomEngine, engine.noise };
    }

    static void setDistribution (PerturbationEngine& engine, std::normal_distribution<float> distribution)
    {
        engine.noise = distribution;
    }

    static void addMicroNoise (PerturbationEngine& engine, juce::AudioBuffer<float>& buffer)      { engine.addMicroNoise (buffer); }
    static void perturbSpectrum (PerturbationEngine& engine, juce::AudioBuffer<float>& buffer)    { engine.perturbSpectrum (buffer); }
    static void addEnergyNoise (PerturbationEngine& engine, juce::AudioBuffer<float>& buffer)     { engine.addEnergyNoise (buffer); }
};

/** Reads the processor's record of the last block and reaches its engine. */
struct ProcessorTestAccess
{
    static bool currentEnabled (const VentrelPluginAudioProcessor& processor)      { return processor.currentEnabled.load(); }
    static float currentIntensity (const VentrelPluginAudioProcessor& processor)   { return processor.currentIntensity.load(); }
    static PerturbationEngine& engine (VentrelPluginAudioProcessor& processor)     { return processor.engine; }
};
