/*
 * Keeps the chosen list index as a float and converts between it and the host's 0 to 1 scale.
 * Incoming values pass through indexFor, which clamps, scales and rounds; outgoing ones are
 * divided by the last index. With four choices, 0.5 becomes 1.5, is stored as 2 and reads back as
 * about 0.667.
 */
#include "framework/WendleParameterChoice.h"

#include <cmath>

namespace wendle
{
namespace
{
juce::NormalisableRange<float> choiceRange (int numChoices)
{
    // At least 1, so that a list of one or no choices does not make the conversion below divide by
    // zero.
    const float last = static_cast<float> (juce::jmax (1, numChoices - 1));

    juce::NormalisableRange<float> r (
        0.0f, last,
        [] (float, float e, float x) { return juce::jlimit (0.0f, e, x * e); },
        [] (float, float e, float x) { return juce::jlimit (0.0f, 1.0f, x / e); },
        // roundToInt sends a half to the even neighbour: 5.5 gives 6, 0.5 gives 0
        [] (float s, float e, float x) { return static_cast<float> (juce::roundToInt (juce::jlimit (s, e, x))); });

    r.interval = 1.0f;
    return r;
}
} // namespace

// defaultNormalised is on the 0 to 1 scale, not an index: with four choices, 1.0 selects index 3.
// choices must stay declared before range, whose initialiser reads its size.
WendleParameterChoice::WendleParameterChoice (const juce::ParameterID& nameAndVersion, float defaultNormalised,
                                              ParameterChangeCallback onChangeToUse, juce::StringArray choicesToUse)
    : juce::RangedAudioParameter (makeParameterIdentifier (nameAndVersion), nameAndVersion.getParamID()),
      choices (std::move (choicesToUse)),
      range (choiceRange (choices.size()))
{
    jassert (choices.size() >= 2);

    const float start = indexFor (defaultNormalised);
    value.store (start);
    defaultValue = start;
    onChange = std::move (onChangeToUse);
    automatable = true;

    valueToText = [this] (int index, int) { return choices[index]; };
    textToValue = [this] (const juce::String& text) { return choices.indexOf (text); };
}

WendleParameterChoice::~WendleParameterChoice() = default;

float WendleParameterChoice::indexFor (float normalisedValue) const
{
    // setValue has already turned non-finite numbers away; here they fall to the first choice for
    // the constructor and getText.
    const float v = std::isfinite (normalisedValue) ? juce::jlimit (0.0f, 1.0f, normalisedValue) : 0.0f;
    return range.snapToLegalValue (range.convertFrom0to1 (v));
}

float WendleParameterChoice::getValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (value.load (std::memory_order_relaxed)));
}

void WendleParameterChoice::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    value.exchange (indexFor (newValue));

    if (onChange)
        onChange (getName (50), getValue());
}

float WendleParameterChoice::getDefaultValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (defaultValue));
}

juce::String WendleParameterChoice::getText (float normalisedValue, int maximumLength) const
{
    return valueToText (static_cast<int> (indexFor (normalisedValue)), maximumLength);
}

float WendleParameterChoice::getValueForText (const juce::String& text) const
{
    // Matched first, so a choice whose own text is nan can still be selected.
    const int index = textToValue (text);

    // A text that is no choice and reads as a non-finite number keeps the
    // current value; any other unknown text selects the first choice.
    if (index < 0 && isNonFiniteNumberText (text))
        return getValue();

    // An unknown text arrives as -1, which the snap raises to 0.
    return range.convertTo0to1 (range.snapToLegalValue (static_cast<float> (index)));
}

} // namespace wendle
