// The effect processor in-process: bus rule, preparation fall-backs, the
// bypass crossfade, the housekeeping timer and real-time safety.

#include "effect/Tarsel2.h"
#include "support/AllocationCounter.h"
#include "tools/host/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using tarsel2host::signals::measure;

juce::AudioChannelSet channels (int n)
{
    return n == 0   ? juce::AudioChannelSet::disabled()
           : n == 1 ? juce::AudioChannelSet::mono()
                    : juce::AudioChannelSet::canonicalChannelSet (n);
}

/** Runs a buffer through the processor in blocks, holding the callback lock as a wrapper does. */
void processInBlocks (Tarsel2& p, juce::AudioBuffer<float>& buffer, int block)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += block)
    {
        const int length = juce::jmin (block, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        const juce::ScopedLock sl (p.getCallbackLock());
        p.processBlock (view, midi);
    }
}
} // namespace

TEST (Tarsel2Processor, BusRuleAcceptsMonoAndStereoOnly)
{
    struct Case
    {
        int in, out;
        bool accepted;
    };
    // clang-format off
    const Case cases[] = {
        { 1, 1, true }, { 1, 2, true }, { 2, 2, true },
        { 2, 1, false }, { 0, 2, false }, { 0, 1, false }, { 1, 0, false }, { 2, 0, false },
        { 6, 6, false }, { 2, 6, false }, { 3, 3, false },
    };
    // clang-format on

    Tarsel2 p;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channels (c.in));
        layout.outputBuses.add (channels (c.out));
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in << " in, " << c.out << " out";
    }

    juce::AudioProcessor::BusesLayout noInputBus;
    noInputBus.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (p.checkBusesLayoutSupported (noInputBus));
}

TEST (Tarsel2Processor, NonPositiveRateAndBlockSizeGetFallbacks)
{
    Tarsel2 p;
    p.prepareToPlay (0.0, 0);
    EXPECT_EQ (p.getPreparedSampleRate(), Tarsel2::fallbackSampleRate);
    EXPECT_EQ (p.getPreparedBlockSize(), 256);

    p.prepareToPlay (-48000.0, -5);
    EXPECT_EQ (p.getPreparedSampleRate(), Tarsel2::fallbackSampleRate);
    EXPECT_EQ (p.getPreparedBlockSize(), 256);

    // a block longer than prepared is processed in pieces, not overrun
    auto noise = tarsel2host::signals::noise (2, 3000, 7);
    juce::MidiBuffer midi;
    p.processBlock (noise, midi);
    EXPECT_TRUE (measure (noise).finite);
}

namespace
{
/** Sets the effect to double its input and do nothing else, so that what it
    adds to the input is the input itself. */
void doubleTheInput (Tarsel2& p)
{
    const auto set = [&p] (const char* name, float value) {
        for (auto* parameter : p.getParameters())
            if (parameter->getName (64) == name)
                parameter->setValueNotifyingHost (value);
    };

    for (auto* name : { "Noise", "Echo Volume", "Reverb Volume", "PreAmp" })
        set (name, 0.0f);

    set ("Output Volume", 0.5f + 0.5f / 3.0f); // gain 2 on a range of 0 to 4
}

/** Gain of what the effect adds at each sample: it doubles its input, so the
    output is input x (1 + gain of the bypass crossfade). */
std::vector<float> wetGainWhileBypassing (Tarsel2& p, bool prepareFirst, int numSamples)
{
    doubleTheInput (p);

    if (prepareFirst)
        p.prepareToPlay (48000.0, 512);

    auto dc = tarsel2host::signals::silence (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 0.25f, numSamples);

    // through the parameter, as a host does: before preparation a direct call
    // would be overridden by the first settings update from the parameters
    for (auto* parameter : p.getParameters())
        if (parameter->getName (64) == "Bypass")
            parameter->setValueNotifyingHost (0.0f); // off: the effect bypassed

    processInBlocks (p, dc, 256);

    std::vector<float> gains;
    for (int i = 0; i < numSamples; ++i)
        gains.push_back (dc.getSample (0, i) / 0.25f - 1.0f);
    return gains;
}

/** The sample from which the wet gain has reached silence. The ramp accumulates
    in single precision, so its last step may leave a residue below 1e-5. */
int samplesUntilSilent (const std::vector<float>& gains)
{
    for (size_t i = 0; i < gains.size(); ++i)
        if (gains[i] < 1e-5f)
        {
            for (size_t j = i + 1; j < gains.size(); ++j)
                if (gains[j] != 0.0f)
                    return -1;

            return static_cast<int> (i);
        }
    return -1;
}
} // namespace

TEST (Tarsel2Processor, BypassCrossfadeLasts25msAfterPreparationAnd441SamplesBefore)
{
    {
        Tarsel2 p;
        const auto gains = wetGainWhileBypassing (p, true, 2000);
        EXPECT_NEAR (gains[0], 1.0f, 1e-6f);
        EXPECT_NEAR (gains[600], 0.5f, 2e-3f);
        EXPECT_EQ (samplesUntilSilent (gains), 1200);

        for (size_t i = 1; i < 1200; ++i)
            ASSERT_NEAR (gains[i - 1] - gains[i], 1.0f / 1200.0f, 1e-5f) << i;

        EXPECT_TRUE (p.isFullyBypassed());
    }
    {
        Tarsel2 p;
        const auto gains = wetGainWhileBypassing (p, false, 1000);
        EXPECT_EQ (samplesUntilSilent (gains), 441);
    }
}

TEST (Tarsel2Processor, FullBypassPassesInputUntouchedAndUnbypassFadesInFromZero)
{
    Tarsel2 p;
    doubleTheInput (p);
    p.prepareToPlay (48000.0, 480);
    p.setBypassed (true);
    p.setBypassed (true); // repeating the state does not restart the fade

    auto warmUp = tarsel2host::signals::noise (2, 4800, 3);
    processInBlocks (p, warmUp, 480);
    ASSERT_TRUE (p.isFullyBypassed());

    const auto input = tarsel2host::signals::sine (2, 4800, 48000.0, 997.0);
    auto through = input;
    processInBlocks (p, through, 480);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (through.getSample (ch, i), input.getSample (ch, i));

    // on and off again within the fade: the fade-in starts from 0 again
    p.setBypassed (false);
    auto dc = tarsel2host::signals::silence (2, 2400);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 0.5f, 2400);
    processInBlocks (p, dc, 480);
    EXPECT_NEAR (dc.getSample (0, 0), 0.5f, 1e-6f);
    EXPECT_NEAR (dc.getSample (0, 600), 0.5f * 1.5f, 2e-3f);
    EXPECT_NEAR (dc.getSample (1, 2000), 1.0f, 1e-6f);
}

TEST (Tarsel2ProcessorThreads, BypassRequestFromAnotherThreadIsTakenAtBlockStart)
{
    Tarsel2 p;
    p.prepareToPlay (44100.0, 64);
    const int latency = p.getLatencySamples();
    auto noise = tarsel2host::signals::noise (2, 44100, 11);

    // Requests made on another thread while no block runs: each is in force
    // from the next block on, and a quarter second later the output is the
    // input (bypassed) or the effect's (not).
    auto requestFromAnotherThread = [&p] (bool bypass) { std::thread ([&p, bypass] { p.setBypassed (bypass); }).join(); };

    auto run = [&] (int start, int length) {
        juce::AudioBuffer<float> part (2, length);
        for (int ch = 0; ch < 2; ++ch)
            part.copyFrom (ch, 0, noise, ch, start, length);
        processInBlocks (p, part, 64);
        return part;
    };

    auto passesInput = [&] (const juce::AudioBuffer<float>& out, int start) {
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = out.getNumSamples() - 2048; i < out.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (out.getSample (ch, i) - noise.getSample (ch, start + i - latency)));
        return worst < 1.0e-6f;
    };

    run (0, 4096);
    EXPECT_FALSE (p.isBypassedNow());

    requestFromAnotherThread (true);
    EXPECT_FALSE (p.isBypassedNow()) << "taken over before a block ran";
    run (4096, 64);
    EXPECT_TRUE (p.isBypassedNow()) << "not taken at the next block";
    EXPECT_TRUE (passesInput (run (4160, 11025), 4160));

    requestFromAnotherThread (false);
    run (15185, 64);
    EXPECT_FALSE (p.isBypassedNow());
    EXPECT_FALSE (passesInput (run (15249, 11025), 15249));

    // Requests racing the blocks (under ThreadSanitizer this is the hand-over
    // itself): the output stays finite and within the crossfade's bounds.
    std::atomic<bool> stop { false };
    std::thread toggler ([&] {
        for (int i = 0; ! stop; ++i)
        {
            p.setBypassed ((i & 1) != 0);
            std::this_thread::yield();
        }
    });

    auto raced = run (0, 44100);
    stop = true;
    toggler.join();

    const auto levels = measure (raced);
    EXPECT_TRUE (levels.finite);
    EXPECT_LE (levels.peak, 2.0f * 0.5f + 1e-6f);
}

TEST (Tarsel2Processor, HousekeepingTimerRecomputesAfterFourIdleTicks)
{
    // The timer's callback is called here as the timer would call it.
    Tarsel2 p;
    p.prepareToPlay (48000.0, 512);

    auto block = tarsel2host::signals::silence (2, 512);
    processInBlocks (p, block, 512);
    const int before = p.getSettingsUpdateCount();
    auto tick = [&p] { p.timerCallback (Tarsel2::housekeepingTimerId); };

    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ (p.getSettingsUpdateCount(), before) << "before the fourth idle tick";

    tick();
    EXPECT_EQ (p.getSettingsUpdateCount(), before + 1) << "at the fourth";

    // then every fifth tick while no audio arrives
    for (int i = 0; i < 4; ++i)
        tick();
    EXPECT_EQ (p.getSettingsUpdateCount(), before + 1);
    tick();
    EXPECT_EQ (p.getSettingsUpdateCount(), before + 2);

    // a block starts the count again
    processInBlocks (p, block, 512);
    const int afterAudio = p.getSettingsUpdateCount();
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ (p.getSettingsUpdateCount(), afterAudio);
    tick();
    EXPECT_EQ (p.getSettingsUpdateCount(), afterAudio + 1);
}

TEST (Tarsel2ProcessorThreads, HousekeepingRecomputeSkipsWhileTheCallbackLockIsHeld)
{
    Tarsel2 p;
    p.prepareToPlay (48000.0, 512);
    const int before = p.getSettingsUpdateCount();
    auto tick = [&p] { p.timerCallback (Tarsel2::housekeepingTimerId); };

    juce::WaitableEvent holding, release;
    std::thread busy ([&] {
        const juce::ScopedLock sl (p.getCallbackLock());
        holding.signal();
        release.wait (10000);
    });

    holding.wait();
    for (int i = 0; i < 12; ++i)
        tick();
    EXPECT_EQ (p.getSettingsUpdateCount(), before);

    release.signal();
    busy.join();

    // the skipped recompute comes with the next tick that finds the lock free
    tick();
    EXPECT_EQ (p.getSettingsUpdateCount(), before + 1);
}

TEST (Tarsel2Processor, ProcessBlockNeverAllocates)
{
    struct Layout
    {
        int in, out;
    };
    const Layout layouts[] = { { 1, 1 }, { 1, 2 }, { 2, 2 } };
    const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const int blockSizes[] = { 1, 2, 17, 64, 512, 4096, 0 };

    for (const auto& layout : layouts)
    {
        Tarsel2 p;
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (channels (layout.in));
        buses.outputBuses.add (channels (layout.out));
        ASSERT_TRUE (p.setBusesLayout (buses));

        for (double rate : rates)
        {
            for (int size : blockSizes)
            {
                p.prepareToPlay (rate, size);
                const int block = size > 0 ? size : 256;
                auto audio = tarsel2host::signals::noise (juce::jmax (layout.in, layout.out), 4 * block + 3, 5);
                juce::MidiBuffer midi;

                p.setBypassed (size % 2 == 0);
                std::int64_t allocations = 0;

                for (int start = 0; start < audio.getNumSamples(); start += block)
                {
                    const int length = juce::jmin (block, audio.getNumSamples() - start);
                    juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
                    testsupport::ScopedAllocationCounter counter;
                    p.processBlock (view, midi);
                    allocations += counter.getCount();
                }

                EXPECT_EQ (allocations, 0) << layout.in << "->" << layout.out << " at " << rate << " Hz, block " << size;
                EXPECT_TRUE (measure (audio).finite);
            }
        }
    }
}

TEST (Tarsel2Processor, AllocationCounterSeesAllocations)
{
    testsupport::ScopedAllocationCounter counter;
    auto* v = new std::vector<int> (10);
    delete v;
    EXPECT_EQ (counter.getCount(), 2);
}

TEST (Tarsel2Processor, HostPositionIsClampedToSaneValues)
{
    struct Case
    {
        juce::Optional<double> bpm;
        int num, den;
        double wantBpm;
        int wantNum, wantDen;
    };
    // clang-format off
    const Case cases[] = {
        { 120.0, 4, 4, 120.0, 4, 4 },
        { 0.0, 6, 8, 120.0, 6, 8 },
        { 1e-9, 3, 4, 20.0, 3, 4 },
        { std::numeric_limits<double>::infinity(), 4, 0, 120.0, 4, 4 },
        { std::numeric_limits<double>::quiet_NaN(), 0, 4, 120.0, 4, 4 },
        { 1e9, -3, 4, 999.0, 4, 4 },
        { juce::nullopt, 7, 8, 120.0, 7, 8 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (c.bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { c.num, c.den });
        info.setIsPlaying (true);

        const auto got = Tarsel2::sanitiseHostPosition (info);
        EXPECT_EQ (got.bpm, c.wantBpm);
        EXPECT_EQ (got.numerator, c.wantNum);
        EXPECT_EQ (got.denominator, c.wantDen);
        EXPECT_TRUE (got.playing);
    }

    EXPECT_FALSE (Tarsel2::sanitiseHostPosition (juce::nullopt).playing);
}

TEST (Tarsel2Processor, ManyProcessorsCreatedAndDestroyedBackToBack)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0; i < 50; ++i)
    {
        auto p = std::make_unique<Tarsel2>();

        if (i % 2 == 0)
            p->prepareToPlay (48000.0, 128);
    }

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 20000.0);
}
