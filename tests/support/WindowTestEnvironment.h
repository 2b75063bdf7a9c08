#pragma once

#include <juce_core/juce_core.h>

/** True when an X display is there to open windows on. */
bool hasDisplay();

/** Lets the harmless X errors of a bare X server pass instead of ending the process, as a
    host application's own handler does. Call before JUCE opens the display. */
void installXErrorHandler();

/** The folder that stands in for the user's home folder in this test program; it holds a
    Music folder, the dialogs' fallback start folder. */
juce::File getTestHome();
juce::File getMusicFolder();

/** Runs the program's tests with JUCE's message thread and window system started once for
    them all, and with HOME pointed at a new folder named after the program, removed at the
    end. Returns the program's exit code. */
int runWindowTests (int argc, char** argv, const juce::String& programName);
