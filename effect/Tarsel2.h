#pragma once

#include "effect/Tarsel2Parameters.h"
#include "framework/WendleProcessor.h"
#include "platform/ClipboardPort.h"

#include <array>
#include <atomic>

/** The effect's audio processor: what a format wrapper creates through
    createPluginFilter, drives on the audio thread and deletes when the host
    releases the plug-in.
*/
class Tarsel2 : public WendleProcessor,
                public juce::MultiTimer
{
public:
    Tarsel2();
    ~Tarsel2() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void setBypassed (bool bypass) override;

    void timerCallback (int timerId) override;

    //==============================================================================
    /** Recomputes every signal-processing setting from the parameters. Runs on the
        audio thread, or on the message thread while no audio runs. */
    void updateDspFromParameters();

    /** Number of times the settings were recomputed; the idle refresh is observed through it. */
    int getSettingsUpdateCount() const noexcept { return settingsUpdateCount.load(); }

    //==============================================================================
    // Settings outside the parameters (Tarsel2Settings.cpp). Message thread.
    void loadPluginSettings();
    bool savePluginSettings();
    int getMeterMode() const noexcept     { return meterMode; }
    bool isVolumeLinear() const noexcept  { return volumeLinear; }

    //==============================================================================
    // The state element: the one form of the whole parameter state, for the host,
    // the clipboard and presets (Tarsel2State.cpp, Tarsel2Presets.cpp). Any thread
    // for the state functions; clipboard and presets on the message thread.
    juce::XmlElement createStateXml();
    void applyStateXml (const juce::XmlElement* state, bool fromPreset);
    void copyStateToClipboard();
    void pasteStateFromClipboard();
    /** Null puts the system clipboard back. */
    void setClipboardPort (wendle::ClipboardPort* port) noexcept { clipboardPort = port; }

    void loadPresetFile (const juce::String& path);
    void loadPresetFile (const juce::File& file) { loadPresetFile (file.getFullPathName()); }
    juce::Result savePresetFile (const juce::File& file);
    void loadInitialPreset();

    static juce::String getStateTag();

    static constexpr int housekeepingTimerId = 3;
    static constexpr int housekeepingIntervalMs = 200;
    /** Used when a host prepares with a rate that is not positive. */
    static constexpr double fallbackSampleRate = 44100.0;
    static constexpr int fallbackBlockSize = 256;

    /** The host's musical position as the chain uses it, clamped to sane values. */
    struct HostPosition
    {
        double bpm = 120.0;
        int numerator = 4;
        int denominator = 4;
        bool playing = false;
    };

    static HostPosition sanitiseHostPosition (const juce::Optional<juce::AudioPlayHead::PositionInfo>&) noexcept;

    //==============================================================================
    // Parameters (Tarsel2Parameters.cpp).
    /** The 47 parameters by name (typed members) and by host index (byIndex). */
    const tarsel2params::Pointers& getParams() const noexcept { return params; }
    /** The change callback of every parameter; runs on the thread that changed it. */
    void onParameterChanged (const juce::String& name, float value);
    /** Length of the division at or below a normalised rate, as a fraction of a 4/4 bar. */
    static double syncDivisionFactor (float value) noexcept { return tarsel2params::syncDivisionFactor (value); }
    /** The head texts' copy of the engine's head-enabled flags: written where the
        Mode is applied (audio or message thread), read by any thread. */
    void setHeadEnabledForTexts (int head, bool enabled) noexcept;
    bool isHeadEnabledForTexts (int head) const noexcept;

    //==============================================================================
    // Fields that the editor writes on the message thread and the audio thread reads.
    // The one-shot trigger is stored last with release order and read first with
    // acquire order, so that the index, position and variation written before it
    // are seen with it.
    std::atomic<bool> tolexTrigger { false };
    std::atomic<int> tolexSampleIndex { 0 };
    std::atomic<double> tolexPosition { 0.0 };
    std::atomic<double> tolexVariation { 0.0 };
    // Destination first, then the change request.
    std::atomic<int> oversampleDestination { 2 };
    std::atomic<bool> oversamplingChanged { false };
    std::atomic<bool> clearStart { true };
    std::atomic<bool> clearReset { false };
    // Read by the editor and the settings code only.
    std::atomic<bool> tolexSound { true };

private:
    void createParameters();
    void prepareParameterSmoothers (double rate) noexcept;
    /** Audio thread, at the start of a block: the smoothers take over the values set since. */
    void updateParameterSmoothers() noexcept;
    /** Message thread: tells the host where a global-rate move put the heads. */
    void notifyHostOfLinkedHeads();

    tarsel2params::Pointers params;
    // Where heads 2 and 3 would be, unclamped, for the linked head rates; any thread.
    std::atomic<float> head2Position { 0.2f };
    std::atomic<float> head3Position { 0.3f };
    // Set by a global-rate move on any thread, taken by the message thread.
    std::atomic<bool> linkedHeadsMoved { false };
    // As the engine starts: head 1 only.
    std::array<std::atomic<bool>, 3> headEnabledForTexts { { { true }, { false }, { false } } };

    static BusesProperties makeBusesProperties();
    void allocateWorkBuffers (int numSamples);
    void processChunk (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs);
    void processStereo (juce::AudioBuffer<float>& buffer, int numSamples);

    // Set only from the settings at construction.
    int meterMode = 0;
    bool volumeLinear = true;

    juce::AudioBuffer<float> echoBus;
    juce::AudioBuffer<float> reverbBus;

    // Set by setBypassed (true) on any thread; the audio thread clears the echo once
    // the processor is fully bypassed and then clears the flag.
    std::atomic<bool> echoResetPending { false };
    // Audio thread only.
    bool transportWasStopped = false;
    HostPosition hostPosition;

    std::atomic<int> settingsUpdateCount { 0 };

    // Message thread only.
    wendle::ClipboardPort* clipboardPort = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarsel2)
};

/** The format wrappers' factory hook: a new processor that the wrapper owns. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
