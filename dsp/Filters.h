#pragma once

#include "dsp/LinearSmoother.h"

namespace wendle
{

/** A two-channel second-order section designed by the bilinear transform, with
    ramped frequency, Q and gain and double-precision state (transposed direct
    form II). Plain value class; the audio thread owns it after prepare.

    Frequency and gain changes glide over the prepared ramp, one step per sample
    pair, so the coefficients are recomputed only while a ramp runs. A new
    frequency therefore reaches the coefficients during the next samples
    processed, never between blocks.
*/
class Biquad
{
public:
    enum Type
    {
        lowPass = 0,
        highPass,
        bandPass,
        notch,
        peak,
        lowShelf,
        highShelf
    };

    Biquad() noexcept;

    /** Sets the rate and the ramp length, clears the state and applies the last
        requested frequency, Q and gain at once. Message thread (or while no
        audio runs). */
    void prepare (double newSampleRate, double rampSeconds) noexcept;

    /** Clears the state and recomputes the coefficients from the design values. */
    void reset() noexcept;

    /** Clamped to [1 Hz, maximumFrequency]; glides to it over the ramp. */
    void setFrequency (double hz) noexcept;
    /** Clamped to [0.1, 10]; applied at once. */
    void setQ (double newQ) noexcept;
    /** Peak and shelf gain in dB; glides to it over the ramp. */
    void setGain (double dB) noexcept;

    /** Designs the coefficients from type, normalizedFrequency, q and gainDb.
        A type outside 0..6 leaves them unchanged. */
    void updateCoefficients() noexcept;

    /** One sample of one channel (0 or 1); on channel 0 the ramps advance first. */
    float processSample (float x, int channel) noexcept
    {
        if (channel == 0)
            advanceRamps();

        return tick (x, channel & 1);
    }

    /** One sample through this filter's state with design's current coefficients,
        no ramp step: a cascade of equal sections designs (and ramps) only one. */
    float processSampleWith (const Biquad& design, float x, int channel) noexcept
    {
        a0 = design.a0;
        a1 = design.a1;
        a2 = design.a2;
        b1 = design.b1;
        b2 = design.b2;
        return tick (x, channel & 1);
    }

    /** In place; the ramps advance once per sample pair. */
    void processStereo (float* left, float* right, int numSamples) noexcept;

    double getFrequency() const noexcept { return frequencyHz; }
    double getQ() const noexcept { return requestedQ; }
    double getGain() const noexcept { return requestedGainDb; }
    double getMaximumFrequency() const noexcept { return maximumFrequency; }
    double getNormalizedFrequency() const noexcept { return normalizedFrequency; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isRamping() const noexcept
    {
        return frequencyRamp.isSmoothing() || qRamp.isSmoothing() || gainRamp.isSmoothing();
    }

    /** The response; the owner writes it and then calls updateCoefficients. */
    int type = lowPass;

private:
    void advanceRamps() noexcept
    {
        if (! isRamping())
            return;

        normalizedFrequency = frequencyRamp.getNextValue();
        q = qRamp.getNextValue();
        gainDb = gainRamp.getNextValue();
        updateCoefficients();
    }

    float tick (float input, int c) noexcept
    {
        const double x = input;
        const double y = x * a0 + z1[c];
        z1[c] = x * a1 + z2[c] - y * b1;
        z2[c] = x * a2 - y * b2;
        return static_cast<float> (y);
    }

    // Both channels share one set of coefficients.
    double a0 = 1.0, a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0;
    double normalizedFrequency = 0.4999;
    double q = 0.707;
    double gainDb = 0.0;
    double z1[2] {};
    double z2[2] {};
    double frequencyHz = 20000.0;
    double requestedQ = 0.707;
    double requestedGainDb = 0.0;
    LinearSmootherDouble frequencyRamp, qRamp, gainRamp;
    double maximumFrequency = 22000.0;
    double sampleRate = 44100.0;
};

//==============================================================================
/** A two-channel topology-preserving-transform state-variable filter with eight
    outputs and ramped cutoff, resonance and gain, in single precision. Plain
    value class; the audio thread owns it after prepare.
*/
class StateVariableFilter
{
public:
    enum Mode
    {
        lowPass = 0,
        bandPass,
        highPass,
        unityBandPass,
        bandShelf,
        notch,
        allPass,
        peak
    };

    StateVariableFilter() noexcept;

    /** Does nothing when the rate is the one prepared last; the first call
        always prepares. Message thread (or while no audio runs). */
    void prepare (const double& newSampleRate) noexcept;

    /** Clears the state and ends the ramps at their targets. */
    void reset() noexcept;

    /** Clamped to [1 Hz, maximumCutoff]; glides to it over the ramp. */
    void setCutoff (float hz) noexcept;
    /** Clamped to [1 Hz, maximumCutoff]; takes effect with the next updateCoefficients. */
    void setCutoffImmediate (float hz) noexcept;
    /** Clamped to [0, 1]; applied at once. */
    void setResonance (float newResonance) noexcept;
    void setMode (const int& newMode) noexcept { mode = newMode; }

    void updateCoefficients() noexcept;

    /** One sample with the current coefficients, no ramp step. */
    float processSample (const float& x, const int& channel) noexcept
    {
        const int c = channel & 1;
        const float R2 = 2.0f * r;
        const float hp = (x - (R2 + g) * s1[c] - s2[c]) / (1.0f + R2 * g + g * g);
        const float bp = g * hp + s1[c];
        const float lp = g * bp + s2[c];
        s1[c] = g * hp + bp;
        s2[c] = g * bp + lp;

        switch (mode)
        {
            case lowPass: return lp;
            case bandPass: return bp;
            case highPass: return hp;
            case unityBandPass: return R2 * bp;
            case bandShelf: return x + k * R2 * bp;
            case notch: return x - R2 * bp;
            case allPass: return x - 4.0f * r * bp;
            case peak: return lp - hp;
            default: return 0.0f;
        }
    }

    /** On channel 0 the ramps advance first. */
    float processSampleSmoothed (const float& x, const int& channel) noexcept
    {
        if (channel == 0)
            advanceRamps();

        return processSample (x, channel);
    }

    void processStereo (float* left, float* right, int numSamples) noexcept;

    float getCutoff() const noexcept { return cutoff; }
    float getMaximumCutoff() const noexcept { return maximumCutoff; }
    float getTargetCutoff() const noexcept { return cutoffRamp.getTargetValue(); }
    float getDamping() const noexcept { return r; }

    /** The output; owners write it directly. */
    int mode = lowPass;

private:
    void advanceRamps() noexcept;
    void takeDesignValuesFromRamps() noexcept;

    float cutoff = 1000.0f;
    float resonance = 0.5f;
    float q = 1.0f;
    float gain = 0.01f;
    double sampleRate = 44100.0;
    float g = 1.0f;
    float r = 1.0f;
    float k = 0.01f;
    float s1[2] {};
    float s2[2] {};
    LinearSmoother cutoffRamp, resonanceRamp, gainRamp;
    float maximumCutoff = 22000.0f;
    double rampSeconds = 0.01;
    // No host runs at this rate, so the first prepare always computes.
    double preparedSampleRate = -1.0;
};

} // namespace wendle
