// The parameters as a host sees them through the built VST3. The table below is
// written out on its own, not taken from the product's table: saved projects
// and automation depend on the host order, so any change to it fails here.

#include "support/ChainHelpers.h"
#include "support/Plugins.h"
#include "tools/host/TestSignals.h"

#include <functional>

namespace
{
constexpr int continuous = 0x7fffffff;
// Head texts depend on which heads the current Mode enables.
constexpr const char* headOff = "- - -";

struct HostRow
{
    const char* name;
    float defaultValue;
    const char* text;
    int numSteps;
};

const HostRow hostRows[] = {
    { "Repeat Rate Global", 0.5f,  "50%", continuous },
    { "Repeat Rate Head 1", 0.5f,  "117", continuous },
    { "Repeat Rate Head 2", 0.5f,  "227", continuous },
    { "Repeat Rate Head 3", 0.5f,  "337", continuous },
    { "Sync",               0.0f,  "off", 2 },
    { "Intensity",          0.3f,  "30%", continuous },
    { "Echo Volume",        0.5f,  "50%", continuous },
    { "Mode",               6.0f / 11.0f, "H3 + Reverb", 12 },
    { "Wow Flutter",        0.1f,  "10%", continuous },
    { "Tape Type",          0.0f,  "RT", 3 },
    { "Tape Touch",         0.0f,  "off", 2 },
    { "Drop Out",           0.0f,  "off", 2 },
    { "Pre Emphasis",       0.0f,  "0.0dB", continuous },
    { "Bass",               0.5f,  "0.0", continuous },
    { "Treble",             0.5f,  "0.0", continuous },
    { "Reverb Volume",      0.1f,  "10%", continuous },
    { "Reverb Decay",       1.0f,  "long", 2 },
    { "Reverb Type",        0.0f,  "dark", 2 },
    { "Noise",              0.1f,  "10%", continuous },
    { "Noise Envelope",     0.0f,  "off", 2 },
    { "Input Volume",       0.5f,  "0.0 dB", continuous },
    { "Output Volume",      0.5f,  "0.0 dB", continuous },
    { "Wet Only",           0.0f,  "off", 2 },
    { "Send",               1.0f,  "echo", 2 },
    { "Bypass",             1.0f,  "on", 2 },
    { "Volume Head 1",      0.5f,  "0.0 dB", continuous },
    { "Volume Head 2",      0.5f,  "0.0 dB", continuous },
    { "Volume Head 3",      0.5f,  "0.0 dB", continuous },
    { "Pan Head 1",         0.5f,  "Center", continuous },
    { "Pan Head 2",         0.5f,  "Center", continuous },
    { "Pan Head 3",         0.5f,  "Center", continuous },
    { "LowCut",             0.0f,  "20Hz", continuous },
    { "HiCut",              0.7f,  "5.0kHz", continuous },
    { "Drops",              0.2f,  "20%", continuous },
    { "Rate Ballistic",     0.5f,  "Rate Ballistic: 2.00s", continuous },
    { "Variable Speed",     0.5f,  "Variable Speed: off", continuous },
    { "Soft Clip",          0.0f,  "off", 2 },
    { "EQtoReverb",         0.0f,  "off", 2 },
    { "HQ",                 0.0f,  "off", 2 },
    { "Mono Sum",           0.0f,  "off", 2 },
    { "Stereo",             0.0f,  "off", 2 },
    { "Stereo Delay",       0.32f, "16ms", continuous },
    { "Noise Tone",         0.5f,  "0%", continuous },
    { "PreAmp",             1.0f,  "on", 2 },
    { "Meter Gain",         0.5f,  "50%", continuous },
    { "Oversample",         0.0f,  "OFF", 5 },
    { "Mix",                1.0f,  "100%", continuous },
};

/** Turns the host's message loop until the condition holds or the time is up. */
bool waitFor (const std::function<bool()>& condition, int milliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}
} // namespace

TEST (ParameterHost, HostSeesTheFortySevenParametersInOrder)
{
    auto hosted = testsupport::loadVst3();
    ASSERT_NE (hosted, nullptr);

    const auto& parameters = hosted->instance().getParameters();
    constexpr int numRows = (int) std::size (hostRows);
    static_assert (numRows == 47);

    // the VST3 wrapper adds its own bypass at the end, since ours means "effect on"
    ASSERT_EQ (parameters.size(), numRows + 1);
    EXPECT_EQ (parameters[numRows]->getName (128), "Bypass");
    EXPECT_EQ (parameters[numRows]->getDefaultValue(), 0.0f);

    for (int i = 0; i < numRows; ++i)
    {
        const auto& row = hostRows[i];
        auto* p = parameters[i];
        const auto where = juce::String (i) + " " + row.name;

        EXPECT_EQ (p->getParameterIndex(), i) << where;
        EXPECT_EQ (p->getName (128), row.name) << where;
        EXPECT_NEAR (p->getDefaultValue(), row.defaultValue, 1.0e-6f) << where;
        EXPECT_NEAR (p->getValue(), row.defaultValue, 1.0e-6f) << where;
        EXPECT_EQ (p->getNumSteps(), row.numSteps) << where;
        EXPECT_TRUE (p->isAutomatable()) << where;

        const auto shown = p->getCurrentValueAsText();

        if (juce::String (row.name).startsWith ("Repeat Rate Head"))
            EXPECT_TRUE (shown == row.text || shown == headOff) << where << ": " << shown;
        else
            EXPECT_EQ (shown, row.text) << where;

        // the typed form of the shown text lands on the default again (Stereo
        // Delay's typed rule follows the delay time, not its text)
        if (shown != headOff && i != 41)
            EXPECT_NEAR (p->getValueForText (shown), row.defaultValue, 2.0e-3f) << where << ": " << shown;
    }
}

TEST (ParameterHost, HostChangesReachTheProcessor)
{
    auto hosted = testsupport::loadVst3();
    ASSERT_NE (hosted, nullptr);

    auto* sync = hosted->findParameter ("Sync");
    auto* global = hosted->findParameter ("Repeat Rate Global");
    auto* mode = hosted->findParameter ("Mode");
    ASSERT_TRUE (sync != nullptr && global != nullptr && mode != nullptr);

    // the global rate's text reads the processor's Sync value
    EXPECT_EQ (global->getText (0.5f, 128), "50%");
    tarsel2host::HostedPlugin::setNormalised (*sync, 1.0f);
    EXPECT_TRUE (waitFor ([&] { return global->getText (0.5f, 128) == "1/8"; })) << global->getText (0.5f, 128);

    // typed texts go through the processor's own parsers
    EXPECT_EQ (hosted->setParameterFromText ("Mode=H1 + H2 + H3 + Reverb"), "");
    EXPECT_EQ (mode->getCurrentValueAsText(), "H1 + H2 + H3 + Reverb");
    EXPECT_EQ (hosted->setParameterFromText ("HiCut=2.5 kHz"), "");
    EXPECT_EQ (hosted->findParameter ("HiCut")->getCurrentValueAsText(), "2.5kHz");

    // and the processor keeps running on the values it was given
    auto audio = tarsel2host::signals::sine (2, 4096, 48000.0, 440.0);
    hosted->process (audio);
    EXPECT_TRUE (tarsel2host::signals::measure (audio).finite);
}

TEST (ParameterHost, HostReadsTheHeadsAfterALinkedMove)
{
    auto hosted = testsupport::loadVst3();
    ASSERT_NE (hosted, nullptr);

    auto* global = hosted->findParameter ("Repeat Rate Global");
    juce::AudioProcessorParameter* heads[] = { hosted->findParameter ("Repeat Rate Head 1"),
                                               hosted->findParameter ("Repeat Rate Head 2"),
                                               hosted->findParameter ("Repeat Rate Head 3") };
    ASSERT_TRUE (global != nullptr && heads[0] != nullptr && heads[1] != nullptr && heads[2] != nullptr);

    auto headsAt = [&] (float a, float b, float c)
    {
        return std::abs (heads[0]->getValue() - a) < 1.0e-5f && std::abs (heads[1]->getValue() - b) < 1.0e-5f
            && std::abs (heads[2]->getValue() - c) < 1.0e-5f;
    };

    // Sync off: the global rate moves all three heads, and the host hears of it
    tarsel2host::HostedPlugin::setNormalised (*global, 0.3f);
    EXPECT_TRUE (waitFor ([&] { return headsAt (0.3f, 0.3f, 0.3f); }))
        << heads[0]->getValue() << " " << heads[1]->getValue() << " " << heads[2]->getValue();

    // JUCE's host hands the reported values back to the plug-in; the next moves
    // come after that, as a user's would
    chaintest::letTheHostHandReportedValuesBack();

    // Sync on: spread the heads, then move the global rate; the host follows the link
    tarsel2host::HostedPlugin::setNormalised (*hosted->findParameter ("Sync"), 1.0f);
    tarsel2host::HostedPlugin::setNormalised (*heads[1], 0.4f);
    tarsel2host::HostedPlugin::setNormalised (*heads[2], 0.6f);
    tarsel2host::HostedPlugin::setNormalised (*global, 0.5f);
    EXPECT_TRUE (waitFor ([&] { return headsAt (0.5f, 0.6f, 0.8f); }))
        << heads[0]->getValue() << " " << heads[1]->getValue() << " " << heads[2]->getValue();

    // the texts the host shows for the heads follow too
    EXPECT_EQ (heads[2]->getCurrentValueAsText(), heads[2]->getText (0.8f, 128));
}
