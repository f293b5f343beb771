#pragma once

#include "framework/ParameterCallback.h"

#include <atomic>

namespace wendle
{

/** A host parameter that selects one of a list of texts. The stored value is the
    chosen index; texts match exactly and case-sensitively.

    Threads: the index is an atomic; any thread may set or read it.
*/
class WendleParameterChoice : public juce::RangedAudioParameter
{
public:
    using ValueToText = std::function<juce::String (int index, int maximumLength)>;
    using TextToValue = std::function<int (const juce::String& text)>;

    WendleParameterChoice (const juce::ParameterID& nameAndVersion, float defaultValue,
                           ParameterChangeCallback onChange, juce::StringArray choices);
    ~WendleParameterChoice() override;

    //==============================================================================
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override { return choices.size(); }
    bool isDiscrete() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override { return automatable; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** The current value becomes the default (an initial preset's values); only
        while the processor is being built, before any host reads a default. */
    void setDefaultToCurrentValue() noexcept { defaultValue = value.load(); }

    /** The chosen index (any thread). */
    int getIndex() const noexcept { return static_cast<int> (value.load (std::memory_order_relaxed)); }

    const juce::StringArray& getChoices() const noexcept { return choices; }

private:
    float indexFor (float normalisedValue) const;

    juce::StringArray choices;
    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    ValueToText valueToText;
    TextToValue textToValue;
    ParameterChangeCallback onChange;
    bool automatable = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleParameterChoice)
};

/** A whole value of the parameter's own range (a choice index, a step) as its
    normalised value: snapped to a legal value, then converted. */
inline float normalisedIndex (const juce::RangedAudioParameter& parameter, int index)
{
    const auto& range = parameter.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (static_cast<float> (index)));
}

} // namespace wendle
