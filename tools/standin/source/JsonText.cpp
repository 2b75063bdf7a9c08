/*
 * Writes JSON string literals and reads one string member out of a JSON object without a general
 * parser. quoteJson escapes text for output. readJsonStringMember runs a JsonScanner over the
 * whole text. The scanner walks a single top-level object with one cursor, reads keys and the
 * wanted string value, and skips every other value by its structure. Any syntax error anywhere
 * gives no result.
 */
#include "JsonText.h"

#include <cstdint>
#include <cstdio>

namespace standin
{

std::string quoteJson (const std::string& text)
{
    std::string quoted = "\"";

    for (const auto c : text)
    {
        switch (c)
        {
            case '"':  quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\b': quoted += "\\b"; break;
            case '\f': quoted += "\\f"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;

            default:
                if (static_cast<unsigned char> (c) < 0x20)
                {
                    char escape[8];
                    std::snprintf (escape, sizeof (escape), "\\u%04x", static_cast<unsigned> (c));
                    quoted += escape;
                }
                else
                {
                    quoted += c;
                }
                break;
        }
    }

    return quoted + "\"";
}

namespace
{
    /** Walks through JSON text just far enough to find the members of one object. */
    class JsonScanner
    {
    public:
        explicit JsonScanner (const std::string& textToScan) : text (textToScan) {}

        // The text must be exactly one object, with nothing but whitespace after it. For a key
        // that appears more than once, the last string value wins. A member whose value is not a
        // string is skipped and yields nothing, so {"a": 5} searched for "a" gives an empty
        // result.
        std::optional<std::string> findStringMember (const std::string& name)
        {
            std::optional<std::string> found;

            if (! skip ('{'))
                return {};

            if (! skip ('}'))
            {
                for (;;)
                {
                    std::string key;

                    if (! readString (key) || ! skip (':'))
                        return {};

                    skipSpace();

                    // The value is read as a string only when it starts with a quote; otherwise it
                    // goes to skipValue like any other member.
                    if (key == name && position < text.size() && text[position] == '"')
                    {
                        std::string value;

                        if (! readString (value))
                            return {};

                        found = std::move (value);
                    }
                    else if (! skipValue())
                    {
                        return {};
                    }

                    if (skip ('}'))
                        break;

                    if (! skip (','))
                        return {};
                }
            }

            skipSpace();
            // Even when the member was found, trailing text after the closing brace turns the
            // answer into nothing.
            return position == text.size() ? found : std::nullopt;
        }

    private:
        void skipSpace()
        {
            while (position < text.size()
                   && (text[position] == ' ' || text[position] == '\t' || text[position] == '\r' || text[position] == '\n'))
                ++position;
        }

        // Skips whitespace first, so callers never need to skip it themselves before a punctuation
        // mark.
        bool skip (char expected)
        {
            skipSpace();

            if (position < text.size() && text[position] == expected)
            {
                ++position;
                return true;
            }

            return false;
        }

        // Reads exactly four hex digits of either case into value and moves the cursor past them;
        // fewer than four remaining characters fail without moving it.
        bool readHexQuad (std::uint32_t& value)
        {
            if (position + 4 > text.size())
                return false;

            value = 0;

            for (int i = 0; i < 4; ++i)
            {
                const auto c = text[position++];
                value <<= 4;

                if (c >= '0' && c <= '9')       value |= static_cast<std::uint32_t> (c - '0');
                else if (c >= 'a' && c <= 'f')  value |= static_cast<std::uint32_t> (c - 'a' + 10);
                else if (c >= 'A' && c <= 'F')  value |= static_cast<std::uint32_t> (c - 'A' + 10);
                else                            return false;
            }

            return true;
        }

        // Encodes one code point as 1 to 4 UTF-8 bytes; for example, U+00E9 becomes 0xC3 0xA9.
        static void appendUtf8 (std::string& out, std::uint32_t codePoint)
        {
            if (codePoint < 0x80)
            {
                out += static_cast<char> (codePoint);
            }
            else if (codePoint < 0x800)
            {
                out += static_cast<char> (0xc0 | (codePoint >> 6));
                out += static_cast<char> (0x80 | (codePoint & 0x3f));
            }
            else if (codePoint < 0x10000)
            {
                out += static_cast<char> (0xe0 | (codePoint >> 12));
                out += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3f));
                out += static_cast<char> (0x80 | (codePoint & 0x3f));
            }
            else
            {
                out += static_cast<char> (0xf0 | (codePoint >> 18));
                out += static_cast<char> (0x80 | ((codePoint >> 12) & 0x3f));
                out += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3f));
                out += static_cast<char> (0x80 | (codePoint & 0x3f));
            }
        }

        bool readEscape (std::string& out)
        {
            if (position >= text.size())
                return false;

            switch (text[position++])
            {
                case '"':  out += '"'; return true;
                case '\\': out += '\\'; return true;
                case '/':  out += '/'; return true;
                case 'b':  out += '\b'; return true;
                case 'f':  out += '\f'; return true;
                case 'n':  out += '\n'; return true;
                case 'r':  out += '\r'; return true;
                case 't':  out += '\t'; return true;
                case 'u':  break;
                default:   return false;
            }

            std::uint32_t codePoint = 0;

            if (! readHexQuad (codePoint))
                return false;

            if (codePoint >= 0xd800 && codePoint < 0xdc00
                && text.compare (position, 2, "\\u") == 0)
            {
                const auto highHalf = codePoint;
                position += 2;

                std::uint32_t lowHalf = 0;

                if (! readHexQuad (lowHalf) || lowHalf < 0xdc00 || lowHalf >= 0xe000)
                    return false;

                codePoint = 0x10000 + ((highHalf - 0xd800) << 10) + (lowHalf - 0xdc00);
            }

            appendUtf8 (out, codePoint);
            return true;
        }

        // Appends to out rather than replacing it, so each caller passes a fresh string. Raw
        // control characters inside the quotes, and text that ends before the closing quote, fail
        // as JSON requires.
        bool readString (std::string& out)
        {
            if (! skip ('"'))
                return false;

            while (position < text.size())
            {
                const auto c = text[position++];

                if (c == '"')
                    return true;

                if (c == '\\')
                {
                    if (! readEscape (out))
                        return false;
                }
                else if (static_cast<unsigned char> (c) < 0x20)
                {
                    return false;
                }
                else
                {
                    out += c;
                }
            }

            return false;
        }

        // Arrays and objects are skipped by recursion, and object members must have a string key
        // and a colon. Anything else is taken as a run of digits, lower-case letters, signs, dots
        // and 'E', which covers numbers, true, false and null without checking which word it is.
        bool skipValue()
        {
            skipSpace();

            if (position >= text.size())
                return false;

            const auto first = text[position];

            if (first == '"')
            {
                std::string ignored;
                return readString (ignored);
            }

            if (first == '{' || first == '[')
            {
                const auto closing = first == '{' ? '}' : ']';
                ++position;

                if (skip (closing))
                    return true;

                for (;;)
                {
                    if (first == '{')
                    {
                        std::string ignored;

                        if (! readString (ignored) || ! skip (':'))
                            return false;
                    }

                    if (! skipValue())
                        return false;

                    if (skip (closing))
                        return true;

                    if (! skip (','))
                        return false;
                }
            }

            const auto start = position;

            while (position < text.size())
            {
                const auto c = text[position];
                const auto isLiteralChar = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')
                                        || c == '-' || c == '+' || c == '.' || c == 'E';
                if (! isLiteralChar)
                    break;

                ++position;
            }

            // An empty run means no value started here, for example a comma or a closing bracket
            // where a value should be.
            return position > start;
        }

        // Holds a reference, so the scanner must not outlive the text; readJsonStringMember uses
        // it only within one expression.
        const std::string& text;
        std::size_t position = 0;
    };
}

std::optional<std::string> readJsonStringMember (const std::string& json, const std::string& name)
{
    return JsonScanner (json).findStringMember (name);
}

} // namespace standin
