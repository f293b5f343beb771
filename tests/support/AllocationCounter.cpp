/*
 * Replaces the global allocation operators with ones built on malloc that count allocations on
 * threads where a counter is alive. The new operators go through allocate() or allocateAligned(),
 * which call count() before asking for memory. A counter raises the thread's depth and remembers
 * the running total, and getCount() reports the growth since then. Freeing isn't counted.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>
#include <execinfo.h>

namespace
{
// A depth rather than a flag, so that when a nested counter ends, the outer one goes on counting.
thread_local int armedDepth = 0;
// Not reset between counters: if an outer one starts at 0 and an inner one at 2, three more
// allocations make them report 5 and 3.
thread_local std::int64_t allocationsOnThisThread = 0;

// TARSEL2_ALLOCATION_TRACE=1 prints a stack for every counted allocation
// (resolve the addresses with addr2line -i).
const bool traceAllocations = std::getenv ("TARSEL2_ALLOCATION_TRACE") != nullptr;

// Runs inside operator new, so allocating with new here while armed would recurse.
void count()
{
    if (armedDepth <= 0)
        return;

    ++allocationsOnThisThread;

    if (traceAllocations)
    {
        void* frames[32];
        // Writes straight to descriptor 2, standard error; backtrace_symbols() would allocate its
        // result.
        backtrace_symbols_fd (frames, backtrace (frames, 32), 2);
    }
}

void* allocate (std::size_t size)
{
    count();

    // malloc(0) may return null, which would pass for a failure, so an empty request asks for one
    // byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    count();

    const auto a = static_cast<std::size_t> (alignment);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 64 become
    // 128, and 0 becomes 64.
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;

    if (void* p = std::aligned_alloc (a, rounded))
        return p;

    throw std::bad_alloc();
}
} // namespace

namespace testsupport
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept : startCount (allocationsOnThisThread)
{
    ++armedDepth;
}

// Must run on the thread that made the counter, since the depth it lowers is thread-local.
ScopedAllocationCounter::~ScopedAllocationCounter()
{
    --armedDepth;
}

std::int64_t ScopedAllocationCounter::getCount() const noexcept
{
    return allocationsOnThisThread - startCount;
}
} // namespace testsupport

// The replacements must be visible to the plug-in libraries that the tests load,
// whatever the build's default symbol visibility.
#define TEST_EXPORT __attribute__ ((visibility ("default")))

TEST_EXPORT void* operator new (std::size_t size)
{
    return allocate (size);
}
TEST_EXPORT void* operator new[] (std::size_t size) { return allocate (size); }
TEST_EXPORT void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would end the program, so failure becomes the null
    // that nothrow callers test for.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
TEST_EXPORT void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
TEST_EXPORT void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
TEST_EXPORT void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
TEST_EXPORT void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, a);
    }
    catch (...)
    {
        return nullptr;
    }
}
TEST_EXPORT void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, a);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Memory from malloc and aligned_alloc is released alike by free(), so the size and alignment
// arguments of the forms below go unused.
TEST_EXPORT void operator delete (void* p) noexcept { std::free (p); }
TEST_EXPORT void operator delete[] (void* p) noexcept { std::free (p); }
TEST_EXPORT void operator delete (void* p, std::size_t) noexcept { std::free (p); }
TEST_EXPORT void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
TEST_EXPORT void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
TEST_EXPORT void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
TEST_EXPORT void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
TEST_EXPORT void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
TEST_EXPORT void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
TEST_EXPORT void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
TEST_EXPORT void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
TEST_EXPORT void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
