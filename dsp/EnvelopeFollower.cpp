/*
 * Follows the peaks of two channels and reduces them to one level. The time setters turn
 * milliseconds into per-step coefficients for the current sample rate. processBlock runs both
 * envelopes with them, then publishes their scaled mean.
 */
#include "dsp/EnvelopeFollower.h"

#include <algorithm>
#include <cmath>

namespace wendle
{

EnvelopeFollower::EnvelopeFollower()
{
    gain.setCurrentAndTarget (1.0f);
    prepare (44100, 5.0, 100.0, 1.0);
}

double EnvelopeFollower::coefficientFor (double ms) const noexcept
{
    // After sampleRate * ms / 1000 steps 1 % of the distance is left: 5 ms at 44100 Hz is 220.5
    // steps, a coefficient of about 0.979.
    return std::pow (0.01, 1.0 / (sampleRate * ms * 0.001));
}

void EnvelopeFollower::prepare (int newSampleRate, double newAttackMs, double newReleaseMs, double newGain)
{
    sampleRate = newSampleRate > 0 ? newSampleRate : 44100;
    setAttack (newAttackMs);
    setRelease (newReleaseMs);

    gain.reset (sampleRate, 0.001);
    // The glide to the new gain starts from the previous target, even if an earlier ramp was
    // unfinished.
    gain.setCurrentAndTarget (gain.getTargetValue());
    gain.setTarget (static_cast<float> (newGain));
}

void EnvelopeFollower::reset() noexcept
{
    envelope[0] = envelope[1] = 0.0;
    attackCoefficient = coefficientFor (attackMs);
    releaseCoefficient = coefficientFor (releaseMs);
    publishedLevel.store (0.0f, std::memory_order_relaxed);
}

void EnvelopeFollower::setAttack (double ms) noexcept
{
    attackMs = ms > 0.0 ? ms : 0.01;
    attackCoefficient = coefficientFor (attackMs);
}

void EnvelopeFollower::setRelease (double ms) noexcept
{
    releaseMs = ms > 0.0 ? ms : 0.01;
    releaseCoefficient = coefficientFor (releaseMs);
}

void EnvelopeFollower::processBlock (int numSamples, const float* const* channels) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        const float* x = channels[c];

        // the last sample of a block is always looked at
        for (int p = numSamples % 2 == 0 ? 0 : 1; p < numSamples; p += 2)
            step (envelope[c], x[p]);
    }

    // The gain moves one ramp step per block. Only the published value is capped: envelopes 0.8
    // and 0.4 with gain 2 make 1.2, shown as 1.
    const double level = (envelope[0] + envelope[1]) * 0.5 * gain.getNextValue();
    publishedLevel.store (static_cast<float> (std::min (1.0, level)), std::memory_order_relaxed);
}

} // namespace wendle
