#pragma once

#include "plugin/clap/ClapExtensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

/** One CLAP plug-in instance: the clap_plugin_t that the host drives, around the
    juce::AudioProcessor that createPluginFilter makes. Owns the processor and its
    editor (the editor always goes first).

    Threads, as CLAP names them: init, destroy, activation, the extensions' main-
    thread calls, the timer and the editor run on the host's main thread, which is
    also JUCE's message thread for this library (the first instance makes it so).
    process, reset, start/stop_processing and flush while active run on the audio
    thread, which may be any thread, the main thread included: the wrapper counts
    the thread that is inside process (or an active flush) as the audio thread.
    What the host may hear only on its main thread (latency, rescans, flush
    requests, a dirty state) waits there for on_main_thread when it arises
    elsewhere.

    Parameter ids are the processor's parameter indices: the host order is fixed,
    so an index names the same parameter in every version. Switches and choices
    are stepped parameters counted 0..steps-1; continuous parameters carry their
    plain range.
*/
class ClapWrapper final : private juce::AudioProcessorListener,
                          private juce::ComponentListener
{
public:
    explicit ClapWrapper (const clap_host_t* host);
    ~ClapWrapper() override;

    const clap_plugin_t* getClapPlugin() const noexcept { return &clapPlugin; }

    static const clap_plugin_descriptor_t& getDescriptor() noexcept;

    /** Period of the host timer on which JUCE's message loop runs (its timers, the editor's X events). */
    static constexpr uint32_t timerPeriodMs = 10;
    /** Largest state the wrapper accepts from a host stream. */
    static constexpr juce::int64 maximumStateBytes = 64 * 1024 * 1024;
    /** Capacity of the queue of changes the editor sends to the host. */
    static constexpr int outputQueueSize = 1024;

private:
    friend struct ClapCallbacks;

    //==============================================================================
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    void reset();
    clap_process_status process (const clap_process_t&);
    const void* getExtension (const char* id) const;
    void onMainThread();
    void onTimer (clap_id timerId);

    // params
    uint32_t paramCount() const noexcept { return static_cast<uint32_t> (parameters.size()); }
    bool getParamInfo (uint32_t index, clap_param_info_t&) const;
    bool getParamValue (clap_id, double&) const;
    bool valueToText (clap_id, double value, char* display, uint32_t size) const;
    bool textToValue (clap_id, const char* display, double& value) const;
    void flush (const clap_input_events_t*, const clap_output_events_t*);

    // audio ports and their configurations
    uint32_t audioPortCount (bool isInput) const noexcept;
    bool getAudioPort (uint32_t index, bool isInput, clap_audio_port_info_t&) const;
    uint32_t audioPortConfigCount() const noexcept;
    bool getAudioPortConfig (uint32_t index, clap_audio_ports_config_t&) const;
    bool selectAudioPortConfig (clap_id);

    // state
    bool saveState (const clap_ostream_t*);
    bool loadState (const clap_istream_t*);

    // latency
    uint32_t getLatency() const;
    void noteLatencyChanged();

    // gui
    bool guiCreate (const char* api, bool isFloating);
    void guiDestroy();
    bool guiGetSize (uint32_t& width, uint32_t& height) const;
    bool guiCanResize() const;
    bool guiGetResizeHints (clap_gui_resize_hints_t&) const;
    bool guiAdjustSize (uint32_t& width, uint32_t& height) const;
    /** A fixed aspect ratio as the smallest fraction that gives the same double. */
    static std::pair<uint32_t, uint32_t> aspectAsFraction (double ratio) noexcept;
    bool guiSetSize (uint32_t width, uint32_t height);
    bool guiSetParent (const clap_window_t*);
    bool guiShow (bool visible);

    //==============================================================================
    juce::AudioProcessorParameter* findParameter (clap_id) const noexcept;
    static bool isStepped (const juce::AudioProcessorParameter&) noexcept;
    static double toPlain (const juce::AudioProcessorParameter&, float normalised) noexcept;
    static float toNormalised (const juce::AudioProcessorParameter&, double plain) noexcept;

    /** Applies one host event: parameter values and transport; others are ignored. */
    void applyEvent (const clap_event_header_t&);
    void applyHostValue (clap_id, double plain);
    void renderFrames (float* const* channels, int numChannels, uint32_t start, uint32_t length);
    void pushOutputEvents (const clap_output_events_t*);
    struct OutputQueue;
    static void pushOutputEvents (OutputQueue&, const clap_output_events_t*);
    void queueOutputEvent (uint16_t type, clap_id id, double value);
    /** The host's main thread, outside process and an active flush. */
    bool isMainThread() const noexcept;
    /** Inside process, or inside flush while active. */
    bool isAudioThread() const noexcept;
    /** Runs onMainThread now on the main thread, or asks the host to. */
    void serveOnMainThread();

    // juce::AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    // juce::ComponentListener (the editor)
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    //==============================================================================
    /** The playhead that the processor reads: the transport of the block in progress. */
    struct PlayHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override;
        void set (const clap_event_transport_t*) noexcept;

        // Audio thread only.
        clap_event_transport_t transport {};
        bool hasTransport = false;
        double sampleRate = 44100.0;
    };

    struct OutputEvent
    {
        uint16_t type = 0;
        clap_id id = 0;
        double value = 0.0;
    };

    clap_plugin_t clapPlugin {};
    const clap_host_t* host = nullptr;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_state_t* hostState = nullptr;
    clap_id timerId = CLAP_INVALID_ID;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<juce::AudioProcessorParameter*> parameters;

    // Main thread only.
    bool active = false;
    bool inActivate = false;
    bool hostIsResizing = false;
    bool loadingHostState = false; // inside the host's state load
    int lastReportedLatency = 0;

    // Audio thread only (and the main thread while deactivated).
    uint32_t maxFramesPerBlock = 0;
    juce::MidiBuffer midi;
    PlayHead playHead;

    // Set from any thread, taken on the main thread by onMainThread.
    std::atomic<bool> latencyChangePending { false };
    std::atomic<bool> parameterInfoChangePending { false };
    std::atomic<bool> flushRequestPending { false };
    std::atomic<bool> stateDirtyPending { false };

    // Changes on their way to the host: those made on the main thread (the
    // editor, the processor's housekeeping timer announcing the linked head
    // rates), and those made inside process or an active flush. Each queue has one
    // writer, its own thread, and one reader, the thread that runs process or
    // flush; no locks.
    struct OutputQueue
    {
        OutputQueue() : events (static_cast<size_t> (outputQueueSize)) {}
        juce::AbstractFifo fifo { outputQueueSize };
        std::vector<OutputEvent> events;
    };

    OutputQueue mainThreadOutput, audioThreadOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapWrapper)
};
