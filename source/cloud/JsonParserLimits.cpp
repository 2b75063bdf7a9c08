#include "JsonParserLimits.h"

#include <limits>

namespace
{
    using TextPointer = juce::String::CharPointerType;

    constexpr auto largestInt64 = std::numeric_limits<juce::int64>::max();
    constexpr auto largestInt = (juce::int64) std::numeric_limits<int>::max();

    bool isDigit (juce::juce_wchar character)
    {
        return character >= '0' && character <= '9';
    }

    /** Steps over the string that starts at the pointer, just after its opening quote, and
        leaves the pointer after its closing quote, or at the end of the text. */
    void skipString (TextPointer& text, juce::juce_wchar quote)
    {
        while (! text.isEmpty())
        {
            const auto character = text.getAndAdvance();

            if (character == quote)
                return;

            if (character == '\\' && ! text.isEmpty())
                ++text;
        }
    }

    /** Steps over the number that starts at the pointer, on its first digit, the way the
        parser reads it: integer digits, then a fraction and an exponent. False when the
        parser would overflow on it. */
    bool skipNumber (TextPointer& text)
    {
        // The parser accumulates every integer digit in an int64, before it looks for a
        // fraction or an exponent.
        juce::int64 integerPart = 0;
        juce::int64 numDigits = 0;

        for (; isDigit (*text); ++numDigits)
        {
            const auto digit = (int) (text.getAndAdvance() - '0');

            if (integerPart > (largestInt64 - digit) / 10)
                return false;

            integerPart = integerPart * 10 + digit;
        }

        if (*text == '.')
            for (++text; isDigit (*text); ++text)
                ++numDigits;

        if (*text != 'e' && *text != 'E')
            return true;

        ++text;

        if (*text == '+' || *text == '-')
            ++text;

        // The exponent is read into an int, which is then shifted by at most one for each
        // digit of the mantissa.
        juce::int64 exponent = 0;

        for (; isDigit (*text); ++text)
            exponent = juce::jmin (exponent * 10 + (int) (*text - '0'), largestInt + 1);

        return exponent <= largestInt - numDigits;
    }
}

bool isWithinJsonParserLimits (const juce::String& text)
{
    auto position = text.getCharPointer().findEndOfWhitespace();

    // The parser reads a single array or object and stops after it, or takes nothing at all.
    if (*position != '[' && *position != '{')
        return true;

    int depth = 0;

    while (! position.isEmpty())
    {
        const auto character = *position;

        if (isDigit (character))
        {
            if (! skipNumber (position))
                return false;

            continue;
        }

        ++position;

        switch (character)
        {
            case '[':
            case '{':
                if (++depth > maximumJsonNesting)
                    return false;

                break;

            case ']':
            case '}':
                if (--depth == 0)
                    return true;

                break;

            case '"':
            case '\'':
                skipString (position, character);
                break;

            case '-':
                // The parser skips whitespace after a minus sign and takes the next character
                // as the number's first digit, whatever it is, even the end of the text.
                position = position.findEndOfWhitespace();

                if (! isDigit (*position))
                    return false;

                break;

            default:
                break;
        }
    }

    return true;
}
