/*
 * Holds one on/off host parameter as a raw normalised float and turns it into text and back.
 * setValue stores the number and runs the change callback on the calling thread, leaving the
 * smoother alone. The audio side picks the value up through updateSmoother, after which applyGain
 * fades a stereo block with it.
 */
#include "framework/WendleParameterBool.h"

#include <cmath>

namespace wendle
{

WendleParameterBool::WendleParameterBool (const juce::ParameterID& nameAndVersion, bool defaultOn,
                                          ParameterChangeCallback onChangeToUse, juce::StringArray textsToUse)
    : juce::RangedAudioParameter (makeParameterIdentifier (nameAndVersion), nameAndVersion.getParamID()),
      texts (std::move (textsToUse))
{
    defaultValue = defaultOn ? 1.0f : 0.0f;
    // Stored directly instead of through setValue, so building the parameter runs no callback.
    value.store (defaultValue);
    onChange = std::move (onChangeToUse);
    smoother.setCurrentAndTarget (defaultValue);

    valueToText = [this] (bool on, int) { return texts[on ? 1 : 0]; };

    textToValue = [this] (const juce::String& text) {
        const auto lower = text.toLowerCase();

        // The lists are compared as they stand: a word with a capital letter
        // (an own text such as "OFF") can never match the lower-cased text.
        for (auto* word : { "on", "yes", "true", "enable", "enabled" })
            if (lower == TRANS (word))
                return true;

        if (lower == texts[1])
            return true;

        for (auto* word : { "off", "no", "false", "disable", "disabled" })
            if (lower == TRANS (word))
                return false;

        if (lower == texts[0])
            return false;

        // Any other text is judged by its leading whole number: 2 gives on, while 0, 0.7 and abc
        // give off.
        return text.getIntValue() != 0;
    };
}

WendleParameterBool::~WendleParameterBool() = default;

void WendleParameterBool::setValue (float newValue)
{
    // A NaN or infinity is dropped whole: the old value stays and the callback does not run.
    if (! std::isfinite (newValue))
        return;

    value.exchange (newValue);

    if (onChange)
        onChange (getName (50), getValue());
}

juce::String WendleParameterBool::getText (float normalisedValue, int maximumLength) const
{
    return valueToText (normalisedValue >= 0.5f, maximumLength);
}

float WendleParameterBool::getValueForText (const juce::String& text) const
{
    // A text that reads as a non-finite number keeps the current value.
    if (isNonFiniteNumberText (text))
        return getValue();

    return textToValue (text) ? 1.0f : 0.0f;
}

void WendleParameterBool::prepareSmoother (double sampleRate, double rampSeconds) noexcept
{
    smoother.setCurrentAndTarget (getValue());
    smoother.reset (sampleRate, rampSeconds);
}

void WendleParameterBool::applyGain (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Taken once per sample for both channels, so they fade in step; a call per channel would
        // advance the ramp twice as fast.
        const float g = smoother.getNextValue();
        left[i] *= g;
        right[i] *= g;
    }
}

} // namespace wendle
