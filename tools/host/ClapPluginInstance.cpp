/*
 * Loads a CLAP plug-in from its library and runs it as a JUCE plug-in instance, so that it can be
 * driven through the usual processor calls. Parameter changes wait in pendingEvents under
 * eventLock until a block or a flush moves them to blockEvents, and values the plug-in sends back
 * come in through the output event list. Callbacks from the plug-in mostly set flags and counters,
 * which idle() acts on from a timer on the message thread. A thread-local mark tells which
 * instance is being processed, and the thread checks rest on it. The plug-in has to be loaded,
 * then activated by prepareToPlay, before processBlock passes sound.
 */
#include "tools/host/ClapPluginInstance.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <cstring>

namespace tarsel2host
{

namespace
{
// The instance whose plug-in is in process (or in an active flush) on this
// thread: for that plug-in, this thread is the audio thread.
thread_local const ClapPluginInstance* audioThreadOf = nullptr;

// Sets the mark for one scope and puts back the former value, not null, so that nested use works:
// if one instance's block runs inside another's, the outer one is the audio thread again
// afterwards.
struct ScopedAudioThread
{
    explicit ScopedAudioThread (const ClapPluginInstance* self) noexcept : previous (audioThreadOf) { audioThreadOf = self; }
    ~ScopedAudioThread() { audioThreadOf = previous; }
    const ClapPluginInstance* previous;
};
} // namespace

//==============================================================================
class ClapPluginInstance::Parameter final : public juce::HostedAudioProcessorParameter
{
public:
    // The owner's params must be set by now, which is why load() fetches the extensions before it
    // makes parameters. The value starts from the default, which stays if get_value writes
    // nothing.
    Parameter (ClapPluginInstance& o, const clap_param_info_t& i) : owner (o), info (i)
    {
        double plain = info.default_value;
        owner.params->get_value (owner.plugin, info.id, &plain);
        value = toNormalised (plain);
    }

    clap_id getId() const noexcept { return info.id; }
    bool isStepped() const noexcept { return (info.flags & CLAP_PARAM_IS_STEPPED) != 0; }

    // Maps 0..1 linearly onto the plug-in's own range and clamps first, so nothing outside the
    // range is sent. For a range of -12..12, 0.75 gives -12 + 0.75 * 24 = 6. A stepped parameter
    // is rounded to a whole step: in 0..4, 0.6 gives 2.4 and so 2.
    double toPlain (float normalised) const noexcept
    {
        const double v = info.min_value + juce::jlimit (0.0f, 1.0f, normalised) * (info.max_value - info.min_value);
        return isStepped() ? std::round (v) : v;
    }

    // The inverse of toPlain: in -12..12, a plain 6 gives 18 / 24 = 0.75. A range with no width
    // gives 0 instead of a division by zero.
    float toNormalised (double plain) const noexcept
    {
        const double span = info.max_value - info.min_value;
        return span > 0.0 ? static_cast<float> (juce::jlimit (0.0, 1.0, (plain - info.min_value) / span)) : 0.0f;
    }

    /** A value the plug-in reports (rescan, or sent back from its editor). */
    void updateFromPlugin (double plain)
    {
        // Stored directly and not through setValue, which would queue an event and send the
        // plug-in its own change back.
        value = toNormalised (plain);
        sendValueChangedMessageToListeners (value);
    }

    // Reads the value again without telling listeners. When the plug-in gives no answer, the old
    // value stays.
    void refresh()
    {
        double plain = 0.0;

        if (owner.params->get_value (owner.plugin, info.id, &plain))
            value = toNormalised (plain);
    }

    float getValue() const override { return value.load(); }

    // Takes the new value at once for getValue, but the plug-in hears of it only with the next
    // block or flush, through the owner's queue.
    void setValue (float newValue) override
    {
        value = juce::jlimit (0.0f, 1.0f, newValue);

        clap_event_param_value_t event {};
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = info.id;
        // The plug-in's own pointer from its parameter info, handed back so that it can find the
        // parameter without a search by id.
        event.cookie = info.cookie;
        // In CLAP, -1 in these four fields matches everything, so the change is for the whole
        // parameter and not for one note or voice.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        // CLAP events carry plain values, not JUCE's 0..1.
        event.value = toPlain (value.load());

        // processBlock takes the same lock on the audio thread, so only the short push is done
        // while it is held.
        const juce::SpinLock::ScopedLockType lock (owner.eventLock);

        // The vector must never grow here, as that would allocate under a spin lock. An event that
        // finds the list full is dropped.
        if (owner.pendingEvents.size() < owner.pendingEvents.capacity())
            owner.pendingEvents.push_back (event);
    }

    float getDefaultValue() const override { return toNormalised (info.default_value); }
    juce::String getName (int maximumLength) const override { return juce::String::fromUTF8 (info.name).substring (0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    juce::String getParameterID() const override { return juce::String (info.id); }

    juce::String getText (float normalised, int maximumLength) const override
    {
        char text[256] = {};

        if (! owner.params->value_to_text (owner.plugin, info.id, toPlain (normalised), text, sizeof (text)))
            return juce::String (toPlain (normalised));

        // A maximum length of 0 or less means no limit; 255 is then the most the buffer holds
        // beside its closing zero.
        return juce::String::fromUTF8 (text).substring (0, maximumLength > 0 ? maximumLength : 255);
    }

    // Text that the plug-in cannot read gives the present value, so a mistyped entry changes
    // nothing.
    float getValueForText (const juce::String& text) const override
    {
        double plain = 0.0;
        return owner.params->text_to_value (owner.plugin, info.id, text.toRawUTF8(), &plain) ? toNormalised (plain) : value.load();
    }

    int getNumSteps() const override
    {
        // Both ends count as steps: a range of 0..3 gives 3 - 0 + 1 = 4. At least 2 are reported,
        // even for a range with no width.
        return isStepped() ? juce::jmax (2, static_cast<int> (info.max_value - info.min_value) + 1)
                           : juce::AudioProcessor::getDefaultNumParameterSteps();
    }

    bool isDiscrete() const override { return isStepped(); }
    bool isBoolean() const override { return isStepped() && info.max_value - info.min_value == 1.0; }
    bool isAutomatable() const override { return (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0; }

private:
    // A reference, so the instance has to outlive its parameters; the info beside it is a copy of
    // what the plug-in filled in.
    ClapPluginInstance& owner;
    clap_param_info_t info;
    // Set by the main thread, and by the audio thread when the plug-in sends a value back.
    std::atomic<float> value { 0.0f };
};

//==============================================================================
// The plug-in's editor in a child X window of ours.
class ClapPluginInstance::Editor final : public juce::AudioProcessorEditor
{
public:
    // createEditor() has already created the plug-in's gui when this runs. The plug-in's window is
    // not attached here, but later, once this component is on screen.
    explicit Editor (ClapPluginInstance& o) : juce::AudioProcessorEditor (o), owner (o)
    {
        // These sizes stand if the plug-in does not write its own. A size of zero is raised to 1
        // below.
        uint32_t w = 400, h = 300;
        owner.gui->get_size (&owner.getClapPlugin(), &w, &h);
        // This already calls resized(), which needs embed: it exists by now because members are
        // initialised before the constructor's body. As nothing is attached yet, the size is not
        // offered back to the plug-in.
        setSize (static_cast<int> (juce::jmax (1u, w)), static_cast<int> (juce::jmax (1u, h)));
        setResizable (owner.gui->can_resize (&owner.getClapPlugin()), false);
        addAndMakeVisible (*embed);
    }

    ~Editor() override
    {
        // As JUCE's own hosted editors do: the instance forgets its editor first.
        owner.editorBeingDeleted (this);

        // JUCE's XEmbedComponent answers a ConfigureNotify of its client with a
        // message that holds its raw this: one queued as the editor closes (the
        // plug-in's window resized just before) would run on a deleted
        // component. So the client goes first, as JUCE's VST3 host window lets
        // it go (no new messages then), and the component is deleted by a
        // message of its own, after those queued before it.
        embed->removeClient();
        // The gui is destroyed while the component that hosted its window still exists.
        owner.gui->destroy (&owner.getClapPlugin());
        // Cleared so that the instance's destructor does not delete this editor again, and so that
        // createEditor() can make another.
        owner.editor = nullptr;

        removeChildComponent (embed.get());
        // The lambda does nothing but own the component, which dies with the message. It is a
        // shared_ptr because the function object that holds the lambda has to be copyable.
        juce::MessageManager::callAsync ([e = std::shared_ptr<juce::XEmbedComponent> (std::move (embed))] {});
    }

    void resized() override
    {
        // A size that this host's window takes (a user's drag, a program's call)
        // is offered to the plug-in as CLAP has it: adjusted by the plug-in
        // first, then set; the window takes the adjusted size too, so that the
        // frame and the plug-in's window always agree.
        if (attached && ! pluginResizing && ! adjusting)
        {
            // Say a drag gives 803 x 600 and the plug-in adjusts it to 800 x 600: the plug-in is
            // set to that size, and then this component follows with setSize.
            auto w = static_cast<uint32_t> (getWidth()), h = static_cast<uint32_t> (getHeight());

            if (owner.gui->adjust_size (&owner.getClapPlugin(), &w, &h)
                && owner.gui->set_size (&owner.getClapPlugin(), w, h)
                && (static_cast<int> (w) != getWidth() || static_cast<int> (h) != getHeight()))
            {
                // setSize calls resized() again from inside itself; the flag keeps that inner call
                // from offering the size a second time, and it only lays out the embedded window.
                const juce::ScopedValueSetter<bool> settingAdjusted (adjusting, true);
                setSize (static_cast<int> (w), static_cast<int> (h));
            }
        }

        embed->setBounds (getLocalBounds());
        embed->updateEmbeddedBounds();
    }

    void visibilityChanged() override { attachIfShowing(); }
    void parentHierarchyChanged() override { attachIfShowing(); }

    /** The plug-in asked for a new size. */
    void resizeFromPlugin (uint32_t w, uint32_t h)
    {
        // Keeps resized() from offering the plug-in the size it has just asked for.
        const juce::ScopedValueSetter<bool> resizing (pluginResizing, true);
        setSize (static_cast<int> (w), static_cast<int> (h));
    }

    bool isAttached() const noexcept { return attached; }

private:
    // Called when visibility or the parent changes, since either may come last before the
    // component is on screen. It does nothing until there is a peer, and nothing more once the
    // plug-in is attached.
    void attachIfShowing()
    {
        if (attached || ! isShowing() || getPeer() == nullptr)
            return;

        embed->setBounds (getLocalBounds());
        const auto windowId = embed->getHostWindowID();

        // Without a window there is nothing to give the plug-in; attached stays false, so a later
        // call tries again.
        if (windowId == 0)
            return;

        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = windowId;
        // show follows only if set_parent worked. After a refusal the next visibility or parent
        // change tries once more.
        attached = owner.gui->set_parent (&owner.getClapPlugin(), &window);

        if (attached)
            owner.gui->show (&owner.getClapPlugin());
    }

    ClapPluginInstance& owner;
    // It takes the keyboard focus but does not let the embedded window resize it: sizes go through
    // resized() and resizeFromPlugin() alone. Held by pointer so that the destructor can pass it
    // on to a message.
    std::unique_ptr<juce::XEmbedComponent> embed = std::make_unique<juce::XEmbedComponent> (true, false);
    bool attached = false;
    bool pluginResizing = false;
    bool adjusting = false;
};

//==============================================================================
// clang-format off
const clap_host_params_t ClapPluginInstance::hostParams = {
    [] (const clap_host_t* h, clap_param_rescan_flags)
    {
        auto& self = from (h);

        if (! self.isMainThread())
            self.breaksThreadRule ("params.rescan off the main thread");

        // Only noted: idle() reads the values later, so the plug-in is not called back from within
        // its own call.
        self.rescanRequested = true;
    },
    [] (const clap_host_t* h, clap_id, clap_param_clear_flags)
    {
        // Nothing is kept per parameter that would need clearing, so only the thread is checked.
        if (! from (h).isMainThread())
            from (h).breaksThreadRule ("params.clear off the main thread");
    },
    [] (const clap_host_t* h)
    {
        auto& self = from (h);

        // The plug-in is inside process or flush there: it sends its changes now.
        if (self.isAudioThread())
            self.breaksThreadRule ("params.request_flush from the audio thread");

        // Taken up by the next block, or by idle() when the plug-in is not active.
        self.flushRequested = true;
    },
};
// clang-format on

const clap_host_latency_t ClapPluginInstance::hostLatency = {
    [] (const clap_host_t* h) {
    // CLAP lets the latency change only while the plug-in is inactive or inside activate, and
    // activating marks that second case. A breach is recorded, yet the change is still counted and
    // taken over.
    auto& self = from (h);

    if (! self.isMainThread())
        self.breaksThreadRule ("latency.changed off the main thread");
    else if (self.active && ! self.activating)
        self.breaksThreadRule ("latency.changed while active (outside activate)");

    ++self.latencyChanges;
    // Does nothing while load() has not fetched the latency extension, so a call from the
    // plug-in's own init is harmless.
    self.refreshLatency();
    },
};

const clap_host_state_t ClapPluginInstance::hostState = {
    [] (const clap_host_t* h) {
    auto& self = from (h);

    if (! self.isMainThread())
        self.breaksThreadRule ("state.mark_dirty off the main thread");

    // Only counted: no state is saved in answer.
    ++self.dirtyMarks;
    },
};

// clang-format off
const clap_host_gui_t ClapPluginInstance::hostGui = {
    [] (const clap_host_t*) {},
    [] (const clap_host_t* h, uint32_t w, uint32_t hgt)
    {
        auto& self = from (h);
        ++self.resizeRequests;

        // JUCE components may be changed on the message thread only, so a request from any other
        // thread is counted but not applied.
        if (self.editor != nullptr && juce::MessageManager::existsAndIsCurrentThread())
            self.editor->resizeFromPlugin (w, hgt);

        return true;
    },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*, bool) {},
};
// clang-format on

// clang-format off
const clap_host_timer_support_t ClapPluginInstance::hostTimers = {
    [] (const clap_host_t* h, uint32_t periodMs, clap_id* id)
    {
        auto& self = from (h);

        if (id == nullptr)
            return false;

        *id = self.nextTimerId++;
        // Due from now on, so the first call comes with the next tick of the host's timer and not
        // after a whole period. A period of 0 is raised to 1 ms; in practice none is faster than
        // the 5 ms timer started in load().
        self.timers.push_back ({ *id, juce::jmax (1u, periodMs), juce::Time::getMillisecondCounterHiRes() });
        return true;
    },
    [] (const clap_host_t* h, clap_id id)
    {
        auto& t = from (h).timers;
        const auto before = t.size();
        t.erase (std::remove_if (t.begin(), t.end(), [id] (const PluginTimer& x) { return x.id == id; }), t.end());
        // True only if a timer with that id was there to remove.
        return t.size() != before;
    },
};
// clang-format on

// clang-format off
const clap_host_thread_check_t ClapPluginInstance::hostThreadCheck = {
    [] (const clap_host_t* h) { return from (h).isMainThread(); },
    [] (const clap_host_t* h) { return from (h).isAudioThread() || ! juce::MessageManager::existsAndIsCurrentThread(); },
};
// clang-format on

bool ClapPluginInstance::isMainThread() const noexcept
{
    // The message thread stops being the main thread while it runs this instance's block or active
    // flush, so this and isAudioThread() are never both true for one instance.
    return audioThreadOf != this && juce::MessageManager::existsAndIsCurrentThread();
}

bool ClapPluginInstance::isAudioThread() const noexcept
{
    return audioThreadOf == this;
}

// Keeps only the first breach: the exchange succeeds while the pointer is still null, and later
// ones leave it alone. Just the pointer is stored, so the text must live as long as the instance,
// as a string literal does. It neither locks nor allocates, so it can be called from the audio
// thread.
void ClapPluginInstance::breaksThreadRule (const char* rule) noexcept
{
    const char* none = nullptr;
    firstThreadRuleFault.compare_exchange_strong (none, rule);
}

juce::String ClapPluginInstance::getThreadRuleFault() const
{
    const char* fault = firstThreadRuleFault.load();
    return fault != nullptr ? juce::String (fault) : juce::String();
}

// Records are indexed by the parameter id itself, not by its position. An id at or past the number
// of records has none and gives 0.
int ClapPluginInstance::getOutputEventCount (clap_id id) const noexcept
{
    return id < numOutputRecords ? outputRecords[id].count.load() : 0;
}

double ClapPluginInstance::getLastOutputValue (clap_id id) const noexcept
{
    return id < numOutputRecords ? outputRecords[id].lastValue.load() : 0.0;
}

// clang-format off
const clap_host_audio_ports_t ClapPluginInstance::hostAudioPorts = {
    [] (const clap_host_t*, uint32_t) { return true; },
    [] (const clap_host_t*, uint32_t) {},
};
// clang-format on

const clap_host_audio_ports_config_t ClapPluginInstance::hostPortsConfig = {
    [] (const clap_host_t*) {},
};

// Gives pointers to tables shared by all instances; each callback finds its own instance through
// the host pointer. Null tells the plug-in that the host lacks the extension.
const void* ClapPluginInstance::getHostExtension (const char* id) const
{
    if (id == nullptr) return nullptr;
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0) return &hostParams;
    if (std::strcmp (id, CLAP_EXT_LATENCY) == 0) return &hostLatency;
    if (std::strcmp (id, CLAP_EXT_STATE) == 0) return &hostState;
    if (std::strcmp (id, CLAP_EXT_GUI) == 0) return &hostGui;
    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0) return &hostTimers;
    if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0) return &hostThreadCheck;
    if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0) return &hostAudioPorts;
    if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS_CONFIG) == 0) return &hostPortsConfig;
    return nullptr;
}

//==============================================================================
ClapPluginInstance::ClapPluginInstance (const BusesProperties& buses)
    : juce::AudioPluginInstance (buses)
{
    clapHost.clap_version = CLAP_VERSION;
    // The way back from the C callbacks to this object. The plug-in keeps the address of clapHost,
    // so the instance must not move while the plug-in lives.
    clapHost.host_data = this;
    clapHost.name = "tarsel2-render";
    clapHost.vendor = "Morvane";
    clapHost.url = "";
    clapHost.version = "1.0";
    clapHost.get_extension = [] (const clap_host_t* h, const char* id) { return from (h).getHostExtension (id); };
    // A callback is asked for as well, so idle() calls on_main_thread after it has dealt with the
    // restart.
    clapHost.request_restart = [] (const clap_host_t* h) { from (h).restartRequested = true; from (h).callbackRequested = true; };
    clapHost.request_process = [] (const clap_host_t*) {};
    clapHost.request_callback = [] (const clap_host_t* h) { from (h).callbackRequested = true; };

    // Sets the capacity that setValue and queueRawParameterEvent check against. With the same room
    // in blockEvents, handing the events over in a block needs no allocation.
    pendingEvents.reserve (maximumEventsPerBlock);
    blockEvents.reserve (maximumEventsPerBlock);
}

// Undoes load() in reverse, and the order matters. The timer goes first, so that no tick reaches a
// dying plug-in; the editor goes while the gui can still be called; the plug-in is deactivated
// before it is destroyed, as CLAP requires. The library is closed last, because the code of all
// these calls lies in it.
ClapPluginInstance::~ClapPluginInstance()
{
    stopTimer();

    if (editor != nullptr)
        delete editor;

    if (plugin != nullptr)
    {
        deactivatePlugin();
        plugin->destroy (plugin);
    }

    if (entry != nullptr)
        entry->deinit();

    library.close();
}

// Each step that fails sets the error and returns null. The half-built instance is then destroyed,
// so fields are set back to null wherever the destructor must not undo a step that never
// succeeded.
std::unique_ptr<ClapPluginInstance> ClapPluginInstance::load (const juce::File& path, juce::String& error)
{
    std::unique_ptr<ClapPluginInstance> self (new ClapPluginInstance (
        BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true).withOutput ("Output", juce::AudioChannelSet::stereo(), true)));
    self->file = path;

    if (! self->library.open (path.getFullPathName()))
    {
        error = "cannot open " + path.getFullPathName();
        return {};
    }

    self->entry = static_cast<const clap_plugin_entry_t*> (self->library.getFunction ("clap_entry"));

    if (self->entry == nullptr || ! clap_version_is_compatible (self->entry->clap_version))
    {
        error = "no compatible clap_entry in " + path.getFullPathName();
        // init has not been called on this entry, so the destructor must not call deinit.
        self->entry = nullptr;
        return {};
    }

    if (! self->entry->init (path.getFullPathName().toRawUTF8()))
    {
        error = "clap_entry.init failed";
        self->entry = nullptr;
        return {};
    }

    auto* factory = static_cast<const clap_plugin_factory_t*> (self->entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    if (factory == nullptr || factory->get_plugin_count (factory) == 0)
    {
        error = "no plug-in factory";
        return {};
    }

    // Only the first plug-in of the library is used, whatever the factory's count.
    auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    self->plugin = descriptor != nullptr ? factory->create_plugin (factory, &self->clapHost, descriptor->id) : nullptr;

    if (self->plugin == nullptr || ! self->plugin->init (self->plugin))
    {
        // A plug-in whose init fails still has to be destroyed. The pointer is cleared afterwards,
        // or the destructor would destroy it twice.
        if (self->plugin != nullptr)
            self->plugin->destroy (self->plugin);

        self->plugin = nullptr;
        error = "the plug-in could not be created";
        return {};
    }

    // CLAP forbids asking for extensions before init has succeeded. Any of these may come back
    // null, which is why their users test for it.
    auto extension = [&] (const char* id) { return self->plugin->get_extension (self->plugin, id); };
    self->params = static_cast<const clap_plugin_params_t*> (extension (CLAP_EXT_PARAMS));
    self->state = static_cast<const clap_plugin_state_t*> (extension (CLAP_EXT_STATE));
    self->latency = static_cast<const clap_plugin_latency_t*> (extension (CLAP_EXT_LATENCY));
    self->gui = static_cast<const clap_plugin_gui_t*> (extension (CLAP_EXT_GUI));
    self->timerSupport = static_cast<const clap_plugin_timer_support_t*> (extension (CLAP_EXT_TIMER_SUPPORT));
    self->portsConfig = static_cast<const clap_plugin_audio_ports_config_t*> (extension (CLAP_EXT_AUDIO_PORTS_CONFIG));

    if (self->params != nullptr)
    {
        const uint32_t count = self->params->count (self->plugin);
        // Bounds the memory for the records, whatever count the plug-in claims.
        self->numOutputRecords = juce::jmin (count, 100000u);
        self->outputRecords.reset (new OutputRecord[self->numOutputRecords]);

        for (uint32_t i = 0; i < count; ++i)
        {
            clap_param_info_t info {};

            // A parameter without info is left out, so clapParameters can be shorter than the
            // plug-in's count, and its positions need not match the plug-in's indices.
            if (! self->params->get_info (self->plugin, i, &info))
                continue;

            auto parameter = std::make_unique<Parameter> (*self, info);
            // A plain pointer for the typed calls; the processor takes ownership in the next
            // statement.
            self->clapParameters.push_back (parameter.get());
            self->addHostedParameter (std::move (parameter));
        }
    }

    self->refreshLatency();
    self->startTimer (5);
    return self;
}

void ClapPluginInstance::fillInPluginDescription (juce::PluginDescription& d) const
{
    const auto& desc = *plugin->desc;
    d.name = juce::String::fromUTF8 (desc.name);
    // Description, vendor and version are tested for null, and an absent one becomes an empty
    // text.
    d.descriptiveName = juce::String::fromUTF8 (desc.description != nullptr ? desc.description : "");
    d.pluginFormatName = "CLAP";
    d.manufacturerName = juce::String::fromUTF8 (desc.vendor != nullptr ? desc.vendor : "");
    d.version = juce::String::fromUTF8 (desc.version != nullptr ? desc.version : "");
    d.fileOrIdentifier = file.getFullPathName();
    d.uniqueId = d.deprecatedUid = juce::String::fromUTF8 (desc.id).hashCode();
    d.isInstrument = false;
    d.numInputChannels = getTotalNumInputChannels();
    d.numOutputChannels = getTotalNumOutputChannels();

    juce::StringArray features;

    // The list of features ends with a null pointer; the list itself may be null too.
    for (auto** f = desc.features; f != nullptr && *f != nullptr; ++f)
        features.add (juce::String::fromUTF8 (*f));

    d.category = features.joinIntoString ("|");
}

const juce::String ClapPluginInstance::getName() const
{
    return juce::String::fromUTF8 (plugin->desc->name);
}

//==============================================================================
bool ClapPluginInstance::activatePlugin()
{
    if (active)
        return true;

    // Lets latency.changed through without a recorded breach while activate runs.
    activating = true;
    // Blocks may be from 1 frame up to the prepared size.
    active = plugin->activate (plugin, preparedRate, 1, static_cast<uint32_t> (preparedBlockSize));
    activating = false;

    if (active)
        plugin->start_processing (plugin);

    // The latency may depend on the rate just given, so it is read again after each try.
    refreshLatency();
    return active;
}

// Does nothing when inactive, so callers need not check. Processing stops before the plug-in is
// deactivated, the reverse of activatePlugin().
void ClapPluginInstance::deactivatePlugin()
{
    if (! active)
        return;

    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
    active = false;
}

void ClapPluginInstance::refreshLatency()
{
    if (latency != nullptr)
        setLatencySamples (static_cast<int> (latency->get (plugin)));
}

void ClapPluginInstance::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Rate and block size are fixed while the plug-in is active, so it is deactivated before they
    // change.
    deactivatePlugin();
    preparedRate = sampleRate;
    preparedBlockSize = juce::jmax (1, maximumBlockSize);
    inputCopy.setSize (2, preparedBlockSize);
    activatePlugin();
}

void ClapPluginInstance::releaseResources()
{
    deactivatePlugin();
}

// Queues an event exactly as given: id, time, value and header size are not checked or clamped,
// and the parameter's own value here does not change. This lets a caller send what setValue never
// would.
void ClapPluginInstance::queueRawParameterEvent (uint32_t time, clap_id id, double plainValue, uint32_t headerSize)
{
    clap_event_param_value_t event {};
    event.header = { headerSize, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = plainValue;

    const juce::SpinLock::ScopedLockType lock (eventLock);

    if (pendingEvents.size() < pendingEvents.capacity())
        pendingEvents.push_back (event);
}

// The list reads blockEvents in place, so the vector must not change while the plug-in holds the
// list. An index past the end gives null.
clap_input_events_t ClapPluginInstance::blockEventList() noexcept
{
    clap_input_events_t list {};
    list.ctx = this;
    list.size = [] (const clap_input_events_t* l) { return static_cast<uint32_t> (static_cast<ClapPluginInstance*> (l->ctx)->blockEvents.size()); };
    list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t* {
        auto& events = static_cast<ClapPluginInstance*> (l->ctx)->blockEvents;
        return index < events.size() ? &events[index].header : nullptr;
    };
    return list;
}

void ClapPluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();

    // Without an active plug-in, or with too few channels for the pointers below, the block is
    // silent instead of passing its input through.
    if (! active || buffer.getNumChannels() < juce::jmax (numIn, numOut))
    {
        buffer.clear();
        return;
    }

    {
        // The events are moved out under the lock, which is released before the plug-in runs;
        // setValue on another thread therefore never waits for a whole block.
        const juce::SpinLock::ScopedLockType lock (eventLock);
        blockEvents.assign (pendingEvents.begin(), pendingEvents.end());
        pendingEvents.clear();
    }

    // Inputs in their own buffers, as most hosts give them; a block longer than
    // prepared (a hostile test) goes in place.
    float* inputs[2] = {};
    float* outputs[2] = {};

    for (int ch = 0; ch < numIn; ++ch)
    {
        // Prepared for 512, a block of 480 is copied, so input and output do not overlap; one of
        // 600 does not fit, and its input and output pointers are the same.
        if (numSamples <= inputCopy.getNumSamples())
        {
            inputCopy.copyFrom (ch, 0, buffer, ch, 0, numSamples);
            inputs[ch] = inputCopy.getWritePointer (ch);
        }
        else
        {
            inputs[ch] = buffer.getWritePointer (ch);
        }
    }

    for (int ch = 0; ch < numOut; ++ch)
        outputs[ch] = buffer.getWritePointer (ch);

    clap_audio_buffer_t in {}, out {};
    in.data32 = inputs;
    in.channel_count = static_cast<uint32_t> (numIn);
    out.data32 = outputs;
    out.channel_count = static_cast<uint32_t> (numOut);

    const auto inEvents = blockEventList();
    const auto outEvents = outputEventList();

    clap_event_transport_t transport {};
    bool hasTransport = false;
    fillTransport (transport, hasTransport);

    clap_process_t process {};
    // In CLAP, -1 says that the host has no steady sample counter.
    process.steady_time = -1;
    process.frames_count = static_cast<uint32_t> (numSamples);
    // A null transport tells the plug-in that it runs free, with no host timeline.
    process.transport = hasTransport ? &transport : nullptr;
    process.audio_inputs = &in;
    process.audio_outputs = &out;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = &inEvents;
    process.out_events = &outEvents;

    // This block takes whatever flush the plug-in asked for.
    flushRequested = false;
    // From here to the end of the function this thread counts as the plug-in's audio thread, so
    // its thread checks and output events are judged rightly.
    const ScopedAudioThread audioThread (this);
    plugin->process (plugin, &process);
}

// Takes what the plug-in sends during a block or a flush. Only parameter values in the core event
// space are used; other events are accepted and ignored.
clap_output_events_t ClapPluginInstance::outputEventList() noexcept
{
    clap_output_events_t list {};
    list.ctx = this;
    list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* event) {
        auto& self = *static_cast<ClapPluginInstance*> (l->ctx);

        // The size is checked before the cast, so a shorter event is never read past its end.
        if (event != nullptr && event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE
            && event->size >= sizeof (clap_event_param_value_t))
        {
            const auto& e = reinterpret_cast<const clap_event_param_value_t&> (*event);
            // Counts each valid value, even one whose id has no record or parameter.
            ++self.outputEventCount;

            if (e.param_id < self.numOutputRecords)
            {
                self.outputRecords[e.param_id].lastValue = e.value;
                ++self.outputRecords[e.param_id].count;
            }

            for (auto* p : self.clapParameters)
                if (p->getId() == e.param_id)
                    p->updateFromPlugin (e.value);
        }

        return true;
    };
    return list;
}

void ClapPluginInstance::fillTransport (clap_event_transport_t& t, bool& hasTransport) const
{
    // Stays false on the early returns, and the block then gets no transport at all.
    hasTransport = false;
    auto* head = getPlayHead();

    if (head == nullptr)
        return;

    const auto position = head->getPosition();

    if (! position.hasValue())
        return;

    // CLAP keeps beats and seconds as fixed-point integers with a factor of 2^31: 1.5 quarters
    // become 1.5 * 2147483648 = 3221225472.
    auto beats = [] (double quarters) { return static_cast<clap_beattime> (std::llround (quarters * (double) CLAP_BEATTIME_FACTOR)); };
    auto seconds = [] (double s) { return static_cast<clap_sectime> (std::llround (s * (double) CLAP_SECTIME_FACTOR)); };

    t = {};
    t.header = { sizeof (t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };

    // Each flag is set only together with its value. A tempo that is infinite or not a number is
    // left out, so the plug-in sees none.
    if (auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
    {
        t.flags |= CLAP_TRANSPORT_HAS_TEMPO;
        t.tempo = *bpm;
    }

    if (auto sig = position->getTimeSignature(); sig.hasValue())
    {
        t.flags |= CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
        // The fields have 16 bits; the clamp keeps a negative or huge number from wrapping round.
        t.tsig_num = static_cast<uint16_t> (juce::jlimit (0, 0xffff, sig->numerator));
        t.tsig_denom = static_cast<uint16_t> (juce::jlimit (0, 0xffff, sig->denominator));
    }

    if (auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
    {
        t.flags |= CLAP_TRANSPORT_HAS_BEATS_TIMELINE;
        t.song_pos_beats = beats (*ppq);
        t.bar_start = beats (position->getPpqPositionOfLastBarStart().orFallback (0.0));
        t.bar_number = static_cast<int32_t> (position->getBarCount().orFallback (0));
    }

    if (auto s = position->getTimeInSeconds(); s.hasValue() && std::isfinite (*s))
    {
        t.flags |= CLAP_TRANSPORT_HAS_SECONDS_TIMELINE;
        t.song_pos_seconds = seconds (*s);
    }
    else if (auto samples = position->getTimeInSamples(); samples.hasValue())
    {
        t.flags |= CLAP_TRANSPORT_HAS_SECONDS_TIMELINE;
        // Used when there is no usable time in seconds: at a prepared rate of 48000, sample 96000
        // gives 2 seconds.
        t.song_pos_seconds = seconds (static_cast<double> (*samples) / preparedRate);
    }

    if (auto loop = position->getLoopPoints(); loop.hasValue())
    {
        t.loop_start_beats = beats (loop->ppqStart);
        t.loop_end_beats = beats (loop->ppqEnd);
    }

    if (position->getIsPlaying()) t.flags |= CLAP_TRANSPORT_IS_PLAYING;
    if (position->getIsRecording()) t.flags |= CLAP_TRANSPORT_IS_RECORDING;
    if (position->getIsLooping()) t.flags |= CLAP_TRANSPORT_IS_LOOP_ACTIVE;

    hasTransport = true;
}

//==============================================================================
void ClapPluginInstance::flushPendingEvents()
{
    if (params == nullptr || params->flush == nullptr)
        return;

    {
        const juce::SpinLock::ScopedLockType lock (eventLock);

        // Nothing queued and nothing asked for, so the plug-in is not called.
        if (pendingEvents.empty() && ! flushRequested.load())
            return;

        blockEvents.assign (pendingEvents.begin(), pendingEvents.end());
        pendingEvents.clear();
    }

    // Cleared before the call, so that a request made during the flush is kept for the next
    // idle().
    flushRequested = false;
    const auto inEvents = blockEventList();
    const auto outEvents = outputEventList();

    {
        // An active plug-in flushes on its audio thread: this thread, for now.
        const ScopedAudioThread audioThread (active ? this : audioThreadOf);
        // For an inactive plug-in the guard above sets the mark to the value it already has, so
        // the thread goes on counting as the main thread.
        params->flush (plugin, &inEvents, &outEvents);
    }

    blockEvents.clear();
}

void ClapPluginInstance::getStateInformation (juce::MemoryBlock& destination)
{
    // Emptied first, so a plug-in without the state extension gives an empty block and not the
    // caller's old bytes.
    destination.reset();

    if (state == nullptr)
        return;

    // Values the host set since the last block reach the plug-in first, as a
    // host flushes parameters before it saves.
    flushPendingEvents();

    // False means that writing starts at the beginning of the block. The block gets its final size
    // when the stream is destroyed on return.
    juce::MemoryOutputStream stream (destination, false);
    clap_ostream_t out {};
    out.ctx = &stream;
    out.write = [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
        static_cast<juce::MemoryOutputStream*> (s->ctx)->write (data, static_cast<size_t> (size));
        return static_cast<int64_t> (size);
    };

    state->save (plugin, &out);
}

void ClapPluginInstance::setStateInformation (const void* data, int sizeInBytes)
{
    if (state == nullptr)
        return;

    // Null data or a negative size becomes an empty stream. False means that the bytes are not
    // copied; they need to last only until load returns.
    juce::MemoryInputStream stream (data, data != nullptr ? static_cast<size_t> (juce::jmax (0, sizeInBytes)) : 0u, false);
    clap_istream_t in {};
    in.ctx = &stream;
    // Hands out at most 1000 bytes a call, as a host reading a file in pieces would.
    in.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t { return static_cast<juce::MemoryInputStream*> (s->ctx)->read (buffer, static_cast<int> (juce::jmin<uint64_t> (size, 1000))); };

    state->load (plugin, &in);
    // Loading may have changed any parameter, so all are read again, whatever load answered.
    refreshParameterValues();
}

void ClapPluginInstance::refreshParameterValues()
{
    // Cleared before the reading, so that a rescan requested meanwhile leads to another round.
    rescanRequested = false;

    for (auto* p : clapParameters)
        p->refresh();
}

//==============================================================================
bool ClapPluginInstance::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (layout.inputBuses.size() != 1 || layout.outputBuses.size() != 1)
        return false;

    const auto numIn = static_cast<uint32_t> (layout.getMainInputChannels());
    const auto numOut = static_cast<uint32_t> (layout.getMainOutputChannels());

    // Without the extension there is no list to choose from, and plain stereo in and out is taken
    // as the only layout.
    if (portsConfig == nullptr)
        return numIn == 2 && numOut == 2;

    for (uint32_t i = 0; i < portsConfig->count (plugin); ++i)
    {
        clap_audio_ports_config_t config {};

        if (portsConfig->get (plugin, i, &config) && config.main_input_channel_count == numIn
            && config.main_output_channel_count == numOut)
            return true;
    }

    return false;
}

void ClapPluginInstance::processorLayoutsChanged()
{
    // Layout changes that come before load() has fetched the extension have nothing to select.
    if (portsConfig == nullptr || plugin == nullptr)
        return;

    const auto numIn = static_cast<uint32_t> (getMainBusNumInputChannels());
    const auto numOut = static_cast<uint32_t> (getMainBusNumOutputChannels());
    // A configuration may be selected only while the plug-in is inactive, so it is stopped for the
    // change and started again only if it was running.
    const bool wasActive = active;
    deactivatePlugin();

    for (uint32_t i = 0; i < portsConfig->count (plugin); ++i)
    {
        clap_audio_ports_config_t config {};

        if (portsConfig->get (plugin, i, &config) && config.main_input_channel_count == numIn
            && config.main_output_channel_count == numOut)
            portsConfig->select (plugin, config.id);
    }

    if (wasActive)
        activatePlugin();
}

//==============================================================================
bool ClapPluginInstance::hasEditor() const
{
    // False asks for an embedded window, not a floating one; the editor can host only an X11
    // child.
    return gui != nullptr && gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, false);
}

bool ClapPluginInstance::isEditorAttached() const noexcept
{
    return editor != nullptr && editor->isAttached();
}

juce::AudioProcessorEditor* ClapPluginInstance::createEditor()
{
    // One editor at a time: a second call gives null until the first has been deleted.
    if (! hasEditor() || editor != nullptr || ! gui->create (plugin, CLAP_WINDOW_API_X11, false))
        return nullptr;

    // The caller owns the editor; this pointer only refers to it, and the editor's destructor
    // clears it.
    editor = new Editor (*this);
    return editor;
}

//==============================================================================
void ClapPluginInstance::idle()
{
    // exchange reads and clears the flag in one step, so a request set at that moment is not lost.
    // If the plug-in is inactive the request is dropped, since its next activation is a fresh
    // start anyway.
    if (restartRequested.exchange (false) && active)
    {
        // No block runs meanwhile, as in a host that stops its audio to restart a plug-in.
        const juce::ScopedLock sl (getCallbackLock());
        ++restarts;
        deactivatePlugin();
        activatePlugin();
    }

    // Cleared before the call, so that a plug-in asking again from on_main_thread is called at the
    // next idle().
    if (callbackRequested.exchange (false))
        plugin->on_main_thread (plugin);

    if (rescanRequested.load())
        refreshParameterValues();

    // An active plug-in sends its changes with the next block.
    if (flushRequested.load() && ! active)
        flushPendingEvents();
}

void ClapPluginInstance::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();

    // Copied: a timer callback may register or remove timers.
    for (auto t : std::vector<PluginTimer> (timers))
    {
        // The live entry is looked up by id, so a timer that an earlier callback has removed is
        // not called any more.
        for (auto& live : timers)
        {
            if (live.id == t.id && now >= live.nextDue)
            {
                // Counted from now and set before the call, so late ticks do not pile up: with a
                // period of 30, due at 100 and called at 104, the next is due at 134.
                live.nextDue = now + live.periodMs;

                if (timerSupport != nullptr)
                    timerSupport->on_timer (plugin, t.id);

                // The loop has to end here: the callback may have changed timers, and then live
                // and the iterators no longer hold.
                break;
            }
        }
    }

    // Runs after the timers, so what their callbacks asked for is done in the same tick.
    idle();
}

} // namespace tarsel2host
