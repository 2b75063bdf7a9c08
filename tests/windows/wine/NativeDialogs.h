#pragma once

#include <juce_core/juce_core.h>

/** Presses the default button (Save or Open) of the native file dialog that has this title,
    as a user accepting the proposed file would. Returns false while no such dialog is shown. */
bool acceptNativeDialog (const juce::String& title);
