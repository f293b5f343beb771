// The whole effect on the processor itself, where a test needs what a host
// cannot reach: the host's tempo and transport through a fake play head, the
// oversampling destination option, the clearing options, the one-shot sounds
// and the thread that tells the host about latency.

#include "effect/Tarsel2.h"
#include "support/AllocationCounter.h"
#include "support/ChainHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace chaintest;
using tarsel2host::signals::measure;

namespace
{

/** Arrival of the first echo of an impulse sent after a short pre-roll, in samples after the impulse. */
int echoArrival (Tarsel2& p, double rate, double expectedSeconds)
{
    const int preRoll = (int) (0.05 * rate);
    auto audio = tarsel2host::signals::impulse (2, preRoll + (int) ((expectedSeconds + 0.1) * rate), preRoll, 0.5f);
    processInBlocks (p, audio, 512);

    const int expected = preRoll + (int) std::lround (expectedSeconds * rate);
    const int window = (int) (0.01 * rate);
    return onsetIndex (audio, 0, expected - window, expected + window, 0.01f) - preRoll;
}
} // namespace

TEST (SignalChainProcessor, SyncedHeadsFollowTheHostTempoAndMeter)
{
    constexpr double rate = 48000.0;
    // At 120 BPM and at other tempos: the first blocks after preparation bring
    // the host's tempo, and the heads stand at its times from the start.
    struct Case
    {
        double bpm;
        int division;
        int numerator, denominator;
        double factor;
    };
    // clang-format off
    const Case cases[] = {
        { 120.0, 13, 4, 4, 0.0625 }, { 120.0, 10, 4, 4, 0.125 }, { 120.0, 16, 4, 4, 0.03125 },
        { 120.0, 13, 6, 8, 0.0625 }, { 120.0, 10, 6, 8, 0.125 }, { 120.0, 12, 6, 8, 1.0 / 12.0 },
        { 90.0,  10, 4, 4, 0.125 },  { 150.0, 7,  4, 4, 0.25 },   { 75.0,  10, 6, 8, 0.125 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        Tarsel2 p;
        FakePlayHead head;
        head.set (c.bpm, c.numerator, c.denominator, true);
        p.setPlayHead (&head);
        echoOnly (p);
        set (p, "Sync", 1.0f);
        set (p, "Repeat Rate Head 1", tarsel2params::divisionValue (c.division));
        p.prepareToPlay (rate, 512);

        const double seconds = c.factor * (4.0 * c.numerator / c.denominator) * 60.0 / c.bpm;
        EXPECT_NEAR (echoArrival (p, rate, seconds), seconds * rate, 2.0)
            << "division " << c.division << " in " << c.numerator << "/" << c.denominator << " at " << c.bpm << " BPM";
    }
}

TEST (SignalChainProcessor, ALinkedHeadIsHeardAtTheDivisionItShows)
{
    // The global rate moved from "1/4" to "1/2D" with Sync on: head 2 follows
    // by a sum that lands a rounding below 2/19, shows "1/2D" and is heard
    // there (1.5 s at 120 BPM), not a whole bar later.
    constexpr double rate = 48000.0;
    Tarsel2 p;
    FakePlayHead head;
    head.set (120.0, 4, 4, true);
    p.setPlayHead (&head);
    echoOnly (p, 1); // "H2"
    set (p, "Sync", 1.0f);
    set (p, "Repeat Rate Global", (float) (7.0 / 19.0));
    set (p, "Repeat Rate Global", (float) (2.0 / 19.0));
    p.prepareToPlay (rate, 512);

    EXPECT_EQ (p.getParams().RepeatRateHead2->getCurrentValueAsText(), "1/2D");
    EXPECT_NEAR (echoArrival (p, rate, 1.5), 1.5 * rate, 2.0);
}

TEST (SignalChainProcessor, SyncedHeadsSetWhileIdleStandAtTheHostTempoFromTheFirstBlock)
{
    // A session loaded into a prepared instance that then idles: the settings
    // are recomputed on the message thread, where no host tempo is known yet.
    // The first block brings the tempo, and the heads start at its times
    // instead of gliding there from the ones of 120 BPM.
    constexpr double rate = 48000.0;

    for (double bpm : { 90.0, 150.0 })
    {
        Tarsel2 p;
        FakePlayHead head;
        head.set (bpm, 4, 4, true);
        p.setPlayHead (&head);
        p.prepareToPlay (rate, 512);
        echoOnly (p);
        set (p, "Sync", 1.0f);
        set (p, "Repeat Rate Head 1", tarsel2params::divisionValue (7)); // "1/4"

        for (int tick = 0; tick < 4; ++tick)
            p.timerCallback (Tarsel2::housekeepingTimerId);

        const double seconds = 0.25 * 4.0 * 60.0 / bpm;
        EXPECT_NEAR (echoArrival (p, rate, seconds), seconds * rate, 2.0) << bpm << " BPM";
    }
}

TEST (SignalChainProcessor, HostileTempoAndMeterNeverGiveEndlessHeads)
{
    Tarsel2 p;
    FakePlayHead head;
    p.setPlayHead (&head);
    echoOnly (p);
    set (p, "Sync", 1.0f);
    set (p, "Repeat Rate Head 1", 0.0f); // two bars
    p.prepareToPlay (44100.0, 256);

    for (double bpm : { 1.0e-12, 0.0, -5.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1.0e12 })
        for (auto meter : { std::pair { 4, 0 }, std::pair { 0, 4 }, std::pair { 1000, 1 }, std::pair { -7, 8 } })
        {
            head.set (bpm, meter.first, meter.second, true);
            auto audio = tarsel2host::signals::noise (2, 2048, 8);
            processInBlocks (p, audio, 256);
            EXPECT_TRUE (measure (audio).finite) << bpm << " bpm, " << meter.first << "/" << meter.second;
        }
}

TEST (SignalChainProcessorThreads, LatencyMatchesEveryDestinationAndModeAndReachesTheHostFromTheMessageThread)
{
    constexpr double rate = 44100.0;

    for (int destination = 0; destination <= 2; ++destination)
        for (int os = 1; os <= 4; ++os)
            for (int mode : { 0, 11 })
            {
                Tarsel2 p;
                silenceTheTape (p);
                setMode (p, mode);
                set (p, "Echo Volume", 0.0f);
                set (p, "Reverb Volume", 0.0f);
                set (p, "PreAmp", 0.0f);
                setOversample (p, os);
                p.oversampleDestination = destination;
                p.prepareToPlay (rate, 256);

                const auto where = [&] { return "destination " + std::to_string (destination) + ", choice " + std::to_string (os) + ", mode " + std::to_string (mode); };
                const int latency = p.getLatencySamples();
                EXPECT_EQ (latency, p.getChainLatency()) << where();
                EXPECT_EQ (p.isEchoOversampled(), destination != 1) << where();
                EXPECT_EQ (p.isPreAmpOversampled(), destination != 0) << where();
                EXPECT_GT (latency, 0) << where();

                auto in = tarsel2host::signals::sine (2, 4096, rate, 150.0, 0.3f);
                auto out = in;
                processInBlocks (p, out, 256);
                EXPECT_EQ (bestLag (in, out, 1, 1024, 4096, 64), latency) << where();

                set (p, "Mix", 0.0f);
                auto settle = tarsel2host::signals::silence (2, 2048);
                processInBlocks (p, settle, 256);
                auto impulse = tarsel2host::signals::impulse (2, 512, 10, 0.5f);
                processInBlocks (p, impulse, 256);
                EXPECT_EQ (peakIndex (impulse, 0, 0, 512) - 10, latency) << "dry side of Mix, " << where();
            }

    // A change while audio runs: the audio thread only records it; the host
    // hears of it on the message thread.
    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
            {
                onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
                latency = processor->getLatencySamples();
                ++calls;
            }
        }

        std::atomic<bool> onMessageThread { true };
        std::atomic<int> latency { -1 }, calls { 0 };
    } listener;

    Tarsel2 p;
    p.prepareToPlay (rate, 256);
    ASSERT_EQ (p.getLatencySamples(), 0);
    p.addListener (&listener);
    setOversample (p, 3);

    std::atomic<bool> stop { false };
    std::thread audioThread ([&] {
        auto block = tarsel2host::signals::silence (2, 256);
        juce::MidiBuffer midi;

        while (! stop)
        {
            {
                const juce::ScopedLock sl (p.getCallbackLock());
                p.processBlock (block, midi);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    const auto started = juce::Time::getMillisecondCounterHiRes();
    while (listener.calls == 0 && juce::Time::getMillisecondCounterHiRes() - started < 3000.0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    stop = true;
    audioThread.join();
    p.removeListener (&listener);

    EXPECT_GT (listener.calls.load(), 0);
    EXPECT_TRUE (listener.onMessageThread);
    EXPECT_GT (listener.latency.load(), 0);
    EXPECT_EQ (listener.latency.load(), p.getChainLatency());
}

TEST (SignalChainProcessor, OversamplingChangesOnTheAudioThreadAllocateNothing)
{
    Tarsel2 p;
    p.prepareToPlay (48000.0, 512);
    auto audio = tarsel2host::signals::noise (2, 512, 3);
    processInBlocks (p, audio, 512);

    for (int destination : { 2, 0, 1, 2 })
        for (int os : { 1, 4, 0, 3, 2, 4 })
        {
            setOversample (p, os);
            p.oversampleDestination = destination;
            p.oversamplingChanged = true;

            juce::MidiBuffer midi;
            testsupport::ScopedAllocationCounter counter;
            p.processBlock (audio, midi);
            EXPECT_EQ (counter.getCount(), 0) << "destination " << destination << ", choice " << os;
            EXPECT_EQ (p.getOversamplingFactor(), os == 0 ? 1 : 1 << os);
        }

    EXPECT_TRUE (measure (audio).finite);
}

TEST (SignalChainProcessor, StateBeforeOrAfterPreparationSoundsTheSame)
{
    // Mode "H1" is the engine's own starting index: the first update must still
    // apply it, or a project loaded before preparation would loop louder.
    juce::MemoryBlock state;
    {
        Tarsel2 source;
        silenceTheTape (source);
        setMode (source, 0);
        set (source, "Intensity", 0.7f);
        set (source, "Repeat Rate Head 1", 0.8f);
        set (source, "Tape Type", choice (2, 3));
        set (source, "Stereo", 1.0f);
        set (source, "Stereo Delay", 0.7f);
        set (source, "Bass", 0.7f);
        set (source, "Input Volume", 0.6f);
        set (source, "Mix", 0.8f);
        source.getStateInformation (state);
    }

    constexpr double rate = 44100.0;
    const auto input = tarsel2host::signals::noiseBursts (2, (int) (1.5 * rate), rate, 12, 0.3f);

    const auto render = [&] (bool before) {
        auto p = std::make_unique<Tarsel2>();

        if (before)
            p->setStateInformation (state.getData(), (int) state.getSize());

        p->prepareToPlay (rate, 512);

        if (! before)
            p->setStateInformation (state.getData(), (int) state.getSize());

        // the ramps from the old settings and the state load's input fade settle over silence
        auto settle = tarsel2host::signals::silence (2, (int) (2.0 * rate));
        processInBlocks (*p, settle, 512);

        auto audio = input;
        processInBlocks (*p, audio, 512);
        return audio;
    };

    const auto a = render (true);
    const auto b = render (false);
    ASSERT_GT (measure (a).rms, 1.0e-3f);

    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

    EXPECT_LT (worst, 1.0e-5f);
}

namespace
{
/** Level of the echo tail that a loud burst leaves, after `action`. */
template <typename Action>
float tailAfter (bool clearOption, bool onStart, Action&& action)
{
    constexpr double rate = 44100.0;
    Tarsel2 p;
    FakePlayHead head;
    head.set (120.0, 4, 4, true);
    p.setPlayHead (&head);
    echoOnly (p);
    set (p, "Intensity", 0.8f);
    (onStart ? p.clearStart : p.clearReset) = clearOption;
    p.prepareToPlay (rate, 512);

    auto burst = tarsel2host::signals::noise (2, (int) (0.1 * rate), 1, 0.5f);
    processInBlocks (p, burst, 512);
    auto ring = tarsel2host::signals::silence (2, (int) (0.3 * rate));
    processInBlocks (p, ring, 512);

    action (p, head);

    auto tail = tarsel2host::signals::silence (2, (int) (0.4 * rate));
    processInBlocks (p, tail, 512);
    return measure (tail).peak;
}
} // namespace

TEST (SignalChainProcessor, EchoIsClearedOnTransportStartAndOnResetOnlyWhenAsked)
{
    const auto stopThenStart = [] (Tarsel2& p, FakePlayHead& head) {
        head.set (120.0, 4, 4, false);
        auto stopped = tarsel2host::signals::silence (2, 512);
        processInBlocks (p, stopped, 512);
        head.set (120.0, 4, 4, true);
    };

    const auto reset = [] (Tarsel2& p, FakePlayHead&) { p.reset(); };
    const auto nothing = [] (Tarsel2&, FakePlayHead&) {};

    const float ringing = tailAfter (true, true, nothing);
    ASSERT_GT (ringing, 1.0e-3f);

    EXPECT_EQ (tailAfter (true, true, stopThenStart), 0.0f);
    EXPECT_GT (tailAfter (false, true, stopThenStart), 0.5f * ringing);
    EXPECT_EQ (tailAfter (true, false, reset), 0.0f);
    EXPECT_GT (tailAfter (false, false, reset), 0.5f * ringing);
}

TEST (SignalChainProcessor, OneShotSoundPlaysOnceAtItsPitchAndGain)
{
    constexpr double rate = 48000.0;
    Tarsel2 p;
    silenceTheTape (p);
    setMode (p, 0);
    set (p, "Echo Volume", 0.0f);
    set (p, "PreAmp", 0.0f);
    p.prepareToPlay (rate, 256);

    const double variation = 0.4;
    const int index = 2;
    const auto& sound = p.getOneShotSound (index);
    const int length = sound.getNumSamples();
    ASSERT_GT (length, 1000);

    // what the sound should give: read at 44100 / rate + variation per sample,
    // linearly interpolated, at 0.49 - variation / 2
    const double step = 44100.0 / rate + variation;
    std::vector<float> expected;

    for (double pos = 0.0; (int) pos + 1 < length; pos += step)
    {
        const int k = (int) pos;
        const double f = pos - k;
        const auto v = static_cast<float> ((1.0 - f) * sound.getSample (0, k) + f * sound.getSample (0, k + 1));
        expected.push_back (static_cast<float> (v * (0.49 - variation * 0.5)));
    }

    p.tolexSampleIndex = index;
    p.tolexPosition = 0.0;
    p.tolexVariation = variation;
    p.tolexTrigger.store (true, std::memory_order_release);

    auto audio = tarsel2host::signals::silence (2, (int) expected.size() + 4096);
    processInBlocks (p, audio, 256);

    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (audio.getSample (1, (int) i), expected[i], 1.0e-6f) << i;

    EXPECT_FALSE (p.tolexTrigger.load());
    EXPECT_EQ (measure (audio, (int) expected.size() + 1).peak, 0.0f);

    // it plays once: nothing more without a new trigger
    auto later = tarsel2host::signals::silence (2, 4096);
    processInBlocks (p, later, 256);
    EXPECT_EQ (measure (later).peak, 0.0f);
}

TEST (SignalChainProcessor, ReverbSwitchFadesOutChangesEngineAndFadesIn)
{
    constexpr double rate = 48000.0;
    Tarsel2 p;
    silenceTheTape (p);
    setMode (p, 6);
    set (p, "Echo Volume", 0.0f);
    set (p, "Reverb Volume", 1.0f);
    set (p, "Wet Only", 1.0f);
    p.prepareToPlay (rate, 480);
    ASSERT_EQ (p.getCurrentReverbEngine(), 1); // long and dark

    const auto noise = tarsel2host::signals::noise (2, (int) (0.5 * rate), 4, 0.3f);
    auto before = noise;
    processInBlocks (p, before, 480);

    // a Mode without reverb holds the switch where it is
    setMode (p, 0);
    set (p, "Reverb Type", 1.0f);
    auto held = noise;
    processInBlocks (p, held, 480);
    EXPECT_EQ (p.getWantedReverbEngine(), 3);
    EXPECT_EQ (p.getCurrentReverbEngine(), 1);

    // with the reverb back: 0.12 s out, the engines change, 0.12 s in
    setMode (p, 6);
    auto during = noise;
    processInBlocks (p, during, 480);
    EXPECT_EQ (p.getCurrentReverbEngine(), 3);

    // the level falls to silence around the change and comes back
    const int quiet = (int) (0.12 * rate) + 480;
    EXPECT_LT (rms (during, 0, quiet - 240, quiet + 240), 0.1 * rms (during, 0, (int) (0.3 * rate), (int) (0.5 * rate)));

    float step = 0.0f;
    for (int i = 1; i < during.getNumSamples(); ++i)
        step = juce::jmax (step, std::abs (during.getSample (0, i) - during.getSample (0, i - 1)));
    EXPECT_LT (step, 4.0f * measure (during).rms);
}

TEST (SignalChainProcessor, ProcessingBeforePreparationWithEveryFeatureOnIsSafe)
{
    // Some hosts process before they prepare; nothing that preparation sizes
    // may be touched then, whatever the parameters ask for.
    Tarsel2 p;
    setOversample (p, 4);
    setMode (p, 10);
    for (auto* name : { "HQ", "PreAmp", "Stereo", "Sync", "Noise Envelope", "EQtoReverb", "Soft Clip" })
        set (p, name, 1.0f);

    auto audio = tarsel2host::signals::noise (2, 2000, 6);
    processInBlocks (p, audio, 256);
    EXPECT_TRUE (measure (audio).finite);
    EXPECT_EQ (p.getOversamplingFactor(), 1);

    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.getOversamplingFactor(), 16);
    EXPECT_GT (p.getLatencySamples(), 0);
}
