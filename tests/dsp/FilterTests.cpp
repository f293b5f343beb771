/*
 * Measures the biquad and the state-variable filter with sines and compares the gains with filter
 * theory at several sample rates. A table drives the biquad gain test, one row per setting and
 * probe frequency. Other tests cover the limits on requested values, glides after a change of
 * frequency, allocation and the removal of DC. The filters keep their state and ramps between
 * calls, so some tests run a glide out, or look at it after a set number of samples, before
 * judging the result.
 */
#include "dsp/Filters.h"
#include "support/AllocationCounter.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using wendle::Biquad;
using wendle::StateVariableFilter;

namespace
{
struct BiquadCase
{
    int type;
    double f0;
    double q;
    double gainDb;
    double probeHz;
    double expectedDb; // from the analogue prototype the design maps f0 to
    double tolerance;
    const char* what;
};

// A marker rather than a level: the test looks for it with ==, so it has to stay a value that no
// row could expect in dB.
constexpr double warped = 1.0e9; // expected from the prototype at the warped frequency

/** Second-order low-pass prototype at the frequency the bilinear transform maps hz to. */
double warpedLowPassDb (double hz, double f0, double q, double rate)
{
    // Probing 4000 Hz with f0 at 1000 Hz and a rate of 44.1 kHz gives w of about 4.105 instead of
    // 4, hence -24.55 dB instead of -24.10. That gap is wider than the row's 0.05 dB tolerance, so
    // the unwarped ratio would fail.
    const double w = std::tan (dsptest::twoPi * 0.5 * hz / rate) / std::tan (dsptest::twoPi * 0.5 * f0 / rate);
    return -10.0 * std::log10 ((1.0 - w * w) * (1.0 - w * w) + (w / q) * (w / q));
}

// Bilinear designs with prewarping hit the prototype's response exactly at f0;
// shelves are probed far inside their shelf.
// clang-format off
    const BiquadCase biquadCases[] = {
        { Biquad::lowPass,   1000.0, 0.707, 0.0,   1000.0, -3.01, 0.05, "low-pass -3 dB at f0" },
        { Biquad::lowPass,   1000.0, 0.707, 0.0,    100.0,  0.0,  0.05, "low-pass passband" },
        { Biquad::lowPass,   1000.0, 0.707, 0.0,   4000.0, warped, 0.05, "low-pass stop band" },
        { Biquad::highPass,  1000.0, 0.707, 0.0,   1000.0, -3.01, 0.05, "high-pass -3 dB at f0" },
        { Biquad::highPass,  1000.0, 0.707, 0.0,  10000.0,  0.0,  0.05, "high-pass passband" },
        { Biquad::bandPass,  2000.0, 2.0,   0.0,   2000.0,  0.0,  0.05, "band-pass 0 dB at f0" },
        { Biquad::bandPass,  2000.0, 2.0,   0.0,    200.0, -26.0, 0.5,  "band-pass skirt" },
        { Biquad::notch,     3000.0, 0.707, 0.0,   3000.0, -60.0, 20.0, "notch below -40 dB at f0" },
        { Biquad::notch,     3000.0, 0.707, 0.0,    100.0,  0.0,  0.05, "notch away from f0" },
        { Biquad::peak,      1500.0, 1.0,   9.0,   1500.0,  9.0,  0.05, "peak boost" },
        { Biquad::peak,      1500.0, 1.0,  -9.0,   1500.0, -9.0,  0.05, "peak cut" },
        { Biquad::peak,      1500.0, 1.0,   0.0,   1500.0,  0.0,  0.01, "peak at 0 dB is the identity" },
        { Biquad::lowShelf,   125.0, 0.5,  12.0,     15.0, 12.0,  0.3,  "low shelf boost" },
        { Biquad::lowShelf,   125.0, 0.5, -12.0,     15.0, -12.0, 0.3,  "low shelf cut" },
        { Biquad::lowShelf,   125.0, 0.5,  12.0,   8000.0,  0.0,  0.05, "low shelf leaves the top" },
        { Biquad::highShelf, 1000.0, 0.35, 10.0,  15000.0, 10.0,  0.5,  "high shelf boost" },
        { Biquad::highShelf, 1000.0, 0.35, -10.0, 15000.0, -10.0, 0.5,  "high shelf cut" },
        { Biquad::highShelf, 1000.0, 0.35, 10.0,     20.0,  0.0,  0.05, "high shelf leaves the bottom" },
        { Biquad::highShelf, 5000.0, 0.35,  0.0,  15000.0,  0.0,  0.01, "high shelf at 0 dB is the identity" },
    };
// clang-format on
} // namespace

TEST (Biquad, MeasuredSineGainsMatchFilterTheoryAt44And96k)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (const auto& c : biquadCases)
        {
            Biquad f;
            f.type = c.type;
            f.updateCoefficients();
            f.prepare (rate, 0.01);
            f.setFrequency (c.f0);
            f.setQ (c.q);
            f.setGain (c.gainDb);

            // the stereo path and the per-sample path must agree
            const double db = dsptest::sineGainDb ([&f] (float x) {
                float l = x, r = x;
                f.processStereo (&l, &r, 1);
                EXPECT_EQ (l, r);
                return l;
            },
                                                   c.probeHz, rate);

            // In theory the notch has zero gain at its centre, which is no finite level in dB, so
            // only an upper bound is checked there. It equals the top of the row's range, -60 + 20
            // = -40. The notch row probed at 100 Hz takes the ordinary comparison.
            if (c.type == Biquad::notch && c.probeHz == c.f0)
                EXPECT_LT (db, -40.0) << c.what << " at " << rate;
            else
                EXPECT_NEAR (db, c.expectedDb == warped ? warpedLowPassDb (c.probeHz, c.f0, c.q, rate) : c.expectedDb,
                             c.tolerance)
                    << c.what << " at " << rate;
        }
    }
}

TEST (Biquad, RequestsAreClampedToUsableRanges)
{
    struct Case
    {
        double rate, requested, expected;
    };

    // The ceiling expected here is 22000 Hz or half the rate less 2 Hz, whichever is lower: 32000
    // / 2 - 2 = 15998, while 44100 / 2 - 2 = 22048 gives way to 22000. NaN has to land on the
    // floor of 1; a plain std::clamp would hand it back unchanged.
    for (auto c : { Case { 44100.0, 0.0, 1.0 }, Case { 44100.0, 30000.0, 22000.0 },
                    Case { 32000.0, 30000.0, 15998.0 }, Case { 8000.0, 5000.0, 3998.0 },
                    Case { 384000.0, 30000.0, 22000.0 }, Case { 44100.0, std::nan (""), 1.0 } })
    {
        Biquad f;
        f.prepare (c.rate, 0.01);
        f.setFrequency (c.requested);
        EXPECT_DOUBLE_EQ (f.getFrequency(), c.expected) << c.rate << " " << c.requested;
    }

    Biquad f;
    f.setQ (50.0);
    EXPECT_DOUBLE_EQ (f.getQ(), 10.0);
    f.setQ (0.0);
    EXPECT_DOUBLE_EQ (f.getQ(), 0.1);
}

TEST (Biquad, FrequencyStepGlidesWithoutAClick)
{
    // A 1 kHz sine through a low-pass that opens from 200 Hz to 10 kHz: the
    // output rises from about -28 dB to full level. A jump of the coefficients
    // would jump the output by about a third of the input at once.
    const double rate = 44100.0;
    Biquad f;
    f.prepare (rate, 0.01);
    f.setFrequency (200.0);

    // 10 ms at 44.1 kHz are 441 samples, so the glide to 200 Hz is over before the sine starts.
    // Silence as input keeps this lead-in from adding a signal of its own.
    for (int n = 0; n < 441; ++n)
        f.processSample (0.0f, 0);

    std::vector<float> out;
    const int stepAt = 4410;

    for (int n = 0; n < 8820; ++n)
    {
        if (n == stepAt)
            f.setFrequency (10000.0);

        out.push_back (f.processSample (0.5f * static_cast<float> (std::sin (dsptest::twoPi * 1000.0 * n / rate)), 0));

        if (n == stepAt)
        {
            EXPECT_TRUE (f.isRamping());
        }
        // Samples stepAt to stepAt + 440 are 441 in number, so the ramp must have ended with the
        // sample just processed.
        if (n == stepAt + 440)
        {
            EXPECT_FALSE (f.isRamping()); // 10 ms at 44.1 kHz
        }
    }

    // the largest second difference of the 0.5 amplitude sine itself
    const double sineCurvature = 0.5 * std::pow (dsptest::twoPi * 1000.0 / rate, 2.0);
    double worst = 0.0;

    for (int n = stepAt - 10; n < stepAt + 600; ++n)
        worst = std::max (worst, static_cast<double> (std::abs (out[n] - 2.0f * out[n - 1] + out[n - 2])));

    // A second difference is near zero on a smooth slope and large at a jump. The sine alone
    // reaches about 0.0102, which makes the limit about 0.0203, while a sudden step of a third of
    // the 0.5 amplitude would give roughly 0.17. The range searched covers the whole 441-sample
    // ramp with a margin on both sides.
    EXPECT_LT (worst, 2.0 * sineCurvature);
    EXPECT_NEAR (dsptest::sineGainDb ([&f] (float x) { return f.processSample (x, 0); }, 1000.0, rate), 0.0, 0.2);
}

TEST (Biquad, ProcessingAllocatesNothingAndStaysFiniteAtExtremeRates)
{
    for (double rate : { 8000.0, 22050.0, 384000.0 })
    {
        Biquad f;
        f.type = Biquad::lowPass;
        f.prepare (rate, 0.01);
        std::vector<float> l (8192, 0.25f), r (8192, -0.25f);

        testsupport::ScopedAllocationCounter counter;
        f.setFrequency (5.0);
        f.setGain (6.0);
        // At 384 kHz a 10 ms glide takes 3840 samples, so a call of 8192 runs past its end. The
        // later request of 1e9 is clamped, for example to 3998 Hz at a rate of 8 kHz, which puts
        // the filter just under half the rate.
        f.processStereo (l.data(), r.data(), 8192);
        f.setFrequency (1.0e9);
        f.processStereo (l.data(), r.data(), 8192);
        EXPECT_EQ (counter.getCount(), 0);

        for (float v : l)
            ASSERT_TRUE (std::isfinite (v)) << rate;
    }
}

//==============================================================================
TEST (StateVariableFilter, FirstPrepareComputesAndSecondWithTheSameRateDoesNothing)
{
    StateVariableFilter f;
    f.prepare (44100.0);
    // the ramps start at 0.01: resonance 0.01 gives damping 0.99
    EXPECT_NEAR (f.getDamping(), 0.99f, 1e-6f);

    f.setCutoff (30000.0f);
    EXPECT_EQ (f.getTargetCutoff(), 22000.0f);
    f.prepare (44100.0); // must not end the ramp just started
    float x = 0.0f;
    f.processStereo (&x, &x, 1);
    // One sample into the ramp the cutoff is still low. Had the second prepare jumped to the
    // target, it would read 22000 here.
    EXPECT_LT (f.getCutoff(), 1000.0f);

    StateVariableFilter g;
    g.prepare (32000.0);
    g.setCutoff (30000.0f);
    // The margin below half the rate is 1 Hz in this filter, 32000 / 2 - 1, where the biquad keeps
    // 2 Hz.
    EXPECT_EQ (g.getTargetCutoff(), 15999.0f);
    g.setCutoff (0.0f);
    EXPECT_EQ (g.getTargetCutoff(), 1.0f);
}

TEST (StateVariableFilter, DcBlockerRemovesDcAndPassesTheBand)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        StateVariableFilter f;
        f.mode = StateVariableFilter::highPass;
        f.prepare (rate);
        f.setCutoff (25.0f);

        auto process = [&f] (float x) {
            float l = x, r = x;
            f.processStereo (&l, &r, 1);
            return l;
        };

        EXPECT_NEAR (dsptest::sineGainDb (process, 1000.0, rate), 0.0, 0.05) << rate;
        // second order at 25 Hz with damping 0.99: about -22 dB two octaves and a bit below
        EXPECT_LT (dsptest::sineGainDb (process, 5.0, rate), -20.0) << rate;

        float y = 0.0f;
        for (int n = 0; n < static_cast<int> (rate); ++n)
            y = process (0.5f);
        // At a 25 Hz cutoff the response to the step into DC fades within tens of milliseconds, so
        // after a full second of 0.5 only a leak of DC could keep the output away from zero.
        EXPECT_NEAR (y, 0.0f, 1e-4f) << rate;
    }
}

TEST (StateVariableFilter, LowPassHasItsTheoreticalGainAtCutoff)
{
    // TPT state-variable low-pass: |H(fc)| = 1 / (2 r) exactly, r = 0.99 here.
    StateVariableFilter f;
    f.mode = StateVariableFilter::lowPass;
    f.prepare (48000.0);
    f.setCutoffImmediate (2000.0f);
    f.updateCoefficients();
    // Only channel 1 is fed, so its result must not depend on channel 0 having been processed.
    const double db = dsptest::sineGainDb ([&f] (float x) { return f.processSample (x, 1); }, 2000.0, 48000.0);
    // 1 / 1.98 is about 0.505, or -5.93 dB.
    EXPECT_NEAR (db, 20.0 * std::log10 (1.0 / 1.98), 0.02);
}
