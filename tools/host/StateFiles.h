#pragma once

#include "ExitCodes.h"

/** Reads a saved plug-in state file whole; throws a CommandError (unreadableInput) if it cannot. */
juce::MemoryBlock readStateFile (const juce::File& file);

/** Writes a plug-in state file, replacing any file of that name; throws a CommandError
    (unwritableOutput) if it cannot.
*/
void writeStateFile (const juce::File& file, const juce::MemoryBlock& state);
