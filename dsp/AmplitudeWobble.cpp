/*
 * Multiplies two channels by gains that drift independently. prepare must come first, since it
 * gives the oscillators and smoothers their sample rate. For each sample, oscillator plus noise
 * sets a new gain target, and only the smoothed gain reaches the audio.
 */
#include "dsp/AmplitudeWobble.h"

#include <cmath>

namespace wendle
{

AmplitudeWobble::AmplitudeWobble()
{
    gainLeft.setCurrentAndTarget (1.0f);
    gainRight.setCurrentAndTarget (1.0f);
    depth.setCurrentAndTarget (1.0f);
}

void AmplitudeWobble::prepare (double sampleRate) noexcept
{
    const float amplitudes[2] = { 0.0996f, 0.08976f };

    for (int i = 0; i < 2; ++i)
    {
        oscillators[i].prepare (sampleRate);
        // a frequency in [2, 5) Hz
        const int whole = random.nextInt (3) + 2;
        oscillators[i].setFrequency (static_cast<float> (whole) + random.nextFloat());
        oscillators[i].amplitude.setTarget (amplitudes[i]);
    }

    gainLeft.reset (sampleRate, 0.5678 + 0.2 * random.nextFloat());
    gainRight.reset (sampleRate, 0.5 + 0.2 * random.nextFloat());
    depth.reset (sampleRate, 0.01);

    // Each smoother jumps to the target it already had, so no ramp is left under way after a new
    // prepare.
    gainLeft.setCurrentAndTarget (gainLeft.getTargetValue());
    gainRight.setCurrentAndTarget (gainRight.getTargetValue());
    depth.setCurrentAndTarget (depth.getTargetValue());
}

void AmplitudeWobble::processSample (float& left, float& right) noexcept
{
    const float noiseLeft = random.nextFloat();
    const float d = depth.getNextValue();
    // At depth 1, an oscillator value of 0.0996 and noise near 1 give a target of about 1 - 0.1092
    // = 0.8908.
    gainLeft.setTarget (1.0f - (oscillators[0].getNextSample() + noiseLeft * 0.0096f) * d);

    const float noiseRight = random.nextFloat();
    // Reads depth without advancing it: it has already stepped for this sample, and a second step
    // would make its ramp run twice as fast.
    gainRight.setTarget (1.0f - (oscillators[1].getNextSample() + noiseRight * 0.0088f) * depth.getCurrentValue());

    left *= gainLeft.getNextValue() * gain;
    right *= gainRight.getNextValue() * gain;
}

void AmplitudeWobble::process (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        processSample (left[i], right[i]);
}

} // namespace wendle
