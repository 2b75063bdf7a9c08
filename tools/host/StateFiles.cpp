/*
 * Loads and saves plug-in state as whole files, turning a missing, unreadable or empty file, or a
 * failed write, into a CommandError that carries the matching exit code.
 */
#include "StateFiles.h"

juce::MemoryBlock readStateFile (const juce::File& file)
{
    juce::MemoryBlock state;

    if (! file.existsAsFile() || ! file.loadFileAsData (state) || state.isEmpty())
        throw CommandError { ExitCode::unreadableInput, "cannot read state file " + file.getFullPathName().quoted() };

    return state;
}

void writeStateFile (const juce::File& file, const juce::MemoryBlock& state)
{
    if (! file.replaceWithData (state.getData(), state.getSize()))
        throw CommandError { ExitCode::unwritableOutput, "cannot write state file " + file.getFullPathName().quoted() };
}
