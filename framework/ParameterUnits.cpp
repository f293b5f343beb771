#include "framework/ParameterUnits.h"

#include <cmath>
#include <limits>

namespace wendle
{
namespace
{
using Range = juce::NormalisableRange<float>;
using Remap = Range::ValueRemapFunction;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

//==============================================================================
// Range maps. Each one gets (start, end, value); the range itself clamps the
// proportion before the forward map and the result of the backward map.

Range withMaps (float start, float end, Remap from0to1, Remap to0to1)
{
    // No snap function: the range's own snap only clamps to start..end.
    return Range (start, end, std::move (from0to1), std::move (to0to1));
}

Range identityRange (float start, float end)
{
    return withMaps (
        start, end,
        [] (float, float, float p) { return p; },
        [] (float, float, float x) { return x; });
}

Range linearRange (float start, float end)
{
    return withMaps (
        start, end,
        [] (float s, float e, float p) { return static_cast<float> (s + static_cast<double> (p) * ((double) e - s)); },
        [] (float s, float e, float x) { return static_cast<float> (((double) x - s) / ((double) e - s)); });
}

float logFrom0to1 (float s, float e, float p)
{
    return std::exp ((std::log (e) - std::log (s)) * p + std::log (s));
}

float logTo0to1 (float s, float e, float x)
{
    if (x <= 0.0f)
        return 0.0f;

    return (std::log (x) - std::log (s)) / (std::log (e) - std::log (s));
}

float squared (float x) { return static_cast<float> ((double) x * (double) x); }

// The lower half of the control runs as a square (fine resolution near silence),
// the upper half above unity gain on a straight line.
float gainFrom0to1 (float s, float e, float p)
{
    if (s >= 1.0f)
        return std::exp (std::log (s) + p * (std::log (e) - std::log (s)));

    if (e <= 1.0f)
        return squared ((e - s) * p + s);

    if (p > 0.5f)
        return 1.0f + 2.0f * (p - 0.5f) * (e - 1.0f);

    return squared ((1.0f - s) * 2.0f * p + s);
}

float gainTo0to1 (float s, float e, float x)
{
    if (s >= 1.0f)
        return logTo0to1 (s, e, x);

    if (e <= 1.0f)
        return (std::pow (x, 0.5f) - s) / (e - s);

    if (x > 1.0f)
        return 0.5f + 0.5f * (x - 1.0f) / (e - 1.0f);

    return 0.5f * (std::pow (x, 0.5f) - s) / (1.0f - s);
}

Range powerRange (float start, float end, int exponent)
{
    return withMaps (
        start, end,
        [exponent] (float s, float e, float p) {
        const double shaped = std::pow (p, static_cast<float> (exponent));
        return static_cast<float> (shaped * ((double) e - (double) s) + (double) s);
        },
        [exponent] (float s, float e, float x) {
        return static_cast<float> (std::pow (((double) x - s) / ((double) e - s), 1.0 / exponent));
    });
}

//==============================================================================
juce::String text (float x, int decimals) { return juce::String (x, decimals); }
juce::String text (int i) { return juce::String (i); }
int trunc (float x) { return static_cast<int> (x); }

juce::String hertzText (float u)
{
    if (u > 999.0f)
        return text (u / 1000.0f, 1) + "kHz";

    if ((double) u < 0.1)
        return text (u, 3) + "Hz";

    if (u >= 20.0f)
        return text (trunc (u)) + "Hz";

    return text (u, 2) + "Hz";
}

juce::String decibelText (float u)
{
    const float d = u > 0.0f ? juce::jmax (20.0f * std::log10 (u), -100.0f) : -100.0f;
    return text (d, 1) + " dB";
}

juce::String wholeText (float u)
{
    if ((double) u > 0.001)
        return "+" + text (trunc (u));

    if ((double) u < -0.001)
        return text (trunc (u));

    return "off";
}

/** The number of a typed text, or nothing when it is not finite. */
bool finiteNumber (const juce::String& s, float& t)
{
    t = ParameterUnits::numberOf (s);
    return std::isfinite (t);
}

float decibelsToGain (const juce::String& s)
{
    const float t = ParameterUnits::numberOf (s);

    // Minus infinity decibels is the gain 0 that the text "-inf" stands for;
    // "nan" and "+inf" mean nothing and are refused.
    if (std::isnan (t) || t == std::numeric_limits<float>::infinity())
        return notANumber;

    return t > -100.0f ? std::pow (10.0f, t * 0.05f) : 0.0f;
}

/** The texts of whole numbers cut towards zero, and a typed number comes back
    from the normalised round trip a rounding error off: a nudge away from zero
    lets "53%" read back as 53% rather than 52%. */
float awayFromZero (float t, float nudge)
{
    if (t > 0.0f) return t + nudge;
    if (t < 0.0f) return t - nudge;
    return 0.0f;
}

float wholeFromText (const juce::String& s)
{
    float t;

    if (! finiteNumber (s, t))
        return notANumber;

    return awayFromZero (t, 0.0001f);
}

} // namespace

//==============================================================================
juce::NormalisableRange<float> ParameterUnits::makeRange (int unitKind, juce::Range<float> limits)
{
    const float s = limits.getStart(), e = limits.getEnd();

    switch (unitKind)
    {
        case UnitKind::percent:
        case UnitKind::bipolarPercent:
        case UnitKind::stereoWidth: return identityRange (0.0f, 1.0f);
        case UnitKind::gain: return withMaps (s, e, gainFrom0to1, gainTo0to1);
        case UnitKind::gainLog:
        case UnitKind::frequency: return withMaps (s, e, logFrom0to1, logTo0to1);
        case UnitKind::frequencyQuartic: return powerRange (s, e, 4);
        case UnitKind::signedDecimal: return powerRange (s, e, 1);
        case UnitKind::decimalSquared: return powerRange (s, e, 2);
        case UnitKind::pan:
        case UnitKind::bipolarWhole: return linearRange (-100.0f, 100.0f);
        // With the identity maps of the 0..1 kinds every value of this kind would
        // clamp to 0; a straight line over its own range makes all of it reachable.
        case UnitKind::negativeWhole: return linearRange (-200.0f, 0.0f);
        default: return Range (s, e);
    }
}

ValueToTextFunction ParameterUnits::makeValueToText (int unitKind)
{
    switch (unitKind)
    {
        case UnitKind::percent:
            return [] (float u, float, int) { return text (trunc (u * 100.0f)) + "%"; };

        case UnitKind::bipolarPercent:
            return [] (float u, float, int) -> juce::String {
                if (u > 0.5f) return "+" + text (trunc ((u - 0.5f + (u - 0.5f)) * 100.0f)) + "%";
                if (u < 0.5f) return "-" + text (trunc ((1.0f - 2.0f * u) * 100.0f)) + "%";
                return "off";
            };

        case UnitKind::gain:
            return [] (float u, float, int) -> juce::String { return u == 0.0f ? juce::String ("-inf") : decibelText (u); };

        case UnitKind::gainLog:
            return [] (float u, float, int) { return decibelText (u); };

        case UnitKind::frequency:
        case UnitKind::frequencyQuartic:
            return [] (float u, float, int) { return hertzText (u); };

        case UnitKind::signedDecimal:
            return [] (float u, float, int) { return (u > 0.0f ? "+" : "") + text (u, 1); };

        case UnitKind::decimalSquared:
            return [] (float u, float, int) { return text (u, 1); };

        case UnitKind::pan:
            return [] (float u, float, int) -> juce::String {
                if (u > 0.0f) return text (trunc (u)) + "R";
                if (u < 0.0f) return text (trunc (-u)) + "L";
                return "Center";
            };

        case UnitKind::stereoWidth:
            return [] (float u, float, int) -> juce::String {
                if (u == 0.0f) return "mono";
                if (u == 0.5f) return "off";
                if (u == 1.0f) return "wide";
                return text (trunc (u * 100.0f)) + "%";
            };

        case UnitKind::bipolarWhole:
        case UnitKind::negativeWhole:
            return [] (float u, float, int) { return wholeText (u); };

        default:
            return {};
    }
}

TextToValueFunction ParameterUnits::makeTextToValue (int unitKind)
{
    switch (unitKind)
    {
        case UnitKind::percent:
            return [] (const juce::String& s) {
                float t;
                return finiteNumber (s, t) ? awayFromZero (t, 0.0001f) / 100.0f : notANumber;
            };

        case UnitKind::stereoWidth:
            return [] (const juce::String& s) {
                // the three words it shows stand for their own values
                const auto word = s.trim();

                if (word.equalsIgnoreCase ("mono")) return 0.0f;
                if (word.equalsIgnoreCase ("off")) return 0.5f;
                if (word.equalsIgnoreCase ("wide")) return 1.0f;

                float t;
                return finiteNumber (s, t) ? awayFromZero (t, 0.0001f) / 100.0f : notANumber;
            };

        case UnitKind::bipolarPercent:
            return [] (const juce::String& s) {
                float t;

                if (! finiteNumber (s, t)) return notANumber;

                t = awayFromZero (t, 0.0001f);
                if (t > 0.0f) return 0.5f + t / 100.0f * 0.5f;
                if (t < 0.0f) return 0.5f - (-t) / 100.0f * 0.5f;
                return 0.5f;
            };

        case UnitKind::gain:
        case UnitKind::gainLog:
            return decibelsToGain;

        case UnitKind::frequency:
        case UnitKind::frequencyQuartic:
            return [] (const juce::String& s) {
                float t;

                if (! finiteNumber (s, t)) return notANumber;
                if (s.containsChar ('k')) return t * 1000.0f;

                // whole hertz are shown cut towards zero, so aim a little above
                return awayFromZero (t, juce::jmax (0.0001f, std::abs (t) * 4.0e-6f));
            };

        case UnitKind::signedDecimal:
        case UnitKind::decimalSquared:
            return [] (const juce::String& s) {
                float t;
                return finiteNumber (s, t) ? t : notANumber;
            };

        case UnitKind::pan:
            return [] (const juce::String& s) {
                float t;

                if (! finiteNumber (s, t)) return notANumber;

                t = awayFromZero (t, 0.0001f);
                return s.containsChar ('L') ? -t : t;
            };

        case UnitKind::bipolarWhole:
        case UnitKind::negativeWhole:
            return wholeFromText;

        default:
            return {};
    }
}

} // namespace wendle
