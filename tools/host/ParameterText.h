#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace tarsel2host
{

/** Sets a parameter from a typed text as a host's text field does: applyText
    hands the text to the plug-in's own parser (each format has its own door).
    A text that is not one of the parameter's values (a text it shows, or a
    number in the unit it shows) is refused: applyValue puts the old value
    back. A parameter that shows no value at the moment ("- - -") takes the
    text unchecked, and note (when given) says so. Returns an error text, empty
    on success. */
juce::String setParameterFromTypedText (juce::AudioProcessorParameter& parameter, const juce::String& text,
                                        const std::function<void (const juce::String&)>& applyText,
                                        const std::function<void (float)>& applyValue,
                                        juce::String* note = nullptr);

} // namespace tarsel2host
