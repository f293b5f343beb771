#pragma once

#include "plugin/clap/ClapExtensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tarsel2host
{

/** A small CLAP host: one plug-in from a ".clap" file, driven through the CLAP
    interface and seen by the rest of our tools as a juce::AudioPluginInstance,
    so that the render tool and the tests treat it like the VST3 and the VST2.

    Parameters appear as hosted parameters whose normalised value is linear in
    the plug-in's plain range (steps for stepped parameters); their texts come
    from the plug-in's value_to_text and text_to_value. A value set on one is
    sent as a parameter event at the start of the next block.

    The host's main thread is the thread that loaded it (JUCE's message thread):
    the plug-in's timers run on a JUCE timer there, and its main-thread callback
    requests are served on that timer or by idle(). processBlock may run on
    another thread; it does not allocate. Whichever thread is inside the plug-in's
    process is its audio thread, the main thread included.

    The transport is the play head set on this instance (setPlayHead), handed to
    the plug-in with every block as its clap_event_transport.

    It checks the thread rules of the calls the plug-in makes back into it
    (main-thread calls, the latency changing while active, a flush requested from
    the audio thread) and keeps the first one broken.
*/
class ClapPluginInstance final : public juce::AudioPluginInstance,
                                 private juce::Timer
{
public:
    ~ClapPluginInstance() override;

    /** Loads the first plug-in of the file; null with an error text on failure. */
    static std::unique_ptr<ClapPluginInstance> load (const juce::File& file, juce::String& error);

    static bool isClapFile (const juce::File& file) { return file.hasFileExtension ("clap"); }

    //==============================================================================
    void fillInPluginDescription (juce::PluginDescription&) const override;
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioPluginInstance::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    void processorLayoutsChanged() override;

    //==============================================================================
    // What tests reach past the JUCE view.
    const clap_plugin_t& getClapPlugin() const noexcept { return *plugin; }
    const clap_plugin_descriptor_t& getClapDescriptor() const noexcept { return *plugin->desc; }
    const clap_plugin_params_t* getParamsExtension() const noexcept { return params; }
    const clap_plugin_state_t* getStateExtension() const noexcept { return state; }
    const clap_plugin_gui_t* getGuiExtension() const noexcept { return gui; }
    const clap_plugin_audio_ports_config_t* getPortsConfigExtension() const noexcept { return portsConfig; }
    const clap_plugin_latency_t* getLatencyExtension() const noexcept { return latency; }

    /** Adds a raw parameter event to the next block, exactly as given. */
    void queueRawParameterEvent (uint32_t time, clap_id id, double plainValue, uint32_t headerSize = sizeof (clap_event_param_value_t));

    /** Serves the plug-in's main-thread requests (callback, restart, flush, rescans) now. */
    void idle();

    /** Hands values set since the last block to the plug-in through params.flush,
        with the values it sends back; on the main thread, never during a block. */
    void flushPendingEvents();

    int getLatencyChangeCount() const noexcept { return latencyChanges; }
    int getRestartCount() const noexcept { return restarts; }
    int getDirtyMarkCount() const noexcept { return dirtyMarks.load(); }
    /** True while an editor of ours holds the plug-in's window embedded. */
    bool isEditorAttached() const noexcept;
    int getResizeRequestCount() const noexcept { return resizeRequests; }
    /** Parameter value events the plug-in sent back (its editor, its linked parameters) so far. */
    int getOutputEventCount() const noexcept { return outputEventCount.load(); }
    /** Of one parameter: how many value events came back, and the last value (plain). */
    int getOutputEventCount (clap_id) const noexcept;
    double getLastOutputValue (clap_id) const noexcept;

    /** The first thread rule the plug-in broke in its calls to this host, empty when none. */
    juce::String getThreadRuleFault() const;

    static constexpr int maximumEventsPerBlock = 4096;

private:
    class Parameter;
    class Editor;

    ClapPluginInstance (const BusesProperties&);
    bool activatePlugin();
    void deactivatePlugin();
    void refreshLatency();
    void timerCallback() override;
    /** Records a broken thread rule (any thread, no allocation). */
    void breaksThreadRule (const char* rule) noexcept;
    bool isMainThread() const noexcept;
    bool isAudioThread() const noexcept;
    clap_output_events_t outputEventList() noexcept;
    void fillTransport (clap_event_transport_t&, bool& hasTransport) const;
    void refreshParameterValues();
    const void* getHostExtension (const char* id) const;

    static const clap_host_params_t hostParams;
    static const clap_host_latency_t hostLatency;
    static const clap_host_state_t hostState;
    static const clap_host_gui_t hostGui;
    static const clap_host_timer_support_t hostTimers;
    static const clap_host_thread_check_t hostThreadCheck;
    static const clap_host_audio_ports_t hostAudioPorts;
    static const clap_host_audio_ports_config_t hostPortsConfig;
    static ClapPluginInstance& from (const clap_host_t* h) { return *static_cast<ClapPluginInstance*> (h->host_data); }

    // declared first: the library must outlive everything it made
    juce::DynamicLibrary library;
    juce::File file;
    const clap_plugin_entry_t* entry = nullptr;
    clap_host_t clapHost {};
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_latency_t* latency = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timerSupport = nullptr;
    const clap_plugin_audio_ports_config_t* portsConfig = nullptr;
    std::vector<Parameter*> clapParameters;
    Editor* editor = nullptr;

    struct PluginTimer
    {
        clap_id id;
        uint32_t periodMs;
        double nextDue;
    };
    std::vector<PluginTimer> timers;
    clap_id nextTimerId = 1;

    bool active = false;
    bool activating = false;
    double preparedRate = 44100.0;
    int preparedBlockSize = 512;
    int latencyChanges = 0;
    int restarts = 0;
    int resizeRequests = 0;
    std::atomic<bool> callbackRequested { false };
    std::atomic<bool> restartRequested { false };
    std::atomic<bool> rescanRequested { false };
    std::atomic<bool> flushRequested { false };
    std::atomic<int> dirtyMarks { 0 };
    std::atomic<int> outputEventCount { 0 };
    std::atomic<const char*> firstThreadRuleFault { nullptr };

    // What came back per parameter id: written by the thread that runs process
    // or flush, read by the tests on the main thread.
    struct OutputRecord
    {
        std::atomic<int> count { 0 };
        std::atomic<double> lastValue { 0.0 };
    };

    std::unique_ptr<OutputRecord[]> outputRecords;
    uint32_t numOutputRecords = 0;

    // Events for the next block: pending parameter values (set from the message
    // thread) and raw test events, both behind the spin lock, both preallocated.
    juce::SpinLock eventLock;
    std::vector<clap_event_param_value_t> pendingEvents;
    std::vector<clap_event_param_value_t> blockEvents;
    juce::AudioBuffer<float> inputCopy;

    /** The host's input event list over blockEvents, for process and flush. */
    clap_input_events_t blockEventList() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapPluginInstance)
};

} // namespace tarsel2host
