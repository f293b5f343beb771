// The VST 2.4 deliverable through its bare entry point, as a VST 2 host calls
// it: identity, and what a careless or hostile host hands it.

#include "support/AllocationCounter.h"
#include "support/DocumentsRoot.h"
#include "support/Plugins.h"
#include "tools/host/TestSignals.h"

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <dlfcn.h>

// Loads the built VST 2 library with dlopen, takes the AEffect that VSTPluginMain returns and
// drives it through its own function pointers, with no hosting classes between. RawVst2 ties the
// library handle and the effect to one scope, so a test creates one, asserts that effect is not
// null and only then dispatches. Before audio is processed, start passes on the rate and block
// size and switches processing on. The function declared here gives the identity test a second
// processor inside the test program, to compare parameter counts.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
VstIntPtr hostCallback (AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    // 2400 announces VST 2.4; every other request gets 0, so the plug-in must cope with a host
    // that offers nothing more.
    return opcode == audioMasterVersion ? 2400 : 0;
}

/** One plug-in instance opened through VSTPluginMain and closed at the end. */
class RawVst2
{
public:
    RawVst2()
    {
        // RTLD_NOW resolves every function symbol at load, so an unresolved one fails here and not
        // in the middle of a test. RTLD_LOCAL keeps the library's symbols out of the lookups of
        // libraries loaded later.
        handle = dlopen (testsupport::vst2Library().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return;

        using MainFn = AEffect* (*) (audioMasterCallback);
        auto main = reinterpret_cast<MainFn> (dlsym (handle, "VSTPluginMain"));
        // A failed load or a missing entry point leaves effect null instead of failing here,
        // because a constructor cannot use the ASSERT macros.
        effect = main != nullptr ? main (hostCallback) : nullptr;

        if (effect != nullptr)
            dispatch (effOpen);
    }

    ~RawVst2()
    {
        if (effect != nullptr)
        {
            // Processing stops before the effect is closed, and the library is unmapped last,
            // since the code that handles both calls lives in it.
            dispatch (effMainsChanged, 0, 0);
            dispatch (effClose);
        }

        if (handle != nullptr)
            dlclose (handle);
    }

    // Reads effect without a check, so callers must have established that it is not null.
    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    void start (float rate, int block)
    {
        // The rate travels in the float argument and the block size in the integer one. Both come
        // before effMainsChanged with value 1, which starts processing with them.
        dispatch (effSetSampleRate, 0, 0, nullptr, rate);
        dispatch (effSetBlockSize, 0, block);
        dispatch (effMainsChanged, 0, 1);
    }

    void* handle = nullptr;
    AEffect* effect = nullptr;
};

juce::String fourCharacters (int code)
{
    // Highest byte first: 0x54725332 gives 'T', 'r', 'S', '2', and the final 0 ends the string.
    const char text[] = { (char) ((code >> 24) & 0xff), (char) ((code >> 16) & 0xff), (char) ((code >> 8) & 0xff), (char) (code & 0xff), 0 };
    return text;
}
} // namespace

TEST (Vst2Entry, CarriesTheProductsIdentity)
{
    // Declared before the plug-in, so it is destroyed after it and covers its whole life.
    testsupport::ScopedDocumentsRoot documents;
    RawVst2 vst;
    ASSERT_NE (vst.effect, nullptr) << dlerror();

    const auto* e = vst.effect;
    EXPECT_EQ (e->magic, kEffectMagic);
    EXPECT_EQ (fourCharacters (e->uniqueID), "TrS2");
    // One byte for each part of the version: 0x20200 is 2.2.0.
    EXPECT_EQ (e->version, 0x20200);
    EXPECT_EQ (e->numInputs, 2);
    EXPECT_EQ (e->numOutputs, 2);
    EXPECT_NE (e->flags & effFlagsHasEditor, 0);
    EXPECT_NE (e->flags & effFlagsCanReplacing, 0);
    EXPECT_NE (e->flags & effFlagsProgramChunks, 0);

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    EXPECT_EQ (e->numParams, processor->getParameters().size());
    EXPECT_EQ (vst.dispatch (effGetPlugCategory), (VstIntPtr) kPlugCategEffect);

    char text[256] = {};
    vst.dispatch (effGetEffectName, 0, 0, text);
    EXPECT_STREQ (text, "Tarsel 2");
    vst.dispatch (effGetVendorString, 0, 0, text);
    EXPECT_STREQ (text, "Morvane");
    EXPECT_EQ (vst.dispatch (effGetVendorVersion), 0x20200);
}

TEST (Vst2Entry, RefusesLayoutsOutsideTheBusRule)
{
    testsupport::ScopedDocumentsRoot documents;
    RawVst2 vst;
    ASSERT_NE (vst.effect, nullptr);

    auto arrangement = [] (int channels) {
        VstSpeakerArrangement a {};
        a.type = channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
        a.numChannels = channels;
        return a;
    };

    struct Case
    {
        int in, out;
        bool accepted;
    };
    const Case cases[] = { { 2, 1, false }, { 1, 1, true }, { 1, 2, true }, { 2, 2, true } };

    for (const auto& c : cases)
    {
        auto in = arrangement (c.in);
        auto out = arrangement (c.out);
        const auto where = juce::String (c.in) + " in, " + juce::String (c.out) + " out";
        // The input arrangement goes in as an integer holding its address, the output arrangement
        // as the pointer argument. Any non-zero answer counts as accepted.
        EXPECT_EQ (vst.dispatch (effSetSpeakerArrangement, 0, (VstIntPtr) &in, &out) != 0, c.accepted) << where;
    }
}

TEST (Vst2Entry, HostileCallsGetASafeAnswer)
{
    testsupport::ScopedDocumentsRoot documents;
    RawVst2 vst;
    ASSERT_NE (vst.effect, nullptr);
    auto* e = vst.effect;
    vst.start (48000.0f, 256);

    // parameter indices outside the list
    char text[256] = {};
    // numParams itself is the first index past the end; -1 and 1 << 30 lie far outside on either
    // side.
    for (int index : { -1, e->numParams, 999, 1 << 30 })
    {
        e->setParameter (e, index, 0.5f);
        EXPECT_EQ (e->getParameter (e, index), 0.0f) << index;
        // These two calls have no expected text; returning without a crash is the whole check.
        vst.dispatch (effGetParamDisplay, index, 0, text);
        vst.dispatch (effGetParamName, index, 0, text);
    }

    // null and short chunks leave the instance as it was
    void* chunk = nullptr;
    const auto size = vst.dispatch (effGetChunk, 0, 0, &chunk);
    ASSERT_GT (size, 0);
    // The chunk's memory belongs to the plug-in, so the comparison below needs its own copy.
    juce::MemoryBlock before (chunk, (size_t) size);

    const char shortChunk[] = { 'V', 'C', '2' };
    vst.dispatch (effSetChunk, 0, 0, nullptr);
    vst.dispatch (effSetChunk, 0, 3, (void*) shortChunk);
    vst.dispatch (effSetChunk, 0, 8, (void*) before.getData()); // a truncated copy of a good one

    chunk = nullptr;
    const auto sizeAfter = vst.dispatch (effGetChunk, 0, 0, &chunk);
    ASSERT_EQ (sizeAfter, size);
    EXPECT_EQ (juce::MemoryBlock (chunk, (size_t) sizeAfter), before);

    // a block eight times the announced size, with the host's own buffers
    auto audio = tarsel2host::signals::noise (2, 2048, 3);
    juce::AudioBuffer<float> out (2, 2048);
    float* ins[] = { audio.getWritePointer (0), audio.getWritePointer (1) };
    float* outs[] = { out.getWritePointer (0), out.getWritePointer (1) };
    e->processReplacing (e, ins, outs, 256); // first block: the wrapper sets up

    // Counting starts only after the set-up block, so the figure covers the oversized call alone.
    testsupport::ScopedAllocationCounter counter;
    e->processReplacing (e, ins, outs, 2048);
    EXPECT_EQ (counter.getCount(), 0);
    EXPECT_TRUE (tarsel2host::signals::measure (out).finite);
    EXPECT_GT (tarsel2host::signals::measure (out).rms, 0.01f);

    // ... and with one output buffer given twice and one left out, the case in
    // which the wrapper copies into its own temporary channels
    float* repeated[] = { out.getWritePointer (0), out.getWritePointer (0) };
    float* missing[] = { out.getWritePointer (0), nullptr };

    // Neither array points at channel 1 of out, which therefore keeps its samples from the earlier
    // call.
    for (auto* given : { repeated, missing })
    {
        e->processReplacing (e, ins, given, 256);
        e->processReplacing (e, ins, given, 2048);
        EXPECT_TRUE (tarsel2host::signals::measure (out).finite);
    }
}
