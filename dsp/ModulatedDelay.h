#pragma once

#include "dsp/WavetableOscillator.h"
#include "dsp/LinearSmoother.h"

#include <vector>

namespace wendle
{

/** A stereo delay of a few samples whose length a slow sine sweeps over 2 ms
    (times the depth), the sine's rate wandering randomly between 0.2 and
    1.2 Hz: a faint chorus. Reads by 4-point cubic Hermite interpolation. Audio
    thread only after prepare; the lines are allocated at construction.
*/
class ModulatedDelay
{
public:
    static constexpr int lineLength = 400;

    ModulatedDelay();

    /** The owner prepares rateSource itself. */
    void prepare (double newSampleRate) noexcept;

    void setRate (float newRate) noexcept;
    void setDepth (float newDepth) noexcept;

    /** One stereo sample in place. */
    void process (float* left, float* right) noexcept;

    int getSweepSamples() const noexcept { return sweepSamples; }
    /** The delay in samples that the last process call read at. */
    double getLastDelay() const noexcept { return lastDelay; }

    /** Random wander of the sweep rate. */
    WavetableOscillator rateSource;
    /** Overall amount; 0 or below passes the signal unchanged. */
    LinearSmoother amount;

private:
    struct Sweep
    {
        float sampleRate = 44100.0f;
        float frequency = 2.0f;
        float phase = 0.0f;
    };

    struct Line
    {
        // three guard samples repeat the first three for the 4-point read
        std::vector<float> buffer = std::vector<float> (lineLength + 3, 0.0f);
        int writeIndex = 0;
        int length = lineLength;

        float readWrite (float input, double delay) noexcept;
    };

    float nextSweepValue() noexcept;

    Sweep sweep;
    Line lines[2];
    LinearSmoother rateRamp;
    LinearSmoother depthRamp;
    double sampleRate = 44100.0;
    int sweepSamples = 1;
    float rate = 1.0f;
    float depth = 0.05f;
    double lastDelay = 3.0;
};

} // namespace wendle
