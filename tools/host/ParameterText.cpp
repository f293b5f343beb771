#include "tools/host/ParameterText.h"

#include <cmath>

namespace tarsel2host
{

namespace
{
/** The decimal number a text starts with (sign, digits, point, exponent) and
    what follows it; false when it starts with none or the number is not finite. */
bool leadingNumber (const juce::String& text, double& number, juce::String& rest)
{
    const auto s = text.trim();
    const auto digitAt = [&s] (int i) { return i < s.length() && juce::CharacterFunctions::isDigit (s[i]); };
    int i = 0, digits = 0;

    if (s[0] == '+' || s[0] == '-')
        ++i;

    for (; digitAt (i); ++i)
        ++digits;

    if (s[i] == '.')
        for (++i; digitAt (i); ++i)
            ++digits;

    if (digits == 0)
        return false;

    if (s[i] == 'e' || s[i] == 'E')
    {
        const int sign = (s[i + 1] == '+' || s[i + 1] == '-') ? 1 : 0;

        if (digitAt (i + 1 + sign))
            for (i += 1 + sign; digitAt (i); ++i)
            {}
    }

    number = s.substring (0, i).getDoubleValue();
    rest = s.substring (i).trim();
    return std::isfinite (number);
}

/** A text as it is compared: no blanks, lower case. */
juce::String compared (const juce::String& s)
{
    return s.removeCharacters (" \t").toLowerCase();
}

/** Whether a typed text is one of the values of a parameter that, given the
    text through its own parser, now shows `shown`. Either the text reads back
    as it was typed (a choice, a switch word, a division, "-inf", any text the
    parameter shows), or it is a number, in the unit the parameter shows if it
    names one, for a parameter that shows numbers. A word the parser does not
    know falls back to some value ("banana" to 0, an unknown choice to the
    first): its shown text reads back neither way. */
bool isValueText (const juce::String& typed, const juce::String& shown)
{
    const auto typedKey = compared (typed), shownKey = compared (shown);

    if (typedKey.isEmpty())
        return false;

    if (typedKey == shownKey || (shownKey == "-inf" && typedKey.startsWith (shownKey)))
        return true;

    double number = 0.0, shownNumber = 0.0;
    juce::String unit, shownUnit;

    if (! leadingNumber (typed, number, unit))
        return false;

    if (! unit.isEmpty() && unit.containsAnyOf ("0123456789"))
        return false;

    // Silence: "-inf" is what a gain shows for any level below its range.
    if (shownKey == "-inf")
        return number < 0.0;

    return leadingNumber (shown, shownNumber, shownUnit)
           && (unit.isEmpty() || shownKey.contains (compared (unit)));
}

bool isStepped (const juce::AudioProcessorParameter& p)
{
    const int steps = p.getNumSteps();
    return (p.isDiscrete() || p.isBoolean()) && steps > 1 && steps <= 64;
}
} // namespace

juce::String setParameterFromTypedText (juce::AudioProcessorParameter& parameterToSet, const juce::String& text,
                                        const std::function<void (const juce::String&)>& applyText,
                                        const std::function<void (float)>& applyValue,
                                        juce::String* note)
{
    auto* const parameter = &parameterToSet;
    const float before = parameter->getValue();
    applyText (text);
    const auto shown = parameter->getCurrentValueAsText();

    if (isValueText (text, shown))
        return {};

    // A text of neither letters nor digits ("- - -") shows no value at all (a
    // part of the effect that is off): there is nothing to hold the text against.
    const bool showsNoValue = shown.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").isEmpty();

    if (showsNoValue && text.isNotEmpty())
    {
        if (note != nullptr)
            *note = parameter->getName (256) + " shows no value now (\"" + shown + "\"): \"" + text + "\" is set unchecked";

        return {};
    }

    applyValue (before);
    const auto parameterName = parameter->getName (256);
    auto message = "\"" + text + "\" is not a value of " + parameterName;

    if (isStepped (*parameter))
    {
        juce::StringArray choices;
        const int steps = parameter->getNumSteps();

        for (int i = 0; i < steps; ++i)
            choices.add (parameter->getText (static_cast<float> (i) / static_cast<float> (steps - 1), 256));

        return message + " (one of: " + choices.joinIntoString (", ") + ")";
    }

    return message + " (it shows values like \"" + parameter->getCurrentValueAsText() + "\")";
}

} // namespace tarsel2host
