#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace wendle
{

/** Sets the parameter inside a change gesture of its own (begin, value, end),
    so that a host writing automation records the change. Also when the value
    does not change: the host still sees the edit. Message thread. */
inline void setWithGesture (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

} // namespace wendle
