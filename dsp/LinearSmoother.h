#pragma once

#include <cmath>

namespace wendle
{

/** A value that glides linearly to a new target over a fixed number of steps.

    Used per sample (parameter smoothers, bus gains) or per block (the latency
    ring). It never allocates, locks or throws; one thread steps it at a time.
    Whenever it is idle, current equals target.
*/
template <typename ValueType>
class BasicLinearSmoother
{
public:
    BasicLinearSmoother() noexcept = default;

    /** Sets the ramp length for a rate and ends any running ramp at its target. */
    void reset (double newSampleRate, double rampSeconds) noexcept
    {
        sampleRate = newSampleRate;
        rampLength = static_cast<int> (std::floor (rampSeconds * newSampleRate));
        current = target;
        countdown = -1;
    }

    /** Starts a fresh ramp towards newTarget; the same target again changes nothing. */
    void setTarget (ValueType newTarget) noexcept
    {
        // written as a negation so that a NaN always counts as a new target
        if (! (newTarget != target))
            return;

        target = newTarget;
        countdown = rampLength;

        if (rampLength <= 0)
            current = newTarget;
        else
            step = (newTarget - current) / static_cast<ValueType> (rampLength);
    }

    /** Jumps to value without a ramp. */
    void setCurrentAndTarget (ValueType value) noexcept
    {
        target = value;
        current = value;
        countdown = -1;
    }

    ValueType getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        if (--countdown > 0)
            current += step;
        else
            current = target; // the last step lands exactly on the target

        return current;
    }

    /** One step per sample pair, the same gain on both channels. */
    void applyGain (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto g = getNextValue();
            left[i] = static_cast<float> (left[i] * g);
            right[i] = static_cast<float> (right[i] * g);
        }
    }

    ValueType getCurrentValue() const noexcept { return current; }
    ValueType getTargetValue() const noexcept { return target; }
    bool isSmoothing() const noexcept { return countdown > 0; }
    int getRampLength() const noexcept { return rampLength; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 44100.0;
    ValueType current = static_cast<ValueType> (0.01);
    ValueType target = static_cast<ValueType> (0.01);
    ValueType step = 0;
    int countdown = -1;
    int rampLength = 441; // 10 ms at 44100 Hz
};

using LinearSmoother = BasicLinearSmoother<float>;
using LinearSmootherDouble = BasicLinearSmoother<double>;

} // namespace wendle
