#pragma once

#include <juce_core/juce_core.h>

/** Puts exactly these bytes in place of the target file, or leaves the target as it was.

    The bytes go first to a new hidden file beside the target, whose every write, flush to
    the disk and final size are checked; only a file that holds all of them is then moved
    over the target (or into its place when there is none). When anything fails, the new
    file is removed and the target keeps its old bytes, or stays absent. A target that
    exists but that the user may not write (File::hasWriteAccess) is refused before
    anything is written, even where its folder would let it be replaced.

    Returns whether the target now holds the bytes. */
bool replaceFileWhole (const juce::File& target, const juce::MemoryBlock& bytes);
