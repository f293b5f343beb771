// The three parameter classes: identifiers, snapping and clamping, switch and
// choice texts, change callbacks and the smoothers.

#include "framework/WendleParameterBool.h"
#include "framework/WendleParameterChoice.h"
#include "framework/WendleParameterFloat.h"
#include "tools/host/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using wendle::WendleParameterBool;
using wendle::WendleParameterChoice;
using wendle::WendleParameterFloat;
namespace UnitKind = wendle::UnitKind;

namespace
{
// Keeps each change as a name and value pair in order of arrival. The callback captures this, so a
// log has to be declared before the parameters that use it, outlive them, and stay where it is
// while they hold the callback.
struct CallLog
{
    std::vector<std::pair<juce::String, float>> calls;
    wendle::ParameterChangeCallback callback()
    {
        return [this] (const juce::String& name, float value) { calls.emplace_back (name, value); };
    }
};

// Gives the texts c0 to c(n-1), so a test can form the expected text of a choice from its index
// alone.
juce::StringArray numbered (int n)
{
    juce::StringArray s;
    for (int i = 0; i < n; ++i)
        s.add ("c" + juce::String (i));
    return s;
}
} // namespace

TEST (ParameterClasses, IdentifierIsTheNameWithoutBlanks)
{
    WendleParameterFloat wow ({ "Wow Flutter", 1 }, 0.1f, nullptr, UnitKind::percent, {});
    WendleParameterBool eq ({ "EQtoReverb", 1 }, false, nullptr, { "off", "on" });
    WendleParameterChoice mix ({ "Repeat Rate Head 1", 2 }, 0.0f, nullptr, numbered (3));

    EXPECT_EQ (wow.getParameterID(), "WowFlutter");
    EXPECT_EQ (wow.getName (50), "Wow Flutter");
    EXPECT_EQ (eq.getParameterID(), "EQtoReverb");
    EXPECT_EQ (mix.getParameterID(), "RepeatRateHead1");
    EXPECT_EQ (mix.getVersionHint(), 2);
    EXPECT_TRUE (wow.isAutomatable() && eq.isAutomatable() && mix.isAutomatable());
    // A float reports the largest 32-bit signed integer, JUCE's default for a parameter without
    // discrete steps. A switch has its two states and a choice one step per text.
    EXPECT_EQ (wow.getNumSteps(), 2147483647);
    EXPECT_EQ (eq.getNumSteps(), 2);
    EXPECT_EQ (mix.getNumSteps(), 3);
}

TEST (ParameterClasses, ChoiceRoundsHalvesToTheEvenIndex)
{
    struct Case
    {
        int numChoices;
        float value;
        int index;
    };
    // The index is value x (choices - 1), clamped and rounded. With 3 choices 0.25 gives 0.5, a
    // tie that goes down to 0, while 0.75 gives 1.5, which goes up to 2. With 12 choices 0.5 gives
    // 5.5 and so 6. Values outside 0 to 1 end on the first or last choice.
    const Case cases[] = { { 12, 0.5f, 6 }, { 3, 0.5f, 1 }, { 3, 0.25f, 0 }, { 3, 0.75f, 2 }, { 5, 0.0f, 0 }, { 5, 1.0f, 4 }, { 5, 1.7f, 4 }, { 5, -3.0f, 0 } };

    for (const auto& c : cases)
    {
        // The default takes its way through the constructor and a host's value through setValue;
        // both must land on the same index.
        WendleParameterChoice atDefault ({ "Choice", 1 }, c.value, nullptr, numbered (c.numChoices));
        EXPECT_EQ (atDefault.getIndex(), c.index) << c.numChoices << " choices, default " << c.value;

        WendleParameterChoice set ({ "Choice", 1 }, 0.0f, nullptr, numbered (c.numChoices));
        set.setValue (c.value);
        EXPECT_EQ (set.getIndex(), c.index) << c.numChoices << " choices, set " << c.value;
        // getText is given the raw value, not the stored one, so it has to clamp and round by the
        // same rule: 1.7 with five choices reads "c4".
        EXPECT_EQ (set.getText (c.value, 100), "c" + juce::String (c.index));
        // What is stored is the snapped position, not the value passed in: 0.5 with 12 choices is
        // held as 6/11, about 0.545.
        EXPECT_FLOAT_EQ (set.getValue(), (float) c.index / (float) (c.numChoices - 1));
    }
}

TEST (ParameterClasses, ChoiceTextsMatchExactly)
{
    // The last choice is made current so that the two fallbacks differ below: an unknown text
    // gives 0, a non-finite one the current 1.
    WendleParameterChoice p ({ "Tape Type", 1 }, 0.0f, nullptr, { "RT", "NEW", "OLD" });
    p.setValue (1.0f);

    EXPECT_FLOAT_EQ (p.getValueForText ("OLD"), 1.0f);
    EXPECT_FLOAT_EQ (p.getValueForText ("NEW"), 0.5f);
    EXPECT_FLOAT_EQ (p.getValueForText ("new"), 0.0f); // other letter case is no choice
    EXPECT_FLOAT_EQ (p.getValueForText ("XYZ"), 0.0f);
    EXPECT_FLOAT_EQ (p.getValueForText ("nan"), 1.0f); // non-finite keeps the current value
    EXPECT_FLOAT_EQ (p.getValueForText ("-inf"), 1.0f);
}

TEST (ParameterClasses, SwitchKeepsItsValueAndReadsWords)
{
    WendleParameterBool p ({ "Reverb Decay", 1 }, true, nullptr, { "short", "long" });
    EXPECT_EQ (p.getDefaultValue(), 1.0f);
    EXPECT_EQ (p.getCurrentValueAsText(), "long");

    // A switch stores the value as it came and does not snap it to 0 or 1. Only get() and the text
    // apply the threshold, and 0.5 itself already counts as on.
    p.setValue (0.3f);
    EXPECT_FLOAT_EQ (p.getValue(), 0.3f);
    EXPECT_FALSE (p.get());
    EXPECT_EQ (p.getText (0.3f, 100), "short");

    p.setValue (0.5f);
    EXPECT_TRUE (p.get());
    EXPECT_EQ (p.getText (0.5f, 100), "long");

    struct Case
    {
        const char* text;
        float value;
    };
    // Built-in words match in any letter case, then the switch's own texts, and a number other
    // than 0 is on. The switch stands at 0.5 here, so the 0 for "abc" is a definite off and not
    // the current value kept.
    const Case cases[] = { { "YES", 1 }, { "Enabled", 1 }, { "1", 1 }, { "on", 1 }, { "long", 1 }, { "LONG", 1 }, { "No", 0 }, { "false", 0 }, { "0", 0 }, { "short", 0 }, { "abc", 0 }, { "7", 1 } };

    for (const auto& c : cases)
        EXPECT_EQ (p.getValueForText (c.text), c.value) << c.text;

    // an own text with a capital letter never matches the lower-cased input
    WendleParameterBool upper ({ "Upper", 1 }, false, nullptr, { "OFF", "ON" });
    EXPECT_EQ (upper.getValueForText ("ON"), 1.0f); // through the word "on"
    WendleParameterBool odd ({ "Odd", 1 }, false, nullptr, { "Dark", "Bright" });
    // No built-in word helps here, so even the text shown for the on state reads as off.
    EXPECT_EQ (odd.getValueForText ("Bright"), 0.0f);

    // Set to on, because a kept value of 1 cannot be mistaken for the 0 that unknown words give.
    p.setValue (1.0f);
    for (auto* t : { "nan", "inf", "-inf" })
        EXPECT_EQ (p.getValueForText (t), 1.0f) << t;
}

TEST (ParameterClasses, FloatClampsSnapsAndRefusesNonFiniteValues)
{
    WendleParameterFloat p ({ "Hi Cut", 1 }, 0.7f, nullptr, UnitKind::frequency, { 200.0f, 20000.0f });
    // get() answers in units and getDefaultValue() in the host's 0 to 1. The expected number fits
    // a logarithmic map: 200 x 100^0.7 is about 5023.8.
    EXPECT_NEAR (p.get(), 5023.8f, 0.1f);
    EXPECT_NEAR (p.getDefaultValue(), 0.7f, 1.0e-6f);

    p.setValue (1.5f);
    EXPECT_FLOAT_EQ (p.get(), 20000.0f);
    p.setValue (-0.2f);
    EXPECT_FLOAT_EQ (p.get(), 200.0f);

    // The parameter stands at its lower limit from the step before. Plus infinity must leave it
    // there rather than clamp to 20000, and the text for a non-finite value is that of the value
    // held.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        p.setValue (bad);
        EXPECT_FLOAT_EQ (p.get(), 200.0f);
        EXPECT_EQ (p.getText (bad, 100), "200Hz");
    }

    WendleParameterBool b ({ "Sync", 1 }, true, nullptr, { "off", "on" });
    b.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (b.getValue(), 1.0f);

    WendleParameterChoice c ({ "Mode", 1 }, 0.5f, nullptr, numbered (12));
    c.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (c.getIndex(), 6);
}

TEST (ParameterClasses, OwnTextsAndDefaultTexts)
{
    // without functions: as many decimals as the interval needs
    struct Case
    {
        float interval;
        float value;
        const char* text;
    };
    const Case cases[] = { { 0.0f, 0.25f, "0.2500000" }, { 1.0f, 3.0f, "3" }, { 0.5f, 2.5f, "2.5" }, { 0.25f, 0.75f, "0.75" } };

    for (const auto& c : cases)
    {
        WendleParameterFloat p ({ "Plain", 1 }, 0.0f, { 0.0f, 4.0f, c.interval }, nullptr, nullptr, nullptr, false);
        const float normalised = p.getNormalisableRange().convertTo0to1 (c.value);
        // A maximum length of 0 means no limit, which is why all seven decimals of "0.2500000"
        // come through; below, a length of 4 cuts "0.1250000" to "0.12".
        EXPECT_EQ (p.getText (normalised, 0), c.text) << "interval " << c.interval;
        EXPECT_NEAR (p.getValueForText (c.text), normalised, 1.0e-6f);
    }

    WendleParameterFloat cut ({ "Plain", 1 }, 0.0f, { 0.0f, 1.0f }, nullptr, nullptr, nullptr, true);
    EXPECT_EQ (cut.getText (0.125f, 4), "0.12");
    EXPECT_TRUE (cut.isMetaParameter());

    // own functions see the value in units and the normalised value as given
    float seenValue = -1, seenNormalised = -1;
    WendleParameterFloat own (
        { "Own", 1 }, 0.0f, { 10.0f, 20.0f },
        [&] (float v, float n, int) { seenValue = v; seenNormalised = n; return juce::String ("x"); },
        [] (const juce::String&) { return 15.0f; }, nullptr, false);
    EXPECT_EQ (own.getText (0.25f, 100), "x");
    // 0.25 of the way from 10 to 20 is 12.5. The other way, the text function answers in units, so
    // its 15 becomes 0.5.
    EXPECT_FLOAT_EQ (seenValue, 12.5f);
    EXPECT_FLOAT_EQ (seenNormalised, 0.25f);
    EXPECT_FLOAT_EQ (own.getValueForText ("anything"), 0.5f);
}

TEST (ParameterClasses, CallbacksSeeEveryChangeAndFloatsReportTheirDefaultTwice)
{
    CallLog log;
    WendleParameterFloat f ({ "Echo Volume", 1 }, 0.5f, log.callback(), UnitKind::percent, {});
    // Both calls come from the constructor, before anything has been set. The switch and the
    // choice below make none.
    ASSERT_EQ (log.calls.size(), 2u);
    EXPECT_EQ (log.calls[0], std::make_pair (juce::String ("Echo Volume"), 0.5f));
    EXPECT_EQ (log.calls[1], log.calls[0]);

    log.calls.clear();
    WendleParameterBool b ({ "Sync", 1 }, true, log.callback(), { "off", "on" });
    WendleParameterChoice c ({ "Mode", 1 }, 0.5f, log.callback(), numbered (12));
    EXPECT_TRUE (log.calls.empty());

    f.setValue (1.5f);
    b.setValue (0.2f);
    c.setValue (1.0f);
    ASSERT_EQ (log.calls.size(), 3u);
    // The float reports its value after clamping, 1.5 as 1, while the switch passes on 0.2
    // unsnapped.
    EXPECT_EQ (log.calls[0], std::make_pair (juce::String ("Echo Volume"), 1.0f));
    EXPECT_EQ (log.calls[1], std::make_pair (juce::String ("Sync"), 0.2f));
    EXPECT_EQ (log.calls[2], std::make_pair (juce::String ("Mode"), 1.0f));
}

TEST (ParameterClasses, SmoothedGainRampsLinearlyOverTenMillisecondsOnASine)
{
    constexpr double rate = 48000.0;
    // 0.01 s at 48000 samples per second. The buffer of 2048 samples is longer, so the settled
    // gain is checked as well as the ramp.
    constexpr int rampLength = 480;

    WendleParameterFloat gain ({ "Output Volume", 1 }, 0.5f, nullptr, UnitKind::gain, { 0.0f, 4.0f });
    gain.prepareSmoother (rate, 0.01);

    auto signal = tarsel2host::signals::sine (2, 2048, rate, 997.0, 0.25f);
    // applyGain writes in place, so the input is kept to compare against.
    auto original = signal;

    // the host moves the gain from 1 to 4; nothing moves until the audio thread
    // takes the value over at the start of its block
    gain.setValue (1.0f);
    EXPECT_FLOAT_EQ (gain.getSmoother().getCurrentValue(), 1.0f);
    EXPECT_FALSE (gain.getSmoother().isSmoothing());

    // Hands the new target to the smoother; without it applyGain would go on at gain 1.
    gain.updateSmoother();
    gain.applyGain (signal.getWritePointer (0), signal.getWritePointer (1), signal.getNumSamples());

    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        // The first sample already carries one step, 1 + 3/480 = 1.00625. Sample 478 has 3.99375,
        // and from sample 479 on the gain is exactly 4.
        const float expected = i < rampLength - 1 ? 1.0f + 3.0f * (float) (i + 1) / (float) rampLength : 4.0f;

        // Both channels must get the same gain at the same sample, so the ramp advances once per
        // sample and not once per channel.
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_NEAR (signal.getSample (ch, i), original.getSample (ch, i) * expected, 2.0e-5f) << "sample " << i;
    }
}
