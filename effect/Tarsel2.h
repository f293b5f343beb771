#pragma once

#include "dsp/AmplitudeWobble.h"
#include "dsp/ConvolverEngine.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/Filters.h"
#include "dsp/ModulatedDelay.h"
#include "dsp/TapeEchoEngine.h"
#include "dsp/DelayRings.h"
#include "effect/Tarsel2Parameters.h"
#include "dsp/Playback.h"
#include "framework/PluginNotifications.h"
#include "framework/WendleProcessor.h"
#include "platform/ClipboardPort.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

namespace wendle
{
class WendleLookAndFeel;
}
class SharedData;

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

    /** The look-and-feel every editor of this processor draws with. Message thread. */
    wendle::WendleLookAndFeel& getLookAndFeel() const noexcept { return *lookAndFeel; }

    /** The process-wide cache of the editor's bitmaps, shared by every processor. */
    SharedData& getSharedData() const noexcept { return *sharedData; }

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
    int getMeterMode() const noexcept { return meterMode; }
    bool isVolumeLinear() const noexcept { return volumeLinear; }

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

    //==============================================================================
    /** Starts the news check unless it has started already: the editor calls it
        when it opens, and the housekeeping timer once the processor has lived
        newsCheckDelayTicks ticks. So the short-lived processors that hosts make
        while they scan never go on the network. Message thread. */
    void startNewsCheck();
    /** For a tool that opens the editor without a user (the snapshot tool):
        this instance never asks for news. Message thread. */
    void skipNewsCheck() noexcept { newsCheckStarted = true; }
    /** The news records and the has-new flag, for the editor's views. */
    wendle::PluginNotifications& getNotifications() noexcept { return news; }

    static constexpr int newsCheckDelayTicks = 25; // 5 s of housekeeping ticks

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

    /** Applies an Oversample choice and the oversampling destination. Every
        oversampler was initialised in prepareToPlay, so on the audio thread
        this only switches between them; it ends by preparing the echo engine
        for the effective rate. */
    void updateOversampling (int choiceIndex, bool force);

    /** The latency the chain has now: each oversampled path's latency rounded
        up, summed. What the host is told (from the message thread). */
    int getChainLatency() const noexcept { return chainLatency.load (std::memory_order_acquire); }

    /** The Oversample choice the chain runs with (0 "OFF" to 4 "16X"; -1 before the
        first update) and the one it ran with before it last left a factor (3, "8X",
        until then): what the editor's oversampling button switches between. Any thread. */
    int getOversamplingIndex() const noexcept { return oversamplingIndexPublished.load (std::memory_order_acquire); }
    int getPreviousOversamplingIndex() const noexcept { return previousOversamplingIndexPublished.load (std::memory_order_acquire); }

    int getOversamplingFactor() const noexcept { return oversamplingFactor; }
    bool isPreAmpOversampled() const noexcept { return preAmpOversampled; }
    bool isEchoOversampled() const noexcept { return echoOversampled; }
    int getCurrentReverbEngine() const noexcept { return currentReverbEngine; }
    int getWantedReverbEngine() const noexcept { return wantedReverbEngine; }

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
    /** Where the oversampling applies. The stored number is kept as it came:
        one that names none of these leaves both paths plain. */
    enum OversampleDestination
    {
        oversampleEcho = 0,
        oversamplePreAmp = 1,
        oversampleBoth = 2
    };
    // Destination first, then the change request.
    std::atomic<int> oversampleDestination { oversampleBoth };
    std::atomic<bool> oversamplingChanged { false };
    std::atomic<bool> clearStart { true };
    std::atomic<bool> clearReset { false };
    // Read by the editor and the settings code only.
    std::atomic<bool> tolexSound { true };

    /** Asks the audio thread to play one-shot sound index from the position (in
        samples of the sound) with the speed variation: the trigger is stored after
        the three values, so the block that takes it plays them. Message thread. */
    void triggerOneShot (int index, double position, double variation) noexcept
    {
        tolexSampleIndex.store (index, std::memory_order_relaxed);
        tolexPosition.store (position, std::memory_order_relaxed);
        tolexVariation.store (variation, std::memory_order_relaxed);
        tolexTrigger.store (true, std::memory_order_release);
    }

    static constexpr int numOneShotSounds = 6;

    /** The level the meter shows, published once per block. Any thread. */
    float getMeterLevel() const noexcept { return levelMeter.getLevel(); }
    /** One-shot sound i (0 to 5), decoded at construction; read-only. */
    const juce::AudioBuffer<float>& getOneShotSound (int i) const noexcept { return tolexSounds[juce::jlimit (0, numOneShotSounds - 1, i)]; }
    const wendle::ConvolverEngine& getReverbEngine (int index) const noexcept { return reverbEngines[index]; }
    const wendle::ConvolverEngine& getPreAmpEngine() const noexcept { return preAmpEngine; }

private:
    void createParameters();
    void prepareParameterSmoothers (double rate) noexcept;
    /** Audio thread, at the start of a block: the smoothers take over the values set since. */
    void updateParameterSmoothers() noexcept;
    /** Message thread: tells the host where a global-rate move put the heads. */
    void notifyHostOfLinkedHeads();

    tarsel2params::Pointers params;
    // Where heads 2 and 3 would be, unclamped, for the linked head rates; any
    // thread. In double: the moves' sums then telescope, so a long run of them
    // never drifts off the divisions the heads were on.
    std::atomic<double> head2Position { 0.2 };
    std::atomic<double> head3Position { 0.3 };
    // Set by a global-rate move on any thread, taken by the message thread.
    std::atomic<bool> linkedHeadsMoved { false };
    // The values of heads 2 and 3 last announced to the host (message thread),
    // until the host hands them back or a state or preset sets the heads anew.
    static constexpr float noAnnouncement = -1.0f;
    std::atomic<float> head2Announced { noAnnouncement };
    std::atomic<float> head3Announced { noAnnouncement };
    void forgetLinkedHeadAnnouncements() noexcept;
    // As the engine starts: head 1 only.
    std::array<std::atomic<bool>, 3> headEnabledForTexts { { { true }, { false }, { false } } };

    static BusesProperties makeBusesProperties();
    void allocateWorkBuffers (int numSamples);
    void loadImpulseResponses();
    void processChunk (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs);
    void processStereo (juce::AudioBuffer<float>& buffer, int numSamples);
    void updateReverbSwitch();
    void processReverb (juce::AudioBuffer<float>& main, int numSamples);
    void playOneShot (float* left, float* right, int numSamples) noexcept;
    void updateLatency() noexcept;
    void reportLatencyIfChanged();

    /** The head-position rule: head 0..2 to position p (a fraction of the
        head's range, or seconds while the engine is synced). */
    void setHeadPosition (int head, float position) noexcept;
    void reapplyHeadPositions() noexcept;
    /** Tempo-synced head times from the host's tempo and meter. */
    void placeSyncedHeads() noexcept;

    // Set only from the settings at construction.
    int meterMode = 0;
    bool volumeLinear = true;

    juce::AudioBuffer<float> echoBus;
    TapeEchoEngine echoEngine;
    juce::AudioBuffer<float> reverbBus;
    // Index = (ReverbDecay on) + 2 x (ReverbType on): short dark, long dark,
    // short bright, long bright.
    wendle::ConvolverEngine reverbEngines[4];
    // The pre-amplifier's short response, for the HQ mode.
    wendle::ConvolverEngine preAmpEngine;

    void prepareSoundBlocks (double rate);
    void decodeOneShotSounds();

    // The signal blocks below belong to the audio thread once prepared; preparation
    // runs on the message thread while no audio runs.
    wendle::EnvelopeFollower noiseEnvelope;
    wendle::EnvelopeFollower levelMeter;
    wendle::Biquad noiseFilter;
    wendle::Playback noisePlayer;
    wendle::Biquad bassShelves[2];
    wendle::Biquad trebleShelves[2];
    std::unique_ptr<juce::AudioFormatReader> tolexReaders[numOneShotSounds];
    juce::OggVorbisAudioFormat oggFormat;
    wendle::ModulatedDelay modulatedDelay;
    wendle::AmplitudeWobble amplitudeWobble;
    juce::AudioBuffer<float> tolexSounds[numOneShotSounds];
    double tolexStep = 0.0; // 44100 / host rate
    wendle::StateVariableFilter dcBlocker;

    // Set by setBypassed (true) on any thread; the audio thread clears the echo once
    // the processor is fully bypassed and then clears the flag.
    std::atomic<bool> echoResetPending { false };
    // Audio thread only.
    bool transportWasStopped = false;
    HostPosition hostPosition;

    std::atomic<int> settingsUpdateCount { 0 };

    //==============================================================================
    // Signal chain state: the audio thread's, and the preparing thread's while
    // no audio runs.
    int modeIndex = 0;

    LatencyRing latencyRing;
    StereoDelay stereoDelay;
    // Keeps the dry side of Mix and every bypassed signal in time with the
    // processed signal: delayed by exactly the latency the host compensates.
    AlignmentDelay dryAlignment;

    int reverbSwitchState = 0; // 0 idle, 1 fading out, 2 fading in
    int currentReverbEngine = 1;
    int wantedReverbEngine = 1;
    wendle::GainRamp reverbFadeIn;
    wendle::GainRamp reverbFadeOut;
    // A convolver that was skipped still holds its old input; it is cleared
    // before it sounds again, so that no stale tail comes back.
    bool reverbNeedsReset = true;
    int lastReverbEngine = -1;
    bool preAmpConvolverNeedsReset = true;

    // Gains of the echo and of the reverb on the wet bus.
    wendle::LinearSmoother echoGain;
    wendle::LinearSmoother reverbGain;

    // Entry k - 1 oversamples by 2^k. All eight are initialised for the
    // prepared block size in prepareToPlay; the audio thread only picks one.
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 4> echoOversamplers;
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 4> preAmpOversamplers;
    bool oversamplersInitialised = false; // set once prepareToPlay has sized them
    int oversamplingFactor = 1;
    int oversamplingIndex = -1; // -1 makes the first update apply
    int previousOversamplingIndex = 3;
    // Copies of the two for the editor: stored by updateOversampling (the audio
    // thread, or preparation), read on the message thread.
    std::atomic<int> oversamplingIndexPublished { -1 };
    std::atomic<int> previousOversamplingIndexPublished { 3 };
    bool preAmpOversampled = false;
    bool echoOversampled = false;
    using FractionalDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran>;
    FractionalDelay preAmpLatencyDelay { 2 };
    FractionalDelay echoLatencyDelay { 2 };

    // The chain's latency: written by the audio thread (or preparation), read by
    // the message thread, which alone tells the host.
    std::atomic<int> chainLatency { 0 };

    // The echo engine starts in a mode of its own that no choice names, so the
    // first update applies the Mode and tape type whatever they are.
    bool modeApplied = false;
    float ballisticCutoff = -1.0f; // the head-time glide last given to the engine
    // Set by prepareToPlay: the next settings update re-applies the oversampling.
    bool oversamplingUpdateForced = true;
    bool tapeTypeApplied = false;

    // Message thread only.
    wendle::ClipboardPort* clipboardPort = nullptr;
    int ticksLived = 0;
    bool newsCheckStarted = false;

    // Last, so that its thread is stopped first.
    wendle::PluginNotifications news;

    // Held while a state element is built or applied and while the housekeeping
    // timer tells the host of moved heads and latency: the host's state calls
    // and those notices may come from different threads. Never taken on the
    // audio thread; taken before the callback lock, never inside it.
    juce::CriticalSection stateGuard;

    // Made once the settings are read; outlives every editor, which the
    // wrapper deletes before the processor.
    std::unique_ptr<wendle::WendleLookAndFeel> lookAndFeel;

    // One cache for every processor of the process, through the static weak
    // reference in Tarsel2.cpp; the last processor to go frees it.
    std::shared_ptr<SharedData> sharedData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarsel2)
};

/** The format wrappers' factory hook: a new processor that the wrapper owns. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
