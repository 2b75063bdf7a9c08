#pragma once

/** Counts the heap allocations and releases made on the calling thread while it lives.

    The test binary replaces the global operator new and delete with counting versions,
    and with glibc it also counts malloc, calloc, realloc and free, through which JUCE's
    HeapBlock allocates. Other threads (the message and timer threads) are not counted.
    Under a sanitizer, which brings allocators of its own, nothing is replaced and
    isAvailable() answers false.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    static bool isAvailable();

    long getAllocations() const;
    long getReleases() const;

private:
    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};
