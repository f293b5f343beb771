/*
 * Drives the low-frequency modulation sources one sample at a time and checks what comes out, not
 * how it is stored. Prepare comes first, then the rate or frequency, and after that samples are
 * drawn in a plain loop while an allocation counter is alive. Expected values come from the sample
 * rate and the cycle length, so the same checks hold from 22.05 kHz up to 384 kHz. Random sources
 * cannot be compared with fixed outputs, so they are judged by range, by timing, or by how far
 * they move.
 */
#include "dsp/AmplitudeWobble.h"
#include "dsp/Lfo.h"
#include "dsp/WavetableOscillator.h"
#include "support/AllocationCounter.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using wendle::AmplitudeWobble;
using wendle::Lfo;
using wendle::WavetableOscillator;

// The glide length is a count of samples, not a time: 2205 samples last 100 ms at 22.05 kHz but
// under 6 ms at 384 kHz. The loop therefore uses the same count for the three rates.
TEST (Lfo, RateGlidesOver2205SamplesAtAnyRateThenMeasuresItsFrequency)
{
    for (double rate : { 22050.0, 48000.0, 384000.0 })
    {
        Lfo lfo;
        lfo.prepare (rate);
        lfo.setRate (7.7);
        // Two seconds hold about 15 cycles at 7.7 Hz, enough crossings to average. The buffer is
        // allocated before the counter starts so that it is not counted.
        std::vector<float> out (static_cast<size_t> (2.0 * rate));

        testsupport::ScopedAllocationCounter counter;

        // a linear glide from the construction value 0.01 Hz
        for (int n = 1; n <= 2205; ++n)
        {
            lfo.getNextSample();

            // Close to halfway through a straight ramp: 0.01 + 7.69 * 1103 / 2205 is about 3.857
            // Hz. An exponential glide would miss this value even if it ended at 7.7.
            if (n == 1103)
            {
                EXPECT_NEAR (lfo.getPhaseIncrement() * rate / dsptest::twoPi, 0.01 + 7.69 * 1103.0 / 2205.0, 1e-3) << rate;
            }
        }

        EXPECT_NEAR (lfo.getPhaseIncrement() * rate / dsptest::twoPi, 7.7, 1e-5) << rate;

        for (auto& v : out)
            v = lfo.getNextSample();

        EXPECT_EQ (counter.getCount(), 0);
        EXPECT_NEAR (dsptest::zeroCrossingFrequency (out, rate), 7.7, 0.01) << rate;
    }
}

TEST (Lfo, ShapesStartWhereTheyShould)
{
    // 1 Hz without a glide; the 20 kHz output smoother follows within a few samples
    struct Case
    {
        int shape;
        int atSample;
        float expected;
    };
    const double rate = 48000.0;

    // One cycle is 48000 samples, so 12000 is the sine's peak, 6000 an eighth of a cycle (triangle
    // at 0.5) and 36000 lies in the pulse's second half. Starting values are read at sample 20:
    // the smoother has settled, while the phase has moved only 0.0004 of a cycle. Shape 11 expects
    // silence.
    for (auto c : { Case { Lfo::sine, 12000, 1.0f }, Case { Lfo::triangle, 20, 0.0f }, Case { Lfo::triangle, 6000, 0.5f },
                    Case { Lfo::sawUp, 20, -1.0f }, Case { Lfo::sawDown, 20, 1.0f }, Case { Lfo::pulse, 36000, -1.0f },
                    Case { Lfo::halfCosineUp, 20, -1.0f }, Case { Lfo::halfCosineDown, 24000, 0.0f },
                    Case { Lfo::powerUp, 24000, 0.9769f }, Case { 11, 200, 0.0f } })
    {
        Lfo lfo;
        lfo.smoothOutput = false;
        lfo.shape = c.shape;
        lfo.prepare (rate);
        float y = 0.0f;

        for (int n = 0; n <= c.atSample; ++n)
            y = lfo.getNextSample();

        EXPECT_NEAR (y, c.expected, 0.01f) << "shape " << c.shape << " at " << c.atSample;
    }

    // the random shapes stay within their range
    for (int shape : { Lfo::sampleAndHold, Lfo::smoothedRandom })
    {
        Lfo lfo;
        lfo.shape = shape;
        lfo.prepare (rate);
        lfo.setRate (20.0);

        for (int n = 0; n < 48000; ++n)
            ASSERT_LE (std::abs (lfo.getNextSample()), 1.0f) << shape;
    }
}

TEST (WavetableOscillator, StepsOnlyAtHalfCyclesOfItsFrequency)
{
    // The output holds a random level for each half cycle, rounded by a one-pole;
    // a new level shows as a jump of the slope. Counting the jumps measures the
    // frequency, and their positions prove the cycle length.
    struct Case
    {
        double rate;
        float hz;
    };

    for (auto c : { Case { 44100.0, 8.0f }, Case { 384000.0, 66.0f }, Case { 22050.0, 3.0f } })
    {
        WavetableOscillator osc;
        osc.prepare (c.rate);
        osc.setFrequency (c.hz);

        const int length = static_cast<int> (c.rate * 4.0);
        std::vector<float> out (static_cast<size_t> (length));

        testsupport::ScopedAllocationCounter counter;
        for (auto& v : out)
            v = osc.getNextSample();
        EXPECT_EQ (counter.getCount(), 0);

        // For 44.1 kHz and 8 Hz this is 2756.25 samples. It is not a whole number, so a counter
        // that rounded each half cycle would drift away from the fitted line.
        const double halfCycle = c.rate / (2.0 * c.hz);
        std::vector<std::pair<double, double>> onsets; // (half cycle index, sample)

        for (int n = 2; n < length; ++n)
        {
            ASSERT_GE (out[(size_t) n], 0.0f);
            ASSERT_LE (out[(size_t) n], 1.0f);
            const float d = std::abs (out[(size_t) n] - out[(size_t) n - 1]);
            const float before = std::abs (out[(size_t) n - 1] - out[(size_t) n - 2]);

            // The absolute floor ignores rounding noise on a settled level. The ratio picks the
            // first sample of a jump, because the one-pole's later steps shrink. Rounding n /
            // halfCycle gives the index of the half cycle that starts there.
            if (d > 2e-6f && d > 3.0f * before)
                onsets.emplace_back (std::round (n / halfCycle), n);
        }

        // the measured half cycle: a least-squares line through the onsets
        double nk = 0.0, kk = 0.0;
        // The line passes through the origin, so its slope is sum(n * k) / sum(k * k). With no
        // onsets this is 0 / 0, and the NaN fails the check below.
        for (auto [k, n] : onsets)
        {
            nk += n * k;
            kk += k * k;
        }
        const double measured = nk / kk;
        EXPECT_NEAR (measured / halfCycle, 1.0, 1e-3) << c.rate << " " << c.hz;

        for (auto [k, n] : onsets)
            EXPECT_NEAR (n, k * measured, 2.0) << c.rate << " " << c.hz;

        // Four seconds with two half cycles per cycle: 8 Hz gives 64 possible steps, so 52 to 65
        // onsets pass.
        const double expected = 4.0 * 2.0 * c.hz;
        EXPECT_LE ((double) onsets.size(), expected + 1) << c.rate;
        EXPECT_GE ((double) onsets.size(), 0.8 * expected) << c.rate; // two equal levels in a row show no step
    }
}

TEST (WavetableOscillator, FrequencyOfZeroRunsAtOneHundredthOfAHertz)
{
    WavetableOscillator osc;
    osc.prepare (48000.0);
    osc.setFrequency (0.0f);
    EXPECT_FLOAT_EQ (osc.getFrequency(), 0.01f);
    EXPECT_FLOAT_EQ (osc.getPhaseIncrement(), 1024.0f * 0.01f / 48000.0f);

    // far above the rate it is meant for, the read still stays inside the table
    osc.setFrequency (1.0e7f);
    // By the increment formula above, 1.0e7 Hz would be over 208 whole cycles per sample, so
    // wrapping by subtracting a single table length would not be enough.
    for (int n = 0; n < 1000; ++n)
    {
        ASSERT_TRUE (std::isfinite (osc.getNextSample()));
        ASSERT_TRUE (std::isfinite (osc.getNextSampleBipolar()));
    }
}

TEST (AmplitudeWobble, GainsWanderWithinTheirRange)
{
    for (double rate : { 22050.0, 48000.0, 384000.0 })
    {
        AmplitudeWobble wobble;
        wobble.prepare (rate);

        for (int i = 0; i < 2; ++i)
        {
            EXPECT_GE (wobble.getOscillatorFrequency (i), 2.0f);
            EXPECT_LT (wobble.getOscillatorFrequency (i), 5.0f);
        }

        std::vector<float> left (4096), right (4096);
        float lowest[2] = { 1.0f, 1.0f }, highest[2] = { 0.0f, 0.0f };
        testsupport::ScopedAllocationCounter counter;

        for (int done = 0; done < static_cast<int> (rate * 8.0); done += 4096)
        {
            // Processing works in place, so ones turn the output into the gain itself. Without the
            // refill, the gains of successive blocks would multiply.
            std::fill (left.begin(), left.end(), 1.0f);
            std::fill (right.begin(), right.end(), 1.0f);
            wobble.process (left.data(), right.data(), 4096);

            for (int n = 0; n < 4096; ++n)
            {
                lowest[0] = std::min (lowest[0], left[(size_t) n]);
                highest[0] = std::max (highest[0], left[(size_t) n]);
                lowest[1] = std::min (lowest[1], right[(size_t) n]);
                highest[1] = std::max (highest[1], right[(size_t) n]);
            }
        }

        EXPECT_EQ (counter.getCount(), 0);
        // The floors are 0.8908 on the left and about 0.9014 on the right; the channels have
        // different depths.
        EXPECT_GE (lowest[0], 1.0f - 0.0996f - 0.0096f) << rate;
        EXPECT_GE (lowest[1], 1.0f - 0.08976f - 0.0088f) << rate;
        EXPECT_LE (highest[0], 1.0f);
        EXPECT_LE (highest[1], 1.0f);
        // it does move, slowly
        EXPECT_GT (highest[0] - lowest[0], 0.005f) << rate;
        EXPECT_GT (highest[1] - lowest[1], 0.005f) << rate;
    }
}
