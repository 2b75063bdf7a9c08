#pragma once

#include <juce_core/juce_core.h>

/** Joins the window's version line, as in "Version 1.0.4  (built May  4 2026 18:14:18)".
    buildDate is in the compiler's "Mmm dd yyyy" form, whose day is right-aligned in two
    characters, and buildTime is "hh:mm:ss". */
juce::String makeVersionLine (const juce::String& version,
                              const juce::String& buildDate,
                              const juce::String& buildTime);

/** The version line of this build: the plug-in's version and the date and time at which
    this module was compiled. */
juce::String getVersionLine();
