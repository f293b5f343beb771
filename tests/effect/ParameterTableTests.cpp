// The effect's parameters in-process: its own texts, typed texts, the linked
// head rates, the tempo divisions, the change flag, and real-time safety of
// parameter changes against the audio thread.

#include "effect/Tarsel2.h"
#include "support/AllocationCounter.h"
#include "tools/host/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace tp = tarsel2params;

namespace
{
juce::RangedAudioParameter& param (Tarsel2& p, tp::Index i) { return *p.getParams().byIndex[(size_t) i]; }

void setSync (Tarsel2& p, bool on) { p.getParams().Sync->setValue (on ? 1.0f : 0.0f); }

void enableAllHeads (Tarsel2& p)
{
    for (int h = 0; h < 3; ++h)
        p.setHeadEnabledForTexts (h, true);
}
} // namespace

TEST (Tarsel2Parameters, OwnTextsFollowTheirRules)
{
    Tarsel2 p;
    enableAllHeads (p);

    struct Case
    {
        tp::Index index;
        bool sync;
        float v;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        { tp::RepeatRateGlobal, false, 0.5f, "50%" },
        { tp::RepeatRateGlobal, true,  0.5f, "1/8" },
        { tp::RepeatRateGlobal, true,  0.0f, "2 BARS" },
        { tp::RepeatRateGlobal, true,  1.0f, "1/64" },
        { tp::RepeatRateHead1,  false, 0.5f, "117" },
        { tp::RepeatRateHead2,  false, 0.5f, "227" },
        { tp::RepeatRateHead3,  false, 0.5f, "337" },
        { tp::RepeatRateHead1,  false, 0.0f, "175" },
        { tp::RepeatRateHead2,  false, 0.0f, "340" },
        { tp::RepeatRateHead3,  false, 0.0f, "500" },
        { tp::RepeatRateHead1,  false, 1.0f, "60" },
        { tp::RepeatRateHead2,  false, 1.0f, "115" },
        { tp::RepeatRateHead3,  false, 1.0f, "175" },
        { tp::RepeatRateHead2,  true,  0.5f, "1/8" },
        { tp::PreEmphasis,      false, 0.0f, "0.0dB" },
        { tp::PreEmphasis,      false, 1.0f, "12.0dB" },
        { tp::Bass,             false, 0.5f, "0.0" },
        { tp::Bass,             false, 0.75f, "+5.0" },
        { tp::Treble,           false, 0.25f, "-5.0" },
        { tp::RateBallistic,    false, 0.5f, "Rate Ballistic: 2.00s" },
        { tp::RateBallistic,    false, 0.0f, "Rate Ballistic: 0.10s" },
        { tp::RateBallistic,    false, 1.0f, "Rate Ballistic: 20.00s" },
        { tp::VariableSpeed,    false, 0.5f, "Variable Speed: off" },
        { tp::VariableSpeed,    false, 0.505f, "Variable Speed: off" },
        { tp::VariableSpeed,    false, 0.4f, "Variable Speed: +10ms" },
        { tp::VariableSpeed,    false, 0.62f, "Variable Speed: -12ms" },
        { tp::StereoDelay,      false, 0.32f, "16ms" },
        { tp::StereoDelay,      false, 0.0f, "0ms" },
        { tp::StereoDelay,      false, 1.0f, "50ms" },
        { tp::NoiseTone,        false, 0.5f, "0%" },
        { tp::NoiseTone,        false, 0.755f, "+25%" },
        { tp::NoiseTone,        false, 0.2f, "-30%" },
        { tp::HiCut,            false, 0.7f, "5.0kHz" },
        { tp::Mode,             false, 0.5f, "H3 + Reverb" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        setSync (p, c.sync);
        EXPECT_EQ (param (p, c.index).getText (c.v, 100), c.text)
            << tp::table[(size_t) c.index].name << " at " << c.v << (c.sync ? " (Sync on)" : "");
    }

    // a head that the Mode leaves off shows dashes, whatever Sync says
    p.setHeadEnabledForTexts (1, false);
    for (bool sync : { false, true })
    {
        setSync (p, sync);
        EXPECT_EQ (param (p, tp::RepeatRateHead2).getText (0.5f, 100), "- - -");
    }
}

TEST (Tarsel2Parameters, TypedTextsLandWhereTheyShould)
{
    Tarsel2 p;
    enableAllHeads (p);

    struct Case
    {
        tp::Index index;
        bool sync;
        const char* text;
        float value;
    };
    // clang-format off
    const Case cases[] = {
        { tp::Bass,             false, "5", 0.75f },
        { tp::Treble,           false, "-10", 0.0f },
        { tp::NoiseTone,        false, "25", 0.75f },
        { tp::NoiseTone,        false, "80", 1.0f },
        { tp::StereoDelay,      false, "16", 0.30612245f },
        { tp::PreEmphasis,      false, "6", 0.5f },
        { tp::RateBallistic,    false, "anything", 0.5f },
        { tp::VariableSpeed,    false, "12ms", 0.5f },
        { tp::RepeatRateGlobal, false, "30%", 0.3f },
        { tp::RepeatRateGlobal, false, "30", 0.3f },
        { tp::RepeatRateGlobal, true,  "1/8", 10.0f / 19.0f },
        { tp::RepeatRateGlobal, true,  "2 bars", 0.0f },
        { tp::RepeatRateGlobal, true,  "2", 0.0f },
        { tp::RepeatRateHead3,  true,  "1 BAR", 1.0f / 19.0f },
        { tp::RepeatRateHead1,  true,  "1/1", 1.0f / 19.0f },
        { tp::RepeatRateHead2,  true,  "1/64d", 17.0f / 19.0f },
        { tp::RepeatRateHead1,  false, "175", 0.0f },
        { tp::Mode,             false, "H1 + H3 + Reverb", 9.0f / 11.0f },
        { tp::Mode,             false, "h3 + reverb", 0.0f },
        { tp::Oversample,       false, "8X", 0.75f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        setSync (p, c.sync);
        EXPECT_NEAR (param (p, c.index).getValueForText (c.text), c.value, 2.0e-6f)
            << tp::table[(size_t) c.index].name << " typed \"" << c.text << "\"";
    }

    // the shown milliseconds and percentages read back to themselves
    setSync (p, false);
    for (auto i : { tp::RepeatRateGlobal, tp::RepeatRateHead1, tp::RepeatRateHead2, tp::RepeatRateHead3 })
    {
        auto& rate = param (p, i);

        for (int step = 0; step <= 100; ++step)
        {
            const auto shown = rate.getText ((float) step / 100.0f, 100);
            EXPECT_EQ (rate.getText (rate.getValueForText (shown), 100), shown) << tp::table[(size_t) i].name;
        }
    }

    // Stereo Delay's typed rule and its text disagree by design: 16 shows as 15ms
    auto& delay = param (p, tp::StereoDelay);
    EXPECT_EQ (delay.getText (delay.getValueForText ("16"), 100), "15ms");

    // non-finite numbers never reach a parameter
    for (const auto& row : tp::table)
    {
        auto& q = param (p, row.index);
        q.setValue (0.25f);
        const float current = q.getValue();

        for (auto* t : { "nan", "inf", "-inf" })
        {
            // except that the gains show silence as "-inf" and read it back so
            const bool silence = row.unitKind == wendle::UnitKind::gain && juce::String (t) == "-inf";
            EXPECT_EQ (q.getValueForText (t), silence ? 0.0f : current) << row.name << " \"" << t << "\"";
        }
    }
}

TEST (Tarsel2Parameters, LinkedHeadRatesKeepTheirSpacing)
{
    Tarsel2 p;
    const auto& ptr = p.getParams();

    auto heads = [&] { return std::array<float, 3> { ptr.RepeatRateHead1->getValue(), ptr.RepeatRateHead2->getValue(),
                                                     ptr.RepeatRateHead3->getValue() }; };
    auto expectHeads = [&] (float a, float b, float c, const char* where) {
        const auto h = heads();
        EXPECT_NEAR (h[0], a, 1.0e-5f) << where;
        EXPECT_NEAR (h[1], b, 1.0e-5f) << where;
        EXPECT_NEAR (h[2], c, 1.0e-5f) << where;
    };

    // unlinked: the global rate sets all three
    ptr.RepeatRateGlobal->setValue (0.3f);
    expectHeads (0.3f, 0.3f, 0.3f, "Sync off");

    // linked: heads placed by hand, then the global rate moves them together
    setSync (p, true);
    ptr.RepeatRateHead1->setValue (0.5f);
    ptr.RepeatRateHead2->setValue (0.6f);
    ptr.RepeatRateHead3->setValue (0.8f);
    ptr.RepeatRateGlobal->setValue (0.7f);
    expectHeads (0.7f, 0.8f, 1.0f, "global 0.7");
    ptr.RepeatRateGlobal->setValue (0.9f);
    expectHeads (0.9f, 1.0f, 1.0f, "global 0.9 (heads 2 and 3 held at the end)");
    ptr.RepeatRateGlobal->setValue (0.7f);
    expectHeads (0.7f, 0.8f, 1.0f, "global back to 0.7");

    // a head moved by hand sets the new spacing
    ptr.RepeatRateHead3->setValue (0.75f);
    ptr.RepeatRateGlobal->setValue (0.6f);
    expectHeads (0.6f, 0.7f, 0.65f, "after moving head 3 by hand");

    // the host handing back the value it was told of keeps the offset, once
    ptr.RepeatRateGlobal->setValue (1.0f);
    expectHeads (1.0f, 1.0f, 1.0f, "global 1.0");
    p.timerCallback (Tarsel2::housekeepingTimerId); // tells the host of the moved heads
    ptr.RepeatRateHead2->setValue (1.0f);           // the host's echo
    ptr.RepeatRateGlobal->setValue (0.6f);
    expectHeads (0.6f, 0.7f, 0.65f, "after the echo");

    // the same value set again is a move of its own
    ptr.RepeatRateGlobal->setValue (1.0f);
    p.timerCallback (Tarsel2::housekeepingTimerId);
    ptr.RepeatRateHead2->setValue (1.0f);
    ptr.RepeatRateHead2->setValue (1.0f);
    ptr.RepeatRateGlobal->setValue (0.6f);
    expectHeads (0.6f, 0.6f, 0.65f, "head 2 placed at 1.0 by hand");
}

TEST (Tarsel2Parameters, LinkedHeadsAfterARestoreDoNotDependOnTheInstancesHistory)
{
    // As a host drives it: the heads placed by hand, the global rate moved (the
    // host is told of the moved heads), the state saved; then that state
    // restored into the same instance and into a fresh one, and the global rate
    // moved again in both.
    Tarsel2 old;
    const auto& o = old.getParams();
    o.Sync->setValueNotifyingHost (1.0f);
    o.RepeatRateHead1->setValueNotifyingHost (0.5f);
    o.RepeatRateHead2->setValueNotifyingHost (0.6f);
    o.RepeatRateHead3->setValueNotifyingHost (0.8f);
    o.RepeatRateGlobal->setValueNotifyingHost (0.9f);
    old.timerCallback (Tarsel2::housekeepingTimerId);

    juce::MemoryBlock saved;
    old.getStateInformation (saved);

    Tarsel2 fresh;
    for (auto* p : { &old, &fresh })
    {
        p->setStateInformation (saved.getData(), (int) saved.getSize());
        p->getParams().RepeatRateGlobal->setValueNotifyingHost (0.7f);
    }

    // The restore set every head, which records its position: 0.9, 1.0, 1.0
    // moved by -0.2.
    for (auto* p : { &old, &fresh })
    {
        const auto& ptr = p->getParams();
        const char* which = p == &old ? "the instance that saved" : "a fresh instance";
        EXPECT_NEAR (ptr.RepeatRateHead1->getValue(), 0.7f, 1.0e-5f) << which;
        EXPECT_NEAR (ptr.RepeatRateHead2->getValue(), 0.8f, 1.0e-5f) << which;
        EXPECT_NEAR (ptr.RepeatRateHead3->getValue(), 0.8f, 1.0e-5f) << which;
    }
}

TEST (Tarsel2Parameters, HostHearsOfLinkedHeadMovesOnTheMessageThread)
{
    Tarsel2 p;
    const auto& ptr = p.getParams();

    struct Listener : juce::AudioProcessorParameter::Listener
    {
        std::atomic<int> changes { 0 }, gestures { 0 };
        float last = -1;
        void parameterValueChanged (int, float v) override
        {
            ++changes;
            last = v;
        }
        void parameterGestureChanged (int, bool) override { ++gestures; }
    } head2;

    ptr.RepeatRateHead2->addListener (&head2);

    setSync (p, true);
    ptr.RepeatRateGlobal->setValue (0.8f); // as a host's automation does it, without telling the host

    // nothing is sent from the thread that moved the heads (it may be the audio thread)
    EXPECT_EQ (head2.changes.load(), 0);

    p.timerCallback (Tarsel2::housekeepingTimerId);
    EXPECT_EQ (head2.changes.load(), 1);
    EXPECT_EQ (head2.gestures.load(), 2);
    EXPECT_FLOAT_EQ (head2.last, ptr.RepeatRateHead2->getValue());
    EXPECT_NEAR (head2.last, 0.8f, 1.0e-6f);

    // telling the host does not disturb the stored spacing
    p.timerCallback (Tarsel2::housekeepingTimerId);
    EXPECT_EQ (head2.changes.load(), 1);

    ptr.RepeatRateHead2->removeListener (&head2);
}

TEST (Tarsel2Parameters, TempoDivisionsAgreeWithTheSyncMenu)
{
    struct Case
    {
        float value;
        double factor;
    };
    const Case cases[] = { { 0.0f, 2.0 }, { 1.0f, 0.015625 }, { 0.5f, 1.0 / 6.0 }, { 0.526316f, 0.125 }, { 1.2f, 0.125 }, { 1.06f, 0.125 }, { -0.04f, 2.0 }, { -0.2f, 0.125 } };

    for (const auto& c : cases)
        EXPECT_EQ (Tarsel2::syncDivisionFactor (c.value), c.factor) << c.value;

    // division i stands at i/19: timing and text pick the same one there
    for (int i = 0; i < 20; ++i)
    {
        const float v = tp::divisionValue (i);
        EXPECT_EQ (Tarsel2::syncDivisionFactor (v), tp::tempoDivisions[(size_t) i].factor) << i;
        EXPECT_EQ (tp::globalRateText (v, true), tp::tempoDivisions[(size_t) i].text) << i;
        EXPECT_EQ (tp::repeatRateFromText (tp::tempoDivisions[(size_t) i].text, 0, true), v) << i;
    }

    // at the default the text names the nearer division, the timing the lower one
    EXPECT_EQ (tp::globalRateText (0.5f, true), "1/8");
    EXPECT_EQ (Tarsel2::syncDivisionFactor (0.5f), 1.0 / 6.0);
}

// Every move of the global rate from one division to another with Sync on,
// with the values each source sets for a division, the other heads on the
// global rate's division or placed on others by their menus: the heads that
// follow by sums land where their text and their timing name the same
// division, the one the move takes them to.
TEST (Tarsel2Parameters, LinkedHeadsPlayTheDivisionTheyShow)
{
    Tarsel2 p;
    enableAllHeads (p);
    const auto& ptr = p.getParams();
    const std::array<wendle::WendleParameterFloat*, 3> heads { ptr.RepeatRateHead1, ptr.RepeatRateHead2, ptr.RepeatRateHead3 };

    struct Source
    {
        const char* name;
        float (*value) (int);
    };
    // clang-format off
    const Source sources[] = {
        { "the knob's step", [] (int i) { return (float) (i * (1.0 / 19.0)); } },
        { "a host's i/19", [] (int i) { return (float) i / 19.0f; } },
        { "the head menu", [] (int i) { return (float) i * 0.05263158f; } },
        { "a typed division", [] (int i) { return tp::divisionValue (i); } },
    };
    // clang-format on

    const auto played = [] (float v) {
        for (const auto& d : tp::tempoDivisions)
            if (d.factor == Tarsel2::syncDivisionFactor (v))
                return juce::String (d.text);

        return juce::String ("none");
    };

    // heads 2 and 3 this many divisions from head 1 before the move (0: where
    // a fresh instance's heads stand, all together)
    const std::pair<int, int> spacings[] = { { 0, 0 }, { 4, 9 }, { -5, 2 } };
    int disagreements = 0;

    for (const auto& source : sources)
        for (const auto& [offset2, offset3] : spacings)
            for (int from = 0; from < 20; ++from)
                for (int to = 0; to < 20; ++to)
                {
                    setSync (p, false);
                    ptr.RepeatRateGlobal->setValueNotifyingHost (0.5f);
                    setSync (p, true);
                    ptr.RepeatRateGlobal->setValueNotifyingHost (source.value (from));

                    const int placed2 = juce::jlimit (0, 19, from + offset2), placed3 = juce::jlimit (0, 19, from + offset3);

                    if (offset2 != 0 || offset3 != 0)
                    {
                        ptr.RepeatRateHead2->setValueNotifyingHost ((float) placed2 * 0.05263158f);
                        ptr.RepeatRateHead3->setValueNotifyingHost ((float) placed3 * 0.05263158f);
                    }

                    ptr.RepeatRateGlobal->setValueNotifyingHost (source.value (to));

                    const int expected[] = { to, juce::jlimit (0, 19, placed2 + to - from), juce::jlimit (0, 19, placed3 + to - from) };

                    for (size_t h = 0; h < heads.size(); ++h)
                    {
                        const float v = heads[h]->getValue();
                        const auto shown = heads[h]->getCurrentValueAsText();

                        if (shown != played (v) || shown != tp::tempoDivisions[(size_t) expected[h]].text)
                        {
                            ++disagreements;
                            ADD_FAILURE() << source.name << ", " << from << "/19 to " << to << "/19, spacing " << offset2 << " "
                                          << offset3 << ": head " << h + 1 << " at " << juce::String (v, 9) << " shows " << shown
                                          << " and plays " << played (v);
                        }
                    }
                }

    // a long session of moves between divisions never drifts off them
    setSync (p, false);
    ptr.RepeatRateGlobal->setValueNotifyingHost (0.5f);
    setSync (p, true);
    juce::Random random (19);

    for (int move = 0; move < 100000 && disagreements < 10; ++move)
    {
        const int to = random.nextInt (20);
        ptr.RepeatRateGlobal->setValueNotifyingHost (sources[0].value (to));

        for (size_t h = 0; h < heads.size(); ++h)
            if (const float v = heads[h]->getValue(); tp::divisionAtOrBelow (v) != to)
            {
                ++disagreements;
                ADD_FAILURE() << "move " << move << " to " << to << "/19: head " << h + 1 << " at " << juce::String (v, 9)
                              << " plays " << played (v);
            }
    }

    EXPECT_EQ (disagreements, 0);
}

// Which division a rate plays: one within float rounding below a division is
// that division; every other rate keeps the division at or below it.
TEST (Tarsel2Parameters, ARateWithinRoundingOfADivisionPlaysIt)
{
    struct Case
    {
        float value;
        int division;
    };
    // clang-format off
    const Case cases[] = {
        { 0.105263144f, 2 },                                  // 2/19 less two units in the last place
        { std::nextafter (7.0f / 19.0f, 0.0f), 7 },
        { std::nextafter (1.0f, 0.0f), 19 },
        { std::nextafter (0.0f, -1.0f), 0 },
        { 2.0f / 19.0f - 1.0e-4f, 1 },                        // the upper half of a step keeps the lower division
        { (2.0f - 0.01f) / 19.0f, 1 },
        { (2.0f + 0.49f) / 19.0f, 2 },
        { 0.5f, 9 },
        { -0.04f, 0 },
        { -0.2f, -1 },
        { 1.06f, -1 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        EXPECT_EQ (tp::divisionAtOrBelow (c.value), c.division) << juce::String (c.value, 9);
        EXPECT_EQ (Tarsel2::syncDivisionFactor (c.value), c.division >= 0 ? tp::tempoDivisions[(size_t) c.division].factor : 0.125)
            << juce::String (c.value, 9);
    }
}

TEST (Tarsel2Parameters, EveryChangeFlagsTheSettingsForRecompute)
{
    Tarsel2 p;

    for (const auto& row : tp::table)
    {
        p.parametersChanged.exchange (false);
        param (p, row.index).setValue (0.9f);
        EXPECT_TRUE (p.parametersChanged.load()) << row.name;
    }
}

TEST (Tarsel2Parameters, ChangesOnTheAudioThreadAllocateNothing)
{
    Tarsel2 p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    // preparation gives every smoother 10 ms at the host rate, settled on its value
    for (auto* gain : { p.getParams().OutputVolume, p.getParams().InputVolume })
    {
        EXPECT_EQ (gain->getSmoother().getRampLength(), 480);
        EXPECT_FALSE (gain->getSmoother().isSmoothing());
        EXPECT_EQ (gain->getSmoother().getCurrentValue(), 1.0f);
    }

    auto audio = tarsel2host::signals::noise (2, 256, 3);
    juce::MidiBuffer midi;
    p.processBlock (audio, midi);

    testsupport::ScopedAllocationCounter counter;

    for (int round = 0; round < 3; ++round)
    {
        setSync (p, round == 1);

        for (const auto& row : tp::table)
            param (p, row.index).setValue (0.1f + 0.3f * (float) round);

        p.processBlock (audio, midi);
    }

    EXPECT_EQ (counter.getCount(), 0);
}

// Run under ThreadSanitizer (tools/test.sh --tsan -L threads) it proves
// that host changes on one thread and the audio thread's smoothers share no
// unguarded data.
TEST (ParameterThreads, HostChangesRaceNothingAgainstTheAudioThread)
{
    Tarsel2 p;
    p.setRateAndBufferSizeDetails (48000.0, 64);
    p.prepareToPlay (48000.0, 64);
    const auto& ptr = p.getParams();

    std::atomic<int> running { 2 };

    // the host automates on one thread...
    std::thread host ([&] {
        for (int i = 0; i < 4000; ++i)
        {
            const float v = (float) (i % 101) / 100.0f;
            ptr.OutputVolume->setValue (v);
            ptr.Send->setValue (v);
            ptr.RepeatRateGlobal->setValue (v);
            ptr.Sync->setValue (i % 7 == 0 ? 1.0f : 0.0f);
        }

        --running;
    });

    // ...while the editor moves heads by hand and reads texts on another
    std::thread editor ([&] {
        for (int i = 0; i < 2000; ++i)
        {
            const float v = (float) (i % 37) / 36.0f;
            ptr.RepeatRateHead2->setValue (1.0f - v);
            ptr.RepeatRateHead3->setValue (v);
            p.setHeadEnabledForTexts (i % 3, i % 2 == 0);
            juce::ignoreUnused (ptr.RepeatRateHead1->getCurrentValueAsText(), ptr.RepeatRateGlobal->getCurrentValueAsText());
        }

        --running;
    });

    auto audio = tarsel2host::signals::noise (2, 64, 5, 0.1f);
    juce::MidiBuffer midi;
    float sum = 0.0f;
    int blocks = 0;

    while (running.load() > 0 || blocks < 10)
    {
        const juce::ScopedLock sl (p.getCallbackLock());
        p.processBlock (audio, midi);

        // what the audio code reads per sample
        for (int i = 0; i < 64; ++i)
            sum += ptr.OutputVolume->getSmoother().getNextValue() + ptr.Send->getSmoother().getNextValue();

        ++blocks;
    }

    host.join();
    editor.join();
    EXPECT_TRUE (std::isfinite (sum));

    // the last values set are where the smoothers end up
    p.processBlock (audio, midi);
    EXPECT_EQ (ptr.OutputVolume->getSmoother().getTargetValue(), ptr.OutputVolume->get());
    EXPECT_EQ (ptr.Send->getSmoother().getTargetValue(), ptr.Send->getValue());

    // the linked rates still follow their rule after the race
    ptr.Sync->setValue (0.0f);
    ptr.RepeatRateGlobal->setValue (0.4f);
    for (auto* head : { ptr.RepeatRateHead1, ptr.RepeatRateHead2, ptr.RepeatRateHead3 })
        EXPECT_FLOAT_EQ (head->getValue(), 0.4f);

    ptr.Sync->setValue (1.0f);
    ptr.RepeatRateHead2->setValue (0.5f);
    ptr.RepeatRateHead3->setValue (0.6f);
    ptr.RepeatRateGlobal->setValue (0.5f);
    EXPECT_NEAR (ptr.RepeatRateHead1->getValue(), 0.5f, 1.0e-6f);
    EXPECT_NEAR (ptr.RepeatRateHead2->getValue(), 0.6f, 1.0e-6f);
    EXPECT_NEAR (ptr.RepeatRateHead3->getValue(), 0.7f, 1.0e-6f);
}
