/*
 * Parses a command's arguments by removing each one from a list as it is read, so anything still
 * left at the end is an unexpected argument. Every failure throws a CommandError with the
 * badArguments exit code.
 */
#include "Arguments.h"

namespace
{
    [[noreturn]] void fail (const juce::String& message)
    {
        throw CommandError { ExitCode::badArguments, message };
    }
}

Arguments::Arguments (juce::StringArray arguments)
    : remaining (std::move (arguments))
{
}

bool Arguments::takeFlag (const juce::String& name)
{
    const auto index = remaining.indexOf (name);

    if (index < 0)
        return false;

    remaining.remove (index);
    return true;
}

juce::String Arguments::takeOption (const juce::String& name, const juce::String& fallback)
{
    // All occurrences are taken first, so a repeated option is reported rather than silently using
    // one value.
    const auto values = takeRepeatedOption (name);

    if (values.size() > 1)
        fail (name + " given more than once");

    return values.isEmpty() ? fallback : values[0];
}

juce::StringArray Arguments::takeRepeatedOption (const juce::String& name)
{
    juce::StringArray values;

    // The index is searched anew each round because removing a pair shifts later entries; "--x 1 a
    // --x 2" gives {"1", "2"} and leaves "a".
    for (auto index = remaining.indexOf (name); index >= 0; index = remaining.indexOf (name))
    {
        if (index + 1 >= remaining.size())
            fail (name + " needs a value");

        values.add (remaining[index + 1]);
        remaining.removeRange (index, 2);
    }

    return values;
}

juce::String Arguments::takePositional (const juce::String& what)
{
    for (int index = 0; index < remaining.size(); ++index)
    {
        // Only words starting with "--" are skipped, so "-3" counts as positional.
        if (! remaining[index].startsWith ("--"))
        {
            const auto value = remaining[index];
            remaining.remove (index);
            return value;
        }
    }

    fail ("missing " + what);
}

void Arguments::expectNothingLeft() const
{
    if (! remaining.isEmpty())
        fail ("unexpected argument " + remaining[0].quoted());
}

int Arguments::toInt (const juce::String& text, const juce::String& what, int minimum)
{
    const auto trimmed = text.trim();

    // Nine digits at most keeps getIntValue within int range; signs, inner spaces and decimals are
    // refused, so "1000000000" fails while " 42 " gives 42.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9
        || trimmed.getIntValue() < minimum)
        fail (what + " must be a whole number of at least " + juce::String (minimum) + ", not " + text.quoted());

    return trimmed.getIntValue();
}

double Arguments::toDouble (const juce::String& text, const juce::String& what)
{
    const auto trimmed = text.trim();
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);

    // The whole trimmed text must be consumed, so "1.5x" fails, and infinities and NaN are
    // refused.
    if (trimmed.isEmpty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        fail (what + " must be a number, not " + text.quoted());

    return value;
}

juce::File Arguments::toFile (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
