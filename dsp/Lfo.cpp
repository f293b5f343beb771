/*
 * Each call evaluates the chosen shape at the current phase, advances and wraps the phase, scales
 * the value by a ramped amplitude and passes it through a one-pole low-pass. setRate only starts a
 * glide, which getNextSample turns into a new phase increment sample by sample. prepare derives
 * the increment, the amplitude ramp and the low-pass coefficients from the sample rate, and it
 * restarts the phase at 0.
 */
#include "dsp/Lfo.h"

#include <algorithm>
#include <cmath>

namespace wendle
{

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;
constexpr double piSingle = 3.1415927410125732; // pi as a float, widened
} // namespace

Lfo::Lfo()
{
    const double e = std::exp (-twoPi * outputCutoff);
    outputA = e;
    outputB = 1.0 - e;

    randomSmoother.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    randomSmoother.prepare ({ sampleRate, 1, 1 });

    // The glide is never prepared again: 2205 samples at every host rate.
    rateSmoother.reset (44100.0, 0.05);
}

void Lfo::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

    randomSmoother.prepare ({ sampleRate, 1, 1 });

    outputCutoff = (smoothOutput ? 100.0 : 20000.0) / sampleRate;
    // The two coefficients sum to 1, so a steady input passes at full level. For 100 Hz at a 44100
    // Hz rate, outputA is about 0.986 and outputB about 0.014.
    outputA = std::exp (-twoPi * outputCutoff);
    outputB = 1.0 - outputA;

    phaseIncrement = twoPi * rate / sampleRate;
    amplitude.reset (sampleRate, 0.05);
    phase = 0.0;
}

void Lfo::setRate (double hz) noexcept
{
    if (hz == rate || ! std::isfinite (hz))
        return;

    rate = hz;
    rateSmoother.setTarget (static_cast<float> (hz));
    // The cutoff is 2 / hz, so a rate of 4 gives 0.5 Hz. A rate of 0 gives infinity, which the
    // clamp brings just under half the sample rate.
    randomSmoother.setCutoffFrequency (std::clamp (1.0 / (hz * 0.5), 0.01, 0.4999 * sampleRate));
}

void Lfo::setPhase (double radians) noexcept
{
    phase = std::clamp (radians, 0.0, twoPi);
}

void Lfo::reset (double startPhase) noexcept
{
    amplitude.reset (sampleRate, 0.05);
    setPhase (startPhase);
}

void Lfo::setRampTime (double seconds) noexcept
{
    // The smoother keeps its own 44100 Hz, so 0.5 seconds means 22050 samples at any host rate.
    rateSmoother.reset (rateSmoother.getSampleRate(), seconds);
}

float Lfo::rawValue (double p) noexcept
{
    switch (shape)
    {
        case sine:
            return static_cast<float> (std::sin (p));

        case triangle:
        {
            // A quarter-turn shift makes the triangle start at 0 and rise, as the sine does: p = 0
            // gives t = 0.5 and 0, p = pi / 2 gives t = 1 and 1.
            double q = p + pi * 0.5;
            if (q >= twoPi)
                q -= twoPi;
            const double t = q / pi;
            return static_cast<float> (q < pi ? 2.0 * t - 1.0 : 3.0 - 2.0 * t);
        }

        case sawUp: return static_cast<float> (p / pi - 1.0);
        case sawDown: return static_cast<float> (1.0 - p / pi);
        case pulse: return pulseWidth * twoPi > p ? 1.0f : -1.0f;
        case halfCosineUp: return static_cast<float> (std::cos (p / 2.0 + piSingle));
        case halfCosineDown: return static_cast<float> (std::cos (p / 2.0));
        case powerUp: return static_cast<float> (1.0 - 2.0 * std::pow (p + 1.0, -p));
        case powerDown: return static_cast<float> (2.0 * std::pow (p + 1.0, -p) - 1.0);

        case sampleAndHold:
        {
            const int s = pulseWidth * twoPi > p ? 1 : -1;

            // A new value is drawn only where the pulse of the same width would flip, so the value
            // holds between its edges.
            if (s != lastPulseSign)
            {
                lastPulseSign = s;
                heldValue = 2.0f * (random.nextFloat() - 0.5f);
            }

            return heldValue;
        }

        case smoothedRandom:
        {
            const double r = random.nextFloat();
            return static_cast<float> (randomSmoother.processSample (0, std::sin (r + p)));
        }

        default:
            return 0.0f;
    }
}

float Lfo::getNextSample() noexcept
{
    if (rateSmoother.isSmoothing())
        phaseIncrement = twoPi * rateSmoother.getNextValue() / sampleRate;

    const float v = rawValue (phase);

    phase += phaseIncrement;

    // a rate far above the sample rate must not turn the wrap into a long loop
    if (phase >= 2.0 * twoPi || phase < 0.0)
        phase = std::isfinite (phase) ? phase - twoPi * std::floor (phase / twoPi) : 0.0;

    // Less than two turns are left here, so this subtracts at most about one turn.
    while (phase >= twoPi)
        phase -= twoPi;

    const float a = amplitude.getNextValue();
    outputState = outputB * static_cast<double> (a * v) + outputA * outputState;
    return static_cast<float> (outputState);
}

} // namespace wendle
