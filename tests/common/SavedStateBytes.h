#pragma once

// Saved-state bytes built by hand, shared by the processor's tests, which restore them
// in-process, and the end-to-end tests, which hand them to the built module through vsthost.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/** "VC2!", the count as a little-endian 32-bit value, the text as raw bytes (which need not be
    valid UTF-8), and a zero byte if asked for. */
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

/** The smallest state whose text is not valid UTF-8 (31 bytes): a count of 23, the root's
    opening tag, the lead byte of a four-byte sequence with nothing after it, and the zero byte. */
inline std::vector<std::uint8_t> smallestInvalidUTF8State()
{
    return envelopeAround ("<VentrelPluginParams>\xF3", 23);
}

/** A state text that would switch marking off and set the intensity to 0.25, with bytes that
    are not valid UTF-8 where '@' stands. With a valid stand-in in their place the same text is
    restored, unless the stand-in is empty: the text is then cut short and unreadable anyway. */
struct InvalidUTF8State
{
    const char* name;
    std::string text;
    std::string invalid;
    std::string validStandIn;

    std::vector<std::uint8_t> withBytes (const std::string& bytes) const
    {
        std::string filled;

        for (auto character : text)
            filled += character == '@' ? bytes : std::string (1, character);

        return envelopeAround (filled, (std::uint32_t) filled.size());
    }
};

inline std::vector<InvalidUTF8State> invalidUTF8States()
{
    const std::string opening = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VentrelPluginParams>";
    const std::string enabled = "<PARAM id=\"mavelingEnabled\" value=\"0.0\"/>";
    const std::string intensity = "<PARAM id=\"mavelingIntensity\" value=\"0.25\"/>";
    const std::string closing = "</VentrelPluginParams>";
    const std::string whole = opening + enabled + intensity + closing;
    const std::string intensityWithAt = "<PARAM id=\"mavelingIntensity\" value=\"0.25@\"/>";

    // Two-, three- and four-byte characters: valid UTF-8 that a saved project may well hold.
    const std::string multiByte = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::string cutShort;

    return {
        { "four-byte lead at the end",                 whole + "@",                                      "\xF3",                     multiByte },
        { "three-byte sequence cut at the end",        whole + "@",                                      "\xE2\x82",                 multiByte },
        { "lone two-byte lead after a PARAM element",  opening + enabled + "@",                          "\xC3",                     cutShort },
        { "cut sequence inside a value",               opening + enabled + intensityWithAt + closing,    "\xE2\x82",                 multiByte },
        { "lead byte inside a tag name",               opening + enabled + "<PARAM@ id=\"mavelingIntensity\" value=\"0.25\"/>" + closing,
                                                                                                         "\xC3",                     "X" },
        { "stray continuation bytes between elements", opening + enabled + "@" + intensity + closing,    "\x80\xBF",                 multiByte },
        { "stray continuation byte inside a value",    opening + "<PARAM id=\"mavelingEnabled\" value=\"0.0@\"/>" + intensity + closing,
                                                                                                         "\x80",                     multiByte },
        { "0xF8, a five-byte form",                    whole + "@",                                      "\xF8\x88\x80\x80\x80",     multiByte },
        { "0xFC, a six-byte form",                     opening + enabled + "@" + intensity + closing,    "\xFC\x84\x80\x80\x80\x80", multiByte },
        { "0xFE",                                      opening + enabled + "@" + intensity + closing,    "\xFE",                     multiByte },
        { "0xFF inside a value",                       opening + enabled + intensityWithAt + closing,    "\xFF",                     multiByte },
    };
}

/** A readable state that sets both parameters to these values (as text, e.g. "0" and "0.25"). */
inline std::vector<std::uint8_t> stateWithValues (const std::string& enabled, const std::string& intensity)
{
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VentrelPluginParams>"
                      "<PARAM id=\"mavelingEnabled\" value=\"" + enabled + "\"/>"
                      "<PARAM id=\"mavelingIntensity\" value=\"" + intensity + "\"/>"
                      "</VentrelPluginParams>";

    return envelopeAround (text, (std::uint32_t) text.size());
}

/** The text that JUCE's VST3 wrapper writes at the very end of a component's state. */
inline const std::string wrapperTrailerText = "JUCEPrivateData";

/** A component's state as JUCE's VST3 wrapper saves it: the plug-in's own bytes, then the
    wrapper's trailer, which is a zero int64, the wrapper's private data (a ValueTree named
    "JUCEPrivateData" with one bool property "Bypass", in ValueTree's binary form: 29 bytes),
    the private data's size as a little-endian int64, and the text "JUCEPrivateData". */
inline std::vector<std::uint8_t> withWrapperTrailer (std::vector<std::uint8_t> pluginState, bool bypass)
{
    const auto appendText = [] (std::vector<std::uint8_t>& bytes, const std::string& text, bool terminated)
    {
        bytes.insert (bytes.end(), text.begin(), text.end());

        if (terminated)
            bytes.push_back (0);
    };

    // The tree's type, its number of properties (a compressed int: byte count, then the bytes),
    // the property's name, the value (a var: its size, then 2 for true or 3 for false) and the
    // number of children.
    std::vector<std::uint8_t> privateData;
    appendText (privateData, "JUCEPrivateData", true);
    privateData.insert (privateData.end(), { 1, 1 });
    appendText (privateData, "Bypass", true);
    privateData.insert (privateData.end(), { 1, 1, (std::uint8_t) (bypass ? 2 : 3), 0 });

    auto bytes = std::move (pluginState);
    bytes.insert (bytes.end(), 8, 0);
    bytes.insert (bytes.end(), privateData.begin(), privateData.end());

    for (int shift = 0; shift < 64; shift += 8)
        bytes.push_back ((std::uint8_t) ((std::uint64_t) privateData.size() >> shift));

    appendText (bytes, wrapperTrailerText, false);
    return bytes;
}

/** Where the private data's size stands in a state that ends with the wrapper's trailer. */
inline std::size_t wrapperTrailerSizeOffset (const std::vector<std::uint8_t>& state)
{
    return state.size() - wrapperTrailerText.size() - 8;
}
