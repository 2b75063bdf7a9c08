#pragma once

// Saved-state bytes built by hand, shared by the processor's tests, which restore them
// in-process, and the end-to-end tests, which hand them to the built module through vsthost.

#include <cstdint>
#include <string>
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
