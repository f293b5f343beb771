/*
 * Each stereo sample is written into two short circular lines and read back at one shared,
 * sine-swept delay. process first retargets the rate and depth ramps from amount and rateSource,
 * then steps the sweep, and finally runs both lines. While amount is 0 or below, the lines and the
 * sweep keep running but the caller's samples stay untouched, so the lines already hold recent
 * signal when the effect returns.
 */
#include "dsp/ModulatedDelay.h"

#include <algorithm>
#include <cmath>

namespace wendle
{

namespace
{
constexpr float twoPi = 6.2831853071795864f;
}

ModulatedDelay::ModulatedDelay()
{
    rateRamp.reset (44100.0, 0.01);
    depthRamp.reset (44100.0, 0.05);
    amount.setCurrentAndTarget (1.0f);

    setRate (2.0f);
    setDepth (0.5f);
    setDepth (0.05f);
    setRate (1.0f);
}

void ModulatedDelay::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    sweep.sampleRate = static_cast<float> (sampleRate);
    sweep.frequency = 2.0f;
    // At 44100 Hz this is 88 samples, the sweep width at a depth of 1.
    sweepSamples = static_cast<int> (sampleRate * 0.002);

    rateRamp.reset (sampleRate, 0.01);
    depthRamp.reset (sampleRate, 0.05);
    rateRamp.setTarget (rate);
    depthRamp.setTarget (depth);
}

void ModulatedDelay::setRate (float newRate) noexcept
{
    rate = newRate;
    rateRamp.setTarget (newRate);
}

void ModulatedDelay::setDepth (float newDepth) noexcept
{
    depth = newDepth;
    depthRamp.setTarget (newDepth);
}

float ModulatedDelay::nextSweepValue() noexcept
{
    const float s = (std::sin (sweep.phase) + 1.0f) * 0.5f;
    sweep.phase += twoPi * sweep.frequency / sweep.sampleRate;

    while (sweep.phase > twoPi)
        sweep.phase -= twoPi;

    return s;
}

float ModulatedDelay::Line::readWrite (float input, double delay) noexcept
{
    // The curve runs between the second and third points, hence the extra 1: with writeIndex 10
    // and delay 3, r is 6 and the result is buffer[7], written three calls ago.
    double r = static_cast<double> (writeIndex - 1) - delay;

    while (r < 0.0)
        r += length;
    while (r >= length)
        r -= length;

    const int i = std::min (static_cast<int> (r), length - 1);
    const double t = r - i;
    const double y0 = buffer[(size_t) i];
    const double y1 = buffer[(size_t) i + 1];
    const double y2 = buffer[(size_t) i + 2];
    const double y3 = buffer[(size_t) i + 3];

    // Writing follows the read, so the delay counts from the current input. The first three
    // samples are mirrored past the end because index 399 reads up to 402.
    buffer[(size_t) writeIndex] = input;
    if (writeIndex < 3)
        buffer[(size_t) (length + writeIndex)] = input;
    if (++writeIndex >= length)
        writeIndex = 0;

    const double c0 = y1;
    const double c1 = 0.5 * (y2 - y0);
    const double c2 = y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3;
    const double c3 = 0.5 * (y3 - y0) + 1.5 * (y1 - y2);
    return static_cast<float> (((c3 * t + c2) * t + c1) * t + c0);
}

void ModulatedDelay::process (float* left, float* right) noexcept
{
    const float a = amount.getNextValue();

    if (a > 0.0f)
    {
        depth = a * 0.05f;
        depthRamp.setTarget (depth);
        rate = rateSource.getNextSample() + 0.2f;
        // A target that changes on each call restarts the ramp each time, so the value covers one
        // ramp-length fraction of the remaining distance per sample and trails the source
        // smoothly.
        rateRamp.setTarget (rate);
    }

    if (rateRamp.isSmoothing())
    {
        const float f = rateRamp.getNextValue();
        // A positive frequency keeps the phase moving forwards; nextSweepValue wraps it only at
        // the top.
        sweep.frequency = f > 0.0f ? f : 0.0001f;
    }

    const float s = nextSweepValue();
    // kept inside the line whatever depth an owner sets
    const double delay = std::clamp (static_cast<double> (depthRamp.getNextValue()) * s * sweepSamples + 3.0,
                                     1.0, static_cast<double> (lineLength - 4));
    lastDelay = delay;

    const float outLeft = lines[0].readWrite (*left, delay);
    const float outRight = lines[1].readWrite (*right, delay);

    if (a > 0.0f)
    {
        *left = outLeft;
        *right = outRight;
    }
}

} // namespace wendle
