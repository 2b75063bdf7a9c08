#pragma once

#include "JobRequest.h"

#include <juce_core/juce_core.h>

/** Fetches a finished job's file in byte ranges of 65536 bytes, appending the range bodies
    in order; a server that answers the first range of an attempt with the whole file (200)
    is read whole. A failed attempt starts again from byte 0, up to three attempts. Every
    attempt, range and retry is reported to the window as a status line under the label.
    Returns true with the whole file in output; false when the attempts are used up, an
    empty 200 answer ended the download, or the window has closed. */
bool downloadWithRetry (const JobRequest& request,
                        const juce::String& downloadUrl,
                        const juce::String& label,
                        juce::MemoryBlock& output);

/** Reads a decimal integer as the C runtime's _atoi64 does: leading white space skipped,
    an optional sign, then digits up to the first other character; 0 without digits,
    and the nearest 64-bit limit when the value does not fit. */
juce::int64 parseLeadingInt64 (const juce::String& text);
