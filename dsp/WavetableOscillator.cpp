/*
 * Steps through a two-level table and smooths what it reads. Both sample calls take an index from
 * advancePhase, which also moves the phase on and redraws the levels at a wrap, then run that
 * entry through the one-pole filter and scale it by the next amplitude step. They share phase,
 * filter state and amplitude, so mixing them advances one signal, not two.
 */
#include "dsp/WavetableOscillator.h"

#include <algorithm>
#include <cmath>

namespace wendle
{

namespace
{
constexpr double twoPi = 6.283185307179586;
}

WavetableOscillator::WavetableOscillator()
    : phaseIncrement (static_cast<float> (tableSize * 1.0 / 44100.0)),
      random (juce::Time::currentTimeMillis())
{
    // The initial cutoff of 0.45 gives a pole of about 0.059, so steps pass nearly unrounded until
    // prepare sets 100 Hz.
    const double e = std::exp (-twoPi * outputCutoff);
    outputA = e;
    outputB = 1.0 - e;

    // a fresh oscillator fades in over 10 ms at 44.1 kHz
    amplitude.setTarget (1.0f);

    rebuildRandomTable();
}

void WavetableOscillator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // Table entries per sample: 8 Hz at 44.1 kHz gives 1024 * 8 / 44100, about 0.186.
    phaseIncrement = static_cast<float> (tableSize * frequency / sampleRate);
    amplitude.reset (sampleRate, 0.01);

    outputCutoff = 100.0 / sampleRate;
    outputA = std::exp (-twoPi * outputCutoff);
    outputB = 1.0 - outputA;
}

void WavetableOscillator::setFrequency (float hz) noexcept
{
    if (hz == frequency)
        return;

    // std::max keeps 0.01 for a NaN request
    frequency = std::isfinite (hz) ? std::max (0.01f, hz) : 0.01f;
    phaseIncrement = static_cast<float> (tableSize) * frequency / static_cast<float> (sampleRate);
}

void WavetableOscillator::rebuildRandomTable() noexcept
{
    const float first = 2.0f * random.nextFloat() - 1.0f;
    const float second = 2.0f * random.nextFloat() - 1.0f;

    std::fill (randomTable, randomTable + tableSize / 2, first);
    // The extra last entry repeats the second level because advancePhase clamps to tableSize
    // inclusive.
    std::fill (randomTable + tableSize / 2, randomTable + tableSize + 1, second);
}

int WavetableOscillator::advancePhase (bool restartWhenFarBeyond) noexcept
{
    if (phase >= static_cast<float> (tableSize))
    {
        phase -= static_cast<float> (tableSize);

        if (restartWhenFarBeyond && phase > static_cast<float> (tableSize))
            phase = 0.0f;

        rebuildRandomTable();
    }

    // Frequencies stay below the sample rate in use; should one not, the read
    // still has to stay inside the table.
    if (! (phase < static_cast<float> (tableSize)))
        phase = std::isfinite (phase) ? std::fmod (phase, static_cast<float> (tableSize)) : 0.0f;

    const int i = std::clamp (static_cast<int> (phase), 0, tableSize);
    phase += phaseIncrement;
    return i;
}

float WavetableOscillator::getNextSample() noexcept
{
    const int i = advancePhase (false);
    // The weights sum to 1, so the state stays between -1 and 1; the line below maps that to 0 up
    // to the full amplitude.
    outputState = outputA * outputState + outputB * randomTable[i];
    return (static_cast<float> (outputState) + 1.0f) * 0.5f * amplitude.getNextValue();
}

float WavetableOscillator::getNextSampleBipolar() noexcept
{
    const int i = advancePhase (true);
    outputState = outputA * outputState + outputB * randomTable[i];
    return static_cast<float> (outputState) * amplitude.getNextValue();
}

} // namespace wendle
