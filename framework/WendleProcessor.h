#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/GainRamp.h"
#include "dsp/LinearSmoother.h"
#include "framework/SettingsStore.h"

#include <atomic>

/** The framework's processor base: product name, bus rule, the host's MIDI, tail
    and program queries, the crossfaded bypass, the input fade, the prepared rate
    and block size, the shared work buffers and the idle counter of the
    housekeeping timer. The derived effect runs the signal chain and applies the
    fades that this base prepares and starts.

    juce::AudioProcessor is a virtual base; the most derived class constructs it
    with its bus properties.
*/
class WendleProcessor : public virtual juce::AudioProcessor
{
public:
    /** The owner hands in its identity: the product's name (what hosts show) and
        its maker's, which also name the settings files. */
    WendleProcessor (const juce::String& productName, const juce::String& makerName);
    ~WendleProcessor() override;

    /** Asks for the bypass state. Callable from any thread: the request is stored
        atomically and the audio thread takes it over at the start of its next
        block (takeBypassRequest), so the fades and flags only ever change on one
        thread at a time.
    */
    virtual void setBypassed (bool bypass);

    /** Both bypass ramps get the given length at the given rate and are left
        finished (wet fade-in at 1, wet fade-out at its limit). */
    void prepareBypassFade (double newSampleRate, double milliseconds) noexcept;

    /** Starts the fade towards bypass; repeating the state in force does nothing. */
    void startBypassFade (bool bypass) noexcept;

    //==============================================================================
    const juce::String getName() const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The bus rule on bare channel counts (0 where a bus is missing). */
    static bool isChannelLayoutSupported (int numInputs, int numOutputs) noexcept;

    //==============================================================================
    // Bypass state, read and written by the audio thread only (and by the thread
    // that prepares while no audio runs).
    bool isBypassedNow() const noexcept { return bypassed; }
    bool isFullyBypassed() const noexcept { return fullyBypassed; }
    bool getBypassRequest() const noexcept { return bypassRequested.load (std::memory_order_acquire); }

    double getPreparedSampleRate() const noexcept { return sampleRate; }
    int getPreparedBlockSize() const noexcept { return blockSize; }

    /** The current preset path and the lock list: the editor writes them on the
        message thread while a host may save the state on another, so they sit
        behind presetAndLockGuard, which the audio thread never takes. */
    juce::String getCurrentPreset() const;
    void setCurrentPreset (const juce::String& path);
    juce::StringArray getLockedParameters() const;
    juce::String getLockedParametersText() const;
    /** Stores the names and their "|"-joined text together. */
    void setLockedParameters (const juce::StringArray& names);
    /** Stores the text as it stands and splits it on "|" (an empty text, no names). */
    void setLockedParametersText (const juce::String& text);
    /** Adds the name to the list (at its end, when it is not there yet) or
        takes it out, leaving the other names as they are. */
    void setParameterLocked (const juce::String& name, bool locked);

    /** The editor's scale stays within these, as shown and as stored. */
    static constexpr double minimumGuiScale = 0.5;
    static constexpr double maximumGuiScale = 2.0;

    /** The editor's options, kept here so that every editor of the processor
        and the settings files share them. Message thread (atomics, since a host
        may save state on another). */
    double getGuiScale() const noexcept { return guiScale.load(); }
    void setGuiScale (double scale) noexcept { guiScale.store (scale); }
    float getBrightness() const noexcept { return brightness.load(); }
    void setBrightness (float value) noexcept { brightness.store (value); }
    float getContrast() const noexcept { return contrast.load(); }
    void setContrast (float value) noexcept { contrast.store (value); }
    bool isLeftHandedMouse() const noexcept { return leftHandedMouse.load(); }
    void setLeftHandedMouse (bool on) noexcept { leftHandedMouse.store (on); }
    bool isGuiAccelerated() const noexcept { return accelerateGui.load(); }
    void setGuiAccelerated (bool on) noexcept { accelerateGui.store (on); }
    int getGuiRefreshIntervalMs() const noexcept { return guiRefreshIntervalMs; }

    /** Coefficients of the pre-amplifier's negative-half pre-shaping curve. */
    static constexpr double preShapeLinear = 993.0 / 880.0;
    static constexpr double preShapeSquare = 89.0 / 880.0;

protected:
    /** Called by the audio thread at the start of a block: starts the fade that
        the last setBypassed asked for, if it differs from the state in force. */
    void takeBypassRequest() noexcept;

    // Written by setBypassed on any thread, taken over by the audio thread.
    std::atomic<bool> bypassRequested { false };

    wendle::GainRamp wetFadeIn;
    wendle::GainRamp wetFadeOut;
    bool bypassed = false;
    bool fullyBypassed = false;

    // Look fields: the editor writes them on the message thread, the settings
    // code reads them there too; atomics because a host may save state elsewhere.
    std::atomic<double> guiScale { 1.0 };
    std::atomic<float> brightness { 0.0f };
    std::atomic<float> contrast { 0.0f };

    // Housekeeping ticks since the last processed block: the audio thread sets 0,
    // the message-thread timer counts up.
    std::atomic<int> idleTicks { 0 };

    wendle::LinearSmoother inputFade;

    double sampleRate = 44100.0;
    int blockSize = 256;
    // Values no host uses, so that the first preparation always counts as a change.
    double lastPreparedSampleRate = 22050.123;
    int lastPreparedBlockSize = 542;

    juce::AudioBuffer<float> monoWorkBuffer;
    juce::AudioBuffer<float> dryBuffer;

public:
    // Set by every parameter change on any thread; exchanged with false by the
    // audio thread (or the idle refresh) before it recomputes the settings.
    std::atomic<bool> parametersChanged { false };

protected:
    int guiRefreshIntervalMs = 55;
    std::atomic<bool> leftHandedMouse { false };
    std::atomic<bool> accelerateGui { false };

    // Message thread only (construction, editor, settings).
    wendle::SettingsStore settings;

private:
    const juce::String productName;

    // Reached only through the accessors, which take presetAndLockGuard.
    mutable juce::CriticalSection presetAndLockGuard;
    juce::String currentPreset;
    juce::StringArray lockedParameters;
    juce::String lockedParametersText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleProcessor)
};
