// Host state, initial preset and hostile state through the built VST3, as a
// host sees them.

#include "support/DocumentsRoot.h"
#include "support/Plugins.h"
#include "support/StateHelpers.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using testsupport::componentStateOf;
using testsupport::withComponentState;

namespace
{
constexpr int numOwnParameters = 47; // the wrapper appends its own bypass after them

void setValues (tarsel2host::HostedPlugin& hosted, const std::vector<float>& values)
{
    for (int i = 0; i < numOwnParameters; ++i)
        tarsel2host::HostedPlugin::setNormalised (*hosted.instance().getParameters()[i], values[(size_t) i]);
}


std::vector<float> valuesOf (tarsel2host::HostedPlugin& hosted)
{
    std::vector<float> values;
    for (int i = 0; i < numOwnParameters; ++i)
        values.push_back (hosted.instance().getParameters()[i]->getValue());
    return values;
}

/** The controller re-reads every value from the plug-in (in single precision)
    whenever a state is set, so "unchanged" means within float rounding. */
void expectUnchanged (const std::vector<float>& now, const std::vector<float>& before, const char* what)
{
    ASSERT_EQ (now.size(), before.size());
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_NEAR (now[i], before[i], 1e-6) << what << ", parameter " << i;
}

} // namespace

TEST (StateHost, StateRoundTripIsExact)
{
    auto first = testsupport::loadVst3();
    ASSERT_NE (first, nullptr);
    ASSERT_GE (first->instance().getParameters().size(), numOwnParameters);

    // The lock list and the preset path reach the plug-in only through its state.
    auto component = componentStateOf (first->getState());
    auto element = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "Tarsel2_SETTINGS");
    element->setAttribute ("ParameterLock", "Repeat Rate Global|Mix");
    element->setAttribute ("Preset", "/home/someone/Presets/Dub Siren.mvp");
    juce::AudioProcessor::copyXmlToBinary (*element, component);
    first->setState (withComponentState (first->getState(), component));

    // Every parameter, Sync included, at a seeded value; each instance applies
    // the state over its defaults (Sync off), so the heads are set one by one.
    const auto values = testsupport::randomNormalisedValues (first->instance(), 2027);
    setValues (*first, values);

    const auto state = first->getState();
    auto second = testsupport::loadVst3();
    ASSERT_NE (second, nullptr);
    second->setState (state);

    const auto restored = valuesOf (*second);
    for (int i = 0; i < numOwnParameters; ++i)
    {
        auto* p = second->instance().getParameters()[i];
        if (p->isBoolean() || p->isDiscrete())
            EXPECT_EQ (restored[(size_t) i], values[(size_t) i]) << p->getName (50);
        else
            EXPECT_NEAR (restored[(size_t) i], values[(size_t) i], 1e-6) << p->getName (50);
    }

    const auto secondState = second->getState();
    const auto restoredElement = [&] {
        const auto c = componentStateOf (secondState);
        return juce::AudioProcessor::getXmlFromBinary (c.getData(), (int) c.getSize());
    }();
    ASSERT_NE (restoredElement, nullptr);
    EXPECT_EQ (restoredElement->getStringAttribute ("ParameterLock"), "Repeat Rate Global|Mix");
    EXPECT_EQ (restoredElement->getStringAttribute ("Preset"), "/home/someone/Presets/Dub Siren.mvp");

    auto third = testsupport::loadVst3();
    ASSERT_NE (third, nullptr);
    third->setState (secondState);
    EXPECT_EQ (third->getState(), secondState) << "a second round trip changes no byte";
}

TEST (StateHost, HostileComponentStateLeavesThePluginAsItWas)
{
    auto hosted = testsupport::loadVst3();
    ASSERT_NE (hosted, nullptr);
    setValues (*hosted, testsupport::randomNormalisedValues (hosted->instance(), 5));
    const auto before = valuesOf (*hosted);
    const auto hostState = hosted->getState();
    const auto good = componentStateOf (hostState);

    const auto textOf = [] (const juce::String& text) { return testsupport::binaryStateOf (text); };

    // The wrapper's own trailer: the state, 8 zero bytes, private data, its
    // 64-bit length and the marker word. A length larger than the whole blob
    // must be refused before anything is read by it.
    const auto withTrailer = [] (juce::MemoryBlock bytes, juce::uint64 claimedLength) {
        juce::MemoryOutputStream out (bytes, true);
        out.writeInt64 (0);
        out.writeInt64 ((juce::int64) claimedLength);
        out << "JUCEPrivateData";
        return out.getMemoryBlock();
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "trailer claims more than the blob", withTrailer (good, 1u << 20) },
        { "trailer claims almost 2^64", withTrailer (good, ~juce::uint64 (0) - 8) },
        { "bare trailer, short blob", withTrailer ({}, 4) },
        { "entity bomb", textOf (testsupport::entityBomb ("Tarsel2_SETTINGS")) },
        { "wrong tag", textOf ("<Other_SETTINGS Mix=\"0.5\"/>") },
        { "non-XML text", textOf ("not a state at all") },
        { "raw garbage", juce::MemoryBlock ("\x01\x02\x03\x04garbage", 11) },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 3) },
        { "ten megabytes", textOf ("<Tarsel2_SETTINGS Mix=\"0.5\" Pad=\"" + juce::String::repeatedString ("x", 10 << 20) + "\"/>") },
    };

    for (const auto& c : cases)
    {
        const auto start = std::chrono::steady_clock::now();
        hosted->setState (withComponentState (hostState, c.bytes));
        // Most of the time goes into the host's own base64 and XML handling.
#if TARSEL2_SANITIZED_BUILD
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (30)) << c.what;
#else
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5)) << c.what;
#endif
        expectUnchanged (valuesOf (*hosted), before, c.what);
    }

    // The same channel carries a plain element through to the plug-in.
    hosted->setState (withComponentState (hostState, textOf ("<Tarsel2_SETTINGS Mix=\"0.5\"/>")));
    EXPECT_NEAR (hosted->findParameter ("Mix")->getValue(), 0.5f, 1e-6);

    // And the plug-in still processes and still takes a good state.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    hosted->process (buffer);
    hosted->setState (hostState);
    expectUnchanged (valuesOf (*hosted), before, "good state");
}

TEST (StateHost, InitialPresetValuesAreTheDefaultsTheHostReads)
{
    const testsupport::ScopedDocumentsRoot root;
    ASSERT_TRUE (root.presetsFolder().createDirectory());
    ASSERT_TRUE (root.presetsFolder().getChildFile ("Init.mvp").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tarsel2_SETTINGS Mix=\"0.25\" Intensity=\"0.75\" Bypass=\"0\" TapeType=\"OLD\"/>\r\n"));

    auto hosted = testsupport::loadVst3();
    ASSERT_NE (hosted, nullptr);

    struct Case
    {
        const char* id;
        float value;
    };
    for (const auto& c : { Case { "Mix", 0.25f }, Case { "Intensity", 0.75f }, Case { "Bypass", 1.0f },
                           Case { "TapeType", 1.0f }, Case { "EchoVolume", 0.5f } })
    {
        auto* p = hosted->findParameter (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        EXPECT_NEAR (p->getValue(), c.value, 1e-6) << c.id;
        EXPECT_NEAR (p->getDefaultValue(), c.value, 1e-6) << c.id;
    }
}

TEST (StateHostThreads, StateSetWhileAudioRunsOnAnotherThread)
{
    auto hosted = testsupport::loadVst3 (48000.0, 256);
    ASSERT_NE (hosted, nullptr);

    setValues (*hosted, testsupport::randomNormalisedValues (hosted->instance(), 31));
    const auto valuesA = valuesOf (*hosted);
    const auto stateA = hosted->getState();
    setValues (*hosted, testsupport::randomNormalisedValues (hosted->instance(), 32));
    const auto valuesB = valuesOf (*hosted);
    const auto stateB = hosted->getState();

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);

        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, std::sin (0.05f * (float) i));

            hosted->processBlock (buffer);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    nonFinite = nonFinite || ! std::isfinite (buffer.getSample (ch, i));

            ++blocks;
        }
    });

    for (int i = 0; i < 60; ++i)
        hosted->setState (i % 2 == 0 ? stateA : stateB);

    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_FALSE (nonFinite.load());
    expectUnchanged (valuesOf (*hosted), valuesB, "after the last state");
    EXPECT_NE (valuesA, valuesB);
}

TEST (StateHostThreads, HostNoticesOfTheTimerNeverRaceTheHostsStateCalls)
{
    // Moving the global rate makes the processor's housekeeping timer announce
    // the heads it moved, and Oversample changes make it report latency; on
    // Linux that timer runs on the wrapper's own message thread, while this
    // host calls setState and getState on its own message thread. Under
    // ThreadSanitizer any unguarded overlap of the two ends the test.
    auto hosted = testsupport::loadVst3 (48000.0, 256);
    ASSERT_NE (hosted, nullptr);
    auto* sync = testsupport::parameterById (hosted->instance(), "Sync");
    auto* globalRate = testsupport::parameterById (hosted->instance(), "RepeatRateGlobal");
    auto* head2 = testsupport::parameterById (hosted->instance(), "RepeatRateHead2");
    auto* oversample = testsupport::parameterById (hosted->instance(), "Oversample");
    ASSERT_TRUE (sync != nullptr && globalRate != nullptr && head2 != nullptr && oversample != nullptr);
    tarsel2host::HostedPlugin::setNormalised (*sync, 1.0f);
    const auto state = hosted->getState();

    // Counts what reaches this host from the plug-in's own thread: the
    // announcements whose overlap with setState and getState is under test.
    struct Announcements : juce::AudioProcessorParameter::Listener
    {
        std::thread::id hostThread = std::this_thread::get_id(), audioThread;
        std::atomic<int> fromPlugin { 0 };
        void parameterValueChanged (int, float) override
        {
            const auto id = std::this_thread::get_id();
            if (id != hostThread && id != audioThread)
                ++fromPlugin;
        }
        void parameterGestureChanged (int, bool) override {}
    } announcements;

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);

        for (int i = 0; running; ++i)
        {
            // automation as a host's audio thread plays it back
            tarsel2host::HostedPlugin::setNormalised (*globalRate, (float) (i % 10) / 10.0f);
            tarsel2host::HostedPlugin::setNormalised (*oversample, (float) ((i / 10) % 5) / 4.0f);
            buffer.clear();
            hosted->processBlock (buffer);
        }
    });

    announcements.audioThread = audio.get_id();
    head2->addListener (&announcements);

    for (const auto until = juce::Time::getMillisecondCounter() + 2000; juce::Time::getMillisecondCounter() < until;)
    {
        // A load, then saves until the timer has announced something (or a
        // little longer than its period): the notices meet both calls.
        hosted->setState (state);
        const int before = announcements.fromPlugin.load();

        for (const auto next = juce::Time::getMillisecondCounter() + 300;
             announcements.fromPlugin.load() == before && juce::Time::getMillisecondCounter() < next;)
            juce::ignoreUnused (hosted->getState());
    }

    running = false;
    audio.join();
    head2->removeListener (&announcements);

    // The timer did announce moved heads meanwhile, so the two overlapped.
    EXPECT_GT (announcements.fromPlugin.load(), 0);
}
