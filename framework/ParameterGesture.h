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

/** Tells the host of a value the parameter already holds (set where the host
    could not be told at once), inside a change gesture of its own. */
inline void announceWithGesture (juce::AudioProcessorParameter& parameter)
{
    parameter.beginChangeGesture();
    parameter.sendValueChangedMessageToListeners (parameter.getValue());
    parameter.endChangeGesture();
}

} // namespace wendle
