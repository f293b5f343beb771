#pragma once

#include "dsp/WavetableOscillator.h"
#include "dsp/LinearSmoother.h"

namespace wendle
{

/** A stereo gain modulator: each channel's gain is pulled below 1 by its own
    random-step oscillator plus a little white noise, through a slow smoother
    (0.5 to 0.77 s), so the gains wander between about 0.89 and 1. Audio thread
    only after prepare; no allocation.
*/
class AmplitudeWobble
{
public:
    AmplitudeWobble();

    /** Draws the two oscillator frequencies and the smoother lengths anew. */
    void prepare (double sampleRate) noexcept;

    void processSample (float& left, float& right) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    float getGainLeft() const noexcept { return gainLeft.getCurrentValue(); }
    float getGainRight() const noexcept { return gainRight.getCurrentValue(); }
    float getOscillatorFrequency (int index) const noexcept { return oscillators[index & 1].getFrequency(); }

private:
    float gain = 1.0f;
    juce::Random random;
    WavetableOscillator oscillators[2];
    LinearSmoother gainLeft, gainRight;
    LinearSmoother depth;
};

} // namespace wendle
