/*
 * Keeps one continuous parameter in range units behind an interface that speaks the host's 0 to 1
 * scale. Incoming proportions pass through snapped, which limits, converts and snaps them, and
 * outgoing ones are converted back from the stored value. A change reaches the owner through
 * onChange as it is stored, but reaches the sound only when updateSmoother passes the value on and
 * applyGain steps the smoother.
 */
#include "framework/WendleParameterFloat.h"

#include <cmath>

namespace wendle
{
namespace
{
// Infinity counts as 0 too, not as 1, because the finite test comes before the limit.
float clampedProportion (float v) noexcept
{
    // A host may send anything; a value that is not a number counts as 0.
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
}

/** Decimals that show every step of the interval, at most 7. */
int decimalsForInterval (float interval)
{
    if (juce::approximatelyEqual (interval, 0.0f))
        return 7;

    // Whole intervals are answered here: 1000 scaled by 10000000 below would not fit an int.
    if (juce::approximatelyEqual (interval - std::floor (interval), 0.0f))
        return 0;

    int decimals = 7;
    auto v = std::abs (juce::roundToInt (interval * 10000000.0f));

    // A trailing zero is a decimal that no step needs: 0.25 becomes 2500000, loses five zeros and
    // leaves 2 decimals.
    while (v % 10 == 0 && decimals > 0)
    {
        --decimals;
        v /= 10;
    }

    return decimals;
}
} // namespace

WendleParameterFloat::WendleParameterFloat (const juce::ParameterID& nameAndVersion, float defaultNormalised,
                                            ParameterChangeCallback onChangeToUse, int unitKind, juce::Range<float> limits)
    : WendleParameterFloat (nameAndVersion, defaultNormalised, ParameterUnits::makeRange (unitKind, limits),
                            ParameterUnits::makeValueToText (unitKind), ParameterUnits::makeTextToValue (unitKind),
                            std::move (onChangeToUse), false)
{
}

// The ID doubles as the parameter's name, so onChange receives the ID, cut to 50 characters.
WendleParameterFloat::WendleParameterFloat (const juce::ParameterID& nameAndVersion, float defaultNormalised,
                                            juce::NormalisableRange<float> rangeToUse,
                                            ValueToTextFunction valueToTextToUse, TextToValueFunction textToValueToUse,
                                            ParameterChangeCallback onChangeToUse, bool isMeta)
    : juce::RangedAudioParameter (makeParameterIdentifier (nameAndVersion), nameAndVersion.getParamID(),
                                  juce::AudioProcessorParameterWithIDAttributes().withMeta (isMeta)),
      range (std::move (rangeToUse))
{
    const float start = snapped (defaultNormalised);
    value.store (start);
    defaultValue = start;

    onChange = std::move (onChangeToUse);
    meta = isMeta;
    smoother.setCurrentAndTarget (start);

    valueToText = std::move (valueToTextToUse);
    textToValue = std::move (textToValueToUse);

    if (! valueToText)
    {
        // Reads the member, because rangeToUse has already been moved from.
        const int decimals = decimalsForInterval (range.interval);

        valueToText = [decimals] (float v, float, int maximumLength) {
            juce::String s (v, decimals);
            return maximumLength > 0 ? s.substring (0, maximumLength) : s;
        };
    }

    if (! textToValue)
        textToValue = [] (const juce::String& text) { return text.getFloatValue(); };

    // The owner hears the default twice: once as constructed, once through setValue.
    if (onChange)
        onChange (getName (50), getValue());

    setValue (defaultNormalised);
}

WendleParameterFloat::~WendleParameterFloat() = default;

float WendleParameterFloat::snapped (float normalisedValue) const
{
    // On a linear range of 0 to 10 with interval 1, 0.34 becomes 3.4 and is stored as 3, so
    // getValue answers 0.3.
    return range.snapToLegalValue (range.convertFrom0to1 (clampedProportion (normalisedValue)));
}

float WendleParameterFloat::getValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (get()));
}

void WendleParameterFloat::setValue (float newValue)
{
    // A non-finite value would reach the audio code through the smoother.
    if (! std::isfinite (newValue))
        return;

    value.exchange (snapped (newValue));

    // Runs on the calling thread after the store, so an owner that calls get here no longer sees
    // the old value; it also runs when the value stayed the same.
    if (onChange)
        onChange (getName (50), getValue());
}

float WendleParameterFloat::getDefaultValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (defaultValue));
}

juce::String WendleParameterFloat::getText (float normalisedValue, int maximumLength) const
{
    const float v = clampedProportion (normalisedValue);
    // The text function gets the snapped value beside the unsnapped proportion: 3 and 0.34 in the
    // example at snapped.
    return valueToText (snapped (v), v, maximumLength);
}

float WendleParameterFloat::getValueForText (const juce::String& text) const
{
    const float u = textToValue (text);

    // "nan", "inf" and the like keep the current value.
    if (! std::isfinite (u))
        return getValue();

    return range.convertTo0to1 (range.snapToLegalValue (u));
}

void WendleParameterFloat::prepareSmoother (double sampleRate, double rampSeconds) noexcept
{
    smoother.setCurrentAndTarget (get());
    smoother.reset (sampleRate, rampSeconds);
}

void WendleParameterFloat::applyGain (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = smoother.getNextValue();
        left[i] *= g;
        right[i] *= g;
    }
}

} // namespace wendle
