/*
 * Checks the envelope follower's timing, limits and published level, then the modulated delay
 * against sines and ramps whose right output can be computed directly. Follower times are found by
 * counting samples until a step is within 1 % of its end, first sample by sample, then in blocks.
 * One test runs a reader thread beside the writing thread, with atomics carrying what the reader
 * saw back to the checks. The delay tests ask the object which delay it last used and compare its
 * output with the input that much earlier.
 */
#include "dsp/EnvelopeFollower.h"
#include "dsp/ModulatedDelay.h"
#include "support/AllocationCounter.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using wendle::EnvelopeFollower;
using wendle::ModulatedDelay;

namespace
{
/** Samples a per-sample follower needs to get within 1 % of a step. */
int samplesToSettle (EnvelopeFollower& f, float from, float to)
{
    int n = 0;
    const double target = to + (from - to) * 0.01;
    const bool rising = to > from;

    // The 1e-9 keeps a value that rounds to just short of the target from costing an extra sample,
    // and the cap ends the loop for a follower that never arrives.
    while (n < 10000000 && (rising ? f.processSample (to) < target - 1e-9 : f.processSample (to) > target + 1e-9))
        ++n;

    // The call that ended the loop also consumed a sample, though n was not raised for it.
    return n + 1;
}
} // namespace

TEST (EnvelopeFollower, SettlesToOnePercentWithinItsTimes)
{
    struct Case
    {
        int rate;
        double attackMs, releaseMs;
    };

    for (auto c : { Case { 48000, 250.0, 2000.0 }, Case { 44100, 66.0, 1550.0 }, Case { 384000, 5.0, 100.0 } })
    {
        EnvelopeFollower f;
        f.prepare (c.rate, c.attackMs, c.releaseMs, 1.0);

        EXPECT_NEAR (samplesToSettle (f, 0.0f, 1.0f), c.rate * c.attackMs * 0.001, 1.0) << c.rate;
        // The attack count stops at 0.99, and ten more seconds of ones bring the follower up to 1.
        // Released from 0.99, it would finish about 210 samples early at 48 kHz and 2000 ms, far
        // outside the tolerance of 1.
        for (int n = 0; n < c.rate * 10; ++n)
            f.processSample (1.0f);
        EXPECT_NEAR (samplesToSettle (f, 1.0f, 0.0f), c.rate * c.releaseMs * 0.001, 1.0) << c.rate;
    }

    EnvelopeFollower zero;
    zero.prepare (44100, 0.0, -3.0, 1.0);
    EXPECT_EQ (zero.getAttackMs(), 0.01);
    EXPECT_EQ (zero.getReleaseMs(), 0.01);
}

TEST (EnvelopeFollower, BlockFeedingDoublesTheTimesAndPublishesABoundedLevel)
{
    const int rate = 48000;
    EnvelopeFollower f;
    f.prepare (rate, 250.0, 2000.0, 1.0);

    std::vector<float> ones (256, 1.0f);
    const float* channels[2] = { ones.data(), ones.data() };
    int fed = 0;

    testsupport::ScopedAllocationCounter counter;
    while (f.getLevel() < 0.99f)
    {
        // The level is looked at only between blocks, so the count rounds up: 24000 samples are
        // 93.75 blocks, which makes 94 blocks or 24064 samples.
        f.processBlock (256, channels);
        fed += 256;
    }
    EXPECT_EQ (counter.getCount(), 0);

    // twice 250 ms, to within one block
    EXPECT_NEAR (fed, 2 * rate / 4, 256);

    std::vector<float> loud (256, 10.0f);
    const float* loudChannels[2] = { loud.data(), loud.data() };
    for (int i = 0; i < 100; ++i)
        f.processBlock (256, loudChannels);
    EXPECT_EQ (f.getLevel(), 1.0f);
}

TEST (EnvelopeFollower, ShortBlocksLookOnlyAtTheirEvenFromTheEndSamples)
{
    // The envelope carries over between these calls, so their order matters: a last sample, alone
    // or after a zero, must leave it at 0 before the final pair can show that the sample before
    // the last is the one that counts. Using every second sample is also why block feeding doubles
    // the times.
    EnvelopeFollower f;
    f.prepare (44100, 5.0, 100.0, 1.0);

    const float one[1] = { 1.0f };
    const float* single[2] = { one, one };
    f.processBlock (1, single);
    EXPECT_EQ (f.getEnvelope (0), 0.0);
    EXPECT_EQ (f.getLevel(), 0.0f);

    const float lateOne[2] = { 0.0f, 1.0f };
    const float* late[2] = { lateOne, lateOne };
    f.processBlock (2, late);
    EXPECT_EQ (f.getEnvelope (1), 0.0);

    const float earlyOne[2] = { 1.0f, 0.0f };
    const float* early[2] = { earlyOne, earlyOne };
    f.processBlock (2, early);
    EXPECT_GT (f.getEnvelope (1), 0.0);
    EXPECT_GT (f.getLevel(), 0.0f);

    f.reset();
    EXPECT_EQ (f.getLevel(), 0.0f);
    EXPECT_EQ (f.getEnvelope (0), 0.0);
}

TEST (EnvelopeFollowerThreads, EditorReadsTheLevelWhileTheAudioThreadWrites)
{
    // Bursts and silences of 100 blocks each. After each, the audio thread
    // waits until the editor's thread has read exactly the level published by
    // the last block: the editor sees what the audio thread publishes, while it
    // goes on writing, and nothing else (under ThreadSanitizer also race-free).
    EnvelopeFollower f;
    f.prepare (48000, 66.0, 1550.0, 1.0);
    std::atomic<bool> done { false };
    // Starts outside 0..1, so no published level can match before the reader has run.
    std::atomic<float> lastRead { -1.0f };
    std::atomic<int> badReads { 0 };

    std::thread editor ([&] {
        while (! done.load())
        {
            const float level = f.getLevel();
            // Negated so that NaN, which fails both comparisons, counts as a bad read.
            if (! (level >= 0.0f && level <= 1.0f))
                ++badReads;
            lastRead = level;
        }
    });

    std::vector<float> block (128);
    const float* channels[2] = { block.data(), block.data() };
    int levelsSeen = 0;
    float loudest = 0.0f;

    for (int segment = 0; segment < 20; ++segment)
    {
        std::fill (block.begin(), block.end(), segment % 2 == 0 ? 0.8f : 0.0f);

        for (int i = 0; i < 100; ++i)
            f.processBlock (128, channels);

        const float published = f.getLevel();
        loudest = juce::jmax (loudest, published);

        // Nothing writes during this wait, since the writing thread is the one waiting, so the
        // match can be exact. After two seconds without one the segment goes uncounted, and the
        // check on levelsSeen fails instead of the test hanging.
        for (const auto until = juce::Time::getMillisecondCounter() + 2000; juce::Time::getMillisecondCounter() < until;)
            if (lastRead.load() == published)
            {
                ++levelsSeen;
                break;
            }
    }

    done = true;
    editor.join();
    EXPECT_EQ (levelsSeen, 20);
    EXPECT_EQ (badReads.load(), 0);
    EXPECT_GT (loudest, 0.5f);
}

//==============================================================================
TEST (ModulatedDelay, DelaysASineBySweptFewSamplesWithExactInterpolation)
{
    for (double rate : { 44100.0, 384000.0 })
    {
        ModulatedDelay delay;
        delay.prepare (rate);
        delay.rateSource.prepare (rate);
        delay.amount.reset (rate, 0.01);

        const double hz = 200.0;
        double lowest = 1e9, highest = 0.0, worstError = 0.0;
        const int length = static_cast<int> (rate * 3.0);

        testsupport::ScopedAllocationCounter counter;

        for (int n = 0; n < length; ++n)
        {
            float l = static_cast<float> (0.5 * std::sin (dsptest::twoPi * hz * n / rate));
            float r = -l;
            delay.process (&l, &r);

            // Early outputs reach back to before the sine began. The longest delay allowed below
            // is 41.4 samples, at 384 kHz, so 500 is ample.
            if (n < 500)
                continue;

            const double d = delay.getLastDelay();
            lowest = std::min (lowest, d);
            highest = std::max (highest, d);

            // the input of d samples earlier, computed directly
            const double expected = 0.5 * std::sin (dsptest::twoPi * hz * (n - d) / rate);
            worstError = std::max (worstError, std::abs (l - expected));
            ASSERT_EQ (r, -l);
        }

        EXPECT_EQ (counter.getCount(), 0);
        EXPECT_LT (worstError, 1e-4) << rate;

        // 3 samples plus at most the 2 ms sweep at depth 0.05, and the sweep covers most of it
        const double top = 3.0 + 0.05 * static_cast<int> (rate * 0.002);
        // At 44.1 kHz the cast turns 88.2 into 88, so top is 7.4 samples and the sweep has to span
        // more than 3.52 of them.
        EXPECT_GE (lowest, 3.0 - 1e-6) << rate;
        EXPECT_LE (highest, top + 1e-6) << rate;
        EXPECT_GT (highest - lowest, 0.8 * (top - 3.0)) << rate;
    }
}

TEST (ModulatedDelay, NoAmountPassesTheSignalButKeepsTheLinesFilled)
{
    ModulatedDelay delay;
    delay.prepare (48000.0);
    delay.amount.setCurrentAndTarget (0.0f);

    for (int n = 0; n < 1000; ++n)
    {
        float l = static_cast<float> (n), r = -static_cast<float> (n);
        delay.process (&l, &r);
        ASSERT_EQ (l, static_cast<float> (n));
        ASSERT_EQ (r, -static_cast<float> (n));
    }

    // switched on again, it reads what was written meanwhile: a ramp delayed by d
    delay.amount.setCurrentAndTarget (1.0f);
    float l = 1000.0f, r = 0.0f;
    delay.process (&l, &r);
    // The expected value reduces to 1000 - d, so a delay of 3 samples gives 997. A ramp is
    // straight, so interpolating linearly between neighbours adds no error of its own.
    EXPECT_NEAR (l, 1000.0 - 1.0 - (delay.getLastDelay() - 1.0), 1e-3);
}
