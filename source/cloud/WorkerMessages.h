#pragma once

#include "JobResult.h"
#include "StatusLine.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VentrelPluginAudioProcessorEditor;

/** The only way a job worker reaches its window: closures posted to the message thread,
    each holding its own handle to the editor and its data by value, each doing nothing
    once the window has gone. They run in the order they were posted. */
using EditorHandle = juce::Component::SafePointer<VentrelPluginAudioProcessorEditor>;

/** Worker thread: posts a closure that shows the line in the window's status label. */
void postStatus (const EditorHandle& safeEditor, juce::String text, juce::Colour colour);

/** Message thread: applies the line, text first, then colour. */
void showStatus (const EditorHandle& safeEditor, const StatusLine& line);

/** For tests: called on the message thread with every line that showStatus has applied to
    a window, so that a test can follow the whole sequence of lines. */
void setShownStatusObserver (std::function<void (const StatusLine&)> observer);

/** Worker thread: posts a closure that enables "Process & save..." again. */
void postReenableRequest (const EditorHandle& safeEditor);

/** Message thread: enables "Process & save..." again. */
void reenableProcessButton (const EditorHandle& safeEditor);

/** Worker thread: posts the finished job's result to the window's save step. */
void postJobResult (const EditorHandle& safeEditor, JobResult result);
