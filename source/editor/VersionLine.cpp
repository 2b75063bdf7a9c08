/*
 * Builds the window's version line from the plug-in version and the compile date and time of this
 * file.
 */
#include "VersionLine.h"

juce::String makeVersionLine (const juce::String& version,
                              const juce::String& buildDate,
                              const juce::String& buildTime)
{
    return "Version " + version + "  (built " + buildDate + " " + buildTime + ")";
}

juce::String getVersionLine()
{
    return makeVersionLine (JucePlugin_VersionString, __DATE__, __TIME__);
}
