#pragma once

#include <cstdint>

namespace testsupport
{

/** Counts the heap allocations made on the calling thread while it lives.
    The global operator new and delete of the test program are replaced; they
    count only on threads where a counter is armed, so other threads (the
    plug-in's helpers, the message thread) are not counted. A plug-in library
    loaded into the test program allocates through the same operators, so
    processing through the hosted plug-in is counted too.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    std::int64_t getCount() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::int64_t startCount;
};

} // namespace testsupport
