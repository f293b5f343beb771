/*
 * Implements two stereo filters whose settings can glide while audio runs. In both, setters clamp
 * a request and pass it to a ramp, a ramp step copies the ramp values into the design values, and
 * updateCoefficients turns those into the numbers the per-sample code uses. The channels share
 * coefficients but keep separate state, so ramps move once per sample pair, before the left
 * sample. Biquad ramps frequency as a fraction of the sample rate, StateVariableFilter in Hz,
 * which decides what each must redo when the rate changes.
 */
#include "dsp/Filters.h"

#include <algorithm>
#include <cmath>

namespace wendle
{

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double sqrt2 = 1.41421356237309504880;
} // namespace

//==============================================================================
Biquad::Biquad() noexcept
{
    frequencyRamp.setCurrentAndTarget (normalizedFrequency);
    qRamp.setCurrentAndTarget (q);
    gainRamp.setCurrentAndTarget (gainDb);
}

void Biquad::prepare (double newSampleRate, double rampSeconds) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // Stays 2 Hz below half the rate, e.g. 15998 Hz at 32000 Hz. The outer max keeps the limit
    // from falling below 1, the lower bound setFrequency clamps with; std::clamp needs its bounds
    // in order.
    maximumFrequency = std::max (1.0, std::min (22000.0, (sampleRate - 4.0) * 0.5));
    reset();

    for (auto* ramp : { &frequencyRamp, &qRamp, &gainRamp })
        ramp->reset (sampleRate, rampSeconds);

    // The request is kept in Hz because its normalised value depends on the rate: 1000 Hz is about
    // 0.0227 at 44100 Hz but 0.0208 at 48000 Hz.
    normalizedFrequency = std::clamp (frequencyHz, 0.0, maximumFrequency) / sampleRate;
    q = requestedQ;
    gainDb = requestedGainDb;
    frequencyRamp.setCurrentAndTarget (normalizedFrequency);
    qRamp.setCurrentAndTarget (q);
    gainRamp.setCurrentAndTarget (gainDb);
    // Replaces the coefficients reset computed above from the old design values.
    updateCoefficients();
}

void Biquad::reset() noexcept
{
    // These values pass the signal through unchanged, which is what remains when type is outside
    // the enum and the design below skips it.
    a0 = 1.0;
    a1 = a2 = b1 = b2 = 0.0;
    z1[0] = z1[1] = z2[0] = z2[1] = 0.0;
    updateCoefficients();
}

void Biquad::setFrequency (double hz) noexcept
{
    // a NaN request falls to the lower clamp rather than poisoning the design
    const double f = std::isnan (hz) ? 1.0 : std::clamp (hz, 1.0, maximumFrequency);
    frequencyHz = f;
    frequencyRamp.setTarget (f / sampleRate);
}

void Biquad::setQ (double newQ) noexcept
{
    const double clamped = std::isnan (newQ) ? 0.1 : std::clamp (newQ, 0.1, 10.0);
    requestedQ = clamped;
    // The design value and its ramp must move together: a later step of the frequency or gain ramp
    // also reloads q from qRamp and would bring the old Q back.
    q = clamped;
    qRamp.setCurrentAndTarget (clamped);
    updateCoefficients();
}

void Biquad::setGain (double dB) noexcept
{
    // An infinite or NaN gain is dropped and the previous request stays; otherwise it would reach
    // the coefficients and then the filter state.
    if (! std::isfinite (dB))
        return;

    requestedGainDb = dB;
    gainRamp.setTarget (dB);
}

void Biquad::updateCoefficients() noexcept
{
    // Keeps the tangent below finite and above zero; it grows without bound as the frequency nears
    // half the rate.
    normalizedFrequency = std::clamp (normalizedFrequency, 4e-8, 0.49999999);
    q = std::clamp (q, 0.1, 10.0);

    // Only the peak and shelf responses have a gain; the others skip the pow.
    const double V = type >= peak ? std::pow (10.0, std::abs (gainDb) / 20.0) : 1.0;
    // The tangent makes up for the bilinear transform's frequency warping. At a quarter of the
    // rate K is 1; a low pass with q = 0.707 then gets a0 = 0.293, a1 = 0.586, b1 = 0 and b2 =
    // 0.172, a gain of 1 at DC.
    const double K = std::tan (pi * normalizedFrequency);
    const double K2 = K * K;
    const double KQ = K / q;
    const bool boost = gainDb >= 0.0;

    // In each case n divides by the denominator's leading term, so tick needs no coefficient for
    // the current output.
    switch (type)
    {
        case lowPass:
        {
            const double n = 1.0 / (1.0 + KQ + K2);
            a0 = K2 * n;
            a1 = 2.0 * a0;
            a2 = a0;
            b1 = 2.0 * (K2 - 1.0) * n;
            b2 = (1.0 - KQ + K2) * n;
            break;
        }
        case highPass:
        {
            const double n = 1.0 / (1.0 + KQ + K2);
            a0 = n;
            a1 = -2.0 * n;
            a2 = n;
            b1 = 2.0 * (K2 - 1.0) * n;
            b2 = (1.0 - KQ + K2) * n;
            break;
        }
        case bandPass:
        {
            // The numerator is scaled by KQ, so the gain at the centre frequency is 1 whatever the
            // Q.
            const double n = 1.0 / (1.0 + KQ + K2);
            a0 = KQ * n;
            a1 = 0.0;
            a2 = -a0;
            b1 = 2.0 * (K2 - 1.0) * n;
            b2 = (1.0 - KQ + K2) * n;
            break;
        }
        case notch:
        {
            const double n = 1.0 / (1.0 + KQ + K2);
            a0 = (1.0 + K2) * n;
            a1 = 2.0 * (K2 - 1.0) * n;
            a2 = a0;
            b1 = a1;
            b2 = (1.0 - KQ + K2) * n;
            break;
        }
        case peak:
        {
            // V is at least 1 because it comes from the absolute gain. A boost puts it in the
            // numerator and a cut in the denominator, so -6 dB exactly undoes +6 dB. At 0 dB both
            // polynomials are equal and the signal passes unchanged.
            if (boost)
            {
                const double n = 1.0 / (1.0 + KQ + K2);
                a0 = (1.0 + V * KQ + K2) * n;
                a1 = 2.0 * (K2 - 1.0) * n;
                a2 = (1.0 - V * KQ + K2) * n;
                b1 = a1;
                b2 = (1.0 - KQ + K2) * n;
            }
            else
            {
                const double n = 1.0 / (1.0 + V * KQ + K2);
                a0 = (1.0 + KQ + K2) * n;
                a1 = 2.0 * (K2 - 1.0) * n;
                a2 = (1.0 - KQ + K2) * n;
                b1 = a1;
                b2 = (1.0 - V * KQ + K2) * n;
            }
            break;
        }
        case lowShelf:
        {
            // Shelves ignore q: their damping is fixed at sqrt2, and the side carrying V uses sqrt
            // (2V) to match. A boost has gain V at DC and 1 at half the rate.
            const double s2V = std::sqrt (2.0 * V);

            if (boost)
            {
                const double n = 1.0 / (1.0 + sqrt2 * K + K2);
                a0 = (1.0 + s2V * K + V * K2) * n;
                a1 = 2.0 * (V * K2 - 1.0) * n;
                a2 = (1.0 - s2V * K + V * K2) * n;
                b1 = 2.0 * (K2 - 1.0) * n;
                b2 = (1.0 - sqrt2 * K + K2) * n;
            }
            else
            {
                const double n = 1.0 / (1.0 + s2V * K + V * K2);
                a0 = (1.0 + sqrt2 * K + K2) * n;
                a1 = 2.0 * (K2 - 1.0) * n;
                a2 = (1.0 - sqrt2 * K + K2) * n;
                b1 = 2.0 * (V * K2 - 1.0) * n;
                b2 = (1.0 - s2V * K + V * K2) * n;
            }
            break;
        }
        case highShelf:
        {
            // Mirrors the low shelf: V moves from the K2 terms to the constant terms, so the gain
            // V appears at half the rate and DC stays at 1.
            const double s2V = std::sqrt (2.0 * V);

            if (boost)
            {
                const double n = 1.0 / (1.0 + sqrt2 * K + K2);
                a0 = (V + s2V * K + K2) * n;
                a1 = 2.0 * (K2 - V) * n;
                a2 = (V - s2V * K + K2) * n;
                b1 = 2.0 * (K2 - 1.0) * n;
                b2 = (1.0 - sqrt2 * K + K2) * n;
            }
            else
            {
                // For a cut the denominator's leading term itself starts with V, so n must include
                // it.
                const double n = 1.0 / (V + s2V * K + K2);
                a0 = (1.0 + sqrt2 * K + K2) * n;
                a1 = 2.0 * (K2 - 1.0) * n;
                a2 = (1.0 - sqrt2 * K + K2) * n;
                b1 = 2.0 * (K2 - V) * n;
                b2 = (V - s2V * K + K2) * n;
            }
            break;
        }
        default:
            break;
    }
}

void Biquad::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        advanceRamps();
        left[i] = tick (left[i], 0);
        right[i] = tick (right[i], 1);
    }
}

//==============================================================================
StateVariableFilter::StateVariableFilter() noexcept = default;

void StateVariableFilter::prepare (const double& newSampleRate) noexcept
{
    // Written as a negated comparison so that a NaN rate is refused too.
    if (newSampleRate == preparedSampleRate || ! (newSampleRate > 0.0))
        return;

    preparedSampleRate = newSampleRate;
    sampleRate = newSampleRate;
    maximumCutoff = std::max (1.0f, std::min (22000.0f, (static_cast<float> (sampleRate) - 2.0f) * 0.5f));

    for (auto* ramp : { &cutoffRamp, &resonanceRamp, &gainRamp })
        ramp->reset (sampleRate, rampSeconds);

    // The cutoff target is in Hz and may exceed the new limit: 20000 Hz becomes 15999 Hz at a rate
    // of 32000 Hz.
    cutoffRamp.setCurrentAndTarget (std::clamp (cutoffRamp.getTargetValue(), 0.0f, maximumCutoff));
    takeDesignValuesFromRamps();
    updateCoefficients();
}

void StateVariableFilter::reset() noexcept
{
    g = 1.0f;
    r = 1.0f;
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;

    for (auto* ramp : { &cutoffRamp, &resonanceRamp, &gainRamp })
        ramp->reset (sampleRate, rampSeconds);

    takeDesignValuesFromRamps();
}

void StateVariableFilter::setCutoff (float hz) noexcept
{
    const float c = std::isnan (hz) ? 1.0f : std::clamp (hz, 1.0f, maximumCutoff);
    cutoffRamp.setTarget (c);

    // Without a ramp the value lands at once, and no ramp step would pick it up.
    if (cutoffRamp.getRampLength() < 1 && cutoff != c)
    {
        cutoff = c;
        updateCoefficients();
    }
}

void StateVariableFilter::setCutoffImmediate (float hz) noexcept
{
    const float c = std::isnan (hz) ? 1.0f : std::clamp (hz, 1.0f, maximumCutoff);
    cutoff = c;
    // Moving the ramp as well keeps a later step, started by another ramp, from restoring the old
    // cutoff.
    cutoffRamp.setCurrentAndTarget (c);
}

void StateVariableFilter::setResonance (float newResonance) noexcept
{
    const float clamped = std::isnan (newResonance) ? 0.0f : std::clamp (newResonance, 0.0f, 1.0f);
    resonance = clamped;
    resonanceRamp.setCurrentAndTarget (clamped);
    q = 1.0f / (2.0f * (1.0f - clamped));
}

void StateVariableFilter::updateCoefficients() noexcept
{
    const float twoRate = 2.0f * static_cast<float> (sampleRate);
    // twoRate cancels apart from rounding, leaving g = tan (pi * cutoff / sampleRate), about
    // 0.0714 for 1000 Hz at 44100 Hz. The limit on the cutoff keeps the angle below a quarter
    // turn.
    g = (twoRate * std::tan (static_cast<float> (pi) * cutoff / static_cast<float> (sampleRate))) / twoRate;
    k = gain;
    // With q = 1 / (2 (1 - resonance)) this comes to 1 - resonance: 0.5 gives q = 1 and r = 0.5,
    // while full resonance gives an infinite q and r = 0, no damping.
    r = 1.0f / (2.0f * q);
}

void StateVariableFilter::takeDesignValuesFromRamps() noexcept
{
    cutoff = cutoffRamp.getCurrentValue();
    resonance = resonanceRamp.getCurrentValue();
    q = 1.0f / (2.0f * (1.0f - resonance));
    gain = gainRamp.getCurrentValue();
}

void StateVariableFilter::advanceRamps() noexcept
{
    // Once all three ramps have settled, the tangent is not computed again for every sample.
    if (! (cutoffRamp.isSmoothing() || resonanceRamp.isSmoothing() || gainRamp.isSmoothing()))
        return;

    cutoff = cutoffRamp.getNextValue();
    resonance = resonanceRamp.getNextValue();
    q = 1.0f / (2.0f * (1.0f - resonance));
    gain = gainRamp.getNextValue();
    updateCoefficients();
}

void StateVariableFilter::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        advanceRamps();
        left[i] = processSample (left[i], 0);
        right[i] = processSample (right[i], 1);
    }
}

} // namespace wendle
