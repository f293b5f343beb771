#pragma once

#include "dsp/LinearSmoother.h"
#include "framework/ParameterCallback.h"
#include "framework/ParameterUnits.h"

#include <atomic>

namespace wendle
{

/** A continuous host parameter over a range, formatted and parsed through a unit
    kind or through two functions that its owner supplies.

    Threads: the value is an atomic, so any thread may set or read it. setValue
    only stores it; the audio thread hands it to the smoother with
    updateSmoother at the start of each block and is the only thread that steps
    the smoother.
*/
class WendleParameterFloat : public juce::RangedAudioParameter
{
public:
    /** Range and texts from a unit kind; the limits matter for the kinds that use them. */
    WendleParameterFloat (const juce::ParameterID& nameAndVersion, float defaultValue,
                          ParameterChangeCallback onChange, int unitKind, juce::Range<float> limits);

    /** Own range and texts. An empty valueToText shows the value with as many
        decimals as the range's interval needs; an empty textToValue reads the
        number of the text. */
    WendleParameterFloat (const juce::ParameterID& nameAndVersion, float defaultValue,
                          juce::NormalisableRange<float> range,
                          ValueToTextFunction valueToText, TextToValueFunction textToValue,
                          ParameterChangeCallback onChange, bool meta);

    ~WendleParameterFloat() override;

    //==============================================================================
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override { return 0x7fffffff; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override { return meta; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** The current value becomes the default (an initial preset's values); only
        while the processor is being built, before any host reads a default. */
    void setDefaultToCurrentValue() noexcept { defaultValue = get(); }

    /** The current value in range units (any thread). */
    float get() const noexcept { return value.load (std::memory_order_relaxed); }

    /** The default in range units. */
    float getDefaultInUnits() const noexcept { return defaultValue; }

    //==============================================================================
    // Audio thread (or the preparing thread while no audio runs).

    /** Sets the ramp length and jumps the smoother to the current value. */
    void prepareSmoother (double sampleRate, double rampSeconds) noexcept;

    /** Starts a ramp towards the current value when it moved since the last call. */
    void updateSmoother() noexcept { smoother.setTarget (get()); }

    LinearSmoother& getSmoother() noexcept { return smoother; }

    /** Multiplies both channels by the smoothed value, one smoother step per sample. */
    void applyGain (float* left, float* right, int numSamples) noexcept;

private:
    float snapped (float normalisedValue) const;

    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    ValueToTextFunction valueToText;
    TextToValueFunction textToValue;
    ParameterChangeCallback onChange;
    bool meta = false;
    LinearSmoother smoother;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleParameterFloat)
};

} // namespace wendle
