#pragma once

#include "dsp/LinearSmoother.h"

#include <atomic>

namespace wendle
{

/** A two-channel peak follower with separate attack and release times: a step
    settles to 1 % within the set time of samples looked at. Fed per sample
    (left envelope only) or per block, where it looks at every second sample,
    which doubles its effective times.

    The audio thread owns the envelopes. The level it shows the editor is
    published once per block through an atomic, so the editor's thread reads a
    whole value and never touches the follower's state.
*/
class EnvelopeFollower
{
public:
    EnvelopeFollower();

    /** A time of 0 ms or below is taken as 0.01 ms. Message thread (or while no audio runs). */
    void prepare (int newSampleRate, double newAttackMs, double newReleaseMs, double newGain);
    void reset() noexcept;

    void setAttack (double ms) noexcept;
    void setRelease (double ms) noexcept;
    void setGain (double newGain) noexcept { gain.setTarget (static_cast<float> (newGain)); }

    /** Updates the left envelope from one sample and returns it. Audio thread. */
    float processSample (float x) noexcept
    {
        step (envelope[0], x);
        return static_cast<float> (envelope[0]);
    }

    /** Updates both envelopes from every second sample (where numSamples - p is
        even), then publishes the level. Audio thread. */
    void processBlock (int numSamples, const float* const* channels) noexcept;

    /** The level published by the last block, at most 1. Any thread. */
    float getLevel() const noexcept { return publishedLevel.load (std::memory_order_relaxed); }

    double getEnvelope (int channel) const noexcept { return envelope[channel & 1]; }
    double getAttackMs() const noexcept { return attackMs; }
    double getReleaseMs() const noexcept { return releaseMs; }

private:
    void step (double& env, float x) const noexcept
    {
        const double v = x < 0.0f ? -static_cast<double> (x) : static_cast<double> (x);
        env = (env - v) * (v > env ? attackCoefficient : releaseCoefficient) + v;
    }

    double coefficientFor (double ms) const noexcept;

    double envelope[2] {};
    double attackCoefficient = 0.0, releaseCoefficient = 0.0;
    double attackMs = 5.0, releaseMs = 100.0;
    double sampleRate = 44100.0;
    LinearSmoother gain;
    // Written by the audio thread at the end of each block, read by the editor.
    std::atomic<float> publishedLevel { 0.0f };
};

} // namespace wendle
