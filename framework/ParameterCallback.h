#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>

namespace wendle
{

/** The owner's change callback of a parameter: the name (cut to 50 characters)
    and the new normalised value. It runs on whatever thread changed the value,
    which may be the host's audio thread, so it must not allocate or lock. */
using ParameterChangeCallback = std::function<void (const juce::String& name, float normalisedValue)>;

/** The identifier of a parameter is its display name with every blank removed,
    so the name alone finds a parameter in the host, in saved state and in
    preset files. The given ParameterID carries the display name. */
inline juce::ParameterID makeParameterIdentifier (const juce::ParameterID& nameAndVersion)
{
    return { nameAndVersion.getParamID().removeCharacters (" "), nameAndVersion.getVersionHint() };
}

/** True when a typed or host-sent text reads as a non-finite number ("nan",
    "inf", "-inf"): such a text must never reach a parameter. */
inline bool isNonFiniteNumberText (const juce::String& text)
{
    return ! std::isfinite (text.getFloatValue());
}

} // namespace wendle
