#pragma once

// Blocks called the way a host calls them: one per block period, by a thread
// under real-time scheduling, every block timed. A block that is late leaves
// less time for the next, as in a host; the work that background threads do
// between blocks gets the wall-clock time it would get there.

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace benchsupport
{
using Clock = std::chrono::steady_clock;

/** Puts the calling thread under SCHED_FIFO for its lifetime, like a host's
    audio thread; a no-op where that is not permitted. */
class ScopedAudioThreadPriority
{
public:
    ScopedAudioThreadPriority()
    {
        pthread_getschedparam (pthread_self(), &oldPolicy, &oldParam);
        sched_param param {};
        param.sched_priority = 70;
        realtime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
    }

    ~ScopedAudioThreadPriority()
    {
        if (realtime)
            pthread_setschedparam (pthread_self(), oldPolicy, &oldParam);
    }

    ScopedAudioThreadPriority (const ScopedAudioThreadPriority&) = delete;
    ScopedAudioThreadPriority& operator= (const ScopedAudioThreadPriority&) = delete;

    bool realtime = false;

private:
    int oldPolicy = SCHED_OTHER;
    sched_param oldParam {};
};

/** Calls process (blockIndex) numBlocks times, one block period apart, and
    returns how long each call took, in microseconds, in call order. */
template <typename Process>
std::vector<double> runPacedBlocks (int numBlocks, double blockSeconds, Process&& process)
{
    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSeconds));
    std::vector<double> micros;
    micros.reserve (static_cast<size_t> (numBlocks));
    auto deadline = Clock::now();

    for (int b = 0; b < numBlocks; ++b)
    {
        const auto start = Clock::now();
        process (b);
        const auto end = Clock::now();
        micros.push_back (std::chrono::duration<double, std::micro> (end - start).count());

        deadline += period;
        std::this_thread::sleep_until (deadline);
    }

    return micros;
}

/** Mean and percentiles of block times, in the unit they came in. */
struct BlockTimes
{
    double mean = 0.0, p50 = 0.0, p99 = 0.0, p999 = 0.0, max = 0.0;

    static BlockTimes of (std::vector<double> times)
    {
        BlockTimes t;

        if (times.empty())
            return t;

        std::sort (times.begin(), times.end());

        for (double v : times)
            t.mean += v;

        t.mean /= static_cast<double> (times.size());
        const auto at = [&] (double q) { return times[static_cast<size_t> (q * static_cast<double> (times.size() - 1))]; };
        t.p50 = at (0.5);
        t.p99 = at (0.99);
        t.p999 = at (0.999);
        t.max = times.back();
        return t;
    }
};
} // namespace benchsupport
