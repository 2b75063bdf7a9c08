/*
 * Checks how the processor saves and restores its state. Every save must equal the bytes a
 * StateEnvelope builds from the parameter XML. Every restore either applies the XML's values or,
 * for unreadable input, leaves the parameters as they were. The fixture reaches the processor only
 * through its two parameters: it sets them in real units and reads back the raw atomic values, so
 * each test sets values, saves or restores, then compares. Later tests feed bad headers, broken
 * XML, odd numbers, stray element names and invalid UTF-8 to pin which inputs are rejected,
 * clamped or kept.
 */
#include "StateEnvelope.h"
#include "TestAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
    // Copies the block's bytes into a vector so that whole saved states can be compared with
    // EXPECT_EQ and indexed byte by byte.
    std::vector<std::uint8_t> bytesOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const std::uint8_t*> (block.getData());
        return { data, data + block.getSize() };
    }

    // Assembles four bytes, lowest first: bytes 01 02 00 00 at the offset give 0x0201, which is
    // 513.
    std::uint32_t readLittleEndian (const std::vector<std::uint8_t>& bytes, size_t offset)
    {
        return (std::uint32_t) bytes[offset] | (std::uint32_t) bytes[offset + 1] << 8
             | (std::uint32_t) bytes[offset + 2] << 16 | (std::uint32_t) bytes[offset + 3] << 24;
    }
}

class ProcessorStateTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    VentrelPluginAudioProcessor processor;

    // Raw values in real units, with enabled as 0 or 1 and intensity from 0 to 1. Equality is
    // plain float comparison, so only bit-equal values match, and a NaN never matches.
    struct Values
    {
        float enabled, intensity;
        bool operator== (const Values& other) const    { return enabled == other.enabled && intensity == other.intensity; }
    };

    // The parameters take normalized values, so each real value goes through convertTo0to1 before
    // the host-notifying setter stores it where values() reads it.
    void setValues (Values values)
    {
        for (auto [id, value] : { std::pair { "mavelingEnabled", values.enabled }, std::pair { "mavelingIntensity", values.intensity } })
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }

    Values values()
    {
        return { processor.parameters.getRawParameterValue ("mavelingEnabled")->load(),
                 processor.parameters.getRawParameterValue ("mavelingIntensity")->load() };
    }

    std::vector<std::uint8_t> save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return bytesOf (block);
    }

    void restore (const std::vector<std::uint8_t>& bytes)
    {
        processor.setStateInformation (bytes.data(), (int) bytes.size());
    }
};

TEST_F (ProcessorStateTest, FreshProcessorSavesItsDefaultsInTheXmlEnvelope)
{
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VentrelPluginParams>"
                              "<PARAM id=\"mavelingEnabled\" value=\"1.0\"/>"
                              "<PARAM id=\"mavelingIntensity\" value=\"0.5\"/>"
                              "</VentrelPluginParams>";

    // The envelope holds four magic bytes, a little-endian count at offset 4, the text and a final
    // zero byte. The checks below therefore expect the count to be the size less 9, that is 4 + 4
    // + 1.
    const auto bytes = save();

    EXPECT_EQ (bytes, StateEnvelope { text }.toBytes());
    ASSERT_GT (bytes.size(), 9u);
    EXPECT_EQ (std::vector<std::uint8_t> (bytes.begin(), bytes.begin() + 4), (std::vector<std::uint8_t> { 0x56, 0x43, 0x32, 0x21 }));
    EXPECT_EQ (readLittleEndian (bytes, 4), bytes.size() - 9);
    EXPECT_EQ (bytes.back(), 0);
}

TEST_F (ProcessorStateTest, SavesTheCurrentValues)
{
    setValues ({ 0.0f, 0.25f });

    EXPECT_EQ (save(), StateEnvelope { stateText ("0.0", "0.25") }.toBytes());
}

TEST_F (ProcessorStateTest, RestoresWhatItSaved)
{
    setValues ({ 0.0f, 0.37f });
    const auto saved = save();
    const auto savedValues = values();

    setValues ({ 1.0f, 0.9f });
    // Guards that the second setValues really changed the values; without this, the restore below
    // could pass without doing anything.
    ASSERT_FALSE (values() == savedValues);

    restore (saved);

    EXPECT_EQ (values().enabled, 0.0f);
    // Intensity is compared within float tolerance because 0.37 goes through the normalized
    // conversion on its way in.
    EXPECT_FLOAT_EQ (values().intensity, 0.37f);
    EXPECT_TRUE (values() == savedValues);
    // Saving right after the restore must reproduce the saved bytes exactly, so a round trip
    // changes nothing in the stored text.
    EXPECT_EQ (save(), saved);
}

TEST_F (ProcessorStateTest, IgnoresUnreadableState)
{
    // Every malformed case below is derived from this one good envelope, so each differs from an
    // accepted state in one respect only.
    const auto good = StateEnvelope { stateText ("0.0", "0.25") };
    const auto goodBytes = good.toBytes();
    const auto textLength = (std::int64_t) good.text.getNumBytesAsUTF8();

    auto withMagic = [&] (const char* magic)
    {
        auto bytes = goodBytes;
        std::copy (magic, magic + 4, bytes.begin());
        return bytes;
    };

    // Replaces only the count field and keeps the good text, so the header disagrees with the body
    // and nothing else does.
    auto withCount = [&] (std::int64_t count)
    {
        auto envelope = good;
        envelope.count = count;
        return envelope.toBytes();
    };

    struct Case { const char* name; std::vector<std::uint8_t> bytes; };

    // Cutting 40 bytes through the count leaves XML without its end. The 22 dropped characters are
    // exactly the length of the closing tag. The top-bit case keeps the true length in the low 31
    // bits, so only that bit makes it differ.
    const Case cases[] = {
        { "no bytes",                     {} },
        { "magic and count only",         std::vector<std::uint8_t> (goodBytes.begin(), goodBytes.begin() + 8) },
        { "another magic",                withMagic ("VC1!") },
        { "magic in other case",          withMagic ("vc2!") },
        { "count of 0",                   withCount (0) },
        { "count with its top bit set",   withCount (0x80000000LL | textLength) },
        { "count of all ones",            withCount (0xffffffffLL) },
        { "count short of the text",      withCount (textLength - 40) },
        { "not XML",                      StateEnvelope { "ventrel mavel state" }.toBytes() },
        { "unclosed root element",        StateEnvelope { good.text.dropLastCharacters (22) }.toBytes() },
        { "another root element",         StateEnvelope { stateText ("0.0", "0.25", "OtherPluginParams") }.toBytes() },
        { "root element by a near name",  StateEnvelope { stateText ("0.0", "0.25", "VentrelPluginParam") }.toBytes() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Each case starts from enabled 1 and intensity 0.75, which the good text (0 and 0.25)
        // would change, so even a partial restore shows as a difference.
        setValues ({ 1.0f, 0.75f });
        const auto before = values();

        // The empty case hands over a null pointer with size 0 rather than the data pointer of an
        // empty vector.
        processor.setStateInformation (c.bytes.empty() ? nullptr : c.bytes.data(), (int) c.bytes.size());

        EXPECT_TRUE (values() == before);
    }
}

TEST_F (ProcessorStateTest, AcceptsStateThatIsReadableDespiteItsForm)
{
    const auto text = stateText ("0.0", "0.25");
    const auto textLength = (std::int64_t) text.getNumBytesAsUTF8();

    struct Case { const char* name; StateEnvelope envelope; };

    // A count past the text, including one covering the final zero, is accepted, and so is text
    // with no final zero. Root names also match in any letter case.
    const Case cases[] = {
        { "root element in lower case",     { stateText ("0.0", "0.25", "ventrelpluginparams") } },
        { "root element in upper case",     { stateText ("0.0", "0.25", "VENTRELPLUGINPARAMS") } },
        { "count past the end",             { text, textLength + 1000 } },
        { "count reaching the final zero",  { text, textLength + 1 } },
        { "no final zero",                  { text, -1, false } },
        { "parameters in the other order",  { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VentrelPluginParams>"
                                              "<PARAM id=\"mavelingIntensity\" value=\"0.25\"/>"
                                              "<PARAM id=\"mavelingEnabled\" value=\"0.0\"/></VentrelPluginParams>" } },
        { "no XML declaration, line breaks", { "<VentrelPluginParams>\n  <PARAM id=\"mavelingEnabled\" value=\"0\"/>\n"
                                              "  <PARAM id=\"mavelingIntensity\" value=\"0.25\"/>\n</VentrelPluginParams>\n" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        setValues ({ 1.0f, 0.75f });
        restore (c.envelope.toBytes());

        EXPECT_EQ (values().enabled, 0.0f);
        EXPECT_EQ (values().intensity, 0.25f);
    }
}

TEST_F (ProcessorStateTest, KeepsTheCurrentValueInPlaceOfNanAndClampsInfinity)
{
    // Each envelope holds one odd value; the other parameter's ordinary value is
    // restored beside it.
    struct Case { const char* enabledText; const char* intensityText; Values expected; };

    // A NaN keeps the value from before the restore: 0 for enabled, 0.75 for intensity. Infinities
    // and out-of-range numbers are clamped to the range ends. "1e39" lies beyond the largest
    // float, so it is expected to clamp to 1 as well.
    const Case cases[] = {
        { "1.0",  "nan",  { 1.0f, 0.75f } },
        { "1.0",  "-nan", { 1.0f, 0.75f } },
        { "1.0",  "NaN",  { 1.0f, 0.75f } },
        { "nan",  "0.2",  { 0.0f, 0.2f } },
        { "-nan", "0.2",  { 0.0f, 0.2f } },
        { "1.0",  "inf",  { 1.0f, 1.0f } },
        { "1.0",  "-inf", { 1.0f, 0.0f } },
        { "inf",  "0.2",  { 1.0f, 0.2f } },
        { "-inf", "0.2",  { 0.0f, 0.2f } },
        { "1.0",  "1e39", { 1.0f, 1.0f } },
        { "1.0",  "7",    { 1.0f, 1.0f } },
        { "1.0",  "-2",   { 1.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("enabled \"") + c.enabledText + "\", intensity \"" + c.intensityText + "\"");

        setValues ({ 0.0f, 0.75f });
        restore (StateEnvelope { stateText (c.enabledText, c.intensityText) }.toBytes());

        EXPECT_EQ (values().enabled, c.expected.enabled);
        EXPECT_FLOAT_EQ (values().intensity, c.expected.intensity);

        // Beyond the two expected values, the normalized value of each parameter must be finite,
        // so no NaN or infinity is left in the host-facing state.
        for (auto* parameter : processor.getParameters())
            EXPECT_TRUE (std::isfinite (parameter->getValue()));
    }
}

TEST_F (ProcessorStateTest, KeepsTheCurrentValueInPlaceOfNanWhateverTheElementName)
{
    // The store takes a value from any child of the root that carries a parameter's id.
    for (const auto* elementName : { "PARA", "Param", "Other" })
    {
        SCOPED_TRACE (elementName);

        setValues ({ 1.0f, 0.75f });
        // The nan element follows a valid PARAM for the same id. Expecting 0.75 rather than 0.25
        // requires the later element to decide the value and its NaN to fall back to the value
        // from before the restore.
        restore (StateEnvelope { juce::String ("<VentrelPluginParams><PARAM id=\"mavelingIntensity\" value=\"0.25\"/><")
                                 + elementName + " id=\"mavelingIntensity\" value=\"nan\"/></VentrelPluginParams>" }.toBytes());

        EXPECT_EQ (values().intensity, 0.75f);
    }
}

TEST_F (ProcessorStateTest, IgnoresStateWhoseTextIsNotValidUTF8)
{
    const auto smallest = smallestInvalidUTF8State();
    // Pins the smallest invalid state at exactly 31 bytes, so that case keeps the length it is
    // meant to probe.
    ASSERT_EQ (smallest.size(), 31u);

    setValues ({ 1.0f, 0.75f });
    restore (smallest);
    EXPECT_TRUE (values() == (Values { 1.0f, 0.75f }));

    for (const auto& state : invalidUTF8States())
    {
        SCOPED_TRACE (state.name);

        setValues ({ 1.0f, 0.75f });
        restore (state.withBytes (state.invalid));
        EXPECT_TRUE (values() == (Values { 1.0f, 0.75f })) << "invalid UTF-8 was restored";

        // A case with an empty validStandIn has no valid counterpart, so only the rejection of its
        // invalid bytes is checked.
        if (! state.validStandIn.empty())
        {
            restore (state.withBytes (state.validStandIn));
            // The same text with valid bytes must restore the values 0 and 0.25, which shows that
            // the invalid UTF-8 alone caused the rejection above.
            EXPECT_TRUE (values() == (Values { 0.0f, 0.25f })) << "the same text with valid UTF-8 was not restored";
        }
    }
}
