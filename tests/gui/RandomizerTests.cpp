// The randomizer's rules over many seeded runs, on the processor's own
// parameters: what changes, within which ranges, and how a host sees it.

#include "editor/Randomizer.h"
#include "effect/Tarsel2.h"
#include "support/GestureRecorder.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
namespace tp = tarsel2params;

/** The panel's knobs and switches in its own order, some of them locked. */
struct Controls
{
    std::vector<randomizer::Knob> knobs;
    std::vector<randomizer::Button> buttons;
};

// The entries point straight at the parameters of p, so p must outlive the result. The locked
// names are parameter IDs, matched whole and with their case.
Controls panelControls (Tarsel2& p, const juce::StringArray& locked)
{
    const auto& ptr = p.getParams();
    Controls c;
    // The two flags run opposite ways: a knob carries true when it may change, a button carries
    // true when it is locked.
    auto knob = [&] (juce::RangedAudioParameter* q) { c.knobs.push_back ({ q, ! locked.contains (q->getParameterID()) }); };
    auto button = [&] (juce::RangedAudioParameter* q, bool momentary = false) {
        c.buttons.push_back ({ q, locked.contains (q->getParameterID()), momentary });
    };

    knob (ptr.Mode);
    for (auto* q : std::initializer_list<juce::RangedAudioParameter*> {
             ptr.InputVolume, ptr.OutputVolume, ptr.RepeatRateGlobal, ptr.Intensity, ptr.WowFlutter, ptr.EchoVolume,
             ptr.Bass, ptr.Treble, ptr.ReverbVolume, ptr.Noise, ptr.NoiseTone, ptr.Mix, ptr.StereoDelay, ptr.TapeType,
             ptr.VolumeHead1, ptr.PanHead1, ptr.VolumeHead2, ptr.PanHead2, ptr.VolumeHead3, ptr.PanHead3,
             ptr.LowCut, ptr.HiCut, ptr.Drops, ptr.PreEmphasis, ptr.RateBallistic, ptr.VariableSpeed })
        knob (q);

    // Bypass first: it is never lockable, so it always counts as locked.
    c.buttons.push_back ({ ptr.Bypass, true, false });
    for (auto* q : std::initializer_list<juce::RangedAudioParameter*> {
             ptr.ReverbDecay, ptr.ReverbType, ptr.Send, ptr.WetOnly, ptr.NoiseEnvelope, ptr.Sync, ptr.PreAmp,
             ptr.SoftClip, ptr.HQ, ptr.EQtoReverb, ptr.MonoSum, ptr.Stereo })
        button (q);
    // The momentary buttons are handed over unlocked, so only their third flag can keep them out
    // of the draw.
    button (ptr.TapeTouch, true);
    button (ptr.DropOut, true);
    return c;
}

// The slack is needed because a float such as 0.29 times 100 need not come out as a whole number.
// 0.295 is half a step off and fails.
bool isHundredth (float v) { return std::abs (v * 100.0f - std::round (v * 100.0f)) < 1.0e-3f; }
} // namespace

TEST (Randomizer, ValuesKeepToTheirRulesAndLockedControlsAreLeftAlone)
{
    Tarsel2 p;
    // Three knobs and one switch. With 27 knobs and 12 lockable switches that leaves 27 - 3 + 12 -
    // 1 = 35 values per run; Bypass and the two momentary buttons add none.
    const juce::StringArray locked { "Intensity", "EchoVolume", "Sync", "HiCut" };
    const auto controls = panelControls (p, locked);
    const std::map<juce::String, std::pair<float, float>> ranges {
        { "EchoVolume", { 0.30f, 0.69f } },
        { "InputVolume", { 0.30f, 0.49f } },
        { "OutputVolume", { 0.30f, 0.49f } },
        { "Noise", { 0.0f, 0.49f } },
        { "VolumeHead1", { 0.30f, 0.49f } },
        { "VolumeHead2", { 0.20f, 0.49f } },
        { "VolumeHead3", { 0.10f, 0.49f } },
        { "RepeatRateGlobal", { 0.0f, 0.49f } },
    };

    constexpr int runs = 1000;
    int mixFull = 0;
    std::map<int, int> modes;
    std::map<juce::String, int> switchesOn;

    for (int run = 0; run < runs; ++run)
    {
        // A fixed seed for each run, so a failure can be repeated from the run number in its
        // message: run 12 draws with seed 1012.
        juce::Random random (1000 + run);
        const auto values = randomizer::draw (controls.knobs, controls.buttons, random);

        for (const auto& v : values)
        {
            const auto id = v.parameter->getParameterID();
            const auto where = id + " in run " + juce::String (run);

            ASSERT_FALSE (locked.contains (id)) << where;
            ASSERT_NE (id, "Bypass") << where;
            // Oversample is in neither list, so this holds the draw to the controls it was given.
            ASSERT_NE (id, "Oversample") << where;
            ASSERT_NE (id, "TapeTouch") << where;
            ASSERT_NE (id, "DropOut") << where;

            if (id == "Mode")
            {
                // Mode must land on a whole index with no rounding left to the parameter, hence
                // the exact comparison.
                const float index = v.parameter->convertFrom0to1 (v.normalised);
                ASSERT_EQ (index, std::round (index)) << where;
                ++modes[(int) index];
            }
            else if (id == "Mix")
            {
                // Mix is either exactly full or a hundredth from 0.50 to 0.99; nothing below half
                // is allowed.
                if (v.normalised == 1.0f)
                    ++mixFull;
                else
                    ASSERT_TRUE (v.normalised >= 0.5f && v.normalised <= 0.99f && isHundredth (v.normalised)) << where << ": " << v.normalised;
            }
            else if (dynamic_cast<wendle::WendleParameterBool*> (v.parameter) != nullptr)
            {
                ASSERT_TRUE (v.normalised == 0.0f || v.normalised == 1.0f) << where;
                // Adding 0 still creates the entry. A switch that never comes on is therefore
                // counted as 0 and fails the check on the spread, where it would otherwise go
                // unnoticed.
                switchesOn[id] += v.normalised == 1.0f ? 1 : 0;
            }
            else
            {
                ASSERT_TRUE (isHundredth (v.normalised)) << where << ": " << v.normalised;
                // A full 1.0 is left to Mix, Mode and the switches; everything else ends at 0.99.
                ASSERT_LT (v.normalised, 1.0f) << where;
                ASSERT_GE (v.normalised, 0.0f) << where;

                // IDs without an entry are held only to the general rule above.
                if (auto r = ranges.find (id); r != ranges.end())
                {
                    ASSERT_TRUE (v.normalised >= r->second.first - 1.0e-6f && v.normalised <= r->second.second + 1.0e-6f)
                        << where << ": " << v.normalised;
                }
            }
        }

        // every knob and switch that takes part gets a value, once
        ASSERT_EQ (values.size(), 27u - 3u + 12u - 1u) << "run " << run;
    }

    // Mix stays full three times in four; Mode and the switches spread out
    EXPECT_NEAR (mixFull / (double) runs, 0.75, 0.05);
    EXPECT_EQ (modes.size(), 12u);
    // For 1000 runs this means between 430 and 570 times on. The seeds are fixed, so the result
    // does not vary from one execution to the next.
    for (const auto& [id, on] : switchesOn)
        EXPECT_NEAR (on / (double) runs, 0.5, 0.07) << id;
}

TEST (Randomizer, EveryChangeReachesTheHostInAGestureWhileProcessingIsSuspended)
{
    Tarsel2 p;
    const auto controls = panelControls (p, {});
    juce::Random random (7);
    const auto values = randomizer::draw (controls.knobs, controls.buttons, random);

    // Asks the processor at the very moment of each change, which a check after the call could not
    // do: by then the suspension is over.
    struct SuspendedCheck : juce::AudioProcessorParameter::Listener
    {
        Tarsel2& processor;
        int changes = 0, whileRunning = 0;
        explicit SuspendedCheck (Tarsel2& pr) : processor (pr) {}
        void parameterValueChanged (int, float) override
        {
            ++changes;
            whileRunning += processor.isSuspended() ? 0 : 1;
        }
        void parameterGestureChanged (int, bool) override {}
    } check (p);

    // Held by pointer so that each recorder keeps its address while the vector grows. Recorder i
    // belongs to value i.
    std::vector<std::unique_ptr<testsupport::GestureRecorder>> recorders;
    for (const auto& v : values)
    {
        v.parameter->addListener (&check);
        recorders.push_back (std::make_unique<testsupport::GestureRecorder> (*v.parameter));
    }

    randomizer::apply (p, values);

    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_TRUE (recorders[i]->everyChangeIsInAGesture()) << values[i].parameter->getParameterID() << ": " << recorders[i]->describe();
        // where the parameter itself lands for that value (a choice snaps to its nearest)
        const auto& range = values[i].parameter->getNormalisableRange();
        // The round trip through the real range: on a range of 0 to 4 in whole steps, 0.30 becomes
        // 1.2, snaps to 1 and reads back as 0.25.
        const float landed = range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (values[i].normalised)));
        EXPECT_NEAR (values[i].parameter->getValue(), landed, 1.0e-6f) << values[i].parameter->getParameterID();
        // The check is destroyed before the processor, whose parameters must not keep a pointer to
        // it.
        values[i].parameter->removeListener (&check);
    }

    // One notice per value: none skipped, none sent twice.
    EXPECT_EQ (check.changes, (int) values.size());
    EXPECT_EQ (check.whileRunning, 0);
    EXPECT_FALSE (p.isSuspended());
}

TEST (Randomizer, StepCutsToHundredthsTowardsZero)
{
    struct Case
    {
        float in, out;
    };
    // 0.999999 tells cutting from rounding: 99.9999 hundredths are cut to 99, where rounding would
    // reach 1.0.
    const Case cases[] { { 0.0f, 0.0f }, { 0.009f, 0.0f }, { 0.5f, 0.5f }, { 0.999999f, 0.99f }, { 0.12345f, 0.12f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (randomizer::step (c.in), c.out) << c.in;
}
