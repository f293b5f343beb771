// Our CLAP wrapper through our CLAP host: identity, the parameter interface,
// events split at their sample, and what a careless or hostile host hands it.

#include "support/AllocationCounter.h"
#include "support/ChainHelpers.h"
#include "support/DocumentsRoot.h"
#include "support/Plugins.h"
#include "tools/host/ClapPluginInstance.h"
#include "tools/host/TestSignals.h"

#include <dlfcn.h>

#include <functional>
#include <thread>

// Compares the built CLAP file, driven as a host would drive it, with what its processor should
// report and sound like. LoadedClap loads and prepares one instance per test; the tests then go
// either through ClapPluginInstance or straight into the plug-in's CLAP function tables. Parameter
// events are queued first and take effect in the next rendered block, while timers and main-thread
// requests run only when the message loop is turned. Where an expected parameter count or latency
// is needed, it comes from a processor made directly by createPluginFilter, without the wrapper in
// between.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using tarsel2host::ClapPluginInstance;
using tarsel2host::signals::measure;

namespace
{
// A failed load is only a non-fatal failure in the constructor, as a constructor can't end the
// test, and leaves plugin null. Tests check the pointer themselves before they go on.
struct LoadedClap
{
    LoadedClap (double rate = 48000.0, int block = 256)
    {
        juce::String error;
        plugin = ClapPluginInstance::load (testsupport::clapFile(), error);
        EXPECT_NE (plugin, nullptr) << error;

        if (plugin != nullptr)
            plugin->prepareToPlay (rate, block);
    }

    // Whatever a test does, the plug-in keeps CLAP's thread rules in its calls to the host.
    ~LoadedClap()
    {
        // The destructor's body runs before the members go, so the instance is still there to be
        // asked.
        if (plugin != nullptr)
        {
            EXPECT_TRUE (plugin->getThreadRuleFault().isEmpty()) << plugin->getThreadRuleFault();
        }
    }

    // This and params() dereference without a check, so they may be called only once plugin is
    // known not to be null.
    const clap_plugin_t* raw() const { return &plugin->getClapPlugin(); }
    const clap_plugin_params_t& params() const { return *plugin->getParamsExtension(); }

    // The buffer comes by value and is processed in place: a caller that passes its own keeps the
    // input unchanged, and one that moves it in avoids the copy.
    juce::AudioBuffer<float> render (juce::AudioBuffer<float> audio)
    {
        juce::MidiBuffer midi;
        plugin->processBlock (audio, midi);
        return audio;
    }

    // Declared before plugin, so it is made first and destroyed last, and the documents root
    // stands for the instance's whole life.
    testsupport::ScopedDocumentsRoot documents;
    std::unique_ptr<ClapPluginInstance> plugin;
};

// In CLAP a read of 0 is the end of the stream, so this is a state with no bytes.
int64_t readNothing (const clap_istream_t*, void*, uint64_t) { return 0; }
// A negative count is CLAP's read error, which a loader has to tell from an ordinary end.
int64_t readFails (const clap_istream_t*, void*, uint64_t) { return -1; }

// Host order of the parameters these tests drive by id.
constexpr clap_id globalRate = 0, head1 = 1, head2 = 2, head3 = 3, syncSwitch = 4, oversample = 45, mix = 46;

/** Turns the host's message loop (the plug-in's timers, its main-thread
    requests) with a block between turns, until the condition holds. */
bool pumpUntil (LoadedClap& clap, const std::function<bool()>& condition, bool processToo = true, int milliseconds = 4000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // The condition is tested before any block or loop turn, so one that holds already costs
    // nothing. One that can't hold turns the function into a timed wait, and the false it then
    // returns is ignored.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        // Pass processToo as false when another thread is processing, or two threads would be in
        // processBlock for the same instance.
        if (processToo)
            clap.render (tarsel2host::signals::silence (2, 512));

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}
} // namespace

TEST (ClapEntry, ExportsOnlyTheEntryWithTheProductsDescriptor)
{
    // RTLD_NOW makes an unresolved symbol fail here rather than at its first call, and RTLD_LOCAL
    // keeps the library's symbols from serving later loads.
    void* handle = dlopen (testsupport::clapFile().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    EXPECT_EQ (testsupport::clapFile().getFileName(), "Tarsel 2.clap");

    auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (dlsym (handle, "createPluginFilter"), nullptr);
    EXPECT_TRUE (clap_version_is_compatible (entry->clap_version));
    // CLAP requires a successful init before get_factory is called.
    ASSERT_TRUE (entry->init (testsupport::clapFile().getFullPathName().toRawUTF8()));

    EXPECT_EQ (entry->get_factory ("no.such.factory"), nullptr);
    EXPECT_EQ (entry->get_factory (nullptr), nullptr);
    auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    // With a count of 1 the only valid index is 0, so 1 is the first past the end.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    const auto* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->id, "com.Morvane.Tarsel2");
    EXPECT_STREQ (d->name, "Tarsel 2");
    EXPECT_STREQ (d->vendor, "Morvane");
    EXPECT_STREQ (d->version, "2.2.0");

    juce::StringArray features;
    // The feature list carries no length; a null pointer ends it.
    for (auto** f = d->features; *f != nullptr; ++f)
        features.add (*f);
    EXPECT_TRUE (features.contains ("audio-effect") && features.contains ("delay") && features.contains ("reverb"))
        << features.joinIntoString (" ").toStdString();

    // a host asking for another id, or with no host at all, gets nothing
    EXPECT_EQ (factory->create_plugin (factory, nullptr, d->id), nullptr);

    // The entry, the factory and the descriptor's strings live in the library, so deinit comes
    // before dlclose and none of them may be touched after it.
    entry->deinit();
    dlclose (handle);
}

TEST (ClapWrapper, OffersTheThreeLayoutsOfTheBusRule)
{
    LoadedClap clap;
    ASSERT_NE (clap.plugin, nullptr);
    auto* configs = clap.plugin->getPortsConfigExtension();
    ASSERT_NE (configs, nullptr);
    ASSERT_EQ (configs->count (clap.raw()), 3u);

    juce::StringArray seen;
    for (uint32_t i = 0; i < 3; ++i)
    {
        clap_audio_ports_config_t c {};
        ASSERT_TRUE (configs->get (clap.raw(), i, &c));
        // Written as inputs>outputs in index order, so the check below fixes the order too: index
        // 2 is mono in, mono out.
        seen.add (juce::String (c.main_input_channel_count) + ">" + juce::String (c.main_output_channel_count));
    }
    EXPECT_EQ (seen.joinIntoString (" "), "2>2 1>2 1>1");

    clap_audio_ports_config_t c {};
    EXPECT_FALSE (configs->get (clap.raw(), 3, &c));
    EXPECT_FALSE (configs->get (clap.raw(), 0, nullptr));

    // only while deactivated
    EXPECT_FALSE (configs->select (clap.raw(), 2));
    // Index 2 was refused just above and is accepted after this, which shows that the refusal came
    // from the active state and not from the index.
    clap.plugin->releaseResources();
    EXPECT_FALSE (configs->select (clap.raw(), 3));
    EXPECT_TRUE (configs->select (clap.raw(), 2));
}

TEST (ClapWrapper, ParameterInterfaceRefusesUnknownIdsAndBadArguments)
{
    LoadedClap clap;
    ASSERT_NE (clap.plugin, nullptr);
    const auto& params = clap.params();
    const uint32_t count = params.count (clap.raw());

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_EQ (count, (uint32_t) processor->getParameters().size());

    clap_param_info_t info {};
    double value = 0.0;
    char text[64] = {};

    // Ids run from 0 to count - 1, so count itself is the first unknown one. get_info takes an
    // index rather than an id, but the last loop of this test shows the two are equal here.
    for (clap_id id : { count, count + 1, 999u, CLAP_INVALID_ID })
    {
        EXPECT_FALSE (params.get_info (clap.raw(), id, &info)) << id;
        EXPECT_FALSE (params.get_value (clap.raw(), id, &value)) << id;
        EXPECT_FALSE (params.value_to_text (clap.raw(), id, 0.5, text, sizeof (text))) << id;
        EXPECT_FALSE (params.text_to_value (clap.raw(), id, "1", &value)) << id;
    }

    // Makes id 0 a valid one, so the refusals that follow can come only from the bad pointer, size
    // or value.
    ASSERT_GT (count, 0u);
    EXPECT_FALSE (params.get_info (clap.raw(), 0, nullptr));
    EXPECT_FALSE (params.get_value (clap.raw(), 0, nullptr));
    EXPECT_FALSE (params.value_to_text (clap.raw(), 0, 0.5, nullptr, 64));
    // A size of 0 leaves no room even for the terminator.
    EXPECT_FALSE (params.value_to_text (clap.raw(), 0, 0.5, text, 0));
    EXPECT_FALSE (params.value_to_text (clap.raw(), 0, std::nan (""), text, sizeof (text)));
    EXPECT_FALSE (params.text_to_value (clap.raw(), 0, nullptr, &value));

    // A short text buffer gets the start of the text, terminated, and not one
    // byte past the size it was given ("Rate Ballistic: 2.00s" is 21 bytes).
    constexpr clap_id rateBallistic = 34;
    char full[256] = {};
    ASSERT_TRUE (params.value_to_text (clap.raw(), rateBallistic, 0.5, full, sizeof (full)));
    ASSERT_EQ (std::strlen (full), 21u) << full;

    // Size 1 holds just the terminator, 21 loses the last character, and 22 is the first that
    // takes the whole text.
    for (uint32_t size : { 1u, 2u, 8u, 21u, 22u })
    {
        // Larger than the largest size tried, so at least 10 filler bytes stay behind the end to
        // show an overrun.
        char shortText[32];
        std::memset (shortText, 'x', sizeof (shortText));
        EXPECT_TRUE (params.value_to_text (clap.raw(), rateBallistic, 0.5, shortText, size)) << size;
        // strnlen keeps the comparison inside the array if the terminator is missing. Size 8 must
        // give 7 characters, "Rate Ba"; size 22 gives all 21.
        EXPECT_EQ (std::string (shortText, strnlen (shortText, sizeof (shortText))), std::string (full, juce::jmin<size_t> (size - 1, 21))) << size;

        for (size_t i = size; i < sizeof (shortText); ++i)
            ASSERT_EQ (shortText[i], 'x') << "byte " << i << " written with size " << size;
    }

    // ranges and defaults are consistent for every parameter
    for (uint32_t i = 0; i < count; ++i)
    {
        ASSERT_TRUE (params.get_info (clap.raw(), i, &info));
        EXPECT_EQ (info.id, i);
        EXPECT_LE (info.min_value, info.default_value) << info.name;
        EXPECT_LE (info.default_value, info.max_value) << info.name;
        EXPECT_TRUE (params.get_value (clap.raw(), i, &value));
        EXPECT_TRUE (value >= info.min_value && value <= info.max_value) << info.name;
    }
}

TEST (ClapWrapper, EventsApplyAtTheirSampleAndHostileOnesAreIgnored)
{
    LoadedClap clap (48000.0, 512);
    ASSERT_NE (clap.plugin, nullptr);
    const auto& params = clap.params();
    ASSERT_GT (params.count (clap.raw()), 0u);

    clap_param_info_t info {};
    ASSERT_TRUE (params.get_info (clap.raw(), 0, &info));
    double value = 0.0;

    // in order within one block: the last value wins
    clap.plugin->queueRawParameterEvent (10, 0, info.min_value);
    // Sample 20 comes after sample 10, so the block has to end at the maximum.
    clap.plugin->queueRawParameterEvent (20, 0, info.max_value);
    clap.render (tarsel2host::signals::noise (2, 512, 1));
    ASSERT_TRUE (params.get_value (clap.raw(), 0, &value));
    EXPECT_DOUBLE_EQ (value, info.max_value);

    // out of order, past the block's end, unknown ids, short headers, NaN:
    // applied where processing stands, or ignored, never a crash
    clap.plugin->queueRawParameterEvent (400, 0, info.max_value);
    clap.plugin->queueRawParameterEvent (100, 0, info.min_value);
    clap.plugin->queueRawParameterEvent (100000, 0, info.default_value);
    clap.plugin->queueRawParameterEvent (5, 9999, 0.5);
    clap.plugin->queueRawParameterEvent (5, CLAP_INVALID_ID, 0.5);
    // The event's stated size covers the header alone, so its value may not be read.
    clap.plugin->queueRawParameterEvent (5, 0, info.max_value, sizeof (clap_event_header_t));
    clap.plugin->queueRawParameterEvent (6, 0, std::nan (""));
    clap.plugin->queueRawParameterEvent (6, 0, 1.0e30);

    // Set up after the events are queued, so what queueing may allocate is not counted.
    testsupport::ScopedAllocationCounter counter;
    const auto out = clap.render (tarsel2host::signals::noise (2, 512, 2));
    EXPECT_EQ (counter.getCount(), 0);
    // A NaN that got into the parameter would show up here in the audio.
    EXPECT_TRUE (measure (out).finite);

    // Events are taken in queue order, not sorted by time: the one at sample 6 was queued after
    // the one at 100000 and so decides the value.
    ASSERT_TRUE (params.get_value (clap.raw(), 0, &value));
    EXPECT_DOUBLE_EQ (value, info.max_value); // the huge value, clamped, was last
}

TEST (ClapWrapper, OversizedBlocksGoThroughInPreparedPieces)
{
    // Prepared for 64 samples, a host hands over 8192 at once: it must sound
    // exactly as the same audio in blocks of 64, to the last piece.
    const auto input = tarsel2host::signals::noise (2, 8192, 8);
    // Starts at -1 so that the check for 0 fails if the large block was never rendered.
    std::int64_t allocations = -1;

    // Each run gets a fresh instance, so both start from the same state and only the block size
    // differs.
    const auto render = [&] (int block) {
        LoadedClap clap (44100.0, 64);
        juce::AudioBuffer<float> out (2, input.getNumSamples());

        if (clap.plugin == nullptr)
            return out;

        clap.render (tarsel2host::signals::silence (2, 64)); // the first block starts the noise players' loading

        // The block size must divide the input's length, as every piece copies a full block: 8192
        // / 64 gives 128 pieces, 8192 / 8192 gives one.
        for (int start = 0; start < input.getNumSamples(); start += block)
        {
            juce::AudioBuffer<float> piece (2, block);
            for (int ch = 0; ch < 2; ++ch)
                piece.copyFrom (ch, 0, input, ch, start, block);

            testsupport::ScopedAllocationCounter counter;
            // Moved in and moved back out, so the samples are not copied while the counter is
            // live.
            piece = clap.render (std::move (piece));

            // Only the large run records its count, and its loop goes round once, so the number
            // belongs to that single call.
            if (block > 64)
                allocations = counter.getCount();

            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, piece, ch, 0, block);
        }

        return out;
    };

    const auto expected = render (64);
    const auto got = render (8192);
    // The last 192 samples must hold real signal, or two silent outputs would agree and prove
    // nothing.
    ASSERT_GT (measure (expected, 8000, 192).rms, 0.01f);

    float worst = 0.0f;
    // Stays -1 when no sample differs at all.
    int worstAt = -1;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            if (const float d = std::abs (got.getSample (ch, i) - expected.getSample (ch, i)); d > worst)
            {
                worst = d;
                worstAt = i;
            }

    EXPECT_LE (worst, 1.0e-6f) << "at sample " << worstAt;
    EXPECT_EQ (allocations, 0);
}

TEST (ClapWrapper, NullShortAndFailingStateStreamsLeaveTheInstanceAsItWas)
{
    LoadedClap clap;
    ASSERT_NE (clap.plugin, nullptr);
    auto* state = clap.plugin->getStateExtension();
    ASSERT_NE (state, nullptr);

    juce::MemoryBlock before;
    clap.plugin->getStateInformation (before);
    ASSERT_GT (before.getSize(), 0u);

    EXPECT_FALSE (state->load (clap.raw(), nullptr));
    EXPECT_FALSE (state->save (clap.raw(), nullptr));

    clap_istream_t empty { nullptr, readNothing };
    EXPECT_FALSE (state->load (clap.raw(), &empty));
    clap_istream_t failing { nullptr, readFails };
    EXPECT_FALSE (state->load (clap.raw(), &failing));

    const char shortState[] = { 'V', 'C', '2' };
    clap.plugin->setStateInformation (shortState, 3);
    // A real state cut off after 8 bytes: its start is genuine, so it has to be refused for what
    // is missing.
    clap.plugin->setStateInformation (before.getData(), 8);
    clap.plugin->setStateInformation (nullptr, 0);

    juce::MemoryBlock after;
    clap.plugin->getStateInformation (after);
    // Compares size and bytes, so it also relies on an unchanged instance saving the same bytes
    // each time.
    EXPECT_EQ (after, before);
}

TEST (ClapWrapperThreads, LinkedHeadMovesReachTheHostWhileAudioRunsAndMarkTheStateDirty)
{
    LoadedClap clap (48000.0, 256);
    ASSERT_NE (clap.plugin, nullptr);

    // Sync on links the heads: spread them, then move the global rate.
    clap.plugin->queueRawParameterEvent (0, syncSwitch, 1.0);
    clap.plugin->queueRawParameterEvent (0, head2, 0.4);
    clap.plugin->queueRawParameterEvent (0, head3, 0.6);
    clap.render (tarsel2host::signals::silence (2, 256));
    // Taken after the setup block, so the later comparison asks for a mark beyond those counted by
    // then.
    const int dirtyBefore = clap.plugin->getDirtyMarkCount();

    // The audio runs on its own thread, as in a host; the plug-in's timer on this one.
    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (running)
        {
            // processBlock leaves its output in the buffer, which would otherwise be fed back as
            // the next input.
            buffer.clear();
            const juce::ScopedLock sl (clap.plugin->getCallbackLock());
            clap.plugin->processBlock (buffer, midi);
        }
    });

    // Queued once the audio thread exists, so the move is made while audio runs.
    clap.plugin->queueRawParameterEvent (0, globalRate, 0.7);

    const auto headsSent = [&] (double a, double b, double c) {
        return std::abs (clap.plugin->getLastOutputValue (head1) - a) < 1.0e-5
               && std::abs (clap.plugin->getLastOutputValue (head2) - b) < 1.0e-5
               && std::abs (clap.plugin->getLastOutputValue (head3) - c) < 1.0e-5;
    };

    // The heads keep their spread: head2 goes from 0.4 to 0.6 and head3 from 0.6 to 0.8, both by
    // 0.2, while head1 lands on the global rate's 0.7. No blocks are rendered here, since the
    // audio thread does that.
    const bool arrived = pumpUntil (
        clap, [&] { return headsSent (0.7, 0.6, 0.8); }, false);
    // Cleared before the join, which would otherwise wait forever. Nothing between the thread's
    // start and the join may leave the test early, as destroying a joinable std::thread ends the
    // program.
    running = false;
    audio.join();

    EXPECT_TRUE (arrived) << clap.plugin->getLastOutputValue (head1) << " " << clap.plugin->getLastOutputValue (head2)
                          << " " << clap.plugin->getLastOutputValue (head3);
    // the host's own change is not sent back to it
    EXPECT_EQ (clap.plugin->getOutputEventCount (globalRate), 0);
    EXPECT_GT (clap.plugin->getDirtyMarkCount(), dirtyBefore);

    // A state the host loads itself is not dirty, and sends no values back.
    juce::MemoryBlock state;
    clap.plugin->getStateInformation (state);
    // Both baselines are read after the audio thread has ended and just before the load, so a
    // later rise comes from the load or from the blocks after it.
    const int dirtyAfterMove = clap.plugin->getDirtyMarkCount();
    const int sentAfterMove = clap.plugin->getOutputEventCount();
    clap.plugin->setStateInformation (state.getData(), (int) state.getSize());
    // The condition is never true, so this is 600 ms of blocks and timer turns in which a wrongly
    // sent value or dirty mark could appear.
    pumpUntil (
        clap, [] { return false; }, true, 600);
    EXPECT_EQ (clap.plugin->getDirtyMarkCount(), dirtyAfterMove);
    EXPECT_EQ (clap.plugin->getOutputEventCount(), sentAfterMove);
}

TEST (ClapWrapper, LatencyChangeWhileActiveRestartsThePlugIn)
{
    constexpr double rate = 48000.0;
    LoadedClap clap (rate, 512);
    ASSERT_NE (clap.plugin, nullptr);
    // The wait below looks for any latency other than 0, so it must start from 0.
    ASSERT_EQ (clap.plugin->getLatencySamples(), 0);

    // An unwrapped processor with the same setting, rate and block size supplies the expected
    // latency, so no number has to be kept here.
    std::unique_ptr<juce::AudioProcessor> local (createPluginFilter());
    chaintest::setOversample (*local, 2);
    local->prepareToPlay (rate, 512);
    const int expected = local->getLatencySamples();
    ASSERT_GT (expected, 0);

    // 4X through a host event while active: the new latency may reach the host
    // only through a restart, and its query must then give it.
    clap.plugin->queueRawParameterEvent (0, oversample, 2.0);
    // The pumping matters: blocks apply the event, and loop turns let the restart request be
    // served.
    EXPECT_TRUE (pumpUntil (clap, [&] { return clap.plugin->getLatencySamples() != 0; }));

    EXPECT_EQ (clap.plugin->getLatencySamples(), expected);
    EXPECT_EQ (clap.plugin->getLatencyExtension()->get (clap.raw()), (uint32_t) expected);
    EXPECT_GE (clap.plugin->getRestartCount(), 1);
    EXPECT_GE (clap.plugin->getLatencyChangeCount(), 1);

    // and the audio arrives that much later: the dry side of Mix at 0
    clap.plugin->queueRawParameterEvent (0, mix, 0.0);
    // Applies the Mix event in a silent block, ahead of the impulse.
    clap.render (tarsel2host::signals::silence (2, 512));
    // About 100 ms of silent blocks, so the impulse does not follow directly on the change of Mix.
    pumpUntil (
        clap, [] { return false; }, true, 100);
    auto impulse = tarsel2host::signals::impulse (2, 512, 10, 0.5f);
    impulse = clap.render (impulse);
    // The impulse goes in at sample 10, so its peak belongs at 10 + expected. Only this one block
    // is searched, so a latency above 501 samples would put the peak out of sight.
    EXPECT_EQ (chaintest::peakIndex (impulse, 0, 0, 512) - 10, expected);
}
