#pragma once

#include <juce_graphics/juce_graphics.h>

/** The few direct Xlib calls that opening and photographing a window from a console program
    needs; JUCE itself reaches the X server through its own connection.
*/
namespace X11Capture
{
    /** Makes Xlib thread-safe and installs an error handler that ignores errors, as a
        JUCEApplication would. Without it, the first harmless X error (a bare Xvfb gives some)
        ends the process. Call before anything opens a display.
    */
    void prepareForWindows();

    /** True if the display named by $DISPLAY can be opened. */
    bool isDisplayAvailable();

    /** Reads an area of a window, in the window's own pixels, from the X server: what is on
        screen there, the window's child windows included. Returns an invalid image on failure.
    */
    juce::Image captureWindowArea (void* nativeWindow, juce::Rectangle<int> area);
}
