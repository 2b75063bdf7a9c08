/*
 * Runs a seeded stream of damaged saved states through setStateInformation and checks that every
 * parameter stays within range afterwards. A Damage generator builds each variant from one good
 * state, using StateEnvelope to wrap the text into bytes. Some variants are raw byte damage:
 * random bytes, flipped bits, truncation or a changed leading byte. Others edit the XML text or
 * declare a different count. After each restore, rangeProblem inspects the processor; some
 * iterations also save and reload the state or process audio, and the first failure is reported
 * with its bytes in base64.
 */
#include "StateEnvelope.h"
#include "TestAccess.h"
#include "TestSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    /** Why the processor's parameters are not where they may be, or nothing when they are. */
    juce::String rangeProblem (VentrelPluginAudioProcessor& processor)
    {
        // Both parameters are read as raw values. enabled must be exactly 0 or 1, and intensity
        // must lie in [0, 1]. The checks are written as negated ranges so that NaN fails them,
        // because every comparison with NaN is false.
        const auto enabled = processor.parameters.getRawParameterValue ("mavelingEnabled")->load();
        const auto intensity = processor.parameters.getRawParameterValue ("mavelingIntensity")->load();

        if (! (enabled == 0.0f || enabled == 1.0f))
            return "enabled is " + juce::String (enabled);

        if (! (intensity >= 0.0f && intensity <= 1.0f))
            return "intensity is " + juce::String (intensity);

        // Every parameter's normalised value must also lie in [0, 1]; the first one outside that
        // range is named in the report.
        for (auto* parameter : processor.getParameters())
            if (! (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f))
                return parameter->getName (100) + " is " + juce::String (parameter->getValue()) + " normalised";

        return {};
    }

    // Texts for a value attribute: spellings of NaN and infinity, values beyond float range,
    // values just outside [0, 1], numbers in unusual forms, non-numbers, and the empty string.
    const char* const valueTexts[] = {
        "nan", "-nan", "NaN", "+nan", "nan(123)", " nan", "inf", "-inf", "+inf", "INF", "infinity",
        "1e39", "-1e39", "1e308", "-1e308", "3.4028235e38", "1e-45", "-1e-45", "-0", "0", "1", "0.5",
        "0.999", "1.0000001", "-0.0001", "2", "-5", "abc", "", "  0.3", "0x1p-2", "0.0.0", "1e", "e5", "-", ".",
    };

    // Texts for an id attribute: the two real ids, the same ids in the wrong case, the empty
    // string, and other names.
    const char* const idTexts[] = {
        "mavelingEnabled", "mavelingIntensity", "MAVELINGENABLED", "mavelingintensity", "", "PARAM", "x",
    };

    /** Makes damaged variants of a good saved state, each one drawn from a seeded generator
        so that a failing iteration can be replayed. */
    class Damage
    {
    public:
        // The whole damage sequence depends only on the seed and the good text, so a given seed
        // always yields the same iterations.
        Damage (std::uint32_t seed, const juce::String& goodText) : random (seed), text (goodText) {}

        Bytes next (juce::String& description)
        {
            // Chooses one of seven kinds of damage, each about equally likely. The default case
            // combines damaged text with a different count.
            switch (pick (7))
            {
                case 0:  description = "random bytes";          return randomBytes();
                case 1:  description = "flipped bits";          return flipBits (StateEnvelope { text }.toBytes());
                case 2:  description = "truncated";             return truncate (StateEnvelope { text }.toBytes());
                case 3:  description = "another count";         return withCount (text);
                case 4:  description = "another magic byte";    return withMagicByte (StateEnvelope { text }.toBytes());
                case 5:  description = "damaged text";          return StateEnvelope { damageText (text) }.toBytes();
                default: description = "damaged text, count";   return withCount (damageText (text));
            }
        }

    private:
        std::mt19937 random;
        juce::String text;

        // Returns a value from 0 to count - 1. count must be positive, because the remainder is
        // taken by count.
        int pick (int count)    { return (int) (random() % (std::uint32_t) count); }

        // Keeps the low 8 bits of a single draw.
        std::uint8_t randomByte()    { return (std::uint8_t) random(); }

        Bytes randomBytes()
        {
            // Produces 0 to 63 random bytes. Half of the results also get four fixed leading
            // bytes, giving 4 to 67 bytes in all.
            Bytes bytes ((size_t) pick (64));

            for (auto& byte : bytes)
                byte = randomByte();

            if (pick (2) == 0)
                bytes.insert (bytes.begin(), { 'V', 'C', '2', '!' });

            return bytes;
        }

        Bytes flipBits (Bytes bytes)
        {
            // Flips 1 to 4 bits, each in a randomly chosen byte. If the same bit is picked twice,
            // the second flip undoes the first.
            for (int flips = 1 + pick (4); flips > 0; --flips)
                bytes[(size_t) pick ((int) bytes.size())] ^= (std::uint8_t) (1 << pick (8));

            return bytes;
        }

        Bytes truncate (Bytes bytes)
        {
            // Keeps 0 to size - 1 bytes, so at least one byte is always lost.
            bytes.resize ((size_t) pick ((int) bytes.size()));
            return bytes;
        }

        Bytes withCount (const juce::String& stateText)
        {
            const auto length = (std::int64_t) stateText.getNumBytesAsUTF8();
            // Counts around the true UTF-8 length, plus a random value and values at and beyond
            // the 32-bit boundaries. For example, for a 900-byte text the choices are 0, 1, 899,
            // 901, 902, a random draw, 0x7fffffff, 0x80000900 and 0xffffffff.
            const std::int64_t counts[] = { 0, 1, length - 1, length + 1, length + 2, (std::int64_t) random(), 0x7fffffff,
                                            0x80000000LL + length, 0xffffffffLL };

            // Wraps the text with the chosen count; the third argument is set by a coin flip.
            return StateEnvelope { stateText, counts[pick ((int) std::size (counts))], pick (2) == 0 }.toBytes();
        }

        Bytes withMagicByte (Bytes bytes)
        {
            // Overwrites one of the first four bytes with a random byte, which may happen to equal
            // the old one.
            bytes[(size_t) pick (4)] = randomByte();
            return bytes;
        }

        juce::String damageText (juce::String damaged)
        {
            // Applies 1 to 3 edits, each on top of the previous one, so they can combine.
            for (int changes = 1 + pick (3); changes > 0; --changes)
            {
                switch (pick (7))
                {
                    case 0:  damaged = replaceQuoted (damaged, "value=\"", valueTexts[pick ((int) std::size (valueTexts))]); break;
                    case 1:  damaged = replaceQuoted (damaged, "id=\"", idTexts[pick ((int) std::size (idTexts))]); break;
                    // Inserts a second mavelingIntensity element, with one of the value texts,
                    // just before the first "</".
                    case 2:  damaged = damaged.replaceFirstOccurrenceOf ("</", "<PARAM id=\"mavelingIntensity\" value=\""
                                                                            + juce::String (valueTexts[pick ((int) std::size (valueTexts))]) + "\"/></"); break;
                    case 3:  damaged = removeElement (damaged); break;
                    // Renames every occurrence of VentrelPluginParams, either by changing the case
                    // of its first letter or by cutting its end.
                    case 4:  damaged = damaged.replace ("VentrelPluginParams", pick (2) == 0 ? "ventrelPluginParams" : "VentrelPlugin"); break;
                    case 5:  damaged = insertCharacter (damaged); break;
                    default: damaged = removeRange (damaged); break;
                }
            }

            return damaged;
        }

        /** Replaces the quoted text after one randomly chosen occurrence of `opening`. */
        juce::String replaceQuoted (const juce::String& source, const juce::String& opening, const juce::String& replacement)
        {
            juce::Array<int> starts;

            // Records where each quoted text begins. For source `a id="x" id="yz"` and opening
            // `id="`, the starts are 6 and 13.
            for (auto index = source.indexOf (opening); index >= 0; index = source.indexOf (index + 1, opening))
                starts.add (index + opening.length());

            if (starts.isEmpty())
                return source;

            const auto start = starts[pick (starts.size())];
            const auto end = source.indexOfChar (start, '"');

            // Replaces everything up to the next quote. Continuing the example, choosing start 13
            // with replacement "q" gives `a id="x" id="q"`. If no closing quote follows, the
            // source is returned unchanged.
            return end < 0 ? source : source.substring (0, start) + replacement + source.substring (end);
        }

        juce::String removeElement (const juce::String& source)
        {
            // Removes one of the two PARAM elements, from its opening `<PARAM` through the first
            // "/>" after it. If either marker is missing, the text is returned unchanged.
            const auto start = source.indexOf (pick (2) == 0 ? "<PARAM id=\"mavelingEnabled\"" : "<PARAM id=\"mavelingIntensity\"");
            const auto end = source.indexOf (start + 1, "/>");
            return start < 0 || end < 0 ? source : source.substring (0, start) + source.substring (end + 2);
        }

        juce::String insertCharacter (const juce::String& source)
        {
            // The list includes markup characters, whitespace, plain characters, and three
            // non-ASCII characters that take more than one byte in UTF-8.
            const juce::juce_wchar characters[] = { '<', '>', '"', '/', '&', '=', ' ', '\n', 'x', '0', 0xe9, 0x20ac, 0x1f600 };
            // The position runs from 0 to length inclusive, so a character can also be appended at
            // the end.
            const auto position = pick (source.length() + 1);
            return source.substring (0, position) + juce::String::charToString (characters[pick ((int) std::size (characters))])
                 + source.substring (position);
        }

        juce::String removeRange (const juce::String& source)
        {
            const auto start = pick (source.length() + 1);
            // Cuts out 1 to 12 characters starting at a random position.
            return source.substring (0, start) + source.substring (start + 1 + pick (12));
        }
    };
}

TEST (DamagedState, NeverLeavesAParameterOutOfRange)
{
    // A fixed seed: a failure names its iteration and shows its bytes.
    constexpr std::uint32_t seed = 0x5eed2024;
    // Each iteration restores the good state once and a damaged state once, so the run makes
    // 600000 restores.
    constexpr int iterations = 300000;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // reader starts fresh for every reload, so a saved state is judged without any values the
    // first processor still held.
    VentrelPluginAudioProcessor processor, reader;

    // Preparing the processor allows processBlock to be called later in the loop.
    processor.setNonRealtime (true);
    processor.prepareToPlay (44100.0, 64);

    auto* enabled = processor.parameters.getRawParameterValue ("mavelingEnabled");
    auto* intensity = processor.parameters.getRawParameterValue ("mavelingIntensity");

    // The good state is saved with intensity set to 0.25.
    processor.parameters.getParameter ("mavelingIntensity")->setValueNotifyingHost (0.25f);
    juce::MemoryBlock good;
    processor.getStateInformation (good);
    // Decodes the good state's bytes without the first 8 and without the last one; the assertion
    // checks that what remains is XML text.
    const auto goodText = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8, (int) good.getSize() - 9);
    ASSERT_TRUE (goodText.startsWith ("<?xml"));

    Damage damage (seed, goodText);
    juce::String description;

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        // Every iteration starts from the good state, so a failure replays from its own bytes.
        processor.setStateInformation (good.getData(), (int) good.getSize());

        // The generator is not reset between iterations, so an iteration depends on the ones
        // before it. The failure report therefore includes the damaged bytes themselves.
        const auto bytes = damage.next (description);
        processor.setStateInformation (bytes.data(), (int) bytes.size());

        // The values are read before any save or processing, so the report shows what the damaged
        // state left behind.
        const auto enabledValue = enabled->load();
        const auto intensityValue = intensity->load();
        auto problem = rangeProblem (processor);

        // Whatever was restored saves as state that restores within range again.
        if (problem.isEmpty() && iteration % 8 == 0)
        {
            // Runs every 8th iteration only, to limit the cost of saving and reloading.
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            reader.setStateInformation (saved.getData(), (int) saved.getSize());

            if (const auto readerProblem = rangeProblem (reader); readerProblem.isNotEmpty())
                problem = "saved again and read back, " + readerProblem;
        }

        // Every 16th iteration, a 2-channel, 64-sample block seeded by the iteration number is
        // processed, and its output must be finite.
        if (problem.isEmpty() && iteration % 16 == 0)
        {
            auto block = makeSignal (2, 64, (std::uint32_t) iteration);
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);

            if (! allFinite (block))
                problem = "a processed block that is not finite";
        }

        if (problem.isNotEmpty())
        {
            // Decodes the bytes from offset 8 onwards for the report. Inputs of 8 bytes or fewer
            // show an empty text.
            const auto textAfterCount = bytes.size() > 8 ? juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes.data()) + 8,
                                                                                     (int) bytes.size() - 8)
                                                         : juce::String();

            ADD_FAILURE() << "seed " << seed << ", iteration " << iteration << " (" << description << "): " << problem
                          << "; enabled " << enabledValue << ", intensity " << intensityValue << "; " << bytes.size()
                          << " bytes (base64) " << juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding()
                          << ", text after the count: " << textAfterCount.quoted();
            // Stops at the first failure, so the report covers exactly one iteration.
            break;
        }
    }
}
