#pragma once

#include <juce_core/juce_core.h>

/** A finished job's download, handed to the window for saving. */
struct JobResult
{
    juce::MemoryBlock bytes;
    juce::String baseName;      // the input file's name without its extension
};
