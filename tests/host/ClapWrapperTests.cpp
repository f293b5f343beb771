// Our CLAP wrapper through our CLAP host: identity, the parameter interface,
// events split at their sample, and what a careless or hostile host hands it.

#include "support/AllocationCounter.h"
#include "support/DocumentsRoot.h"
#include "support/Plugins.h"
#include "tools/host/ClapPluginInstance.h"
#include "tools/host/TestSignals.h"

#include <dlfcn.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using tarsel2host::ClapPluginInstance;
using tarsel2host::signals::measure;

namespace
{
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

    const clap_plugin_t* raw() const { return &plugin->getClapPlugin(); }
    const clap_plugin_params_t& params() const { return *plugin->getParamsExtension(); }

    juce::AudioBuffer<float> render (juce::AudioBuffer<float> audio)
    {
        juce::MidiBuffer midi;
        plugin->processBlock (audio, midi);
        return audio;
    }

    testsupport::ScopedDocumentsRoot documents;
    std::unique_ptr<ClapPluginInstance> plugin;
};

int64_t readNothing (const clap_istream_t*, void*, uint64_t) { return 0; }
int64_t readFails (const clap_istream_t*, void*, uint64_t) { return -1; }
} // namespace

TEST (ClapEntry, ExportsOnlyTheEntryWithTheProductsDescriptor)
{
    void* handle = dlopen (testsupport::clapFile().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    EXPECT_EQ (testsupport::clapFile().getFileName(), "Tarsel 2.clap");

    auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (dlsym (handle, "createPluginFilter"), nullptr);
    EXPECT_TRUE (clap_version_is_compatible (entry->clap_version));
    ASSERT_TRUE (entry->init (testsupport::clapFile().getFullPathName().toRawUTF8()));

    EXPECT_EQ (entry->get_factory ("no.such.factory"), nullptr);
    EXPECT_EQ (entry->get_factory (nullptr), nullptr);
    auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    const auto* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->id, "com.Morvane.Tarsel2");
    EXPECT_STREQ (d->name, "Tarsel 2");
    EXPECT_STREQ (d->vendor, "Morvane");
    EXPECT_STREQ (d->version, "2.2.0");

    juce::StringArray features;
    for (auto** f = d->features; *f != nullptr; ++f)
        features.add (*f);
    EXPECT_TRUE (features.contains ("audio-effect") && features.contains ("delay") && features.contains ("reverb"))
        << features.joinIntoString (" ").toStdString();

    // a host asking for another id, or with no host at all, gets nothing
    EXPECT_EQ (factory->create_plugin (factory, nullptr, d->id), nullptr);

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
        seen.add (juce::String (c.main_input_channel_count) + ">" + juce::String (c.main_output_channel_count));
    }
    EXPECT_EQ (seen.joinIntoString (" "), "2>2 1>2 1>1");

    clap_audio_ports_config_t c {};
    EXPECT_FALSE (configs->get (clap.raw(), 3, &c));
    EXPECT_FALSE (configs->get (clap.raw(), 0, nullptr));

    // only while deactivated
    EXPECT_FALSE (configs->select (clap.raw(), 2));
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

    for (clap_id id : { count, count + 1, 999u, CLAP_INVALID_ID })
    {
        EXPECT_FALSE (params.get_info (clap.raw(), id, &info)) << id;
        EXPECT_FALSE (params.get_value (clap.raw(), id, &value)) << id;
        EXPECT_FALSE (params.value_to_text (clap.raw(), id, 0.5, text, sizeof (text))) << id;
        EXPECT_FALSE (params.text_to_value (clap.raw(), id, "1", &value)) << id;
    }

    ASSERT_GT (count, 0u);
    EXPECT_FALSE (params.get_info (clap.raw(), 0, nullptr));
    EXPECT_FALSE (params.get_value (clap.raw(), 0, nullptr));
    EXPECT_FALSE (params.value_to_text (clap.raw(), 0, 0.5, nullptr, 64));
    EXPECT_FALSE (params.value_to_text (clap.raw(), 0, 0.5, text, 0));
    EXPECT_FALSE (params.value_to_text (clap.raw(), 0, std::nan (""), text, sizeof (text)));
    EXPECT_FALSE (params.text_to_value (clap.raw(), 0, nullptr, &value));

    // a tiny text buffer is filled and terminated, never overrun
    char tiny[4] = { 'x', 'x', 'x', 'x' };
    char guard = 'g';
    EXPECT_TRUE (params.value_to_text (clap.raw(), 0, 0.5, tiny, 3));
    EXPECT_EQ (tiny[2], 0);
    EXPECT_EQ (tiny[3], 'x');
    EXPECT_EQ (guard, 'g');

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
    clap.plugin->queueRawParameterEvent (5, 0, info.max_value, sizeof (clap_event_header_t));
    clap.plugin->queueRawParameterEvent (6, 0, std::nan (""));
    clap.plugin->queueRawParameterEvent (6, 0, 1.0e30);

    testsupport::ScopedAllocationCounter counter;
    const auto out = clap.render (tarsel2host::signals::noise (2, 512, 2));
    EXPECT_EQ (counter.getCount(), 0);
    EXPECT_TRUE (measure (out).finite);

    ASSERT_TRUE (params.get_value (clap.raw(), 0, &value));
    EXPECT_DOUBLE_EQ (value, info.max_value); // the huge value, clamped, was last
}

TEST (ClapWrapper, OversizedBlocksGoThroughInPreparedPieces)
{
    LoadedClap clap (44100.0, 64);
    ASSERT_NE (clap.plugin, nullptr);

    auto reference = clap.render (tarsel2host::signals::noise (2, 64, 8));
    (void) reference;

    auto audio = tarsel2host::signals::noise (2, 8192, 8);
    testsupport::ScopedAllocationCounter counter;
    const auto out = clap.render (audio);
    EXPECT_EQ (counter.getCount(), 0);
    EXPECT_TRUE (measure (out).finite);
    EXPECT_GT (measure (out, 8000, 192).rms, 0.01f); // the last piece was processed too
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
    clap.plugin->setStateInformation (before.getData(), 8);
    clap.plugin->setStateInformation (nullptr, 0);

    juce::MemoryBlock after;
    clap.plugin->getStateInformation (after);
    EXPECT_EQ (after, before);
}
