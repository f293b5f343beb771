#pragma once

#include <cstdint>
#include <fstream>
#include <unistd.h>

namespace testsupport
{

/** Bytes of this process that are resident in memory now (Linux: /proc/self/statm).
    Memory that was allocated but never touched does not count. */
inline std::int64_t residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    std::int64_t totalPages = 0, residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * (std::int64_t) sysconf (_SC_PAGESIZE);
}

} // namespace testsupport
