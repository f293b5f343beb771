// Every deliverable (VST3, VST 2.4, CLAP) through the host that speaks its
// format: the same processor must look and sound the same behind each entry.
// The VST3 is the reference the other two are held against.

#include "support/AllocationCounter.h"
#include "support/DocumentsRoot.h"
#include "support/Plugins.h"
#include "tools/host/ClapPluginInstance.h"
#include "tools/host/TestSignals.h"

#include "ProductInfo.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using tarsel2host::HostedPlugin;
using testsupport::Format;

namespace
{
/** The processor's own parameter count, asked of a processor made in-process. */
int processorParameterCount()
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    return processor->getParameters().size();
}

int processorLatency (double rate, int block)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);
    const int latency = processor->getLatencySamples();
    processor->releaseResources();
    return latency;
}

/** Sets parameter index of hosted to the value that the VST3 gets as
    normalised vst3Value. VST2 and VST3 share JUCE's normalisation. The CLAP
    host's values are linear in the parameter's plain range (steps for choices
    and switches), so it gets the same plain value, as the processor's own
    parameter (local, made in-process) reads vst3Value. */
void setLikeVst3 (Format format, HostedPlugin& hosted, int index, juce::AudioProcessor& local, float vst3Value)
{
    auto* p = hosted.instance().getParameters()[index];
    ASSERT_NE (p, nullptr);

    if (format != Format::clap)
    {
        HostedPlugin::setNormalised (*p, vst3Value);
        return;
    }

    auto* own = dynamic_cast<juce::RangedAudioParameter*> (local.getParameters()[index]);
    ASSERT_NE (own, nullptr);
    const auto& range = own->getNormalisableRange();
    const int steps = own->getNumSteps();

    if ((own->isDiscrete() || own->isBoolean()) && steps > 1)
        HostedPlugin::setNormalised (*p, std::round (vst3Value * (float) (steps - 1)) / (float) (steps - 1));
    else
        HostedPlugin::setNormalised (*p, (own->convertFrom0to1 (vst3Value) - range.start) / (range.end - range.start));
}

/** Renders the same seeded noise through hosted in blocks of its prepared size. */
juce::AudioBuffer<float> renderNoise (HostedPlugin& hosted, int numSamples)
{
    auto audio = tarsel2host::signals::noise (2, numSamples, 1234);
    hosted.process (audio);
    return audio;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start = 0, int end = -1)
{
    float worst = 0.0f;
    const int stop = end < 0 ? a.getNumSamples() : end;

    for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = start; i < stop; ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

    return worst;
}

// Same compiled processor, same input, same settings: the formats may differ
// only by rounding in the value conversions, far below anything audible.
constexpr float sameOutputBound = 1.0e-4f; // -80 dBFS

class FormatTest : public testing::TestWithParam<Format>
{
protected:
    testsupport::ScopedDocumentsRoot documents;
    std::unique_ptr<juce::AudioProcessor> local { createPluginFilter() };
};

juce::String formatName (const testing::TestParamInfo<Format>& info) { return testsupport::nameOf (info.param); }
} // namespace

//==============================================================================
TEST_P (FormatTest, ReportsItsIdentity)
{
    auto hosted = testsupport::load (GetParam());
    ASSERT_NE (hosted, nullptr);

    const auto& d = hosted->description();
    EXPECT_EQ (d.name, "Tarsel 2");
    EXPECT_EQ (d.manufacturerName, "Morvane");
    EXPECT_TRUE (d.version.startsWith ("2.2.0")) << d.version; // JUCE's VST 2 hosting shows "2.2.0.0"
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (hosted->instance().getName(), "Tarsel 2");
    EXPECT_FALSE (hosted->instance().acceptsMidi());
    EXPECT_TRUE (hosted->instance().hasEditor());

    switch (GetParam())
    {
        case Format::vst3:
            EXPECT_EQ (d.pluginFormatName, "VST3");
            EXPECT_EQ (d.category, "Fx|Delay|Reverb");
            break;
        case Format::vst2:
            EXPECT_EQ (d.pluginFormatName, "VST");
            EXPECT_EQ (d.category, "Effect");
            break;
        case Format::clap:
            EXPECT_EQ (d.pluginFormatName, "CLAP");
            for (auto* feature : { "audio-effect", "delay", "reverb" })
                EXPECT_TRUE (juce::StringArray::fromTokens (d.category, "|", {}).contains (feature)) << feature;
            break;
    }
}

// The suite tests the plug-in that ships: the news address it carries is the
// maker's (the tests point it elsewhere at run time, never at build time).
TEST_P (FormatTest, CarriesTheMakersNewsAddressAndNoTestAddress)
{
    const juce::URL address (ProductInfo::newsAddress);
    EXPECT_TRUE (address.toString (false).startsWith ("https://")) << ProductInfo::newsAddress;
    for (const auto* loopback : { "127.0.0.1", "localhost", "[::1]" })
        EXPECT_NE (address.getDomain(), juce::String (loopback)) << ProductInfo::newsAddress;

    auto library = testsupport::pluginFile (GetParam());
    if (library.isDirectory())
        library = juce::File (TARSEL2_VST3_BINARY_DIR).findChildFiles (juce::File::findFiles, false, "*.so").getFirst();

    juce::MemoryBlock bytes;
    ASSERT_TRUE (library.loadFileAsData (bytes)) << library.getFullPathName();
    const std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    EXPECT_NE (text.find (ProductInfo::newsAddress), std::string_view::npos) << library.getFullPathName();
    EXPECT_EQ (text.find (testsupport::closedNewsAddress), std::string_view::npos) << library.getFullPathName();
    EXPECT_EQ (text.find ("http://127.0.0.1"), std::string_view::npos) << library.getFullPathName();
}

TEST_P (FormatTest, AcceptsExactlyTheBusRuleLayouts)
{
    auto hosted = testsupport::load (GetParam());
    ASSERT_NE (hosted, nullptr);

    struct Case
    {
        int in, out;
        bool accepted;
    };
    const Case cases[] = { { 1, 1, true }, { 1, 2, true }, { 2, 2, true }, { 2, 1, false } };

    for (const auto& c : cases)
    {
        const auto where = juce::String (c.in) + " in, " + juce::String (c.out) + " out";

        // JUCE's VST 2 hosting grants any layout within the plug-in's channel
        // counts without asking it; the plug-in's own refusal is checked at its
        // entry (Vst2Entry.RefusesLayoutsOutsideTheBusRule).
        if (GetParam() == Format::vst2 && ! c.accepted)
            continue;

        EXPECT_EQ (hosted->setChannelLayout (c.in, c.out), c.accepted) << where;

        if (! c.accepted)
            continue;

        EXPECT_EQ (hosted->getNumInputs(), c.in) << where;
        EXPECT_EQ (hosted->getNumOutputs(), c.out) << where;

        // The layout really carries audio: a sine in comes out on every output.
        auto audio = tarsel2host::signals::sine (2, 4096, hosted->getSampleRate(), 440.0);
        if (c.in == 1)
            audio.clear (1, 0, audio.getNumSamples());
        hosted->process (audio);

        for (int ch = 0; ch < c.out; ++ch)
            EXPECT_GT (tarsel2host::signals::measure (juce::AudioBuffer<float> (audio.getArrayOfWritePointers() + ch, 1, 4096)).rms, 0.01f)
                << where << ", output " << ch;
    }
}

TEST_P (FormatTest, ShowsTheProcessorsParametersWithTheirOwnTexts)
{
    const int count = processorParameterCount();
    EXPECT_EQ (count, 47);

    auto reference = testsupport::load (Format::vst3);
    auto hosted = testsupport::load (GetParam());
    ASSERT_TRUE (reference != nullptr && hosted != nullptr);

    const auto& parameters = hosted->instance().getParameters();
    // JUCE's VST3 wrapper appends its own host bypass after the processor's own.
    ASSERT_EQ (parameters.size(), count + (GetParam() == Format::vst3 ? 1 : 0));

    const float values[] = { 0.0f, 0.1f, 0.37f, 0.5f, 0.81f, 1.0f };

    for (int i = 0; i < count; ++i)
    {
        auto* expected = reference->instance().getParameters()[i];
        auto* p = parameters[i];
        const auto where = "parameter " + juce::String (i) + " (" + expected->getName (64) + ")";

        EXPECT_EQ (p->getName (64), expected->getName (64)) << where;
        EXPECT_EQ (p->isAutomatable(), expected->isAutomatable()) << where;

        for (float v : values)
        {
            const auto text = expected->getText (v, 128);

            if (GetParam() == Format::vst2)
            {
                // VST 2 shows only the current value's text.
                HostedPlugin::setNormalised (*p, v);
                EXPECT_EQ (p->getCurrentValueAsText(), text) << where << " at " << v;
            }
            else
            {
                // A text typed into the host goes through the format's own
                // text-to-value and back to the same text as in the VST3.
                EXPECT_EQ (p->getText (p->getValueForText (text), 128),
                           expected->getText (expected->getValueForText (text), 128))
                    << where << " at " << v;
            }
        }

        if (GetParam() != Format::vst2)
        {
            EXPECT_EQ (p->getText (p->getDefaultValue(), 128), expected->getText (expected->getDefaultValue(), 128)) << where;
        }
    }
}

TEST_P (FormatTest, SeededRenderMatchesTheVst3)
{
    auto reference = testsupport::load (Format::vst3);
    auto hosted = testsupport::load (GetParam());
    ASSERT_TRUE (reference != nullptr && hosted != nullptr);

    // The same seeded settings on every parameter, through each format's own door.
    const int count = processorParameterCount();
    juce::Random random (77);

    for (int i = 0; i < count; ++i)
    {
        auto* p = reference->instance().getParameters()[i];
        const int steps = p->getNumSteps();
        float v = random.nextFloat();

        if (p->isDiscrete() && steps > 1 && steps < 1000)
            v = static_cast<float> (random.nextInt (steps)) / static_cast<float> (steps - 1);

        HostedPlugin::setNormalised (*p, v);
        setLikeVst3 (GetParam(), *hosted, i, *local, v);
    }

    for (int i = 0; i < count; ++i)
        EXPECT_EQ (hosted->instance().getParameters()[i]->getCurrentValueAsText(),
                   reference->instance().getParameters()[i]->getCurrentValueAsText())
            << "parameter " << i;

    const auto expected = renderNoise (*reference, 48000);
    const auto got = renderNoise (*hosted, 48000);

    EXPECT_TRUE (tarsel2host::signals::measure (got).finite);
    EXPECT_LE (maxDifference (got, expected), sameOutputBound);
}

TEST_P (FormatTest, ReportsTheProcessorsLatency)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        auto hosted = testsupport::load (GetParam(), rate, 256);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->instance().getLatencySamples(), processorLatency (rate, 256)) << rate;
    }
}

TEST_P (FormatTest, StateSavedInOneInstanceLoadsInAnother)
{
    const int count = processorParameterCount();
    juce::MemoryBlock state;
    juce::StringArray texts;

    {
        auto first = testsupport::load (GetParam());
        ASSERT_NE (first, nullptr);
        juce::Random random (5);

        for (int i = 0; i < count; ++i)
            HostedPlugin::setNormalised (*first->instance().getParameters()[i], random.nextFloat());

        // read after a block: a CLAP host hands its values over with the next
        // block, and linked parameters (the head rates) move together
        renderNoise (*first, 512);

        for (int i = 0; i < count; ++i)
            texts.add (first->instance().getParameters()[i]->getCurrentValueAsText());

        state = first->getState();
    }

    ASSERT_GT (state.getSize(), 0u);

    auto second = testsupport::load (GetParam());
    ASSERT_NE (second, nullptr);
    second->setState (state);
    // as above: the head rates read "- - -" for heads that the Mode leaves off,
    // and the Mode reaches the echo with the next block
    renderNoise (*second, 512);

    for (int i = 0; i < count; ++i)
        EXPECT_EQ (second->instance().getParameters()[i]->getCurrentValueAsText(), texts[i]) << "parameter " << i;
}

TEST_P (FormatTest, HostAutomationReachesTheSound)
{
    // Each of these changes what comes out, and must change it through every
    // format exactly as through the VST3: a gain, the mix, the effect's own
    // bypass, a switch, a choice, and a frequency on its own range map.
    // clang-format off
    const std::pair<const char*, float> automated[] = {
        { "Output Volume", 0.25f },        // -12 dB
        { "Mix", 0.0f },                   // dry only
        { "Bypass", 0.0f },                // the effect off
        { "Wet Only", 1.0f },
        { "Mode", 4.0f / 11.0f },          // "H1 + Reverb"
        { "HiCut", 0.2f },                 // about 500 Hz
    };
    // clang-format on
    constexpr float audible = 1.0e-3f;

    // Instances differ in the noise bed and the tape's random movements (wow,
    // drops, the speed's glide), and in whether the housekeeping timer applied
    // some of the values before the first block: those are silenced, and every
    // instance is prepared again once its values are in (a CLAP plug-in gets
    // them through a flush first).
    const auto applyNow = [] (HostedPlugin& hosted) {
        if (auto* clap = dynamic_cast<tarsel2host::ClapPluginInstance*> (&hosted.instance()))
            clap->flushPendingEvents();

        hosted.prepare (hosted.getSampleRate(), hosted.getBlockSize());
    };

    const auto loadQuiet = [&] (Format format) {
        auto hosted = testsupport::load (format);

        if (hosted != nullptr)
        {
            for (auto* name : { "Noise", "Wow Flutter", "Drops", "Rate Ballistic" })
                setLikeVst3 (format, *hosted, hosted->findParameter (name)->getParameterIndex(), *local, 0.0f);

            applyNow (*hosted);
        }

        return hosted;
    };

    auto reference = loadQuiet (Format::vst3);
    ASSERT_NE (reference, nullptr);
    const auto untouched = renderNoise (*reference, 24000);

    for (const auto& [name, value] : automated)
    {
        auto vst3 = loadQuiet (Format::vst3);
        auto hosted = loadQuiet (GetParam());
        ASSERT_TRUE (vst3 != nullptr && hosted != nullptr);

        auto* p = vst3->findParameter (name);
        ASSERT_NE (p, nullptr) << name;
        const int index = p->getParameterIndex();

        HostedPlugin::setNormalised (*p, value);
        setLikeVst3 (GetParam(), *hosted, index, *local, value);
        applyNow (*vst3);
        applyNow (*hosted);

        const auto expected = renderNoise (*vst3, 24000);
        const auto got = renderNoise (*hosted, 24000);
        EXPECT_GT (maxDifference (expected, untouched), audible) << name << " does not act on the sound";
        EXPECT_GT (maxDifference (got, untouched), audible) << name;
        EXPECT_LE (maxDifference (got, expected), sameOutputBound) << name;

        if (GetParam() == Format::clap)
        {
            // A CLAP event lands at its sample: nothing changes before it. (One
            // block of the whole length: the wrapper splits it at the event.)
            auto fresh = loadQuiet (Format::clap);
            ASSERT_NE (fresh, nullptr);
            auto* clap = dynamic_cast<tarsel2host::ClapPluginInstance*> (&fresh->instance());
            ASSERT_NE (clap, nullptr);

            auto own = dynamic_cast<juce::RangedAudioParameter*> (local->getParameters()[index]);
            ASSERT_NE (own, nullptr);
            clap->queueRawParameterEvent (256, (clap_id) index, own->convertFrom0to1 (value));

            auto audio = tarsel2host::signals::noise (2, 24000, 1234);
            fresh->processBlock (audio);
            EXPECT_LE (maxDifference (audio, untouched, 0, 256), sameOutputBound) << name;
            EXPECT_GT (maxDifference (audio, untouched, 256, 24000), audible) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Deliverables, FormatTest, testing::Values (Format::vst3, Format::vst2, Format::clap),
                          [] (const auto& testInfo) { return formatName (testInfo).toStdString(); });
