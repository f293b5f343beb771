#include "plugin/clap/ClapWrapper.h"

#include "ProductInfo.h"

#include <cmath>
#include <cstring>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace juce
{
// JUCE's Linux message loop, one step: runs whatever its queue and its file
// descriptors (the X connection among them) have ready, and returns false when
// nothing was. Defined in juce_events; the host's timer calls it here because a
// plug-in has no run loop of its own.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// The parameter whose host value is being applied on this thread, so that its
// own change is not echoed back; changes it causes in linked parameters are.
thread_local int applyingHostIndex = -1;

// The instance whose process or flush runs on this thread: what it queues for
// the host goes out at the end of that call. And the instance for which this
// thread is the audio thread now (inside process, or flush while active).
thread_local const ClapWrapper* pushingEventsOf = nullptr;
thread_local const ClapWrapper* audioThreadOf = nullptr;

struct ScopedThreadRole
{
    ScopedThreadRole (const ClapWrapper*& role, const ClapWrapper* self) noexcept
        : slot (role), previous (role) { slot = self; }
    ~ScopedThreadRole() { slot = previous; }

    const ClapWrapper*& slot;
    const ClapWrapper* previous;
};

struct ChannelConfig
{
    const char* name;
    uint32_t inputs;
    uint32_t outputs;
};

// The bus rule: mono to mono, mono to stereo, stereo to stereo. The index is the
// configuration id; the first is the layout a new instance starts with.
// clang-format off
constexpr ChannelConfig channelConfigs[] = {
    { "Stereo", 2, 2 },
    { "Mono to Stereo", 1, 2 },
    { "Mono", 1, 1 },
};
// clang-format on

const char* portType (uint32_t channels) noexcept
{
    return channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
}

juce::AudioChannelSet channelSet (uint32_t channels)
{
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

void copyText (const juce::String& text, char* destination, size_t size)
{
    if (destination == nullptr || size == 0)
        return;

    destination[0] = 0;
    text.copyToUTF8 (destination, size);
    destination[size - 1] = 0;
}
} // namespace

//==============================================================================
// The C tables that the host calls through; each entry forwards to the instance.
struct ClapCallbacks
{
    static ClapWrapper& self (const clap_plugin_t* p) noexcept { return *static_cast<ClapWrapper*> (p->plugin_data); }

    static const clap_plugin_params_t params;
    static const clap_plugin_audio_ports_t audioPorts;
    static const clap_plugin_audio_ports_config_t audioPortsConfig;
    static const clap_plugin_state_t state;
    static const clap_plugin_latency_t latency;
    static const clap_plugin_gui_t gui;
    static const clap_plugin_timer_support_t timerSupport;
};

// clang-format off
const clap_plugin_params_t ClapCallbacks::params = {
    [] (const clap_plugin_t* p) { return self (p).paramCount(); },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    { return info != nullptr && self (p).getParamInfo (index, *info); },
    [] (const clap_plugin_t* p, clap_id id, double* value)
    { return value != nullptr && self (p).getParamValue (id, *value); },
    [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size)
    { return self (p).valueToText (id, value, display, size); },
    [] (const clap_plugin_t* p, clap_id id, const char* display, double* value)
    { return value != nullptr && self (p).textToValue (id, display, *value); },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    { self (p).flush (in, out); },
};
// clang-format on

// clang-format off
const clap_plugin_audio_ports_t ClapCallbacks::audioPorts = {
    [] (const clap_plugin_t* p, bool isInput) { return self (p).audioPortCount (isInput); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    { return info != nullptr && self (p).getAudioPort (index, isInput, *info); },
};
// clang-format on

// clang-format off
const clap_plugin_audio_ports_config_t ClapCallbacks::audioPortsConfig = {
    [] (const clap_plugin_t* p) { return self (p).audioPortConfigCount(); },
    [] (const clap_plugin_t* p, uint32_t index, clap_audio_ports_config_t* config)
    { return config != nullptr && self (p).getAudioPortConfig (index, *config); },
    [] (const clap_plugin_t* p, clap_id id) { return self (p).selectAudioPortConfig (id); },
};
// clang-format on

// clang-format off
const clap_plugin_state_t ClapCallbacks::state = {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return self (p).saveState (stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return self (p).loadState (stream); },
};
// clang-format on

const clap_plugin_latency_t ClapCallbacks::latency = {
    [] (const clap_plugin_t* p) { return self (p).getLatency(); },
};

// clang-format off
const clap_plugin_gui_t ClapCallbacks::gui = {
    [] (const clap_plugin_t*, const char* api, bool isFloating)
    { return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating; },
    [] (const clap_plugin_t*, const char** api, bool* isFloating)
    {
        if (api == nullptr || isFloating == nullptr)
            return false;

        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool isFloating) { return self (p).guiCreate (api, isFloating); },
    [] (const clap_plugin_t* p) { self (p).guiDestroy(); },
    // On X11 JUCE follows the display's own scale; the host's is not applied twice.
    [] (const clap_plugin_t*, double) { return false; },
    [] (const clap_plugin_t* p, uint32_t* w, uint32_t* h)
    { return w != nullptr && h != nullptr && self (p).guiGetSize (*w, *h); },
    [] (const clap_plugin_t* p) { return self (p).guiCanResize(); },
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    { return hints != nullptr && self (p).guiGetResizeHints (*hints); },
    [] (const clap_plugin_t* p, uint32_t* w, uint32_t* h)
    { return w != nullptr && h != nullptr && self (p).guiAdjustSize (*w, *h); },
    [] (const clap_plugin_t* p, uint32_t w, uint32_t h) { return self (p).guiSetSize (w, h); },
    [] (const clap_plugin_t* p, const clap_window_t* window) { return self (p).guiSetParent (window); },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) { return self (p).guiShow (true); },
    [] (const clap_plugin_t* p) { return self (p).guiShow (false); },
};
// clang-format on

const clap_plugin_timer_support_t ClapCallbacks::timerSupport = {
    [] (const clap_plugin_t* p, clap_id id) { self (p).onTimer (id); },
};

//==============================================================================
const clap_plugin_descriptor_t& ClapWrapper::getDescriptor() noexcept
{
    static const char* features[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_DELAY,
                                      CLAP_PLUGIN_FEATURE_REVERB, CLAP_PLUGIN_FEATURE_STEREO,
                                      CLAP_PLUGIN_FEATURE_MONO, nullptr };

    // clang-format off
    static const clap_plugin_descriptor_t descriptor = {
        CLAP_VERSION_INIT,
        ProductInfo::bundleId,
        ProductInfo::productName,
        ProductInfo::companyName,
        "", "", "",
        ProductInfo::versionString,
        "Tape echo with three heads, tone controls and convolution reverb",
        features,
    };
    // clang-format on

    return descriptor;
}

ClapWrapper::ClapWrapper (const clap_host_t* h)
    : host (h)
{
    clapPlugin.desc = &getDescriptor();
    clapPlugin.plugin_data = this;
    clapPlugin.init = [] (const clap_plugin_t* p) { return ClapCallbacks::self (p).init(); };
    clapPlugin.destroy = [] (const clap_plugin_t* p) { delete &ClapCallbacks::self (p); };
    clapPlugin.activate = [] (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames) { return ClapCallbacks::self (p).activate (rate, minFrames, maxFrames); };
    clapPlugin.deactivate = [] (const clap_plugin_t* p) { ClapCallbacks::self (p).deactivate(); };
    clapPlugin.start_processing = [] (const clap_plugin_t*) { return true; };
    clapPlugin.stop_processing = [] (const clap_plugin_t*) {};
    clapPlugin.reset = [] (const clap_plugin_t* p) { ClapCallbacks::self (p).reset(); };
    clapPlugin.process = [] (const clap_plugin_t* p, const clap_process_t* data) { return data != nullptr ? ClapCallbacks::self (p).process (*data) : CLAP_PROCESS_ERROR; };
    clapPlugin.get_extension = [] (const clap_plugin_t* p, const char* id) { return ClapCallbacks::self (p).getExtension (id); };
    clapPlugin.on_main_thread = [] (const clap_plugin_t* p) { ClapCallbacks::self (p).onMainThread(); };
}

ClapWrapper::~ClapWrapper()
{
    if (hostTimers != nullptr && timerId != CLAP_INVALID_ID)
        hostTimers->unregister_timer (host, timerId);

    guiDestroy();

    if (processor != nullptr)
    {
        processor->removeListener (this);

        if (active)
            processor->releaseResources();

        processor.reset();
    }

    juceInitialiser.reset();
}

bool ClapWrapper::init()
{
    if (processor != nullptr)
        return true;

    auto hostExtension = [this] (const char* id) -> const void* { return host->get_extension != nullptr ? host->get_extension (host, id) : nullptr; };

    hostParams = static_cast<const clap_host_params_t*> (hostExtension (CLAP_EXT_PARAMS));
    hostLatency = static_cast<const clap_host_latency_t*> (hostExtension (CLAP_EXT_LATENCY));
    hostGui = static_cast<const clap_host_gui_t*> (hostExtension (CLAP_EXT_GUI));
    hostTimers = static_cast<const clap_host_timer_support_t*> (hostExtension (CLAP_EXT_TIMER_SUPPORT));
    hostState = static_cast<const clap_host_state_t*> (hostExtension (CLAP_EXT_STATE));

    // The host's main thread becomes JUCE's message thread: the first instance
    // makes the message manager here, the last one to go takes it down.
    juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

    processor.reset (createPluginFilter());

    if (processor == nullptr)
        return false;

    processor->setPlayHead (&playHead);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet (channelConfigs[0].inputs));
    layout.outputBuses.add (channelSet (channelConfigs[0].outputs));
    processor->setBusesLayout (layout);

    for (auto* p : processor->getParameters())
        parameters.push_back (p);

    midi.ensureSize (256);
    lastReportedLatency = processor->getLatencySamples();
    processor->addListener (this);

    if (hostTimers != nullptr && hostTimers->register_timer != nullptr
        && ! hostTimers->register_timer (host, timerPeriodMs, &timerId))
        timerId = CLAP_INVALID_ID;

    return true;
}

bool ClapWrapper::activate (double sampleRate, uint32_t, uint32_t maxFrames)
{
    if (processor == nullptr || active)
        return false;

    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return false;

    // Zero would leave nothing to split blocks by; the processor falls back to
    // its own default size and the wrapper splits by that.
    maxFramesPerBlock = maxFrames > 0 ? juce::jmin<uint32_t> (maxFrames, 1u << 20) : 256u;
    playHead.sampleRate = sampleRate;
    playHead.hasTransport = false;

    inActivate = true;
    processor->setRateAndBufferSizeDetails (sampleRate, static_cast<int> (maxFramesPerBlock));
    processor->prepareToPlay (sampleRate, static_cast<int> (maxFramesPerBlock));
    inActivate = false;

    active = true;

    if (processor->getLatencySamples() != lastReportedLatency)
    {
        lastReportedLatency = processor->getLatencySamples();

        // Inside activate the latency may change and the host hears of it now.
        if (hostLatency != nullptr)
            hostLatency->changed (host);
    }

    return true;
}

void ClapWrapper::deactivate()
{
    if (processor == nullptr || ! active)
        return;

    processor->releaseResources();
    active = false;
}

void ClapWrapper::reset()
{
    if (processor != nullptr)
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        processor->reset();
    }
}

const void* ClapWrapper::getExtension (const char* id) const
{
    if (id == nullptr)
        return nullptr;

    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0) return &ClapCallbacks::params;
    if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0) return &ClapCallbacks::audioPorts;
    if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS_CONFIG) == 0) return &ClapCallbacks::audioPortsConfig;
    if (std::strcmp (id, CLAP_EXT_STATE) == 0) return &ClapCallbacks::state;
    if (std::strcmp (id, CLAP_EXT_LATENCY) == 0) return &ClapCallbacks::latency;
    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0) return &ClapCallbacks::timerSupport;

    if (std::strcmp (id, CLAP_EXT_GUI) == 0 && processor != nullptr && processor->hasEditor())
        return &ClapCallbacks::gui;

    return nullptr;
}

bool ClapWrapper::isMainThread() const noexcept
{
    // A host may process on its main thread: inside process it is the audio thread.
    return ! isAudioThread() && juce::MessageManager::existsAndIsCurrentThread();
}

bool ClapWrapper::isAudioThread() const noexcept
{
    return audioThreadOf == this;
}

void ClapWrapper::serveOnMainThread()
{
    if (isMainThread() && pushingEventsOf != this)
        onMainThread();
    else
        host->request_callback (host);
}

void ClapWrapper::onMainThread()
{
    if (processor == nullptr)
        return;

    if (latencyChangePending.exchange (false))
    {
        if (active)
            host->request_restart (host); // reported again from the next activate
        else if (hostLatency != nullptr)
        {
            lastReportedLatency = processor->getLatencySamples();
            hostLatency->changed (host);
        }
    }

    if (parameterInfoChangePending.exchange (false) && hostParams != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);

    // Queued changes reach the host with its next process, or with the flush it
    // schedules for an inactive plug-in.
    if (flushRequestPending.exchange (false) && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);

    if (stateDirtyPending.exchange (false) && hostState != nullptr && hostState->mark_dirty != nullptr)
        hostState->mark_dirty (host);
}

void ClapWrapper::onTimer (clap_id id)
{
    if (id != timerId)
        return;

    // Bounded, so that a flood of messages cannot hold the host's main thread.
    for (int i = 0; i < 256; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

//==============================================================================
juce::AudioProcessorParameter* ClapWrapper::findParameter (clap_id id) const noexcept
{
    return id < parameters.size() ? parameters[id] : nullptr;
}

bool ClapWrapper::isStepped (const juce::AudioProcessorParameter& p) noexcept
{
    return (p.isDiscrete() || p.isBoolean()) && p.getNumSteps() > 1
           && p.getNumSteps() < juce::AudioProcessor::getDefaultNumParameterSteps();
}

double ClapWrapper::toPlain (const juce::AudioProcessorParameter& p, float normalised) noexcept
{
    const float v = juce::jlimit (0.0f, 1.0f, normalised);

    if (isStepped (p))
        return std::round (v * static_cast<float> (p.getNumSteps() - 1));

    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&p))
        return ranged->convertFrom0to1 (v);

    return v;
}

float ClapWrapper::toNormalised (const juce::AudioProcessorParameter& p, double plain) noexcept
{
    if (isStepped (p))
    {
        const double last = p.getNumSteps() - 1;
        return static_cast<float> (juce::jlimit (0.0, last, std::round (plain)) / last);
    }

    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&p))
    {
        const auto& range = ranged->getNormalisableRange();
        return ranged->convertTo0to1 (static_cast<float> (juce::jlimit<double> (range.start, range.end, plain)));
    }

    return static_cast<float> (juce::jlimit (0.0, 1.0, plain));
}

bool ClapWrapper::getParamInfo (uint32_t index, clap_param_info_t& info) const
{
    auto* p = findParameter (index);

    if (p == nullptr)
        return false;

    info = {};
    info.id = index;
    info.cookie = nullptr;
    info.flags = p->isAutomatable() ? static_cast<uint32_t> (CLAP_PARAM_IS_AUTOMATABLE) : 0u;

    if (isStepped (*p))
        info.flags |= CLAP_PARAM_IS_STEPPED;

    if (p == processor->getBypassParameter())
        info.flags |= CLAP_PARAM_IS_BYPASS;

    copyText (p->getName (CLAP_NAME_SIZE - 1), info.name, sizeof (info.name));
    info.module[0] = 0;

    info.min_value = toPlain (*p, 0.0f);
    info.max_value = toPlain (*p, 1.0f);
    info.default_value = toPlain (*p, p->getDefaultValue());
    return true;
}

bool ClapWrapper::getParamValue (clap_id id, double& value) const
{
    auto* p = findParameter (id);

    if (p == nullptr)
        return false;

    value = toPlain (*p, p->getValue());
    return true;
}

bool ClapWrapper::valueToText (clap_id id, double value, char* display, uint32_t size) const
{
    auto* p = findParameter (id);

    if (p == nullptr || display == nullptr || size == 0 || ! std::isfinite (value))
        return false;

    copyText (p->getText (toNormalised (*p, value), static_cast<int> (size) - 1), display, size);
    return true;
}

bool ClapWrapper::textToValue (clap_id id, const char* display, double& value) const
{
    auto* p = findParameter (id);

    if (p == nullptr || display == nullptr)
        return false;

    value = toPlain (*p, p->getValueForText (juce::String::fromUTF8 (display)));
    return true;
}

void ClapWrapper::applyHostValue (clap_id id, double plain)
{
    auto* p = findParameter (id);

    if (p == nullptr || ! std::isfinite (plain))
        return;

    const float normalised = toNormalised (*p, plain);

    // Listeners hear of it as JUCE's own wrappers tell them; the flag keeps the
    // change from being echoed back to the host as if the editor had made it.
    applyingHostIndex = static_cast<int> (id);
    p->setValue (normalised);
    p->sendValueChangedMessageToListeners (normalised);
    applyingHostIndex = -1;
}

void ClapWrapper::applyEvent (const clap_event_header_t& header)
{
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    if (header.type == CLAP_EVENT_PARAM_VALUE && header.size >= sizeof (clap_event_param_value_t))
    {
        const auto& event = reinterpret_cast<const clap_event_param_value_t&> (header);
        applyHostValue (event.param_id, event.value);
    }
    else if (header.type == CLAP_EVENT_TRANSPORT && header.size >= sizeof (clap_event_transport_t))
    {
        playHead.set (&reinterpret_cast<const clap_event_transport_t&> (header));
    }
}

void ClapWrapper::flush (const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (processor == nullptr)
        return;

    const ScopedThreadRole pushing (pushingEventsOf, this);
    const ScopedThreadRole audio (audioThreadOf, active ? this : audioThreadOf);

    if (in != nullptr && in->size != nullptr && in->get != nullptr)
    {
        const uint32_t count = in->size (in);

        for (uint32_t i = 0; i < count; ++i)
            if (auto* header = in->get (in, i); header != nullptr)
                applyEvent (*header);
    }

    pushOutputEvents (out);
}

//==============================================================================
void ClapWrapper::queueOutputEvent (uint16_t type, clap_id id, double value)
{
    // The host's own state load: it asks for the values itself (rescan), and
    // the state it just loaded is not dirty.
    if (isMainThread() && loadingHostState)
        return;

    auto& queue = isMainThread() ? mainThreadOutput : audioThreadOutput;
    const auto scope = queue.fifo.write (1);

    // A host that never flushes loses the newest changes, never memory.
    if (scope.blockSize1 > 0)
        queue.events[static_cast<size_t> (scope.startIndex1)] = { type, id, value };

    // Inside process or flush the change goes out at the end of the call;
    // anywhere else the host is asked for a flush, from its main thread only.
    const bool needsFlush = pushingEventsOf != this;

    if (needsFlush)
        flushRequestPending = true;

    // A value the plug-in changed itself makes the host's saved state stale.
    if (type == CLAP_EVENT_PARAM_VALUE)
        stateDirtyPending = true;

    if (needsFlush || type == CLAP_EVENT_PARAM_VALUE)
        serveOnMainThread();
}

void ClapWrapper::pushOutputEvents (const clap_output_events_t* out)
{
    pushOutputEvents (audioThreadOutput, out);
    pushOutputEvents (mainThreadOutput, out);
}

void ClapWrapper::pushOutputEvents (OutputQueue& queue, const clap_output_events_t* out)
{
    if (out == nullptr || out->try_push == nullptr)
        return;

    const auto scope = queue.fifo.read (queue.fifo.getNumReady());

    auto send = [out] (const OutputEvent& e) {
        if (e.type == CLAP_EVENT_PARAM_VALUE)
        {
            clap_event_param_value_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = e.id;
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = e.value;
            out->try_push (out, &event.header);
        }
        else
        {
            clap_event_param_gesture_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, e.type, 0 };
            event.param_id = e.id;
            out->try_push (out, &event.header);
        }
    };

    for (int i = 0; i < scope.blockSize1; ++i)
        send (queue.events[static_cast<size_t> (scope.startIndex1 + i)]);

    for (int i = 0; i < scope.blockSize2; ++i)
        send (queue.events[static_cast<size_t> (scope.startIndex2 + i)]);
}

void ClapWrapper::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if (index == applyingHostIndex || index < 0 || static_cast<size_t> (index) >= parameters.size())
        return;

    queueOutputEvent (CLAP_EVENT_PARAM_VALUE, static_cast<clap_id> (index),
                      toPlain (*parameters[static_cast<size_t> (index)], newValue));
}

void ClapWrapper::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (index >= 0 && static_cast<size_t> (index) < parameters.size())
        queueOutputEvent (CLAP_EVENT_PARAM_GESTURE_BEGIN, static_cast<clap_id> (index), 0.0);
}

void ClapWrapper::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (index >= 0 && static_cast<size_t> (index) < parameters.size())
        queueOutputEvent (CLAP_EVENT_PARAM_GESTURE_END, static_cast<clap_id> (index), 0.0);
}

void ClapWrapper::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.latencyChanged)
        noteLatencyChanged();

    if (details.parameterInfoChanged)
        parameterInfoChangePending = true;

    if (details.nonParameterStateChanged && ! (isMainThread() && loadingHostState))
        stateDirtyPending = true;

    if (details.parameterInfoChanged || details.nonParameterStateChanged)
        serveOnMainThread();
}

//==============================================================================
uint32_t ClapWrapper::getLatency() const
{
    return processor != nullptr ? static_cast<uint32_t> (juce::jmax (0, processor->getLatencySamples())) : 0u;
}

void ClapWrapper::noteLatencyChanged()
{
    // CLAP takes a new latency only from a deactivated plug-in (or inside
    // activate, which reports it itself) and only on the main thread; from
    // anywhere else the change waits for the host's main-thread callback.
    if (! isMainThread())
    {
        latencyChangePending = true;
        host->request_callback (host);
        return;
    }

    if (inActivate)
        return;

    if (! active)
    {
        lastReportedLatency = processor->getLatencySamples();

        if (hostLatency != nullptr)
            hostLatency->changed (host);

        return;
    }

    latencyChangePending = true;
    host->request_callback (host);
}

//==============================================================================
uint32_t ClapWrapper::audioPortCount (bool) const noexcept
{
    return processor != nullptr ? 1u : 0u;
}

bool ClapWrapper::getAudioPort (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    if (processor == nullptr || index != 0)
        return false;

    const auto channels = static_cast<uint32_t> (processor->getChannelCountOfBus (isInput, 0));

    info = {};
    info.id = 0;
    copyText (isInput ? "Input" : "Output", info.name, sizeof (info.name));
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = channels;
    info.port_type = portType (channels);
    info.in_place_pair = CLAP_INVALID_ID;
    return true;
}

uint32_t ClapWrapper::audioPortConfigCount() const noexcept
{
    return static_cast<uint32_t> (std::size (channelConfigs));
}

bool ClapWrapper::getAudioPortConfig (uint32_t index, clap_audio_ports_config_t& config) const
{
    if (index >= audioPortConfigCount())
        return false;

    const auto& c = channelConfigs[index];
    config = {};
    config.id = index;
    copyText (c.name, config.name, sizeof (config.name));
    config.input_port_count = 1;
    config.output_port_count = 1;
    config.has_main_input = true;
    config.main_input_channel_count = c.inputs;
    config.main_input_port_type = portType (c.inputs);
    config.has_main_output = true;
    config.main_output_channel_count = c.outputs;
    config.main_output_port_type = portType (c.outputs);
    return true;
}

bool ClapWrapper::selectAudioPortConfig (clap_id id)
{
    if (processor == nullptr || active || id >= audioPortConfigCount())
        return false;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet (channelConfigs[id].inputs));
    layout.outputBuses.add (channelSet (channelConfigs[id].outputs));
    return processor->setBusesLayout (layout);
}

//==============================================================================
bool ClapWrapper::saveState (const clap_ostream_t* stream)
{
    if (processor == nullptr || stream == nullptr || stream->write == nullptr)
        return false;

    juce::MemoryBlock state;
    processor->getStateInformation (state);

    auto* data = static_cast<const char*> (state.getData());
    auto remaining = static_cast<uint64_t> (state.getSize());

    // A stream may take less than it is offered; it takes the rest next time.
    while (remaining > 0)
    {
        const auto written = stream->write (stream, data, remaining);

        if (written <= 0 || static_cast<uint64_t> (written) > remaining)
            return false;

        data += written;
        remaining -= static_cast<uint64_t> (written);
    }

    return true;
}

bool ClapWrapper::loadState (const clap_istream_t* stream)
{
    if (processor == nullptr || stream == nullptr || stream->read == nullptr)
        return false;

    juce::MemoryOutputStream state;
    char chunk[16384];

    for (;;)
    {
        const auto got = stream->read (stream, chunk, sizeof (chunk));

        if (got == 0)
            break;

        if (got < 0 || static_cast<uint64_t> (got) > sizeof (chunk))
            return false;

        if (static_cast<juce::int64> (state.getDataSize()) + got > maximumStateBytes)
            return false;

        state.write (chunk, static_cast<size_t> (got));
    }

    // An empty stream holds no state: the instance keeps what it has.
    if (state.getDataSize() == 0)
        return false;

    {
        const juce::ScopedValueSetter<bool> loading (loadingHostState, true);
        processor->setStateInformation (state.getData(), static_cast<int> (state.getDataSize()));
    }

    if (hostParams != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> ClapWrapper::PlayHead::getPosition() const
{
    if (! hasTransport)
        return {};

    PositionInfo info;
    const auto flags = transport.flags;

    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0)
        info.setBpm (transport.tempo);

    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0)
        info.setTimeSignature (TimeSignature { transport.tsig_num, transport.tsig_denom });

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        info.setPpqPosition (static_cast<double> (transport.song_pos_beats) / CLAP_BEATTIME_FACTOR);
        info.setPpqPositionOfLastBarStart (static_cast<double> (transport.bar_start) / CLAP_BEATTIME_FACTOR);
        info.setBarCount (transport.bar_number);
    }

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const double seconds = static_cast<double> (transport.song_pos_seconds) / CLAP_SECTIME_FACTOR;
        info.setTimeInSeconds (seconds);
        info.setTimeInSamples (static_cast<juce::int64> (seconds * sampleRate));
    }

    info.setIsPlaying ((flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
    return info;
}

void ClapWrapper::PlayHead::set (const clap_event_transport_t* t) noexcept
{
    hasTransport = t != nullptr;

    if (t != nullptr)
        transport = *t;
}

//==============================================================================
void ClapWrapper::renderFrames (float* const* channels, int numChannels, uint32_t start, uint32_t length)
{
    // Blocks above the prepared maximum go through in pieces the processor was
    // prepared for.
    while (length > 0)
    {
        const uint32_t n = juce::jmin (length, maxFramesPerBlock);
        float* views[2] = { channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr };
        juce::AudioBuffer<float> buffer (views, numChannels, static_cast<int> (n));

        midi.clear();

        if (processor->isSuspended())
            buffer.clear();
        else
            processor->processBlock (buffer, midi);

        start += n;
        length -= n;
    }
}

clap_process_status ClapWrapper::process (const clap_process_t& data)
{
    if (processor == nullptr || ! active)
        return CLAP_PROCESS_ERROR;

    const ScopedThreadRole pushing (pushingEventsOf, this);
    const ScopedThreadRole audio (audioThreadOf, this);
    const uint32_t frames = data.frames_count;
    const int numIn = processor->getTotalNumInputChannels();
    const int numOut = processor->getTotalNumOutputChannels();

    playHead.set (data.transport);

    auto* in = data.audio_inputs_count > 0 ? data.audio_inputs : nullptr;
    auto* out = data.audio_outputs_count > 0 ? data.audio_outputs : nullptr;

    // The buses must be the ones the host was offered; anything else gets no audio.
    bool audioUsable = in != nullptr && out != nullptr && in->data32 != nullptr && out->data32 != nullptr
                       && static_cast<int> (in->channel_count) == numIn
                       && static_cast<int> (out->channel_count) == numOut
                       && numOut <= 2 && numIn <= numOut;

    for (int ch = 0; audioUsable && ch < numIn; ++ch)
        audioUsable = in->data32[ch] != nullptr;

    for (int ch = 0; audioUsable && ch < numOut; ++ch)
        audioUsable = out->data32[ch] != nullptr;

    if (! audioUsable && out != nullptr && out->data32 != nullptr)
        for (uint32_t ch = 0; ch < out->channel_count; ++ch)
            if (out->data32[ch] != nullptr)
                juce::FloatVectorOperations::clear (out->data32[ch], static_cast<int> (frames));

    const juce::ScopedLock sl (processor->getCallbackLock());

    // The processor works in place on the output channels.
    if (audioUsable)
    {
        for (int ch = 0; ch < numIn; ++ch)
            if (out->data32[ch] != in->data32[ch])
                std::memmove (out->data32[ch], in->data32[ch], sizeof (float) * frames);

        for (int ch = numIn; ch < numOut; ++ch)
            juce::FloatVectorOperations::clear (out->data32[ch], static_cast<int> (frames));
    }

    // Parameter changes land at their sample: the block is split at each event's
    // time. An event earlier than one already applied (hosts must sort them, not
    // all do) is applied where processing stands; one past the block's end at its end.
    uint32_t position = 0;
    const auto* events = data.in_events;
    const uint32_t numEvents = (events != nullptr && events->size != nullptr && events->get != nullptr)
                                   ? events->size (events)
                                   : 0u;

    for (uint32_t i = 0; i < numEvents; ++i)
    {
        const auto* header = events->get (events, i);

        if (header == nullptr)
            continue;

        const uint32_t time = juce::jlimit (position, frames, header->time);

        if (time > position && audioUsable)
            renderFrames (out->data32, numOut, position, time - position);

        position = time;
        applyEvent (*header);
    }

    if (frames > position && audioUsable)
        renderFrames (out->data32, numOut, position, frames - position);

    pushOutputEvents (data.out_events);
    return CLAP_PROCESS_CONTINUE;
}

//==============================================================================
bool ClapWrapper::guiCreate (const char* api, bool isFloating)
{
    if (processor == nullptr || editor != nullptr || api == nullptr
        || std::strcmp (api, CLAP_WINDOW_API_X11) != 0 || isFloating)
        return false;

    editor.reset (processor->createEditorIfNeeded());

    if (editor == nullptr)
        return false;

    editor->addComponentListener (this);
    return true;
}

void ClapWrapper::guiDestroy()
{
    if (editor == nullptr)
        return;

    editor->removeComponentListener (this);
    editor->setVisible (false);

    if (editor->isOnDesktop())
        editor->removeFromDesktop();

    // As JUCE's own wrappers do: the processor forgets its editor before it goes.
    if (processor != nullptr)
        processor->editorBeingDeleted (editor.get());

    editor.reset();
}

bool ClapWrapper::guiGetSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr)
        return false;

    width = static_cast<uint32_t> (editor->getWidth());
    height = static_cast<uint32_t> (editor->getHeight());
    return true;
}

bool ClapWrapper::guiCanResize() const
{
    return editor != nullptr && editor->isResizable();
}

bool ClapWrapper::guiGetResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (editor == nullptr)
        return false;

    hints = {};
    hints.can_resize_horizontally = editor->isResizable();
    hints.can_resize_vertically = editor->isResizable();

    if (auto* constrainer = editor->getConstrainer(); constrainer != nullptr && constrainer->getFixedAspectRatio() > 0.0)
    {
        const auto ratio = aspectAsFraction (constrainer->getFixedAspectRatio());
        hints.preserve_aspect_ratio = true;
        hints.aspect_ratio_width = ratio.first;
        hints.aspect_ratio_height = ratio.second;
    }

    return true;
}

std::pair<uint32_t, uint32_t> ClapWrapper::aspectAsFraction (double ratio) noexcept
{
    // The editor keeps its aspect as a double (1000 / 630); the host gets the
    // fraction it stands for (100 : 63), so that a height the host works out
    // from a width is the editor's own. Continued fractions, to the first one
    // that matches the double, with terms small enough for any host's sums.
    constexpr uint32_t largest = 10000;
    uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double x = ratio;

    for (int i = 0; i < 32; ++i)
    {
        const double a = std::floor (x);
        const uint64_t p2 = static_cast<uint64_t> (a) * p1 + p0;
        const uint64_t q2 = static_cast<uint64_t> (a) * q1 + q0;

        if (p2 > largest || q2 > largest)
            break;

        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;

        if (std::abs (static_cast<double> (p1) / static_cast<double> (q1) - ratio) <= ratio * 1.0e-12 || x - a < 1.0e-12)
            break;

        x = 1.0 / (x - a);
    }

    if (q1 == 0 || p1 == 0)
        return { static_cast<uint32_t> (std::round (ratio * 1000.0)), 1000u };

    return { static_cast<uint32_t> (p1), static_cast<uint32_t> (q1) };
}

bool ClapWrapper::guiAdjustSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr || ! editor->isResizable())
        return false;

    // Host sizes are unsigned and may be anything; 16384 is beyond any screen.
    constexpr uint64_t maxSide = 16384;
    uint64_t w = juce::jmin<uint64_t> (width, maxSide), h = juce::jmin<uint64_t> (height, maxSide);

    if (auto* constrainer = editor->getConstrainer())
    {
        const auto limit = [] (uint64_t v, int lowest, int highest) { return juce::jlimit<uint64_t> (static_cast<uint64_t> (juce::jmax (1, lowest)), static_cast<uint64_t> (juce::jmax (1, highest)), v); };

        w = limit (w, constrainer->getMinimumWidth(), constrainer->getMaximumWidth());
        h = limit (h, constrainer->getMinimumHeight(), constrainer->getMaximumHeight());

        // At a fixed aspect: the largest size at it that fits in the size asked
        // for (as JUCE's VST3 wrapper answers), within the limits. The height
        // follows from the width as the editor's own size rule has it (rounded
        // down), so the size told here is the one the editor takes and keeps.
        if (constrainer->getFixedAspectRatio() > 0.0)
        {
            const auto [p, q] = aspectAsFraction (constrainer->getFixedAspectRatio());
            // the widest width whose height (rounded down) is at most h
            w = juce::jmin (w, ((h + 1) * p - 1) / q);
            w = limit (w, constrainer->getMinimumWidth(), constrainer->getMaximumWidth());
            h = limit (w * q / p, constrainer->getMinimumHeight(), constrainer->getMaximumHeight());
        }
    }

    width = static_cast<uint32_t> (juce::jmax<uint64_t> (1, w));
    height = static_cast<uint32_t> (juce::jmax<uint64_t> (1, h));
    return true;
}

bool ClapWrapper::guiSetSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr)
        return false;

    uint32_t w = width, h = height;

    if (editor->isResizable())
        guiAdjustSize (w, h);
    else
        return w == static_cast<uint32_t> (editor->getWidth()) && h == static_cast<uint32_t> (editor->getHeight());

    const juce::ScopedValueSetter<bool> resizing (hostIsResizing, true);
    editor->setSize (static_cast<int> (w), static_cast<int> (h));
    return true;
}

bool ClapWrapper::guiSetParent (const clap_window_t* window)
{
    if (editor == nullptr || window == nullptr || window->api == nullptr
        || std::strcmp (window->api, CLAP_WINDOW_API_X11) != 0 || window->x11 == 0)
        return false;

    editor->setOpaque (true);
    editor->addToDesktop (0, reinterpret_cast<void*> (window->x11));
    editor->setVisible (true);
    return true;
}

bool ClapWrapper::guiShow (bool visible)
{
    if (editor == nullptr)
        return false;

    editor->setVisible (visible);
    return true;
}

void ClapWrapper::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // The editor asked for a new size (its own resizer or scale): the host's
    // window follows. A size the host set itself is not sent back.
    if (! wasResized || hostIsResizing || &component != editor.get() || hostGui == nullptr)
        return;

    hostGui->request_resize (host, static_cast<uint32_t> (component.getWidth()),
                             static_cast<uint32_t> (component.getHeight()));
}
