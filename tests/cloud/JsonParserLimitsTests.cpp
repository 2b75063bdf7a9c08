/*
 * Table-driven checks of isWithinJsonParserLimits, the test that refuses text before it is parsed.
 * Each case names a text and whether it should pass. The cases cover nesting depth and how strings
 * and escapes hide brackets, integers at and beyond the 64-bit range, exponent size, and a minus
 * sign that no digit follows.
 */
#include "cloud/JsonParserLimits.h"

#include <gtest/gtest.h>

namespace
{
    juce::String repeated (const char* text, int times)
    {
        return juce::String::repeatedString (text, times);
    }

    struct LimitsCase
    {
        const char* name;
        juce::String text;
        bool withinLimits;
    };

    void PrintTo (const LimitsCase& limitsCase, std::ostream* os)
    {
        *os << limitsCase.name;
    }

    const LimitsCase limitsCases[] = {
        { "FlatObject", R"({"status": "RUNNING", "error": "none"})", true },
        { "EmptyText", "", true },

        { "ArraysNestedToTheLimit", repeated ("[", maximumJsonNesting) + repeated ("]", maximumJsonNesting), true },
        { "ArraysNestedOneLevelDeeper", repeated ("[", maximumJsonNesting + 1) + repeated ("]", maximumJsonNesting + 1), false },
        { "ObjectsAndArraysNestedToTheLimit", repeated (R"({"a": [)", maximumJsonNesting / 2) + repeated ("]}", maximumJsonNesting / 2), true },
        { "ObjectsAndArraysNestedDeeper", repeated (R"({"a": [)", maximumJsonNesting / 2 + 1), false },
        { "UnclosedNestingAtTheEnd", "{\"status\": " + repeated ("[", 100000), false },
        { "SiblingsCountOnce", "[" + repeated ("[[]],", 1000) + "[]]", true },
        { "BracketsInAString", R"({"status": ")" + repeated ("[{", 100) + R"("})", true },
        { "BracketsInASingleQuotedString", R"({"status": ')" + repeated ("[", 100) + R"('})", true },
        { "BracketsAfterAnEscapedQuote", R"({"status": "\")" + repeated ("[", 100) + R"("})", true },
        { "BracketsAfterAnEscapedBackslash", R"({"status": "\\")" + repeated ("[", 100), false },
        { "NestingAfterTheTopLevelObjectIsNotRead", R"({"status": "RUNNING"})" + repeated ("[", 100), true },
        { "TextThatIsNoArrayOrObjectIsNotRead", "RUNNING" + repeated ("[", 100), true },

        { "LargestInteger", R"({"status": 9223372036854775807})", true },
        { "IntegerOneBeyond", R"({"status": 9223372036854775808})", false },
        { "IntegerOfTwentyDigits", R"({"status": 99999999999999999999})", false },
        { "NegativeIntegerBeyond", R"({"status": -9223372036854775808})", false },
        { "LargestIntegerAfterLeadingZeros", R"({"status": 0009223372036854775807})", true },
        { "FractionOfATooLargeInteger", R"([99999999999999999999.5])", false },
        { "LongFraction", "[0." + repeated ("9", 1000) + "]", true },
        { "LargestExponent", R"([1e2147483646])", true },
        { "ExponentOneBeyond", R"([1e2147483647])", false },
        { "ExponentBeyondForALongerMantissa", R"([12.5e2147483645])", false },
        { "LongExponent", R"({"status": 1e9999999999})", false },
        { "LongNegativeExponent", R"({"status": -1.5E-9999999999})", false },
        { "ExponentAfterLeadingZeros", R"([1e+0000000000000000000005])", true },
        { "NumbersInAString", R"({"status": "99999999999999999999e9999999999"})", true },

        { "MinusAtTheEnd", R"({"status":-)", false },
        { "MinusAndBlanksAtTheEnd", "{\"status\": -  \r\n\t", false },
        { "MinusBeforeALetter", R"({"status": -x})", false },
        { "MinusBeforeAComma", R"([-, 1])", false },
        { "MinusAndBlanksBeforeADigit", R"([- 5])", true },
        { "NegativeNumbersAndExponents", R"({"a": -1, "b": -0.5e-7, "c": [-2, 3E+2]})", true },
        { "MinusInAString", R"({"status": "-"})", true },
    };

    class JsonParserLimits : public ::testing::TestWithParam<LimitsCase>
    {
    };
}

TEST_P (JsonParserLimits, RefusesOnlyWhatTheParserCannotTakeSafely)
{
    // The text is only measured, never parsed, so the empty text passes.
    EXPECT_EQ (isWithinJsonParserLimits (GetParam().text), GetParam().withinLimits);
}

INSTANTIATE_TEST_SUITE_P (Texts, JsonParserLimits, ::testing::ValuesIn (limitsCases),
                          [] (const auto& testParam) { return std::string (testParam.param.name); });
