#pragma once

#include <juce_graphics/juce_graphics.h>

/** One line of the window's status label: its text and the colour it is drawn in. */
struct StatusLine
{
    juce::String text;
    juce::Colour colour;
};

/** The most characters of a line that the window's status label is given. The label shows
    a few dozen before its ellipsis, but lays out and measures the whole text at every paint,
    so a longer text would only cost time and memory, with nothing more to see. */
constexpr int maximumStatusLineLength = 1000;

/** Work in progress: upload, job submission, polling and download. */
inline const juce::Colour progressColour { 0xfff0d78a };

/** A failed step of a job, or a result that could not be written. */
inline const juce::Colour errorColour { 0xffff7a8f };

/** A download attempt that is retried, or a save that was cancelled. */
inline const juce::Colour warningColour { 0xffddb47a };

/** Nothing running: the window is ready for a file or a job. */
inline const juce::Colour readyColour { 0xff9bd4c9 };

/** The processed file has been saved. */
inline const juce::Colour successColour { 0xff8fe8c8 };
