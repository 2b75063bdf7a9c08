#pragma once

#include <cstdint>

/** Counts the bytes that this process holds on the heap, and the most it held at once since
    the last reset. Every C allocation function is replaced for the whole program, so that
    operator new, juce::MemoryBlock (which uses malloc and realloc) and libcurl are all seen.

    A realloc that has to move a block holds the old and the new block at once while it
    copies; the peak counts both for that moment. Sizes are the allocator's usable sizes. */
namespace HeapPeak
{
    /** Bytes held now. */
    std::int64_t liveBytes();

    /** The most bytes held at once since the last reset. */
    std::int64_t peakBytes();

    /** Starts a new peak from the bytes held now. */
    void resetPeak();
}
