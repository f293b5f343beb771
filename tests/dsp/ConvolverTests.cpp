#include "dsp/Convolver.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

struct ConvolutionCase
{
    int head, tail, irLength;
    int inputLength;   // samples processed
    int burstLength;   // 0: dense noise
};

// Around every stage boundary: head only (L <= 2F), head and first tail
// (2F < L <= 2T), all three (L > 2T), with F = T (small T) and F < T; H = T;
// H = 1; and the 43,797-sample response with H = 256 and T = 8192 (head
// 0..2047, first tail 2048..16383, long tail 16384 onward).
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
    { 64, 8192, 2048, 5000, 0 },
    { 64, 8192, 2049, 5000, 0 },
    { 64, 8192, 20000, 40000, 500 },
    { 64, 2048, 4096, 12000, 0 },
    { 64, 2048, 6000, 14000, 0 },
};
} // namespace

// The central guarantee: the output is the linear convolution with the
// (trimmed) response, with no latency, for any sequence of block lengths.
// Bound: error energy below 1e-12 of the signal energy (-120 dB) and no sample
// off by more than 1e-6 of the peak; float spectra give about -140 dB and 1e-7.
TEST (Convolver, EqualsDirectConvolutionForAnyBlockSchedule)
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
        EXPECT_EQ (threaded.usesFirstTail(), F < c.tail && c.irLength > 2 * F);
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

TEST (Convolver, UnitImpulseIsTheIdentityWithoutDelay)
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

TEST (Convolver, ResponseBelowThresholdWritesNothing)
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
TEST (Convolver, ResetDuringTailJobsIsFollowedByExactSilence)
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

TEST (Convolver, ProcessAndResetDoNotAllocate)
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
TEST (Convolver, BackgroundThreadRunsRealtimeWhereAllowed)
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
