/*
 * Runs the sample player with its real loading thread and compares its output with an
 * independently decoded file or a computed sine. A source is handed over first, and setting the
 * host sample rate is what starts the load, so the tests poll for readiness before they draw
 * samples. Small WAV images built in memory supply material with known length and pitch. The
 * remaining checks cover looping, holding at zero gain, the smallest read step and the end of the
 * loading thread.
 */
#include "dsp/Playback.h"
#include "support/AllocationCounter.h"
#include "dsp/SignalMeasure.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using wendle::Playback;

namespace
{
/** A reader over a mono 24-bit WAV image made in memory. */
std::unique_ptr<juce::AudioFormatReader> makeWavReader (const std::vector<float>& samples, double rate)
{
    juce::MemoryBlock block;
    {
        // The inner scope matters: the writer owns its stream, and destroying both completes the
        // WAV header and trims the block before it is read back.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (block, false), rate, 1, 24, {}, 0));
        const float* channels[1] = { samples.data() };
        writer->writeFromFloatArrays (channels, 1, (int) samples.size());
    }

    // The input stream keeps its own copy of the block, because the reader outlives this
    // function's local data.
    return std::unique_ptr<juce::AudioFormatReader> (
        juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (block, true), true));
}

std::vector<float> sine (int length, double hz, double rate, double amplitude)
{
    std::vector<float> x ((size_t) length);
    for (int n = 0; n < length; ++n)
        x[(size_t) n] = static_cast<float> (amplitude * std::sin (dsptest::twoPi * hz * n / rate));
    return x;
}

// Polls for at least two seconds before giving up, and returns the final state so that callers can
// assert on it instead of hanging.
bool waitUntilReady (const Playback& p)
{
    for (int i = 0; i < 400 && ! p.isSoundReady(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    return p.isSoundReady();
}
} // namespace

TEST (PlaybackThreads, SilentUntilLoadedThenPlaysTheNoiseFromItsStart)
{
    Playback p;
    p.loadFromMemory (BinaryData::Noise_wav, (size_t) BinaryData::Noise_wavSize);
    p.setLooping (true);

    // nothing is decoded before the owner prepares, and nothing on the audio thread
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (p.getNextSample(), 0.0f);
    // Handing over the data must not start the loader by itself; the thread belongs to the host
    // rate call below.
    EXPECT_FALSE (p.isThreadRunning());

    p.setHostSampleRate (44100.0);
    ASSERT_TRUE (waitUntilReady (p));

    juce::AudioBuffer<float> reference (1, 64);
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (
        new juce::MemoryInputStream (BinaryData::Noise_wav, BinaryData::Noise_wavSize, false), true));
    reader->read (&reference, 0, 64, 0, true, false);

    testsupport::ScopedAllocationCounter counter;
    // Exact equality is possible only because the reads land on whole source samples at this host
    // rate; any interpolation between neighbours would differ from the reference.
    for (int n = 0; n < 64; ++n)
        ASSERT_EQ (p.getNextSample(), reference.getSample (0, n)) << n;
    EXPECT_EQ (counter.getCount(), 0);
    EXPECT_EQ (p.getNumSamples(), 198450);
}

TEST (PlaybackThreads, ResamplesToTheHostRateAndFollowsTheRateFactor)
{
    struct Case
    {
        double factor;
        double expectedHz;
    };

    for (auto c : { Case { 1.0, 1000.0 }, Case { 1.01, 1010.0 } })
    {
        Playback p;
        // Two seconds of source are enough without looping: at factor 1.01 the 48000 outputs
        // consume 48000 * 0.91875 * 1.01 = 44541 of the 88200 samples, so the end is not reached.
        p.loadFromReader (makeWavReader (sine (88200, 1000.0, 44100.0, 0.5), 44100.0));
        p.setPlaybackRate (c.factor);
        p.setHostSampleRate (48000.0);
        ASSERT_TRUE (waitUntilReady (p));

        std::vector<float> out (48000);
        testsupport::ScopedAllocationCounter counter;
        for (auto& v : out)
            v = p.getNextSample();
        EXPECT_EQ (counter.getCount(), 0);

        EXPECT_NEAR (dsptest::zeroCrossingFrequency (out, 48000.0), c.expectedHz, 0.05) << c.factor;
    }
}

TEST (PlaybackThreads, LoopWrapsWithoutADiscontinuity)
{
    // ten whole cycles of 1 kHz: looped, it is one endless sine, so the output
    // must match a directly computed sine across every wrap
    Playback p;
    p.loadFromReader (makeWavReader (sine (441, 1000.0, 44100.0, 0.5), 44100.0));
    p.setLooping (true);
    p.setPlaybackRate (1.01);
    p.setHostSampleRate (48000.0);
    ASSERT_TRUE (waitUntilReady (p));

    // The factor is rounded to float here to match the player's step of about 0.92794 source
    // samples. A difference in the step would add up over 24000 samples and look like an
    // interpolation error.
    const double step = static_cast<float> (1.01) * 44100.0 / 48000.0;
    double worst = 0.0;
    int wraps = 0;
    double lastPosition = 0.0;

    for (int n = 0; n < 24000; ++n)
    {
        const float y = p.getNextSample();
        const double expected = 0.5 * std::sin (dsptest::twoPi * 1000.0 * n * step / 44100.0);
        worst = std::max (worst, std::abs (y - expected));

        // The read position grows within a lap, so a smaller value than last time marks a wrap.
        if (p.getReadPosition() < lastPosition)
            ++wraps;
        lastPosition = p.getReadPosition();
    }

    // 24000 outputs cover about 22270 source samples, which is 50.5 laps of 441.
    EXPECT_GE (wraps, 50);
    // linear interpolation of a 1 kHz sine at 44.1 kHz errs by at most A (pi f / fs)^2 / 2
    EXPECT_LT (worst, 0.5 * 0.5 * std::pow (3.14159265 * 1000.0 / 44100.0, 2.0) * 1.2);
}

TEST (PlaybackThreads, EndsWithoutLoopingAndHoldsWhileTheGainIsZero)
{
    Playback p;
    p.loadFromReader (makeWavReader (std::vector<float> (100, 0.5f), 44100.0));
    p.setHostSampleRate (44100.0);
    ASSERT_TRUE (waitUntilReady (p));

    // the call whose next index reaches the end already gives 0, and so does every later one
    for (int n = 0; n < 99; ++n)
        ASSERT_NEAR (p.getNextSample(), 0.5f, 1e-6f) << n;
    for (int n = 0; n < 10; ++n)
        ASSERT_EQ (p.getNextSample(), 0.0f);

    Playback q;
    q.loadFromReader (makeWavReader (std::vector<float> (100, 0.5f), 44100.0));
    q.setLooping (true);
    q.setHostSampleRate (44100.0);
    ASSERT_TRUE (waitUntilReady (q));
    // One sample moves the position off the start, so a held position can be told apart from one
    // that was sent back to zero.
    q.getNextSample();
    const double position = q.getReadPosition();
    // Sets the gain at once, without a ramp; during a ramp the player would still sound and move
    // on.
    q.gainSmoother.setCurrentAndTarget (0.0f);
    for (int n = 0; n < 10; ++n)
        ASSERT_EQ (q.getNextSample(), 0.0f);
    EXPECT_EQ (q.getReadPosition(), position);

    // a factor of 0 (or NaN) plays with the smallest step instead of standing still forever
    q.setPlaybackRate (0.0);
    EXPECT_EQ (q.getReadStep(), 0.001);
    q.setPlaybackRate (std::nan (""));
    EXPECT_EQ (q.getReadStep(), 0.001);
}

TEST (PlaybackThreads, LoadingThreadStopsWithinASecond)
{
    // Destroys the player right after its load was started. Repeating it gives the thread a chance
    // to be caught at different stages.
    for (int i = 0; i < 10; ++i)
    {
        auto p = std::make_unique<Playback>();
        p->loadFromMemory (BinaryData::Noise_wav, (size_t) BinaryData::Noise_wavSize);
        p->setHostSampleRate (96000.0);

        const auto start = std::chrono::steady_clock::now();
        p.reset();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (took).count(), 1000);
    }

    Playback p;
    p.loadFromMemory (BinaryData::Noise_wav, (size_t) BinaryData::Noise_wavSize);
    p.setHostSampleRate (48000.0);
    ASSERT_TRUE (waitUntilReady (p));
    // Ready does not mean finished: the thread may still be winding down after the sound is
    // published, so this allows it about a second.
    for (int i = 0; i < 200 && p.isThreadRunning(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_FALSE (p.isThreadRunning()); // a loader lives only as long as its load
}
