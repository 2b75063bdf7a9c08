/*
 * Checks that a ScopedAllocationCounter counts allocations made on its own thread through operator
 * new and through malloc, which juce::HeapBlock uses, counts their releases, and ignores an
 * allocation made by another thread while the counter lives. An atomic step flag passes control
 * between the two threads, so the other thread allocates after the counter's own readings and
 * before its last one.
 */
#include "AllocationCounter.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    /** Keeps the optimiser from dropping an allocation whose result is never used. */
    void escape (void* pointer)
    {
        // The empty assembly takes the pointer as an input and clobbers memory, so the compiler
        // must treat the allocation as used and cannot remove it.
        asm volatile ("" : : "g" (pointer) : "memory");
    }
}

TEST (ScopedAllocationCounter, SeesNewAndMallocOnItsOwnThreadOnly)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer owns the allocator in this build";

    std::atomic<int> step { 0 };
    std::thread other ([&step]
    {
        while (step.load() != 1)
            std::this_thread::yield();

        auto value = std::make_unique<int> (1);
        escape (value.get());
        step = 2;
    });

    long atStart, afterNew, afterHeapBlock, afterOtherThread, releases;

    {
        ScopedAllocationCounter counter;
        atStart = counter.getAllocations();

        {
            auto object = std::make_unique<std::vector<int>> (100);
            escape (object.get());
            escape (object->data());
        }

        afterNew = counter.getAllocations();

        {
            juce::HeapBlock<float> block (1000);
            escape (block.get());
        }

        afterHeapBlock = counter.getAllocations();
        releases = counter.getReleases();

        // The other thread allocates only now, while the counter still lives; waiting for step 2
        // makes sure that allocation is finished before the last reading.
        step = 1;

        while (step.load() != 2)
            std::this_thread::yield();

        afterOtherThread = counter.getAllocations();
    }

    other.join();

    EXPECT_EQ (atStart, 0);
    // The vector object and its storage for 100 ints are two allocations, and the HeapBlock adds a
    // third; all three are freed before the releases are read.
    EXPECT_EQ (afterNew, 2);
    EXPECT_EQ (afterHeapBlock, 3);
    EXPECT_EQ (releases, 3);
    EXPECT_EQ (afterOtherThread, 3);
}
