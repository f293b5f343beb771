#pragma once

#include "dsp/LinearSmoother.h"

#include <juce_core/juce_core.h>

namespace wendle
{

/** A random-step oscillator: each cycle reads a 1024-entry table that holds one
    random level in its first half and another in its second, redrawn at every
    wrap and rounded by a 100 Hz one-pole. Used for wow, flutter, drop-outs and
    the wander of slow sweeps. Audio thread only after prepare; no allocation.

    The generator is seeded with the clock in milliseconds, so instances made
    within the same millisecond start with the same sequence.
*/
class WavetableOscillator
{
public:
    static constexpr int tableSize = 1024;

    WavetableOscillator();

    void prepare (double newSampleRate) noexcept;
    /** At least 0.01 Hz; the same frequency again changes nothing. */
    void setFrequency (float hz) noexcept;

    /** Unipolar: in [0, amplitude]. */
    float getNextSample() noexcept;
    /** Bipolar: in [-amplitude, amplitude]. */
    float getNextSampleBipolar() noexcept;

    void rebuildRandomTable() noexcept;

    float getFrequency() const noexcept { return frequency; }
    float getPhaseIncrement() const noexcept { return phaseIncrement; }

    /** Output scale; owners set its target directly. */
    LinearSmoother amplitude;

private:
    int advancePhase (bool restartWhenFarBeyond) noexcept;

    double outputB, outputA;
    double outputState = 0.0;
    double outputCutoff = 0.45;
    float phase = 0.0f;
    float frequency = 1.0f;
    double sampleRate = 44100.0;
    float phaseIncrement;
    float randomTable[tableSize + 1];
    juce::Random random;
};

} // namespace wendle
