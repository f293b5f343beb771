/*
 * Checks the two linear ramps, one giving single values and one applied to whole buffers. Both
 * turn a time and a sample rate into a number of steps, so the tests count samples and look
 * closely at the last step, where rounding would show. They also cover repeated targets, zero
 * lengths and what is held once a ramp is over.
 */
#include "dsp/GainRamp.h"
#include "dsp/LinearSmoother.h"

#include <gtest/gtest.h>

using wendle::GainRamp;
using wendle::LinearSmoother;

TEST (LinearSmoother, RampLandsExactlyOnTargetAfterRampLength)
{
    LinearSmoother s;
    EXPECT_FLOAT_EQ (s.getNextValue(), 0.01f); // a fresh smoother holds 0.01

    s.reset (48000.0, 0.01);
    ASSERT_EQ (s.getRampLength(), 480);
    s.setCurrentAndTarget (0.0f);
    s.setTarget (1.0f);

    // Stops at 479 of the 480 steps. The next call must return exactly 1, which summing rounded
    // steps alone would not guarantee.
    for (int k = 1; k < 480; ++k)
        ASSERT_NEAR (s.getNextValue(), k / 480.0f, 1e-5f) << k;

    EXPECT_EQ (s.getNextValue(), 1.0f);
    EXPECT_EQ (s.getNextValue(), 1.0f);
    EXPECT_FALSE (s.isSmoothing());
}

TEST (LinearSmoother, SameTargetDoesNotRestartAndResetEndsTheRamp)
{
    LinearSmoother s;
    s.setCurrentAndTarget (0.0f);
    s.setTarget (1.0f); // 441 steps

    for (int k = 0; k < 100; ++k)
        s.getNextValue();

    const float before = s.getCurrentValue();
    s.setTarget (1.0f);
    // A restarted ramp would spread the remaining 341/441 over 441 new steps and move by about
    // 0.00175 instead of 0.00227.
    EXPECT_NEAR (s.getNextValue() - before, 1.0f / 441.0f, 1e-6f);

    s.reset (44100.0, 0.01);
    EXPECT_EQ (s.getNextValue(), 1.0f);
}

TEST (LinearSmoother, ZeroLengthRampJumpsWithoutDividing)
{
    // Either zero gives a ramp of no samples, so the target must take effect inside setTarget,
    // before a value is drawn.
    for (auto [rate, seconds] : { std::pair { 0.0, 0.01 }, std::pair { 44100.0, 0.0 } })
    {
        LinearSmoother s;
        s.reset (rate, seconds);
        s.setTarget (0.5f);
        EXPECT_EQ (s.getCurrentValue(), 0.5f);
        EXPECT_EQ (s.getNextValue(), 0.5f);
    }
}

TEST (GainRamp, FadesTakeTheirLengthAndHoldTheirEnds)
{
    // 25 ms at 48 kHz: step 1 / 1200, finished after 1200 samples
    GainRamp out;
    out.prepare (48000.0, 0.025, true);
    EXPECT_FLOAT_EQ (out.getStep(), 1.0f / 1200.0f);
    out.start();

    juce::AudioBuffer<float> ones (2, 1300);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, 1300);

    out.apply (ones, 1300);
    // The gain is applied before it steps, so sample 0 keeps full level, sample 600 is at 1 -
    // 600/1200, and sample 1199 still has one step left.
    EXPECT_EQ (ones.getSample (0, 0), 1.0f);
    EXPECT_NEAR (ones.getSample (1, 600), 0.5f, 1e-3f);
    EXPECT_NEAR (ones.getSample (0, 1199), 1.0f / 1200.0f, 1e-4f);
    EXPECT_LT (ones.getSample (0, 1200), 1e-5f); // single-precision residue of the last step
    for (int i = 1201; i < 1300; ++i)
        ASSERT_EQ (ones.getSample (0, i), 0.0f) << i;
    EXPECT_FALSE (out.isRunning());

    GainRamp in;
    in.prepare (48000.0, 0.025, false);
    in.start();
    juce::AudioBuffer<float> more (1, 1300);
    juce::FloatVectorOperations::fill (more.getWritePointer (0), 1.0f, 1300);
    in.apply (more, 1300);
    EXPECT_EQ (more.getSample (0, 0), 0.0f);
    EXPECT_NEAR (more.getSample (0, 300), 0.25f, 1e-3f);
    EXPECT_EQ (more.getSample (0, 1250), 1.0f);

    // a finished fade-in leaves audio alone
    juce::FloatVectorOperations::fill (more.getWritePointer (0), 0.3f, 1300);
    in.apply (more, 1300);
    EXPECT_EQ (more.getSample (0, 7), 0.3f);
}
