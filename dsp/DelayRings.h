#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/LinearSmoother.h"

/** The rings the signal chain delays audio with. Each is written backwards
    through a masked index: the newest sample sits at writeIndex and the one
    written d samples earlier at (writeIndex + d) & mask. The index itself is
    kept masked, so it never runs negative or overflows however long the
    plug-in runs. All memory is taken at construction; processing never
    allocates.
*/
namespace delayrings
{
constexpr int ringSize = 131072;
constexpr int ringMask = ringSize - 1;
static_assert ((ringSize & ringMask) == 0, "the ring size must be a power of two");
} // namespace delayrings

/** Delays the main signal by the echo path's oversampling latency, so that it
    stays aligned with the echo that comes back through the oversampling
    filters. The delay follows its target over 441 steps. */
struct LatencyRing
{
    LatencyRing()
    {
        ring.clear();
        // the 441 steps stay: they are not prepared again with the host rate
        delaySamples.reset (44100.0, 0.01);
    }

    void clear() noexcept { ring.clear(); }

    /** Sets the delay in whole samples (the oversampler's latency rounded to even). */
    void setDelay (float samples) noexcept { delaySamples.setTarget (static_cast<float> (std::nearbyint (samples))); }

    /** Jumps to the delay at once, for a fresh start after preparation. */
    void jumpToDelay (float samples) noexcept { delaySamples.setCurrentAndTarget (static_cast<float> (std::nearbyint (samples))); }

    void process (float* left, float* right, int numSamples) noexcept
    {
        auto* ring0 = ring.getWritePointer (0);
        auto* ring1 = ring.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            writeIndex = (writeIndex - 1) & mask;
            ring0[writeIndex] = left[i];
            ring1[writeIndex] = right[i];

            const int d = static_cast<int> (delaySamples.getNextValue());
            const int r = (writeIndex + d) & mask;
            left[i] = ring0[r];
            right[i] = ring1[r];
        }
    }

    juce::AudioBuffer<float> ring { 2, delayrings::ringSize };
    int mask = delayrings::ringMask;
    int writeIndex = delayrings::ringMask;
    wendle::LinearSmoother delaySamples;
};

/** The stereo delay of the wet bus: shifts the right channel by a glided,
    fractional number of samples (linear interpolation between neighbours). */
struct StereoDelay
{
    StereoDelay() { ring.clear(); }

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        delaySamples.reset (newSampleRate, rampSeconds);
    }

    void clear() noexcept { ring.clear(); }

    /** The delay for a normalised Stereo Delay value: 1 ms to 50 ms. */
    float delayForValue (float value) const noexcept
    {
        return static_cast<float> ((value * 0.049f + 0.001f) * sampleRate);
    }

    void process (float* right, int numSamples) noexcept
    {
        auto* data = ring.getWritePointer (0);

        for (int i = 0; i < numSamples; ++i)
        {
            writeIndex = (writeIndex - 1) & mask;
            data[writeIndex] = right[i];

            // never more than the ring holds, whatever the rate
            const float d = juce::jlimit (0.0f, static_cast<float> (mask - 1), delaySamples.getNextValue());
            const int k = static_cast<int> (d);
            const float f = d - static_cast<float> (k);
            const int r = (k + writeIndex) & mask;
            const int r2 = (r + 1) & mask;
            right[i] = (1.0f - f) * data[r] + f * data[r2];
        }
    }

    juce::AudioBuffer<float> ring { 1, delayrings::ringSize };
    int mask = delayrings::ringMask;
    int writeIndex = delayrings::ringMask;
    double sampleRate = 44100.0;
    float rampSeconds = 0.1f;
    wendle::LinearSmoother delaySamples;
};

/** Delays a stereo signal by a whole number of samples without gliding: what
    keeps the dry side of Mix and the bypassed signal in time with the
    processed signal, by exactly the latency the host is told. */
struct AlignmentDelay
{
    static constexpr int size = 4096;
    static constexpr int sizeMask = size - 1;

    AlignmentDelay() { ring.clear(); }

    void clear() noexcept { ring.clear(); }

    void setDelay (int samples) noexcept { delay = juce::jlimit (0, sizeMask, samples); }
    int getDelay() const noexcept { return delay; }

    /** In place on two channels. */
    void process (float* left, float* right, int numSamples) noexcept
    {
        auto* ring0 = ring.getWritePointer (0);
        auto* ring1 = ring.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            writeIndex = (writeIndex - 1) & sizeMask;
            ring0[writeIndex] = left[i];
            ring1[writeIndex] = right[i];

            const int r = (writeIndex + delay) & sizeMask;
            left[i] = ring0[r];
            right[i] = ring1[r];
        }
    }

    juce::AudioBuffer<float> ring { 2, size };
    int writeIndex = sizeMask;
    int delay = 0;
};
