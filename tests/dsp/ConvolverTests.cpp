#include "dsp/Convolver.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
std::vector<float> decayingNoise (int length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> ir (static_cast<size_t> (length));

    for (int i = 0; i < length; ++i)
        ir[static_cast<size_t> (i)] = dist (rng) * std::exp (-3.0f * static_cast<float> (i) / static_cast<float> (length));

    // A last sample above the trimming threshold, so the length is kept.
    if (length > 0)
        ir.back() = 0.25f;

    return ir;
}

/** Noise in bursts: the reference is a direct convolution, whose cost grows
    with the non-zero input samples times the response length. */
std::vector<float> burstInput (int length, int burstLength, int numBursts, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::uniform_int_distribution<int> where (0, std::max (0, length - burstLength));
    std::vector<float> x (static_cast<size_t> (length), 0.0f);

    for (int b = 0; b < numBursts; ++b)
    {
        const int start = b == 0 ? 0 : where (rng);

        for (int i = start; i < std::min (length, start + burstLength); ++i)
            x[static_cast<size_t> (i)] = dist (rng);
    }

    return x;
}

std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& ir)
{
    std::vector<double> y (x.size(), 0.0);

    for (size_t n = 0; n < x.size(); ++n)
    {
        if (x[n] == 0.0f)
            continue;

        const size_t count = std::min (ir.size(), x.size() - n);

        for (size_t k = 0; k < count; ++k)
            y[n + k] += static_cast<double> (x[n]) * static_cast<double> (ir[k]);
    }

    return y;
}

/** Block lengths drawn from a seeded table that holds 1, the stage sizes and
    their neighbours (so that blocks cross H and T boundaries), and random lengths. */
std::vector<int> blockSchedule (int total, int H, int T, unsigned seed)
{
    const int candidates[] = { 1, 2, 3, H - 1, H, H + 1, 3 * H / 2, T - 1, T, T + 1, 2 * T + 3 };
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> pick (0, static_cast<int> (std::size (candidates)));
    std::uniform_int_distribution<int> anyLength (1, 2 * T);
    std::vector<int> blocks;

    for (int done = 0; done < total;)
    {
        const int choice = pick (rng);
        int n = choice < static_cast<int> (std::size (candidates)) ? candidates[choice] : anyLength (rng);
        n = std::clamp (n, 1, total - done);
        blocks.push_back (n);
        done += n;
    }

    return blocks;
}

template <typename ConvolverType>
std::vector<float> runConvolver (ConvolverType& convolver, const std::vector<float>& x, const std::vector<int>& blocks)
{
    std::vector<float> y (x.size(), 0.0f);
    size_t pos = 0;

    for (int n : blocks)
    {
        convolver.process (x.data() + pos, y.data() + pos, n);
        pos += static_cast<size_t> (n);
    }

    return y;
}

struct ErrorMeasure
{
    double relativeEnergy = 0.0; // error energy / reference energy
    double relativePeak = 0.0;   // largest error / reference peak
};

ErrorMeasure compare (const std::vector<float>& y, const std::vector<double>& ref)
{
    double errorEnergy = 0.0, refEnergy = 0.0, maxError = 0.0, refPeak = 0.0;

    for (size_t i = 0; i < ref.size(); ++i)
    {
        const double e = static_cast<double> (y[i]) - ref[i];
        errorEnergy += e * e;
        refEnergy += ref[i] * ref[i];
        maxError = std::max (maxError, std::abs (e));
        refPeak = std::max (refPeak, std::abs (ref[i]));
    }

    return { errorEnergy / refEnergy, maxError / refPeak };
}

/** Holds a convolver's background thread where it wakes, or once it has
    claimed a job, until released; lets go for good after a few seconds, so
    that a test of a convolver that waits for it fails instead of hanging. */
class BackgroundHold : public wendle::TailConvolver::WorkerHold
{
public:
    explicit BackgroundHold (bool holdClaimedJobs) : atClaim (holdClaimedJobs) {}

    void hold (bool jobClaimed) noexcept override
    {
        if (jobClaimed != atClaim)
            return;

        std::unique_lock<std::mutex> lock (mutex);
        ++timesHeld;
        heldNow = true;
        changed.notify_all();
        changed.wait_for (lock, std::chrono::seconds (5), [this] { return released; });
        released = true;
        heldNow = false;
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
        changed.notify_all();
    }

    /** True once the thread is held; false when it was not within the time. */
    bool waitUntilHeld (std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, timeout, [this] { return heldNow; });
    }

    bool isHeldNow()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return heldNow;
    }

    int getTimesHeld()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return timesHeld;
    }

private:
    const bool atClaim;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool heldNow = false;
    int timesHeld = 0;
};

struct ConvolutionCase
{
    int head, tail, irLength;
    int inputLength; // samples processed
    int burstLength; // 0: dense noise
};

// Around every stage boundary: head only (L <= F + S), head and first tail
// (F + S < L <= 2T), all three (L > 2T), with F = T (small T) and F < T; H = T;
// H = 1; and the 43,797-sample response with H = 256 and T = 8192 (head
// 0..1279, first tail 1280..16383, long tail 16384 onward).
// clang-format off
const ConvolutionCase convolutionCases[] = {
    { 64, 512, 1, 3000, 0 },
    { 64, 512, 300, 3000, 0 },
    { 64, 512, 512, 3000, 0 },
    { 64, 512, 513, 3000, 0 },
    { 64, 512, 1024, 4000, 0 },
    { 64, 512, 1025, 4000, 0 },
    { 64, 512, 5000, 9000, 0 },
    { 32, 32, 700, 3000, 0 },
    { 1, 16, 200, 1500, 0 },
    { 512, 1024, 4100, 12000, 0 },
    { 256, 8192, 43797, 80000, 700 },
    { 64, 8192, 1280, 5000, 0 },
    { 64, 8192, 1281, 5000, 0 },
    { 64, 8192, 20000, 40000, 500 },
    { 64, 2048, 4096, 12000, 0 },
    { 64, 2048, 6000, 14000, 0 },
    { 512, 2048, 6000, 14000, 0 },
};
// clang-format on
} // namespace

// The central guarantee: the output is the linear convolution with the
// (trimmed) response, with no latency, for any sequence of block lengths.
// Bound: error energy below 1e-12 of the signal energy (-120 dB) and no sample
// off by more than 1e-6 of the peak; float spectra give about -140 dB and 1e-7.
TEST (ConvolverThreads, EqualsDirectConvolutionForAnyBlockSchedule)
{
    unsigned seed = 1;

    for (const auto& c : convolutionCases)
    {
        SCOPED_TRACE ("H " + std::to_string (c.head) + " T " + std::to_string (c.tail) + " L " + std::to_string (c.irLength));

        const auto ir = decayingNoise (c.irLength, ++seed);
        const auto x = c.burstLength > 0 ? burstInput (c.inputLength, c.burstLength, 4, ++seed)
                                         : burstInput (c.inputLength, c.inputLength, 1, ++seed);
        const auto ref = directConvolution (x, ir);
        const auto blocks = blockSchedule (c.inputLength, c.head, c.tail, ++seed);

        wendle::Convolver threaded;
        ASSERT_TRUE (threaded.init (c.head, c.tail, ir.data(), c.irLength));
        ASSERT_TRUE (threaded.isReady());
        const int F = std::min (c.tail, std::max (c.head, 1024));
        EXPECT_EQ (threaded.getFirstTailBlockSize(), F);
        const int S = std::max (c.head, F / 4);
        EXPECT_EQ (threaded.usesFirstTail(), F < c.tail && c.irLength > F + S);
        EXPECT_EQ (threaded.usesLongTail(), c.irLength > 2 * c.tail);

        const auto measured = compare (runConvolver (threaded, x, blocks), ref);
        EXPECT_LT (measured.relativeEnergy, 1e-12);
        EXPECT_LT (measured.relativePeak, 1e-6);

        // The same stages with the long-block job run inline.
        wendle::DoubleConvolver inline_;
        inline_.init (c.head, c.tail, ir.data(), c.irLength);
        const auto measuredInline = compare (runConvolver (inline_, x, blocks), ref);
        EXPECT_LT (measuredInline.relativeEnergy, 1e-12);
        EXPECT_LT (measuredInline.relativePeak, 1e-6);
    }
}

TEST (ConvolverThreads, UnitImpulseIsTheIdentityWithoutDelay)
{
    const float one = 1.0f;
    const auto x = burstInput (5000, 5000, 1, 99);

    for (int H : { 1, 64, 256 })
    {
        wendle::Convolver convolver;
        convolver.init (H, 1024, &one, 1);
        const auto y = runConvolver (convolver, x, blockSchedule (5000, H, 1024, static_cast<unsigned> (H)));

        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (y[i], x[i], 1e-6f) << "H " << H << " sample " << i;
    }
}

TEST (ConvolverThreads, ResponseBelowThresholdWritesNothing)
{
    std::vector<float> ir (3000, 0.9e-6f);
    ir[10] = -0.9e-6f;

    wendle::Convolver convolver;
    EXPECT_TRUE (convolver.init (64, 512, ir.data(), static_cast<int> (ir.size())));
    EXPECT_FALSE (convolver.isReady());

    std::vector<float> x (1000, 0.5f), y (1000, 42.0f);
    convolver.process (x.data(), y.data(), 1000);
    EXPECT_TRUE (std::all_of (y.begin(), y.end(), [] (float v) { return v == 42.0f; }));

    // Trailing quiet samples are trimmed; an inner quiet stretch is kept.
    std::vector<float> shaped (5000, 1e-7f);
    shaped[0] = 1.0f;
    shaped[700] = 0.5f;
    convolver.init (64, 512, shaped.data(), 5000);
    EXPECT_EQ (convolver.getIrLength(), 701);
    EXPECT_FALSE (convolver.usesLongTail());
}

// A reset while a long-block job is still running must wait for it: otherwise
// the job's result lands after the clear and comes back one period later as a
// ghost of the signal before the reset.
TEST (ConvolverThreads, ResetDuringTailJobsIsFollowedByExactSilence)
{
    constexpr int H = 64, T = 512;
    // Long enough that each tail job takes a millisecond or so (thousands of T blocks).
    const auto ir = decayingNoise (1000000, 5);
    const auto loud = burstInput (4 * T, 4 * T, 1, 6);
    const std::vector<float> silence (static_cast<size_t> (4 * T), 0.0f);
    std::vector<float> out (static_cast<size_t> (4 * T));

    wendle::Convolver convolver;
    convolver.init (H, T, ir.data(), static_cast<int> (ir.size()));

    for (int round = 0; round < 8; ++round)
    {
        // Ends exactly on a period, so a job has just been handed over.
        convolver.process (loud.data(), out.data(), 3 * T);
        // Lets the background thread get into the job before the reset.
        std::this_thread::sleep_for (std::chrono::microseconds (200));
        convolver.reset();

        for (int period = 0; period < 4; ++period)
        {
            convolver.process (silence.data(), out.data(), T);
            ASSERT_TRUE (std::all_of (out.begin(), out.begin() + T, [] (float v) { return v == 0.0f; }))
                << "round " << round << " period " << period;
        }
    }
}

TEST (ConvolverThreads, ProcessAndResetDoNotAllocate)
{
    const auto ir = decayingNoise (20000, 8);
    const auto x = burstInput (20000, 20000, 1, 9);
    std::vector<float> y (x.size());

    wendle::Convolver convolver;
    convolver.init (128, 1024, ir.data(), static_cast<int> (ir.size()));

    const auto blocks = blockSchedule (20000, 128, 1024, 10);
    testsupport::ScopedAllocationCounter counter;
    size_t pos = 0;

    for (int n : blocks)
    {
        convolver.process (x.data() + pos, y.data() + pos, n);
        pos += static_cast<size_t> (n);
    }

    convolver.reset();
    EXPECT_EQ (counter.getCount(), 0);
}

// The audio thread waits on this thread once per period; it must not be
// starved by normal work, so it runs real-time wherever that is permitted.
TEST (ConvolverThreads, BackgroundThreadRunsRealtimeWhereAllowed)
{
    wendle::Convolver convolver;
    EXPECT_TRUE (convolver.isBackgroundThreadRunning());

    // Whether this process may create a real-time thread, asked the same way.
    struct Probe : juce::Thread
    {
        Probe() : juce::Thread ("probe") {}
        void run() override {}
    } probe;

    juce::Thread::RealtimeOptions options;
    options.priority = wendle::Convolver::realtimePriority;
    const bool realtimeAllowed = probe.startRealtimeThread (options);
    probe.stopThread (1000);

    EXPECT_EQ (convolver.isBackgroundThreadRealtime(), realtimeAllowed);
}

// A background thread that does not get the CPU (refused real-time priority,
// under load) must cost the audio thread at most the bounded wait: a job it
// has not claimed by half the period is taken back and spread over the rest,
// one it claimed and sits on is computed on the audio thread once the wait is
// over, and the output stays the exact convolution throughout. Once the thread
// runs again it takes jobs again.
TEST (ConvolverThreads, AudioThreadNeverWaitsForAHeldBackgroundThread)
{
    // Ten long-tail segments: the periods held outlast every spectrum that the
    // held job uses, so the audio thread must have kept off them.
    constexpr int H = 64, T = 512;
    const auto ir = decayingNoise (6000, 21);
    const int periods = 24;
    const auto x = burstInput (2 * periods * T, 2 * periods * T, 1, 22);
    const auto ref = directConvolution (x, ir);
    // Far above the bounded wait plus one job, far below the hold.
    const auto callLimit = std::chrono::milliseconds (100);

    for (const bool holdClaimed : { false, true })
    {
        SCOPED_TRACE (holdClaimed ? "held with a job claimed" : "held before claiming");

        // Declared first, so that it outlives the convolver's thread.
        BackgroundHold hold (holdClaimed);
        wendle::Convolver convolver;
        convolver.setBackgroundHold (&hold);
        convolver.init (H, T, ir.data(), static_cast<int> (ir.size()));
        ASSERT_TRUE (convolver.usesLongTail());

        std::vector<float> y (x.size(), 0.0f);
        size_t pos = 0;
        auto slowest = std::chrono::steady_clock::duration::zero();

        // Half the input while the thread is held: a period of offers first, so
        // that it wakes (and, holding claimed jobs, claims one) before the rest.
        for (int block = 0; block < periods * T / H; ++block, pos += H)
        {
            const auto start = std::chrono::steady_clock::now();
            convolver.process (x.data() + pos, y.data() + pos, H);
            slowest = std::max (slowest, std::chrono::steady_clock::now() - start);

            if (block == 2 * T / H)
            {
                ASSERT_TRUE (hold.waitUntilHeld (std::chrono::seconds (2)));
            }
        }

        EXPECT_TRUE (hold.isHeldNow());
        EXPECT_LT (slowest, callLimit);

        const auto whileHeld = convolver.getLongTailJobCounts();
        EXPECT_EQ (whileHeld.byWorker, 0);

        if (holdClaimed)
        {
            // One job is stuck on the thread; every later one stays here.
            EXPECT_EQ (whileHeld.afterWait, 1);
            EXPECT_GT (whileHeld.onAudioThread, periods - 4);
        }
        else
        {
            EXPECT_GT (whileHeld.takenBack, periods - 4);
        }

        // The rest with the thread free again, a little time at each period's
        // end for it to do the job it is offered.
        convolver.setBackgroundHold (nullptr);
        hold.release();

        for (; pos < x.size(); pos += H)
        {
            convolver.process (x.data() + pos, y.data() + pos, H);

            if ((pos + H) % T == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        EXPECT_GT (convolver.getLongTailJobCounts().byWorker, 0);

        const auto measured = compare (y, ref);
        EXPECT_LT (measured.relativeEnergy, 1e-12);
        EXPECT_LT (measured.relativePeak, 1e-6);
    }
}

// A reset while the background thread sits on a claimed job returns at once,
// and that job's result, finished after the reset, never reaches the output.
TEST (ConvolverThreads, ResetDropsAJobTheBackgroundThreadStillHolds)
{
    constexpr int H = 64, T = 512;
    const auto ir = decayingNoise (20000, 23);
    const auto loud = burstInput (T, T, 1, 24);
    const std::vector<float> silence (static_cast<size_t> (T), 0.0f);
    std::vector<float> out (static_cast<size_t> (T));

    BackgroundHold hold (true);
    wendle::Convolver convolver;
    convolver.setBackgroundHold (&hold);
    convolver.init (H, T, ir.data(), static_cast<int> (ir.size()));

    // One period: the thread is offered its job and claims it.
    convolver.process (loud.data(), out.data(), T);
    ASSERT_TRUE (hold.waitUntilHeld (std::chrono::seconds (2)));

    const auto start = std::chrono::steady_clock::now();
    convolver.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (100));
    EXPECT_TRUE (hold.isHeldNow());

    convolver.setBackgroundHold (nullptr);
    hold.release();

    for (int period = 0; period < 6; ++period)
    {
        convolver.process (silence.data(), out.data(), T);
        ASSERT_TRUE (std::all_of (out.begin(), out.begin() + T, [] (float v) { return v == 0.0f; })) << "period " << period;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}
