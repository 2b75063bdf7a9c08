#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

/** Saved-state bytes around a text given as raw bytes, which need not be valid UTF-8:
    "VC2!", the little-endian count, the text, and a zero byte if asked for. */
inline std::vector<std::uint8_t> envelopeAround (const std::string& textBytes, std::uint32_t count, bool finalZero = true)
{
    std::vector<std::uint8_t> bytes { 'V', 'C', '2', '!' };

    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back ((std::uint8_t) (count >> shift));

    bytes.insert (bytes.end(), textBytes.begin(), textBytes.end());

    if (finalZero)
        bytes.push_back (0);

    return bytes;
}

/** Builds saved-state bytes by hand: "VC2!", a little-endian count, the text, a zero byte.
    The count is the text's length in bytes unless one is given. */
struct StateEnvelope
{
    juce::String text;
    std::int64_t count = -1;
    bool finalZero = true;

    std::vector<std::uint8_t> toBytes() const
    {
        const auto utf8 = text.toStdString();
        return envelopeAround (utf8, (std::uint32_t) (count >= 0 ? count : (std::int64_t) utf8.size()), finalZero);
    }
};

/** The text of a saved state whose two PARAM values read as the given texts. */
inline juce::String stateText (const juce::String& enabledValue, const juce::String& intensityValue,
                               const juce::String& rootName = "VentrelPluginParams")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootName + ">"
           "<PARAM id=\"mavelingEnabled\" value=\"" + enabledValue + "\"/>"
           "<PARAM id=\"mavelingIntensity\" value=\"" + intensityValue + "\"/>"
           "</" + rootName + ">";
}
