/*
 * Replaces the C allocation functions for the whole program, passes each call on to glibc's own
 * allocator, and keeps two shared counters: the bytes held now and the highest that total has
 * reached since the last reset. Each allocating path adds the block's usable size through counted,
 * free subtracts it, and realloc adds the difference between the old and new sizes. The three
 * HeapPeak functions only read or reset those counters. A caller reads liveBytes, calls resetPeak,
 * runs the code under test and then reads peakBytes.
 */
#include "HeapPeak.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <malloc.h>

// glibc's own allocator, under the names it exports for programs that replace malloc.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    std::atomic<std::int64_t> live { 0 };
    std::atomic<std::int64_t> peak { 0 };

    // compare_exchange_weak reloads current when it fails, so the loop ends once the peak is at
    // least candidate, whichever thread raised it.
    void raisePeakTo (std::int64_t candidate)
    {
        auto current = peak.load (std::memory_order_relaxed);

        while (candidate > current && ! peak.compare_exchange_weak (current, candidate, std::memory_order_relaxed))
        {}
    }

    std::int64_t sizeOf (void* block)
    {
        // Null counts as 0, so free(nullptr) changes nothing. The usable size can be larger than
        // the size that was asked for.
        return block != nullptr ? (std::int64_t) malloc_usable_size (block) : 0;
    }

    void* counted (void* block)
    {
        if (block != nullptr)
            raisePeakTo (live.fetch_add (sizeOf (block), std::memory_order_relaxed) + sizeOf (block));

        return block;
    }
}

std::int64_t HeapPeak::liveBytes()  { return live.load(); }
std::int64_t HeapPeak::peakBytes()  { return peak.load(); }
void HeapPeak::resetPeak()          { peak.store (live.load()); }

extern "C"
{
    void* malloc (std::size_t size)
    {
        return counted (__libc_malloc (size));
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        return counted (__libc_calloc (count, size));
    }

    void free (void* block)
    {
        // The size is read before the block goes back to the allocator, since it cannot be asked
        // for afterwards.
        live.fetch_sub (sizeOf (block), std::memory_order_relaxed);
        __libc_free (block);
    }

    void* realloc (void* block, std::size_t size)
    {
        if (block == nullptr)
            return malloc (size);

        if (size == 0)
        {
            free (block);
            return nullptr;
        }

        const auto oldSize = sizeOf (block);
        auto* moved = __libc_realloc (block, size);

        // A failed realloc leaves the old block in place, so the counters stay as they were.
        if (moved == nullptr)
            return nullptr;

        const auto newSize = sizeOf (moved);

        // A block that moved was held twice over while its bytes were copied.
        if (moved != block)
            raisePeakTo (live.load (std::memory_order_relaxed) + newSize);

        // With 1000 bytes live, a block of usable size 100 that moves to one of 200 first raises
        // the peak to 1200, then live becomes 1100.
        raisePeakTo (live.fetch_add (newSize - oldSize, std::memory_order_relaxed) + newSize - oldSize);
        return moved;
    }

    void* reallocarray (void* block, std::size_t count, std::size_t size)
    {
        // A product that would overflow size_t is refused with ENOMEM before anything is
        // allocated.
        if (size != 0 && count > SIZE_MAX / size)
        {
            errno = ENOMEM;
            return nullptr;
        }

        return realloc (block, count * size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        return counted (__libc_memalign (alignment, size));
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        return memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        // The alignment must be a power of two and at least the size of a pointer; otherwise
        // EINVAL is returned and nothing is allocated.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* block = memalign (alignment, size);

        if (block == nullptr)
            return ENOMEM;

        *result = block;
        return 0;
    }
}
