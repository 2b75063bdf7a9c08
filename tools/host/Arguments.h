#pragma once

#include "ExitCodes.h"

/** The arguments of one command, consumed as the command reads them.

    Options ("--name value" or a bare "--flag") may stand anywhere, so a command takes its
    options first and its positional arguments after them. Anything left over when the command
    calls expectNothingLeft() is an error.
*/
class Arguments
{
public:
    explicit Arguments (juce::StringArray arguments);

    /** Removes "--name" and returns true if it was given. */
    bool takeFlag (const juce::String& name);

    /** Removes "--name value" and returns the value, or the fallback when the option is absent. */
    juce::String takeOption (const juce::String& name, const juce::String& fallback = {});

    /** Removes every "--name value" and returns the values in the order given. */
    juce::StringArray takeRepeatedOption (const juce::String& name);

    /** Removes and returns the first remaining positional argument; `what` names it in the error. */
    juce::String takePositional (const juce::String& what);

    void expectNothingLeft() const;

    static int toInt (const juce::String& text, const juce::String& what, int minimum);
    static double toDouble (const juce::String& text, const juce::String& what);

    /** A path as given on the command line, relative to the current directory unless absolute. */
    static juce::File toFile (const juce::String& path);

private:
    juce::StringArray remaining;
};
