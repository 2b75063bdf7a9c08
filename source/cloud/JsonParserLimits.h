#pragma once

#include <juce_core/juce_core.h>

/** The deepest nesting of arrays and objects that an answer may have. JUCE's JSON parser
    descends one call per level, about 200 bytes of stack each, on the worker's stack. */
constexpr int maximumJsonNesting = 64;

/** Whether juce::JSON::parse can take the text safely: a linear pass, without recursion, over
    as much of the text as the parser reads (up to the end of the first top-level array or
    object). It refuses
    - arrays and objects nested deeper than maximumJsonNesting (brackets and braces inside
      strings, with their escapes, do not count);
    - a number whose integer digits exceed the parser's 64-bit accumulator, or whose exponent
      exceeds the int that the parser reads it into (together with the adjustment for the
      mantissa's digits);
    - a minus sign that is not followed, whitespace aside, by a digit: the parser reads the
      character after it as a digit, and at the end of the text goes on reading past it.
    JSON within these limits is untouched; everything refused is text that is not valid JSON
    or that the parser cannot hold without overflow. */
bool isWithinJsonParserLimits (const juce::String& text);
