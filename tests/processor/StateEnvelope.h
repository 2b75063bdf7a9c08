#pragma once

#include "SavedStateBytes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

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
