// The state element in-process: its shape, how it is applied, the host state's
// extra attributes, the clipboard, hostile input of every channel, and the
// locking against a running audio thread.

#include "effect/Tarsel2.h"
#include "support/DocumentsRoot.h"
#include "support/StateHelpers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using testsupport::parameterById;

namespace
{
// Every member is public because the hostile-input checks reach value() and snapshot() through a
// StateTest reference, which protected access would not allow from a derived test class. Members
// are built in declaration order and destroyed in reverse, so root exists before the processor's
// constructor runs and outlives the processor.
class StateTest : public testing::Test
{
public:
    testsupport::ScopedDocumentsRoot root;
    std::unique_ptr<Tarsel2> processor = std::make_unique<Tarsel2>();
    wendle::MemoryClipboardPort clipboard;

    // The processor is handed the address of the fixture's clipboard. A processor made later needs
    // its own call, as in the hostile-input loop and for the second instance of the paste test.
    void SetUp() override { processor->setClipboardPort (&clipboard); }

    // Values here are normalised, and the key is the parameter's ID without spaces ("WowFlutter"),
    // not the name that a lock list uses ("Wow Flutter").
    float value (const char* id) { return parameterById (*processor, id)->getValue(); }
    void set (const char* id, float v) { parameterById (*processor, id)->setValueNotifyingHost (v); }

    /** Every parameter away from its default, so that any change shows. */
    void markAll()
    {
        const auto values = testsupport::randomNormalisedValues (*processor, 7);
        for (int i = 0; i < processor->getParameters().size(); ++i)
            processor->getParameters()[i]->setValueNotifyingHost (values[(size_t) i]);
    }

    // Entry i belongs to getParameters()[i]. Snapshots are compared exactly, so a single parameter
    // that moved makes two of them differ.
    std::vector<float> snapshot()
    {
        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back (p->getValue());
        return values;
    }

    // The attributes go in as raw XML, so the caller writes the quotes and does any escaping.
    // "Mix=\"0.5\"" gives a header line and then an element with that one attribute and no
    // children. Another tag makes a state of the wrong kind.
    static juce::String stateText (const juce::String& attributes, const juce::String& tag = "Tarsel2_SETTINGS")
    {
        return "<?xml version=\"1.0\"?>\r\n<" + tag + " " + attributes + "/>";
    }
};
} // namespace

TEST_F (StateTest, DefaultElementHoldsTheParametersInHostOrderThenVersion)
{
    const auto state = processor->createStateXml();
    EXPECT_EQ (state.getTagName(), "Tarsel2_SETTINGS");
    ASSERT_EQ (state.getNumAttributes(), 48);

    // The order is part of the contract: attribute i belongs to host parameter i. The tearing test
    // relies on it too when it reads the first 48 attributes by index.
    for (int i = 0; i < 47; ++i)
        EXPECT_EQ (state.getAttributeName (i), testsupport::idOf (*processor->getParameters()[i]));

    EXPECT_EQ (state.getAttributeName (47), "Version");
    EXPECT_EQ (state.getStringAttribute ("Version"), "2.2.0");
    EXPECT_EQ (state.getStringAttribute ("Mode"), "H3 + Reverb");
    EXPECT_EQ (state.getStringAttribute ("TapeType"), "RT");
    EXPECT_EQ (state.getStringAttribute ("Oversample"), "OFF");
    EXPECT_EQ (state.getDoubleAttribute ("Bypass"), 1.0);
    EXPECT_EQ (state.getChildElement (0), nullptr);

    // The host's blob holds the same 48 attributes with two more behind them, at indexes 48 and
    // 49, which makes 50.
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    const auto host = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (host, nullptr);
    ASSERT_EQ (host->getNumAttributes(), 50);
    EXPECT_EQ (host->getAttributeName (48), "ParameterLock");
    EXPECT_EQ (host->getAttributeName (49), "Preset");
}

TEST_F (StateTest, HostStateCarriesLockListAndPresetPathAndPresetsRespectLocks)
{
    markAll();
    auto element = processor->createStateXml();
    element.setAttribute ("Mix", 0.25);
    element.setAttribute ("Intensity", 0.75);
    element.setAttribute ("WowFlutter", 0.5);
    element.setAttribute ("EchoVolume", 0.5);
    element.setAttribute ("Bypass", 0.0);
    // The bar separates the entries, so this gives a list of two. Only "Wow Flutter" matches a
    // parameter's name; "EchoVolume" stays in the list but locks nothing.
    element.setAttribute ("ParameterLock", "Wow Flutter|EchoVolume"); // a name protects, an ID does not
    element.setAttribute ("Preset", "/presets/Some.mvp");

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (element, blob);
    processor->setStateInformation (blob.getData(), (int) blob.getSize());

    // The host state changes everything, Bypass and locked ones included.
    EXPECT_FLOAT_EQ (value ("Mix"), 0.25f);
    EXPECT_FLOAT_EQ (value ("Bypass"), 0.0f);
    EXPECT_EQ (processor->getCurrentPreset(), "/presets/Some.mvp");
    EXPECT_EQ (processor->getLockedParameters(), juce::StringArray ({ "Wow Flutter", "EchoVolume" }));

    // Saving again shows that the list is written back just as it came, including the entry that
    // matches no name.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto reread = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (reread->getStringAttribute ("ParameterLock"), "Wow Flutter|EchoVolume");
    EXPECT_EQ (reread->getStringAttribute ("Preset"), "/presets/Some.mvp");

    // The same element as a preset leaves Bypass and the locked names alone.
    set ("Bypass", 1.0f);
    // Each value differs from the one loaded above, so a parameter that keeps its old value can be
    // told from one that took the new. WowFlutter holds 0.5 and is offered 0.0: still reading 0.5
    // afterwards proves the lock.
    element.setAttribute ("Mix", 0.5);
    element.setAttribute ("Intensity", 0.125);
    element.setAttribute ("WowFlutter", 0.0);
    element.setAttribute ("EchoVolume", 0.25);
    // The second argument selects the preset rules. The element still says Bypass 0, so the 1 that
    // was set just before must survive.
    processor->applyStateXml (&element, true);
    EXPECT_FLOAT_EQ (value ("Bypass"), 1.0f);
    EXPECT_FLOAT_EQ (value ("Mix"), 0.5f);
    EXPECT_FLOAT_EQ (value ("WowFlutter"), 0.5f);
    EXPECT_FLOAT_EQ (value ("EchoVolume"), 0.25f) << "an ID in the lock list protects nothing";
    EXPECT_FLOAT_EQ (value ("Intensity"), 0.125f);

    // A missing or empty lock list is an empty list.
    element.removeAttribute ("ParameterLock");
    juce::AudioProcessor::copyXmlToBinary (element, blob);
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    // The two entries from the first load must be gone: a host state without the attribute
    // replaces the list instead of keeping the old one.
    EXPECT_TRUE (processor->getLockedParameters().isEmpty());
    EXPECT_EQ (processor->getLockedParametersText(), "");
}

TEST_F (StateTest, ClipboardCopyAndPasteCarryTheWholeStateAsText)
{
    markAll();
    const auto before = snapshot();
    processor->copyStateToClipboard();

    EXPECT_TRUE (clipboard.text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tarsel2_SETTINGS"));
    // The lock list belongs to the host state only and does not travel with copied text.
    EXPECT_FALSE (clipboard.text.contains ("ParameterLock"));

    Tarsel2 other;
    other.setClipboardPort (&clipboard);
    // The second instance still has its defaults, while the copied values were moved away from
    // theirs, so a parameter that the paste skipped would show. The comparison allows 1e-6 because
    // the values pass through text.
    other.pasteStateFromClipboard();

    for (int i = 0; i < other.getParameters().size(); ++i)
        EXPECT_NEAR (other.getParameters()[i]->getValue(), before[(size_t) i], 1e-6) << i;
}

TEST_F (StateTest, HostileInputOfEveryChannelGivesItsFallBackOrIsRejected)
{
    enum class Channel
    {
        hostState,
        pasted,
        preset
    };
    using Check = std::function<void (StateTest&, const std::vector<float>& before)>;

    // The snapshot is taken after markAll(), so input that is applied in part, or that resets
    // parameters to their defaults, fails here as well.
    const auto unchanged = [] (StateTest& t, const std::vector<float>& before) { EXPECT_EQ (t.snapshot(), before); };
    // The returned check captures the list by copy, because the parameter is gone by the time the
    // check runs. Only the listed IDs are compared; others may hold any value.
    const auto expectValues = [] (std::vector<std::pair<const char*, float>> expected) -> Check {
        return [expected] (StateTest& t, const std::vector<float>&) {
            for (const auto& [id, v] : expected)
                EXPECT_FLOAT_EQ (t.value (id), v) << id;
        };
    };

    // Mix is valid in this text, so a reader that merely skipped the long Pad attribute would
    // still change it. The case passes only when the whole text is refused.
    const juce::String tenMegabytes = stateText ("Mix=\"0.5\" Pad=\"" + juce::String::repeatedString ("x", 10 * 1024 * 1024) + "\"");
    // One hundred thousand opening tags and no closing one: a parser that recurses for each child
    // would go one level deeper per tag.
    const juce::String deep = juce::String::repeatedString ("<Tarsel2_SETTINGS>", 100000);

    // The expected values tell the fallbacks apart. A missing or non-finite number gives the
    // default, and so does 1e39, which exceeds the largest float of about 3.4e38. 1e30 still fits
    // a float, so it is clamped to 1 instead. Text without a number reads as 0, which for Mix
    // differs from its default of 1.
    struct Case
    {
        Channel channel;
        const char* what;
        juce::String input;
        Check check;
    };

    // clang-format off
    const Case cases[] = {
        { Channel::hostState, "wrong tag", stateText ("Mix=\"0.5\"", "Other_SETTINGS"), unchanged },
        { Channel::hostState, "tag in other letter case", stateText ("Mix=\"0.25\"", "tarsel2_settings"),
          expectValues ({ { "Mix", 0.25f }, { "Intensity", 0.3f }, { "Mode", 0.0f } }) },
        { Channel::hostState, "missing values give defaults", stateText ("Intensity=\"0.75\""),
          expectValues ({ { "Intensity", 0.75f }, { "Mix", 1.0f }, { "Bypass", 1.0f }, { "HiCut", 0.7f } }) },
        { Channel::hostState, "nan, inf and out-of-float-range numbers give defaults",
          stateText ("Mix=\"nan\" Intensity=\"inf\" EchoVolume=\"-inf\" WetOnly=\"1e39\" Noise=\"-1e300\""),
          expectValues ({ { "Mix", 1.0f }, { "Intensity", 0.3f }, { "EchoVolume", 0.5f }, { "WetOnly", 0.0f }, { "Noise", 0.1f } }) },
        { Channel::hostState, "text that is no number reads as 0", stateText ("Mix=\"abc\" Send=\"abc\""),
          expectValues ({ { "Mix", 0.0f }, { "Send", 0.0f } }) },
        { Channel::hostState, "out-of-range numbers are clamped",
          stateText ("WetOnly=\"5\" Send=\"-2\" Mix=\"3.5\" Intensity=\"-0.5\" Sync=\"1e30\""),
          expectValues ({ { "WetOnly", 1.0f }, { "Send", 0.0f }, { "Mix", 1.0f }, { "Intensity", 0.0f }, { "Sync", 1.0f } }) },
        { Channel::hostState, "unknown or miscased choice text selects the first choice",
          stateText ("Mode=\"h3 + reverb\" TapeType=\"VINTAGE\" Oversample=\"\""),
          expectValues ({ { "Mode", 0.0f }, { "TapeType", 0.0f }, { "Oversample", 0.0f } }) },
        { Channel::hostState, "non-XML text", "this is not a state", unchanged },
        { Channel::hostState, "entity bomb", testsupport::entityBomb ("Tarsel2_SETTINGS"), unchanged },
        { Channel::hostState, "ten megabytes", tenMegabytes, unchanged },
        { Channel::hostState, "nesting deep enough to exhaust the stack", deep, unchanged },
        { Channel::pasted, "valid text", stateText ("Mix=\"0.5\""), expectValues ({ { "Mix", 0.5f } }) },
        { Channel::pasted, "non-XML text", "Hello", unchanged },
        { Channel::pasted, "entity bomb", testsupport::entityBomb ("Tarsel2_SETTINGS"), unchanged },
        { Channel::pasted, "ten megabytes", tenMegabytes, unchanged },
        { Channel::pasted, "empty clipboard", "", unchanged },
        { Channel::preset, "valid preset", stateText ("Mix=\"0.5\" Bypass=\"0\""), expectValues ({ { "Mix", 0.5f } }) },
        { Channel::preset, "entity bomb behind the marker", testsupport::entityBomb ("Tarsel2_SETTINGS"), unchanged },
        { Channel::preset, "ten megabytes", tenMegabytes, unchanged },
        { Channel::preset, "not XML, marker present", "Tarsel2 but nothing else", unchanged },
        { Channel::preset, "no marker", "<?xml version=\"1.0\"?><X_SETTINGS Mix=\"0.5\"/>", unchanged },
        { Channel::preset, "one byte", "<", unchanged },
    };
    // clang-format on

    rusage usage {};
    // ru_maxrss is a high-water mark that never falls, so memory that a case takes and frees again
    // still counts in the difference read after the loop.
    getrusage (RUSAGE_SELF, &usage);
    const auto peakBefore = usage.ru_maxrss;

    for (const auto& c : cases)
    {
        // A new processor for each case keeps values, lock list and preset path from carrying over
        // into the next one.
        processor = std::make_unique<Tarsel2>();
        processor->setClipboardPort (&clipboard);
        markAll();
        const auto before = snapshot();
        const auto start = std::chrono::steady_clock::now();

        if (c.channel == Channel::hostState)
        {
            const auto blob = testsupport::binaryStateOf (c.input);
            // The whole blob goes in first and its truncations follow, so the check also shows
            // that a refused blob leaves accepted values standing: Mix loaded as 0.25 must still
            // be 0.25 after three cut loads. The cuts fall inside JUCE's 8-byte header (4), one
            // byte into the text (9) and halfway.
            processor->setStateInformation (blob.getData(), (int) blob.getSize());

            // A truncated blob gives part of the text, which never parses.
            for (size_t cut : { size_t (4), size_t (9), blob.getSize() / 2 })
                processor->setStateInformation (blob.getData(), (int) cut);
        }
        else if (c.channel == Channel::pasted)
        {
            clipboard.text = c.input;
            processor->pasteStateFromClipboard();
        }
        else
        {
            const auto file = root.get().getChildFile ("case.mvp");
            ASSERT_TRUE (file.replaceWithText (c.input));
            processor->loadPresetFile (file.getFullPathName());
            // The path becomes the current preset even when the content is refused, since this
            // holds for the rejected files too.
            EXPECT_EQ (processor->getCurrentPreset(), file.getFullPathName());
        }

        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2)) << c.what;
        c.check (*this, before);

        // HasFailure() stays true once anything in the test has failed, so going on would blame
        // every later case. The loop names the first failing case and stops.
        if (HasFailure())
        {
            ADD_FAILURE() << "case: " << c.what;
            return;
        }
    }

    getrusage (RUSAGE_SELF, &usage);
    // The ten-megabyte inputs themselves stand for a few dozen megabytes.
    EXPECT_LT (usage.ru_maxrss - peakBefore, 256 * 1024) << "peak memory grew by " << (usage.ru_maxrss - peakBefore) << " KiB";
}

// The cases that run a thread against the test's own (ThreadSanitizer runs them).
using StateThreads = StateTest;

TEST_F (StateThreads, HostIsNotifiedOnlyAfterTheCallbackLockIsReleased)
{
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        Tarsel2& p;
        int changes = 0, gestures = 0, withLockHeld = 0;
        explicit Listener (Tarsel2& proc) : p (proc) {}

        void parameterValueChanged (int, float) override
        {
            ++changes;
            bool free = false;
            // The lock is re-entrant, so trying it on this thread would succeed even while this
            // thread holds it. Another thread has to try, and it must also release what it took.
            // The join makes the result ready to read.
            std::thread probe ([&] { free = p.getCallbackLock().tryEnter(); if (free) p.getCallbackLock().exit(); });
            probe.join();
            withLockHeld += free ? 0 : 1;
        }

        // Only the start of a gesture is counted, so one complete gesture per parameter gives 47.
        void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }
    } listener (*processor);

    for (auto* p : processor->getParameters())
        p->addListener (&listener);

    // The element holds the values already in place, yet 47 changes are expected: applying a state
    // notifies for each parameter, whether or not its value moves.
    auto element = processor->createStateXml();
    processor->applyStateXml (&element, false);

    EXPECT_EQ (listener.changes, 47);
    EXPECT_EQ (listener.gestures, 47);
    EXPECT_EQ (listener.withLockHeld, 0);

    // The listener lives on this function's stack and the processor outlives it, so it must be
    // taken off every parameter first.
    for (auto* p : processor->getParameters())
        p->removeListener (&listener);
}

TEST_F (StateThreads, HostSaveNeverWaitsForTheAudioCallback)
{
    // Another thread holds the callback lock, as a wrapper does around every
    // block, until the save has finished or five seconds have passed.
    markAll();
    juce::WaitableEvent held, saved;
    std::atomic<bool> holderGaveUp { false };

    std::thread callback ([&] {
        const juce::ScopedLock sl (processor->getCallbackLock());
        held.signal();
        // wait() returns false on timeout. A save that needed the lock would block until this
        // thread lets go after five seconds, so the test fails instead of hanging.
        holderGaveUp = ! saved.wait (5000);
    });

    // Without this wait the save could finish before the other thread has the lock, and the test
    // would prove nothing.
    held.wait();
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    saved.signal();
    callback.join();

    EXPECT_FALSE (holderGaveUp.load()) << "the save waited for the callback lock";
    const auto element = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getNumAttributes(), 47 + 3); // the parameters, "Version", the lock list and the preset
}

TEST_F (StateThreads, StateSetWhileAudioRunsNeitherCrashesNorTears)
{
    processor->prepareToPlay (48000.0, 256);

    // Two complete states, A and B, that differ in every float.
    std::vector<float> valuesA = testsupport::randomNormalisedValues (*processor, 1);
    std::vector<float> valuesB = testsupport::randomNormalisedValues (*processor, 2);
    juce::MemoryBlock stateA, stateB;

    // The second pass leaves the processor in state B, so the reader finds a complete state even
    // before the first load below.
    for (auto* values : { &valuesA, &valuesB })
    {
        for (int i = 0; i < processor->getParameters().size(); ++i)
            processor->getParameters()[i]->setValueNotifyingHost ((*values)[(size_t) i]);

        processor->getStateInformation (values == &valuesA ? stateA : stateB);
    }

    // Only the parameters and "Version" are compared. The host blobs carry two more attributes,
    // which createStateXml() does not give.
    const auto parametersOf = [] (const juce::XmlElement& e) {
        juce::StringArray texts;
        for (int i = 0; i < 48; ++i)
            texts.add (e.getAttributeName (i) + "=" + e.getAttributeValue (i));
        return texts;
    };

    const auto expectedA = parametersOf (*juce::AudioProcessor::getXmlFromBinary (stateA.getData(), (int) stateA.getSize()));
    const auto expectedB = parametersOf (*juce::AudioProcessor::getXmlFromBinary (stateB.getData(), (int) stateB.getSize()));
    ASSERT_NE (expectedA, expectedB);

    std::atomic<bool> running { true };
    std::atomic<int> torn { 0 }, reads { 0 }, blocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (running)
        {
            buffer.clear();
            buffer.setSample (0, 0, 1.0f);
            // The lock is held around the block only, as a host's wrapper would do, so loads can
            // get in between blocks.
            const juce::ScopedLock sl (processor->getCallbackLock());
            processor->processBlock (buffer, midi);
            ++blocks;
        }
    });

    std::thread reader ([&] {
        while (running)
        {
            const auto state = processor->createStateXml();
            const auto texts = parametersOf (state);
            // A read that mixes values of A and B equals neither list and counts as torn. This
            // thread takes no lock of its own, so createStateXml() itself must give a consistent
            // picture.
            torn += (texts != expectedA && texts != expectedB) ? 1 : 0;
            ++reads;
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        // Even turns load A and odd turns B, so each load replaces the whole of the other state.
        const auto& blob = (i % 2 == 0) ? stateA : stateB;
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    }

    // Both threads use locals of this function by reference, so they must be joined before it
    // returns and before the counts are final.
    running = false;
    audio.join();
    reader.join();

    EXPECT_EQ (torn.load(), 0) << "of " << reads.load() << " reads";
    // Zero torn reads mean something only if both threads really ran during the loads.
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (reads.load(), 0);
}
