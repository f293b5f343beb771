// The chain's delay rings against a direct reference: a signal delayed by d
// samples is the same signal d samples later, however long the rings run.

#include "dsp/DelayRings.h"
#include "tools/host/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
/** Runs a noise signal through process in blocks of the given size. */
template <typename Process>
juce::AudioBuffer<float> runInBlocks (const juce::AudioBuffer<float>& input, int block, Process&& process)
{
    auto out = input;

    for (int start = 0; start < out.getNumSamples(); start += block)
        process (out.getWritePointer (0, start), out.getWritePointer (1, start),
                 juce::jmin (block, out.getNumSamples() - start));

    return out;
}

void expectDelayed (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                    int channel, int delay, int from, float tolerance = 0.0f)
{
    for (int i = juce::jmax (from, delay); i < input.getNumSamples(); ++i)
        ASSERT_NEAR (output.getSample (channel, i), input.getSample (channel, i - delay), tolerance)
            << "channel " << channel << ", sample " << i << ", delay " << delay;
}
} // namespace

TEST (DelayRings, StereoDelayIndexStaysMaskedAcrossRingWraps)
{
    // 300000 samples pass the ring size twice: an unmasked index would have run
    // negative long before and read outside the ring.
    StereoDelay delay;
    delay.prepare (48000.0);
    delay.delaySamples.setCurrentAndTarget (100.25f);

    const auto input = tarsel2host::signals::noise (2, 300000, 21);
    const auto output = runInBlocks (input, 997, [&] (float*, float* right, int n) { delay.process (right, n); });

    EXPECT_GE (delay.writeIndex, 0);
    EXPECT_LE (delay.writeIndex, delay.mask);

    // left untouched; right = linear interpolation between 100 and 101 samples back
    expectDelayed (input, output, 0, 0, 0);

    for (int i = 200000; i < 300000; ++i)
    {
        const float want = 0.75f * input.getSample (1, i - 100) + 0.25f * input.getSample (1, i - 101);
        ASSERT_NEAR (output.getSample (1, i), want, 1e-6f) << i;
    }
}

TEST (DelayRings, StereoDelaySpansOneToFiftyMilliseconds)
{
    StereoDelay delay;
    delay.prepare (96000.0);
    EXPECT_NEAR (delay.delayForValue (0.0f), 96.0f, 1e-3f);
    EXPECT_NEAR (delay.delayForValue (1.0f), 4800.0f, 1e-2f);
    EXPECT_NEAR (delay.delayForValue (0.32f), 0.01668f * 96000.0f, 1e-2f);

    // a delay beyond the ring (a hostile target) is held inside it
    delay.delaySamples.setCurrentAndTarget (1.0e9f);
    auto input = tarsel2host::signals::noise (1, 5000, 3);
    delay.process (input.getWritePointer (0), input.getNumSamples());
    EXPECT_TRUE (tarsel2host::signals::measure (input).finite);
}

TEST (DelayRings, LatencyRingGlidesToWholeSampleDelays)
{
    LatencyRing ring;
    ring.jumpToDelay (7.4f); // rounds to 7
    const auto input = tarsel2host::signals::noise (2, 200000, 5);
    auto output = runInBlocks (input, 64, [&] (float* l, float* r, int n) { ring.process (l, r, n); });
    expectDelayed (input, output, 0, 7, 0);
    expectDelayed (input, output, 1, 7, 0);
    EXPECT_GE (ring.writeIndex, 0);

    // a new target is reached after its 441 steps and then held exactly
    ring.setDelay (12.0f);
    output = runInBlocks (input, 64, [&] (float* l, float* r, int n) { ring.process (l, r, n); });
    expectDelayed (input, output, 0, 12, 441);
}

TEST (DelayRings, AlignmentDelayIsExactForEveryBlockSize)
{
    const auto input = tarsel2host::signals::noise (2, 20000, 9);

    for (int delay : { 0, 1, 3, 29, 4095 })
        for (int block : { 1, 7, 512, 4096 })
        {
            AlignmentDelay align;
            align.setDelay (delay);
            const auto output = runInBlocks (input, block, [&] (float* l, float* r, int n) { align.process (l, r, n); });
            expectDelayed (input, output, 0, delay, 0);
            expectDelayed (input, output, 1, delay, 0);

            // before the delayed signal arrives the ring gives silence
            for (int i = 0; i < juce::jmin (delay, input.getNumSamples()); ++i)
                ASSERT_EQ (output.getSample (0, i), 0.0f);
        }

    AlignmentDelay clamped;
    clamped.setDelay (1 << 20);
    EXPECT_EQ (clamped.getDelay(), AlignmentDelay::size - 1);
}
