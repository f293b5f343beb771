// The whole effect through the built VST3, loaded by JUCE's hosting code as a
// host loads it: echo timing, the Mode table, latency on every path, block-size
// invariance, hostile automation and the bypass crossfade.

#include "support/AllocationCounter.h"
#include "support/ChainHelpers.h"
#include "support/DocumentsRoot.h"
#include "support/Plugins.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace chaintest;
using tarsel2host::signals::measure;

namespace
{
constexpr int oversampleOff = 0, oversample4x = 2, oversample16x = 4;

/** Head h's time in seconds at a repeat rate v with Sync off and no speed offset. */
double headTime (int head, float v)
{
    const double minimum[] = { 0.06, 0.115, 0.175 };
    const double maximum[] = { 0.175, 0.34, 0.5 };
    return minimum[head] + (maximum[head] - minimum[head]) * (1.0 - v);
}

juce::AudioBuffer<float> impulseAfter (int preRoll, int length)
{
    return tarsel2host::signals::impulse (2, preRoll + length, preRoll, 0.5f);
}

/** The latency that a processor made in this process reports for the same
    settings: what the hosted one must come to tell its host. */
int processorLatency (double rate, int block, const std::function<void (juce::AudioProcessor&)>& configure)
{
    std::unique_ptr<juce::AudioProcessor> local (createPluginFilter());
    configure (*local);
    local->setRateAndBufferSizeDetails (rate, block);
    local->prepareToPlay (rate, block);
    return local->getLatencySamples();
}
} // namespace

TEST (SignalChain, EchoArrivesAtHeadTimeForEveryRateAndOversampling)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int os : { oversampleOff, oversample4x, oversample16x })
        {
            auto plugin = testsupport::loadVst3 (rate, 512);
            ASSERT_NE (plugin, nullptr);
            auto& p = plugin->instance();
            echoOnly (p, 0);
            set (p, "Repeat Rate Head 1", 0.5f);
            setOversample (p, os);
            plugin->prepare (rate, 512);

            const int latency = settledLatency (p, processorLatency (rate, 512, [&] (juce::AudioProcessor& local) {
                                                    echoOnly (local, 0);
                                                    setOversample (local, os);
                                                }));
            const int preRoll = (int) (0.05 * rate);
            auto audio = impulseAfter (preRoll, (int) (0.25 * rate));
            plugin->process (audio);

            const int expected = preRoll + latency + (int) std::lround (headTime (0, 0.5f) * rate);
            const int window = (int) (0.02 * rate);
            const int arrival = onsetIndex (audio, 0, expected - window, expected + window, 0.01f);

            // Two samples, and the record path's band limit: its filters stop at
            // 22 kHz whatever the rate, so their delay is fixed in time, about
            // 16 us, which is 3 samples at 192 kHz.
            EXPECT_NEAR (arrival, expected, 2.0 + 16.0e-6 * rate) << rate << " Hz, oversample choice " << os << ", latency " << latency;
            // nothing before the echo: the dry impulse is gone with Wet Only
            EXPECT_LT (peakIn (audio, 0, 0, expected - window), 1.0e-4f);
        }
}

TEST (SignalChain, ModesChooseTheirHeadsAndTheReverb)
{
    constexpr double rate = 48000.0;
    struct Row
    {
        bool heads[3];
        bool reverb;
    };
    // clang-format off
    const Row table[12] = {
        { { 1, 0, 0 }, 0 }, { { 0, 1, 0 }, 0 }, { { 0, 0, 1 }, 0 }, { { 0, 1, 1 }, 0 },
        { { 1, 0, 0 }, 1 }, { { 0, 1, 0 }, 1 }, { { 0, 0, 1 }, 1 }, { { 1, 1, 0 }, 1 },
        { { 0, 1, 1 }, 1 }, { { 1, 0, 1 }, 1 }, { { 1, 1, 1 }, 1 }, { { 0, 0, 0 }, 1 },
    };
    // clang-format on

    auto plugin = testsupport::loadVst3 (rate, 512);
    ASSERT_NE (plugin, nullptr);

    for (int mode = 0; mode < 12; ++mode)
    {
        auto& p = plugin->instance();
        echoOnly (p, mode);
        set (p, "Reverb Volume", 1.0f);
        plugin->prepare (rate, 512);
        p.reset();

        // let the last mode's echoes and reverb die out, then a fresh impulse
        auto settle = tarsel2host::signals::silence (2, (int) (0.6 * rate));
        plugin->process (settle);
        auto audio = impulseAfter (0, (int) (0.45 * rate));
        plugin->process (audio);

        const bool reverbSounds = rms (audio, 0, (int) (0.005 * rate), (int) (0.05 * rate)) > 1.0e-4;
        EXPECT_EQ (reverbSounds, table[mode].reverb) << "mode " << mode;

        for (int h = 0; h < 3; ++h)
        {
            const int at = (int) (headTime (h, 0.5f) * rate);
            const float echo = peakIn (audio, 0, at - (int) (0.003 * rate), at + (int) (0.003 * rate));
            EXPECT_EQ (echo > 0.05f, table[mode].heads[h]) << "mode " << mode << ", head " << (h + 1) << ": " << echo;
        }
    }
}

TEST (SignalChain, RepeatsDecayByTheModeLoopGain)
{
    // A 1 kHz burst sits where the record path is flat; with one head sounding,
    // each repeat is the last one times intensity x the Mode's feedback scale x
    // the tape's record gain and saturation slope x the head's pan gain.
    constexpr double rate = 48000.0;
    struct Case
    {
        int mode;
        float scale;
        int head;
        const char* silentHeads[2];
    };
    // clang-format off
    const Case cases[] = {
        { 0, 1.266f, 0, { nullptr, nullptr } },
        { 3, 0.646f, 1, { "Volume Head 3", nullptr } },
        { 10, 0.4f, 0, { "Volume Head 2", "Volume Head 3" } },
    };
    // clang-format on

    const float intensity = 0.6f;
    double loopGainPerScale[3] {};

    for (size_t c = 0; c < 3; ++c)
    {
        auto plugin = testsupport::loadVst3 (rate, 512);
        ASSERT_NE (plugin, nullptr);
        auto& p = plugin->instance();
        echoOnly (p, cases[c].mode);
        set (p, "Intensity", intensity);

        for (auto* name : cases[c].silentHeads)
            if (name != nullptr)
                set (p, name, 0.0f);

        plugin->prepare (rate, 512);

        const int burst = (int) (0.01 * rate);
        auto audio = tarsel2host::signals::silence (2, (int) (1.0 * rate));
        auto sine = tarsel2host::signals::sine (2, burst, rate, 1000.0, 0.02f);
        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom (ch, 0, sine, ch, 0, burst);

        plugin->process (audio);

        const double period = headTime (cases[c].head, 0.5f) * rate;
        double level[3];

        for (int k = 1; k <= 3; ++k)
        {
            const int at = (int) (k * period);
            level[k - 1] = rms (audio, 0, at - burst, at + 2 * burst);
        }

        const double r1 = level[1] / level[0];
        const double r2 = level[2] / level[1];
        EXPECT_NEAR (r1, r2, 0.02 * r1) << "mode " << cases[c].mode;
        loopGainPerScale[c] = r1 / cases[c].scale;
    }

    // the same loop apart from the Mode's scale
    EXPECT_NEAR (loopGainPerScale[1], loopGainPerScale[0], 0.03 * loopGainPerScale[0]);
    EXPECT_NEAR (loopGainPerScale[2], loopGainPerScale[0], 0.03 * loopGainPerScale[0]);

    // and the loop itself: feedback x record gain x saturation slope x pan gain,
    // less a few percent of the record path's band limits at 1 kHz
    const double expected = std::pow (intensity, 1.05) * 1.362 * (993.0 / 880.0) * 1.00427 * 0.78539816;
    EXPECT_NEAR (loopGainPerScale[0], expected, 0.06 * expected);
}

TEST (SignalChain, ReportedLatencyIsWhereTheSignalArrivesOnEveryPath)
{
    // Oversampling both paths (the default destination) at every factor, in a
    // Mode with echo and in "Reverb": the processed signal, the dry side of Mix,
    // the effect's own bypass and the host's bypass all arrive exactly as late
    // as the host is told.
    constexpr double rate = 48000.0;
    const int length = 4096;

    for (int os = 0; os <= 4; ++os)
        for (int mode : { 0, 11 })
        {
            auto plugin = testsupport::loadVst3 (rate, 256);
            ASSERT_NE (plugin, nullptr);
            auto& p = plugin->instance();
            silenceTheTape (p);
            setMode (p, mode);
            set (p, "Echo Volume", 0.0f);
            set (p, "Reverb Volume", 0.0f);
            set (p, "PreAmp", 0.0f);
            setOversample (p, os);
            plugin->prepare (rate, 256);

            const int latency = settledLatency (p, processorLatency (rate, 256, [&] (juce::AudioProcessor& local) {
                                                    setMode (local, mode);
                                                    setOversample (local, os);
                                                }));
            const auto where = [&] { return "oversample choice " + std::to_string (os) + ", mode " + std::to_string (mode); };

            if (os == 0)
                EXPECT_EQ (latency, 0) << where();
            else
                EXPECT_GT (latency, 0) << where();

            // the processed path: low tones through the oversampling filters
            {
                auto in = tarsel2host::signals::sine (2, length, rate, 187.0, 0.25f);
                auto more = tarsel2host::signals::sine (2, length, rate, 421.0, 0.2f);
                for (int ch = 0; ch < 2; ++ch)
                    in.addFrom (ch, 0, more, ch, 0, length);

                auto out = in;
                plugin->process (out);
                EXPECT_EQ (bestLag (in, out, 0, 1024, length, 64), latency) << "processed, " << where();
            }

            const auto impulseDelay = [&] {
                auto audio = tarsel2host::signals::impulse (2, 1024, 100, 0.5f);
                plugin->process (audio);
                EXPECT_NEAR (peakIn (audio, 1, 0, 1024), 0.5f, 1.0e-6f) << where();
                return peakIndex (audio, 1, 0, 1024) - 100;
            };

            set (p, "Mix", 0.0f);
            auto settle = tarsel2host::signals::silence (2, 2048);
            plugin->process (settle);
            EXPECT_EQ (impulseDelay(), latency) << "dry side of Mix, " << where();

            set (p, "Mix", 1.0f);
            set (p, "Bypass", 0.0f); // off: the effect bypasses itself
            plugin->process (settle);
            EXPECT_EQ (impulseDelay(), latency) << "full bypass, " << where();

            set (p, "Bypass", 1.0f);
            plugin->process (settle);

            if (auto* hostBypass = p.getBypassParameter())
            {
                hostBypass->setValueNotifyingHost (1.0f);
                plugin->process (settle);
                EXPECT_EQ (impulseDelay(), latency) << "host bypass, " << where();
                hostBypass->setValueNotifyingHost (0.0f);
            }
            else
            {
                ADD_FAILURE() << "the host sees no bypass parameter";
            }
        }
}

TEST (SignalChain, OutputDoesNotDependOnTheBlockSize)
{
    constexpr double rate = 48000.0;
    const auto input = tarsel2host::signals::noiseBursts (2, (int) (0.5 * rate), rate, 17);

    const auto render = [&] (int block) {
        auto plugin = testsupport::loadVst3 (rate, 4096);
        auto& p = plugin->instance();
        silenceTheTape (p);
        setMode (p, 10);
        set (p, "Intensity", 0.6f);
        set (p, "Reverb Volume", 0.5f);
        set (p, "Stereo", 1.0f);
        set (p, "Noise Envelope", 1.0f);
        // (HQ stays off: its chorus wanders randomly, differently in every instance)
        setOversample (p, 1);
        plugin->prepare (rate, 4096);

        auto audio = input;

        for (int start = 0; start < audio.getNumSamples(); start += block)
        {
            const int n = juce::jmin (block, audio.getNumSamples() - start);
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, n);
            plugin->processBlock (view);
        }

        return audio;
    };

    const auto reference = render (4096);
    ASSERT_GT (measure (reference).rms, 1.0e-3f);

    // The convolution sums its partitions in another order for another block
    // size; everything else runs sample by sample.
    constexpr float bound = 2.0e-5f;

    for (int block : { 1, 7, 64, 1000 })
    {
        const auto out = render (block);
        float worst = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (out.getSample (ch, i) - reference.getSample (ch, i)));

        EXPECT_LT (worst, bound) << "block " << block;
    }
}

namespace
{
/** Every parameter walks randomly every block; Oversample is held or walks too. */
void hostileAutomation (double rate, int oversample, bool walkOversample)
{
    auto plugin = testsupport::loadVst3 (rate, 256);
    ASSERT_NE (plugin, nullptr);
    auto& p = plugin->instance();
    auto parameters = p.getParameters();
    juce::Random random (4711 + (int) rate + oversample);
    std::vector<float> values;

    for (auto* parameter : parameters)
        values.push_back (parameter->getValue());

    auto* oversampleParameter = findParameter (p, "Oversample");
    setOversample (p, oversample);
    plugin->prepare (rate, 256);

    // JUCE's hosting (the host side, not the plug-in) sizes its channel lists
    // at its first process call; every block after it is counted.
    {
        juce::AudioBuffer<float> warmUp (2, 256);
        warmUp.clear();
        plugin->processBlock (warmUp);
    }

    auto audio = tarsel2host::signals::noiseBursts (2, (int) (0.8 * rate), rate, 99, 0.9f);
    std::int64_t allocations = 0;
    float peak = 0.0f;
    bool subnormals = false;

    for (int start = 0, blockIndex = 0; start < audio.getNumSamples(); start += 256, ++blockIndex)
    {
        for (size_t i = 0; i < (size_t) parameters.size(); ++i)
        {
            auto* parameter = parameters[(int) i];

            if (parameter == p.getBypassParameter() || (parameter == oversampleParameter && ! walkOversample))
                continue;

            values[i] = juce::jlimit (0.0f, 1.0f, values[i] + (random.nextFloat() - 0.5f) * 0.2f);
            parameter->setValueNotifyingHost (values[i]);
        }

        const int n = juce::jmin (256, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, n);

        {
            testsupport::ScopedAllocationCounter counter;
            plugin->processBlock (view);
            allocations += counter.getCount();
        }

        peak = juce::jmax (peak, measure (view).peak);
        subnormals = subnormals || hasSubnormals (view);
        ASSERT_TRUE (measure (view).finite) << "block " << blockIndex;
    }

    const auto where = juce::String (rate) + " Hz, Oversample " + juce::String (oversample) + (walkOversample ? " walking" : "");
    EXPECT_EQ (allocations, 0) << where;
    EXPECT_FALSE (subnormals) << where;
    // input 0.9 with every gain at its top (+12 dB in, heads and out) stays bounded
    EXPECT_LT (peak, 200.0f) << where;
}
} // namespace

TEST (SignalChain, HostileAutomationStaysFiniteBoundedAndAllocationFree)
{
    struct Case
    {
        double rate;
        int oversample;
        bool walkOversample;
    };
    // clang-format off
    const Case cases[] {
        { 44100.0, 0, false }, { 44100.0, 1, false }, { 44100.0, 2, false }, { 44100.0, 3, false }, { 44100.0, 4, false },
        { 44100.0, 0, true },
        { 96000.0, 0, false }, { 96000.0, 1, false }, { 96000.0, 2, false }, { 96000.0, 3, false }, { 96000.0, 4, false },
        { 96000.0, 2, true },
    };
    // clang-format on

    for (const auto& c : cases)
        hostileAutomation (c.rate, c.oversample, c.walkOversample);
}

TEST (SignalChain, BypassCrossfadesWithoutStepsAndThenPassesExactly)
{
    constexpr double rate = 48000.0;
    auto plugin = testsupport::loadVst3 (rate, 480);
    ASSERT_NE (plugin, nullptr);
    auto& p = plugin->instance();
    silenceTheTape (p);
    set (p, "Intensity", 0.5f);
    plugin->prepare (rate, 480);

    const auto input = tarsel2host::signals::sine (2, (int) (1.0 * rate), rate, 440.0, 0.25f);
    auto audio = input;
    const int half = input.getNumSamples() / 2;

    juce::AudioBuffer<float> first (audio.getArrayOfWritePointers(), 2, 0, half);
    plugin->process (first);

    set (p, "Bypass", 0.0f);
    juce::AudioBuffer<float> second (audio.getArrayOfWritePointers(), 2, half, input.getNumSamples() - half);
    plugin->process (second);

    // the sine's own largest step, and what the fading echo may add to it
    const float sineStep = 0.25f * 2.0f * juce::MathConstants<float>::pi * 440.0f / (float) rate;
    float worst = 0.0f;

    for (int i = half - 4800; i < half + 4800; ++i)
        worst = juce::jmax (worst, std::abs (audio.getSample (0, i) - audio.getSample (0, i - 1)));

    EXPECT_LT (worst, 2.0f * sineStep);

    // 25 ms later and from then on: exactly the input
    for (int ch = 0; ch < 2; ++ch)
        for (int i = half + (int) (0.03 * rate); i < input.getNumSamples(); ++i)
            ASSERT_EQ (audio.getSample (ch, i), input.getSample (ch, i)) << ch << ", " << i;
}

TEST (SignalChain, MonoInputsAreProcessedOnEveryOutputChannel)
{
    constexpr double rate = 44100.0;

    for (auto layout : { std::pair { 1, 1 }, std::pair { 1, 2 } })
    {
        auto plugin = testsupport::loadVst3 (rate, 512);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->setChannelLayout (layout.first, layout.second));
        auto& p = plugin->instance();
        echoOnly (p, 0);
        plugin->prepare (rate, 512);

        auto audio = tarsel2host::signals::impulse (2, (int) (0.25 * rate), 0, 0.5f);
        audio.clear (1, 0, audio.getNumSamples());
        plugin->process (audio);

        const int at = (int) (headTime (0, 0.5f) * rate);
        for (int ch = 0; ch < layout.second; ++ch)
            EXPECT_GT (peakIn (audio, ch, at - 200, at + 200), 0.05f) << layout.first << " -> " << layout.second << ", channel " << ch;
    }
}

TEST (SignalChain, SkippedReverbComesBackWithoutItsOldTail)
{
    // Loud noise into the reverb, then a Mode without reverb for a while, then
    // the reverb again with silence in: what comes out must be silence, not the
    // rest of a tail from before.
    constexpr double rate = 48000.0;

    for (bool byVolume : { false, true })
    {
        auto plugin = testsupport::loadVst3 (rate, 512);
        ASSERT_NE (plugin, nullptr);
        auto& p = plugin->instance();
        echoOnly (p, 6);
        set (p, "Echo Volume", 0.0f);
        set (p, "Reverb Volume", 1.0f);
        set (p, "Reverb Decay", 1.0f);
        set (p, "Reverb Type", 1.0f); // the five-second response
        plugin->prepare (rate, 512);

        auto loud = tarsel2host::signals::noise (2, (int) (0.3 * rate), 5, 0.8f);
        plugin->process (loud);
        ASSERT_GT (measure (loud).rms, 1.0e-3f);

        if (byVolume)
            set (p, "Reverb Volume", 0.0f);
        else
            setMode (p, 0);

        auto gap = tarsel2host::signals::silence (2, (int) (0.2 * rate));
        plugin->process (gap);

        if (byVolume)
            set (p, "Reverb Volume", 1.0f);
        else
            setMode (p, 6);

        auto after = tarsel2host::signals::silence (2, (int) (1.0 * rate));
        plugin->process (after);
        EXPECT_LT (measure (after).peak, 1.0e-6f) << (byVolume ? "after Reverb Volume 0" : "after a Mode without reverb");
    }
}

TEST (SignalChain, SettingsFileVolumeLawChangesWhatTheHostHears)
{
    // The same Echo Volume of 50 % acts as a gain of 0.5 with the linear law and
    // of 0.25 with the squared one that the settings file can ask for.
    constexpr double rate = 48000.0;

    const auto firstEcho = [&] (bool writeSquaredLaw) {
        const testsupport::ScopedDocumentsRoot root;

        if (writeSquaredLaw)
        {
            EXPECT_TRUE (root.settingsFolder().createDirectory());
            EXPECT_TRUE (root.settingsFolder().getChildFile ("Tarsel2.mvs").replaceWithText ("<?xml version=\"1.0\"?>\r\n<Tarsel2_GLOBAL_SETTINGS VolumeLinear=\"0\"/>"));
        }

        auto plugin = testsupport::loadVst3 (rate, 512);
        if (plugin == nullptr)
            return 0.0f;

        auto& p = plugin->instance();
        echoOnly (p, 0);
        set (p, "Echo Volume", 0.5f);
        plugin->prepare (rate, 512);

        auto audio = impulseAfter (0, (int) (0.25 * rate));
        plugin->process (audio);
        return peakIn (audio, 0, 0, audio.getNumSamples());
    };

    const float linear = firstEcho (false);
    const float squared = firstEcho (true);
    ASSERT_GT (linear, 0.01f);
    EXPECT_NEAR (squared / linear, 0.5f, 0.02f);
}
