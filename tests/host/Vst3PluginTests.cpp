// The built VST3 loaded by JUCE's own hosting, as a host loads it.

#include "support/AllocationCounter.h"
#include "support/Plugins.h"
#include "tools/host/TestSignals.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

using tarsel2host::HostedPlugin;
using tarsel2host::signals::measure;

namespace
{
// Checks the VST3 bundle by two routes: through HostedPlugin for description, layouts, processing
// and repeated loading, and through the raw module functions for the class ids. Each test loads
// its own plug-in, so no state passes between them. Changing the layout or the rate comes before
// preparing, and preparing before processing. Allocations are counted around single process calls,
// so the harness's own allocations stay out of the figure.
juce::File vst3Library()
{
    return juce::File (TARSEL2_VST3_BINARY_DIR).getChildFile ("Tarsel 2.so");
}
} // namespace

TEST (Vst3Plugin, ReportsItsIdentity)
{
    auto hosted = testsupport::loadVst3();
    ASSERT_NE (hosted, nullptr);

    const auto& d = hosted->description();
    EXPECT_EQ (testsupport::vst3Bundle().getFileName(), "Tarsel 2.vst3");
    EXPECT_EQ (d.name, "Tarsel 2");
    EXPECT_EQ (d.manufacturerName, "Morvane");
    EXPECT_EQ (d.version, "2.2.0");
    EXPECT_EQ (d.category, "Fx|Delay|Reverb");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (hosted->instance().getName(), "Tarsel 2");
    EXPECT_EQ (hosted->instance().getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (hosted->instance().acceptsMidi());
    EXPECT_FALSE (hosted->instance().producesMidi());
    EXPECT_TRUE (hosted->instance().hasEditor());
}

TEST (Vst3Plugin, FactoryCarriesManufacturerAndPluginCodes)
{
    void* handle = dlopen (vst3Library().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();

    using EntryFn = bool (*) (void*);
    using FactoryFn = Steinberg::IPluginFactory* (*) ();
    // The module functions form a bracket: ModuleEntry must succeed before the factory is fetched,
    // and at the end the factory is released before ModuleExit and dlclose, while its code is
    // still mapped.
    auto moduleEntry = reinterpret_cast<EntryFn> (dlsym (handle, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFn> (dlsym (handle, "GetPluginFactory"));
    ASSERT_TRUE (moduleEntry != nullptr && moduleExit != nullptr && getFactory != nullptr);

    ASSERT_TRUE (moduleEntry (handle));
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo factoryInfo;
    ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Morvane");

    // Without this flag a factory that lists no audio class would pass, because the loop would
    // skip every entry.
    bool foundComponent = false;

    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (i, &info), Steinberg::kResultOk);

        // A factory can also list other classes, such as an edit controller; only the audio
        // component's name and id are checked.
        if (juce::String (info.category) != "Audio Module Class")
            continue;

        foundComponent = true;
        EXPECT_STREQ (info.name, "Tarsel 2");
        // the last eight bytes of the class id are the manufacturer and plug-in codes
        EXPECT_EQ (juce::String (info.cid + 8, 4), "MvRn");
        // The id is 16 raw bytes with no terminator, so the length 4 is given explicitly; this
        // reads bytes 12 to 15.
        EXPECT_EQ (juce::String (info.cid + 12, 4), "TrS2");
    }

    EXPECT_TRUE (foundComponent);
    factory->release();
    moduleExit();
    dlclose (handle);
}

TEST (Vst3Plugin, AcceptsExactlyTheBusRuleLayouts)
{
    auto hosted = testsupport::loadVst3();
    ASSERT_NE (hosted, nullptr);

    struct Case
    {
        int in, out;
        bool accepted;
    };
    // One instance goes through all the rows, so each layout is requested on top of the one
    // accepted before it.
    const Case cases[] = { { 1, 1, true }, { 1, 2, true }, { 2, 2, true }, { 2, 1, false } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (hosted->setChannelLayout (c.in, c.out), c.accepted) << c.in << " in, " << c.out << " out";

        // After a refusal only the answer is checked, not the channel counts that remain.
        if (c.accepted)
        {
            EXPECT_EQ (hosted->getNumInputs(), c.in);
            EXPECT_EQ (hosted->getNumOutputs(), c.out);
        }
    }
}

TEST (Vst3Plugin, PreparesAtEveryRateAndBlockSizeWithoutAllocatingInProcess)
{
    auto hosted = testsupport::loadVst3();
    ASSERT_NE (hosted, nullptr);

    struct Layout
    {
        int in, out;
    };
    // 3 layouts, 9 rates and 7 block sizes make 189 preparations of the same instance, so going
    // from large to small and back is covered too.
    const Layout layouts[] = { { 2, 2 }, { 1, 2 }, { 1, 1 } };
    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
    // A VST3 host must give a maximum block size: JUCE's wrapper sizes its own
    // buffers from it, so 0 is covered in-process only.
    const int blockSizes[] = { 1, 2, 17, 64, 512, 4096, 8192 };

    for (const auto& layout : layouts)
    {
        ASSERT_TRUE (hosted->setChannelLayout (layout.in, layout.out));

        for (double rate : rates)
        {
            for (int size : blockSizes)
            {
                auto& p = hosted->instance();
                // Resources are released before the new rate and size are set. prepareToPlay does
                // not store these in the processor itself, hence the separate call before it.
                p.releaseResources();
                p.setRateAndBufferSizeDetails (rate, size);
                p.prepareToPlay (rate, size);

                const int block = size;
                // Processing happens in place, so the buffer needs the larger side: 1 in and 2 out
                // takes 2 channels.
                const int numChannels = juce::jmax (layout.in, layout.out);
                // At least three blocks, so two or more are counted after the first. Size 4096
                // gives 12288 samples and 2 counted blocks; size 512 gives 2048 samples and 3.
                auto audio = tarsel2host::signals::noise (numChannels, juce::jmax (3 * block, 2048), 9);

                // one block first: hosts and wrappers may set things up lazily on it
                juce::AudioBuffer<float> first (audio.getArrayOfWritePointers(), numChannels, 0, block);
                hosted->processBlock (first);

                std::int64_t allocations = 0;

                // Only whole blocks are processed. With size 17 the last one starts at 2023 and
                // ends at 2040, leaving 8 of the 2048 samples untouched.
                for (int start = block; start + block <= audio.getNumSamples(); start += block)
                {
                    // The view refers to the existing samples without copying them, and it is
                    // built before the counter so that its construction is not counted.
                    juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), numChannels, start, block);
                    testsupport::ScopedAllocationCounter counter;
                    hosted->processBlock (view);
                    allocations += counter.getCount();
                }

                // The label is built after the counted loop, since composing strings allocates.
                const auto where = juce::String (layout.in) + "->" + juce::String (layout.out) + " at "
                                   + juce::String (rate) + " Hz, block " + juce::String (size);
                EXPECT_EQ (allocations, 0) << where;
                EXPECT_TRUE (measure (audio).finite) << where;
                EXPECT_GT (measure (audio).rms, 0.0f) << where;
            }
        }
    }
}

TEST (Vst3Plugin, FiftyInstancesCreatedAndDestroyedBackToBack)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0; i < 50; ++i)
    {
        // The instance dies at the end of each pass, so one is fully gone before the next is
        // loaded.
        auto hosted = testsupport::loadVst3 (44100.0, 256);
        ASSERT_NE (hosted, nullptr) << "instance " << i;
    }

    // The limit is 60 seconds for all 50, an average of 1.2 seconds for each load and teardown.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 60000.0);
}
