/*
 * Counts the heap allocations and releases made by one thread while a ScopedAllocationCounter
 * exists. The code replaces the global operator new and delete family and, with glibc, also
 * malloc, calloc, realloc and free. Each replacement calls noteAllocation or noteRelease, which
 * count only while counting is on and only for calls from the thread that built the counter; the
 * memory itself still comes from the C library. The counters, the flag and the thread id are
 * globals, so constructing a second counter resets the counts and moves the counting to its own
 * thread. Sanitizer builds compile no replacements, and their counts stay zero.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <pthread.h>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 // Builds with AddressSanitizer or ThreadSanitizer keep the sanitizer's allocator, so isAvailable
 // reports false.
 #define VENTREL_COUNT_ALLOCATIONS 0
#else
 #define VENTREL_COUNT_ALLOCATIONS 1
#endif

namespace
{
    // Plain globals rather than thread_local: malloc runs before the thread's own storage
    // is set up, so the counted thread is recognised by its id instead.
    std::atomic<bool> counting { false };
    // Written only in the constructor, before counting is switched on.
    pthread_t countedThread {};
    std::atomic<long> allocations { 0 };
    std::atomic<long> releases { 0 };

    [[maybe_unused]] bool onCountedThread() noexcept
    {
        // The acquire load pairs with the constructor's release store, so a thread that sees
        // counting on also sees the countedThread it was set with.
        return counting.load (std::memory_order_acquire) && pthread_equal (pthread_self(), countedThread) != 0;
    }

    [[maybe_unused]] void noteAllocation() noexcept
    {
        if (onCountedThread())
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    [[maybe_unused]] void noteRelease (void* pointer) noexcept
    {
        // Releasing a null pointer is not counted, because it frees nothing.
        if (pointer != nullptr && onCountedThread())
            releases.fetch_add (1, std::memory_order_relaxed);
    }
}

ScopedAllocationCounter::ScopedAllocationCounter()
{
    // The counts are reset and the thread is recorded before the flag is set, so no call is
    // counted against an old thread or old totals.
    allocations = 0;
    releases = 0;
    countedThread = pthread_self();
    counting.store (true, std::memory_order_release);
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    // Counting stops, but the totals stay readable through the getters.
    counting.store (false, std::memory_order_release);
}

bool ScopedAllocationCounter::isAvailable()         { return VENTREL_COUNT_ALLOCATIONS != 0; }
long ScopedAllocationCounter::getAllocations() const { return allocations.load(); }
long ScopedAllocationCounter::getReleases() const    { return releases.load(); }

#if VENTREL_COUNT_ALLOCATIONS

#if defined (__GLIBC__)
extern "C"
{
    // glibc's own entry points; the replacements below must call these, because calling malloc
    // from inside malloc would recurse.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    // realloc counts as one allocation on each call, whatever pointer it receives.
    void* malloc (size_t size) noexcept                  { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size) noexcept    { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* pointer, size_t size) noexcept  { noteAllocation(); return __libc_realloc (pointer, size); }
    void free (void* pointer) noexcept                   { noteRelease (pointer); __libc_free (pointer); }
}

namespace
{
    // Goes straight to glibc rather than through the replaced malloc, so a single new is counted
    // once, not twice. A size of 0 is raised to 1 because new must return a distinct non-null
    // pointer.
    void* rawAllocate (std::size_t size)                            { return __libc_malloc (size == 0 ? 1 : size); }
    void* rawAllocateAligned (std::size_t size, std::size_t align)  { return __libc_memalign (align, size == 0 ? 1 : size); }
    void rawRelease (void* pointer)                                 { __libc_free (pointer); }
}
#else
namespace
{
    void* rawAllocate (std::size_t size)                            { return std::malloc (size == 0 ? 1 : size); }
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at 64 gives (100 +
    // 63) / 64 * 64 = 128.
    void* rawAllocateAligned (std::size_t size, std::size_t align)  { return std::aligned_alloc (align, (size + align - 1) / align * align); }
    void rawRelease (void* pointer)                                 { std::free (pointer); }
}
#endif

namespace
{
    // Counts the attempt before allocating, and throws bad_alloc as the throwing new must.
    void* countedNew (std::size_t size)
    {
        noteAllocation();

        if (auto* pointer = rawAllocate (size))
            return pointer;

        throw std::bad_alloc();
    }

    void* countedNew (std::size_t size, std::align_val_t align)
    {
        noteAllocation();

        if (auto* pointer = rawAllocateAligned (size, static_cast<std::size_t> (align)))
            return pointer;

        throw std::bad_alloc();
    }

    void countedDelete (void* pointer) noexcept
    {
        noteRelease (pointer);
        rawRelease (pointer);
    }
}

void* operator new (std::size_t size)                                            { return countedNew (size); }
void* operator new[] (std::size_t size)                                          { return countedNew (size); }
void* operator new (std::size_t size, std::align_val_t align)                    { return countedNew (size, align); }
void* operator new[] (std::size_t size, std::align_val_t align)                  { return countedNew (size, align); }

// The nothrow forms return the allocator's result as it is, null included, instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return rawAllocate (size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return rawAllocate (size);
}

void* operator new (std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return rawAllocateAligned (size, static_cast<std::size_t> (align));
}

void* operator new[] (std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return rawAllocateAligned (size, static_cast<std::size_t> (align));
}

// Every delete form ignores its size and alignment and ends in countedDelete; glibc's free and
// std::free both release memory from memalign or aligned_alloc.
void operator delete (void* pointer) noexcept                                             { countedDelete (pointer); }
void operator delete[] (void* pointer) noexcept                                           { countedDelete (pointer); }
void operator delete (void* pointer, std::size_t) noexcept                                { countedDelete (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept                              { countedDelete (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept                           { countedDelete (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept                         { countedDelete (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept              { countedDelete (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept            { countedDelete (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept                      { countedDelete (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept                    { countedDelete (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept    { countedDelete (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept  { countedDelete (pointer); }

#endif
