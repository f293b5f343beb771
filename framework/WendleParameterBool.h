#pragma once

#include "dsp/LinearSmoother.h"
#include "framework/ParameterCallback.h"

#include <atomic>

namespace wendle
{

/** A two-state host parameter with an off and an on text. The stored value is
    the normalised value exactly as last set; it counts as on from 0.5. The
    smoother follows it so that a switch can crossfade (applyGain).

    Threads: as WendleParameterFloat. setValue only stores the atomic value; the
    audio thread retargets the smoother with updateSmoother per block.
*/
class WendleParameterBool : public juce::RangedAudioParameter
{
public:
    using ValueToText = std::function<juce::String (bool value, int maximumLength)>;
    using TextToValue = std::function<bool (const juce::String& text)>;

    /** texts[0] is the off text, texts[1] the on text. */
    WendleParameterBool (const juce::ParameterID& nameAndVersion, bool defaultValue,
                         ParameterChangeCallback onChange, juce::StringArray texts);
    ~WendleParameterBool() override;

    //==============================================================================
    float getValue() const override { return value.load (std::memory_order_relaxed); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** The current value becomes the default (an initial preset's values); only
        while the processor is being built, before any host reads a default. */
    void setDefaultToCurrentValue() noexcept { defaultValue = getValue(); }

    /** On or off (any thread). */
    bool get() const noexcept { return getValue() >= 0.5f; }

    //==============================================================================
    // Audio thread (or the preparing thread while no audio runs).
    void prepareSmoother (double sampleRate, double rampSeconds) noexcept;
    void updateSmoother() noexcept { smoother.setTarget (getValue()); }
    LinearSmoother& getSmoother() noexcept { return smoother; }
    void applyGain (float* left, float* right, int numSamples) noexcept;

private:
    juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    ValueToText valueToText;
    TextToValue textToValue;
    ParameterChangeCallback onChange;
    LinearSmoother smoother;
    juce::StringArray texts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleParameterBool)
};

} // namespace wendle
