// The parameters as a host sees them through the built VST3. The table below is
// written out on its own, not taken from the product's table: saved projects
// and automation depend on the host order, so any change to it fails here.

#include "support/ChainHelpers.h"
#include "support/Plugins.h"
#include "tools/host/TestSignals.h"

#include <functional>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr int continuous = 0x7fffffff;
// Head texts depend on which heads the current Mode enables.
constexpr const char* headOff = "- - -";

/** What hosts store of a parameter: its place, its name, its identifier (the
    name without blanks: state attributes, CLAP and VST3 derive from it), the
    VST3 parameter id that automation in saved sessions refers to, and its
    default, text and steps. */
struct HostRow
{
    const char* name;
    const char* id;
    unsigned vst3Id;
    float defaultValue;
    const char* text;
    int numSteps;
};

// clang-format off
const HostRow hostRows[] = {
    { "Repeat Rate Global", "RepeatRateGlobal", 1586781374u, 0.5f,         "50%",                   continuous },
    { "Repeat Rate Head 1", "RepeatRateHead1",  1714456022u, 0.5f,         "117",                   continuous },
    { "Repeat Rate Head 2", "RepeatRateHead2",  1714456023u, 0.5f,         "227",                   continuous },
    { "Repeat Rate Head 3", "RepeatRateHead3",  1714456024u, 0.5f,         "337",                   continuous },
    { "Sync",               "Sync",             2592443u,    0.0f,         "off",                   2 },
    { "Intensity",          "Intensity",        355809299u,  0.3f,         "30%",                   continuous },
    { "Echo Volume",        "EchoVolume",       1788881343u, 0.5f,         "50%",                   continuous },
    { "Mode",               "Mode",             2403779u,    6.0f / 11.0f, "H3 + Reverb",           12 },
    { "Wow Flutter",        "WowFlutter",       1312046749u, 0.1f,         "10%",                   continuous },
    { "Tape Type",          "TapeType",         1710570396u, 0.0f,         "RT",                    3 },
    { "Tape Touch",         "TapeTouch",        1487781661u, 0.0f,         "off",                   2 },
    { "Drop Out",           "DropOut",          1442874815u, 0.0f,         "off",                   2 },
    { "Pre Emphasis",       "PreEmphasis",      434798879u,  0.0f,         "0.0dB",                 continuous },
    { "Bass",               "Bass",             2063103u,    0.5f,         "0.0",                   continuous },
    { "Treble",             "Treble",           365752948u,  0.5f,         "0.0",                   continuous },
    { "Reverb Volume",      "ReverbVolume",     1769204652u, 0.1f,         "10%",                   continuous },
    { "Reverb Decay",       "ReverbDecay",      525056232u,  1.0f,         "long",                  2 },
    { "Reverb Type",        "ReverbType",       1195085900u, 0.0f,         "dark",                  2 },
    { "Noise",              "Noise",            75446010u,   0.1f,         "10%",                   continuous },
    { "Noise Envelope",     "NoiseEnvelope",    1501171946u, 0.0f,         "off",                   2 },
    { "Input Volume",       "InputVolume",      1442992996u, 0.5f,         "0.0 dB",                continuous },
    { "Output Volume",      "OutputVolume",     115063707u,  0.5f,         "0.0 dB",                continuous },
    { "Wet Only",           "WetOnly",          757060626u,  0.0f,         "off",                   2 },
    { "Send",               "Send",             2573224u,    1.0f,         "echo",                  2 },
    { "Bypass",             "Bypass",           2004703496u, 1.0f,         "on",                    2 },
    { "Volume Head 1",      "VolumeHead1",      771432247u,  0.5f,         "0.0 dB",                continuous },
    { "Volume Head 2",      "VolumeHead2",      771432248u,  0.5f,         "0.0 dB",                continuous },
    { "Volume Head 3",      "VolumeHead3",      771432249u,  0.5f,         "0.0 dB",                continuous },
    { "Pan Head 1",         "PanHead1",         1098222548u, 0.5f,         "Center",                continuous },
    { "Pan Head 2",         "PanHead2",         1098222549u, 0.5f,         "Center",                continuous },
    { "Pan Head 3",         "PanHead3",         1098222550u, 0.5f,         "Center",                continuous },
    { "LowCut",             "LowCut",           134455918u,  0.0f,         "20Hz",                  continuous },
    { "HiCut",              "HiCut",            69689697u,   0.7f,         "5.0kHz",                continuous },
    { "Drops",              "Drops",            66305860u,   0.2f,         "20%",                   continuous },
    { "Rate Ballistic",     "RateBallistic",    1313016677u, 0.5f,         "Rate Ballistic: 2.00s", continuous },
    { "Variable Speed",     "VariableSpeed",    2125241099u, 0.5f,         "Variable Speed: off",   continuous },
    { "Soft Clip",          "SoftClip",         1382435514u, 0.0f,         "off",                   2 },
    { "EQtoReverb",         "EQtoReverb",       1426225369u, 0.0f,         "off",                   2 },
    { "HQ",                 "HQ",               2313u,       0.0f,         "off",                   2 },
    { "Mono Sum",           "MonoSum",          753636424u,  0.0f,         "off",                   2 },
    { "Stereo",             "Stereo",           338986008u,  0.0f,         "off",                   2 },
    { "Stereo Delay",       "StereoDelay",      1491080267u, 0.32f,        "16ms",                  continuous },
    { "Noise Tone",         "NoiseTone",        870254476u,  0.5f,         "0%",                    continuous },
    { "PreAmp",             "PreAmp",           251204673u,  1.0f,         "on",                    2 },
    { "Meter Gain",         "MeterGain",        1065393800u, 0.5f,         "50%",                   continuous },
    { "Oversample",         "Oversample",       240754590u,  0.0f,         "OFF",                   5 },
    { "Mix",                "Mix",              77372u,      1.0f,         "100%",                  continuous },
};
// clang-format on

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
        if (auto* hostedParameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            EXPECT_EQ (hostedParameter->getParameterID(), juce::String (row.vst3Id)) << where;
        else
            ADD_FAILURE() << where << ": the host sees no parameter id";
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
        {
            EXPECT_NEAR (p->getValueForText (shown), row.defaultValue, 2.0e-3f) << where << ": " << shown;
        }
    }
}

TEST (ParameterHost, ParameterIdentifiersNeverChange)
{
    // The identifiers name the state's attributes and give the formats their
    // parameter ids; the processor made here holds them in host order.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (hostRows));

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr) << i;
        EXPECT_EQ (ranged->getParameterID(), hostRows[i].id) << i;
        EXPECT_EQ (ranged->getName (128), hostRows[i].name) << i;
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

    auto headsAt = [&] (float a, float b, float c) {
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
