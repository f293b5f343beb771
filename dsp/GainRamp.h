#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace wendle
{

/** A linear fade applied in place to every channel of a buffer, one gain per
    sample index shared by all channels. A fade-in runs from limit up to 1.0, a
    fade-out from 1.0 down to limit. It never allocates, locks or throws.
*/
class GainRamp
{
public:
    GainRamp() noexcept = default;

    /** Sets the direction and the speed; the gain is left for start or finish. */
    void prepare (double sampleRate, double seconds, bool shouldFadeOut) noexcept
    {
        fadeOut = shouldFadeOut;
        step = 1.0f / (static_cast<float> (seconds) * static_cast<float> (sampleRate));
    }

    void start() noexcept { gain = fadeOut ? 1.0f : limit; }
    void finish() noexcept { gain = fadeOut ? limit : 1.0f; }

    bool isRunning() const noexcept { return fadeOut ? gain > limit : gain < 1.0f; }

    void apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
    {
        buffer.setNotClear();
        auto* const* channels = buffer.getArrayOfWritePointers();
        const int numChannels = buffer.getNumChannels();

        for (int i = 0; i < numSamples; ++i)
        {
            if (fadeOut)
            {
                for (int ch = 0; ch < numChannels; ++ch)
                {
                    if (gain < limit)
                        gain = limit;

                    channels[ch][i] *= gain;
                }

                gain -= step;
            }
            else
            {
                // a gain at or above 1.0 is not applied, so the fade-in may run past it
                if (gain < 1.0f)
                    for (int ch = 0; ch < numChannels; ++ch)
                        channels[ch][i] *= gain;

                gain += step;
            }
        }
    }

    float getGain() const noexcept { return gain; }
    float getStep() const noexcept { return step; }
    float getLimit() const noexcept { return limit; }
    bool isFadeOut() const noexcept { return fadeOut; }

private:
    float step = 0.01f;
    float gain = 1.0f;
    float limit = 0.0f;
    bool fadeOut = false;
};

} // namespace wendle
