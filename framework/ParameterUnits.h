#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace wendle
{

/** The catalogue of units a float parameter can be built with. A kind gives the
    parameter its range map (which values exist and how a host's 0..1 maps onto
    them) and its value-to-text and text-to-value rules.

    The numbers are stored nowhere but in code; they are fixed because the
    effect's parameter table names them.
*/
namespace UnitKind
{
enum : int
{
    percent = 0,
    bipolarPercent = 1,
    gain = 2,
    gainLog = 3,
    frequency = 4,
    frequencyQuartic = 5,
    signedDecimal = 6,
    decimalSquared = 7,
    pan = 8,
    stereoWidth = 9,
    bipolarWhole = 10,
    negativeWhole = 11
};
}

/** Formats a value given in range units; the normalised value and the length
    limit are passed along for owners that need them. */
using ValueToTextFunction = std::function<juce::String (float value, float normalisedValue, int maximumLength)>;

/** Parses a text into a value in range units. A text whose number is not finite
    gives a non-finite result, which the parameter then refuses. */
using TextToValueFunction = std::function<float (const juce::String& text)>;

struct ParameterUnits
{
    /** The range of a kind. Kinds 0, 1, 8, 9, 10 and 11 ignore the given limits;
        an unknown kind gives a plain linear range over them. */
    static juce::NormalisableRange<float> makeRange (int unitKind, juce::Range<float> limits);

    /** The text rules of a kind; empty functions for an unknown kind. */
    static ValueToTextFunction makeValueToText (int unitKind);
    static TextToValueFunction makeTextToValue (int unitKind);

    /** The number a text starts with, as juce::String::getFloatValue reads it
        ("inf" and "nan" included). */
    static float numberOf (const juce::String& text) { return text.getFloatValue(); }

    static bool isKnownKind (int unitKind) noexcept { return unitKind >= 0 && unitKind <= 11; }
};

} // namespace wendle
