// The tape echo on real signals: echo timing per head and rate, the feedback
// loop's gain and bounds, drop-out, wow and flutter, the record path's tone per
// tape type, glides, reset, long synced times, and real-time safety.

#include "dsp/TapeEchoEngine.h"

#include <BinaryData.h>
#include "support/AllocationCounter.h"
#include "support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <complex>
#include <memory>
#include <vector>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0) : left (n), right (n) {}
    size_t size() const { return left.size(); }
};

/** An engine with hiss, wow, flutter, drops, tape touch, drop-out, pre-emphasis and
    feedback silenced, only `head` sounding at gain 1, prepared for `rate`. */
std::unique_ptr<TapeEchoEngine> makeQuietEngine (double rate, int head = 0, float position = 0.5f)
{
    auto e = std::make_unique<TapeEchoEngine>();
    e->setWowFlutter (0.0f);
    e->setDrops (0.0f);
    e->setNoiseGain (0.0f);
    e->setPreEmphasis (0.0f);
    e->tapeTouch.setCurrentAndTarget (0.0f);
    e->dropOut.setCurrentAndTarget (0.0f);
    e->prepare (rate);

    e->feedback.setCurrentAndTarget (0.0f);
    e->speedValue = 0.0f; // holds the tone low-pass still at the tape type's cutoff

    for (int h = 0; h < TapeEchoEngine::numHeads; ++h)
    {
        e->headEnabled[(size_t) h] = h == head;
        e->headGain[(size_t) h].setCurrentAndTarget (h == head ? 1.0f : 0.0f);
    }

    e->snapFlag = true;
    for (int h = 0; h < TapeEchoEngine::numHeads; ++h)
        e->setHeadPosition (h, position);

    e->reset();
    return e;
}

Stereo run (TapeEchoEngine& e, const Stereo& in)
{
    Stereo out (in.size());

    for (size_t i = 0; i < in.size(); ++i)
    {
        float l = in.left[i], r = in.right[i];
        e.processSample (&l, &r, &out.left[i], &out.right[i]);
    }

    return out;
}

Stereo silence (size_t n) { return Stereo (n); }

Stereo sine (size_t n, double rate, double hz, float amplitude, size_t length = 0)
{
    Stereo s (n);
    length = length == 0 ? n : length;

    for (size_t i = 0; i < length; ++i)
        s.left[i] = s.right[i] = amplitude * (float) std::sin (2.0 * pi * hz * (double) i / rate);

    return s;
}

Stereo noiseBurst (size_t n, size_t length, float amplitude, juce::int64 seed)
{
    Stereo s (n);
    juce::Random random (seed);

    for (size_t i = 0; i < length; ++i)
    {
        s.left[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
        s.right[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
    }

    return s;
}

/** Amplitude of the component at hz in x[start, start + count), by projection. */
double amplitudeAt (const std::vector<float>& x, size_t start, size_t count, double rate, double hz)
{
    std::complex<double> sum;

    for (size_t i = start; i < start + count; ++i)
        sum += (double) x[i] * std::polar (1.0, -2.0 * pi * hz * (double) i / rate);

    return 2.0 * std::abs (sum) / (double) count;
}

double rms (const std::vector<float>& x, size_t start, size_t count)
{
    double sum = 0.0;

    for (size_t i = start; i < start + count; ++i)
        sum += (double) x[i] * x[i];

    return std::sqrt (sum / (double) count);
}

/** Times of rising zero crossings, in samples, linearly interpolated. */
std::vector<double> risingCrossings (const std::vector<float>& x, size_t start)
{
    std::vector<double> result;

    for (size_t i = start + 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            result.push_back ((double) (i - 1) + (double) x[i - 1] / ((double) x[i - 1] - (double) x[i]));

    return result;
}

constexpr float headMinimum[] { 0.06f, 0.115f, 0.175f };
constexpr float headMaximum[] { 0.175f, 0.34f, 0.5f };

float headTime (int head, float p)
{
    return headMinimum[head] + (headMaximum[head] - headMinimum[head]) * p;
}
} // namespace

//==============================================================================
namespace
{
/** Sends a noise burst through an engine set up for one head and checks that the
    echo arrives at `seconds`: nothing before it, the correlation peak at it. */
void expectEchoAt (TapeEchoEngine& e, double rate, double seconds)
{
    const double expected = seconds * rate;
    const size_t burst = 256;
    const auto in = noiseBurst ((size_t) (expected + 0.02 * rate), burst, 0.1f, 7);
    const auto out = run (e, in);

    // Nothing before the echo: no direct sound, no stray read elsewhere on the tape.
    const auto firstPossible = (size_t) std::max (0.0, expected - 1.0);
    for (size_t i = 0; i < firstPossible; ++i)
        ASSERT_EQ (out.left[i], 0.0f) << "at sample " << i;

    // Cross-correlation peak at the head time (the record filters add a little delay).
    const int window = (int) (0.002 * rate);
    double best = -1.0;
    int bestLag = 0;

    for (int lag = std::max (0, (int) expected - window); lag <= (int) expected + window; ++lag)
    {
        double c = 0.0;
        for (size_t i = 0; i < burst; ++i)
            c += (double) in.left[i] * out.left[i + (size_t) lag];

        if (c > best)
        {
            best = c;
            bestLag = lag;
        }
    }

    EXPECT_NEAR (bestLag, expected, 1.0 + 0.0001 * rate);
    EXPECT_GT (best, 0.0);
}
} // namespace

TEST (TapeEchoEngine, EchoArrivesAtHeadTime)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int head = 0; head < 3; ++head)
        {
            for (float p : { 0.0f, 0.5f, 1.0f })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, head " << head + 1 << ", position " << p);
                auto e = makeQuietEngine (rate, head, p);
                expectEchoAt (*e, rate, headTime (head, p));
            }
        }
    }
}

TEST (TapeEchoEngine, SyncedTimesAndVariableSpeedSetTheEchoTime)
{
    const double rate = 48000.0;
    struct Case
    {
        bool sync;
        float position;
        float offset;
        double seconds;
    };
    // clang-format off
    const Case cases[] {
        { true, 0.3f, 0.0f, 0.3 },                    // synced: the position is the time
        { true, 0.3f, 0.05f, 0.35 },                  // the Variable Speed offset adds to it
        { false, 0.5f, 0.05f, 0.1175 + 0.05 },        // and to a ranged time
        { false, 0.0f, -0.1f, 4.0 / rate },           // never below 4 samples
        { true, -1.0f, 0.0f, 4.0 / rate },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "sync " << c.sync << ", position " << c.position << ", offset " << c.offset);
        auto e = makeQuietEngine (rate);
        e->syncFlag = c.sync;
        e->speedOffset = c.offset;
        e->snapFlag = true;
        for (int h = 0; h < 3; ++h)
            e->setHeadPosition (h, c.position);
        e->reset();

        expectEchoAt (*e, rate, c.seconds);
    }
}

TEST (TapeEchoEngine, RepeatsDecayByTheLoopGain)
{
    const double rate = 48000.0;

    for (float scale : { 1.266f, 0.646f, 0.4f })
    {
        for (float intensity : { 0.33f, 0.6f })
        {
            auto e = makeQuietEngine (rate, 0, 0.5f);
            e->feedbackScale = scale;
            e->feedback.setCurrentAndTarget (intensity);

            const auto period = (size_t) (0.1175 * rate);
            const auto burst = (size_t) (0.02 * rate);
            const float inputLevel = 0.01f; // small: the saturation stays linear
            const auto out = run (*e, sine (period * 5, rate, 1000.0, inputLevel, burst));

            // Amplitude of repeat k, measured on the steady middle of each burst.
            auto repeat = [&] (size_t k) { return amplitudeAt (out.left, k * period + burst / 4, burst / 2, rate, 1000.0); };

            const double passGain = repeat (1) / inputLevel;
            const double expectedRatio = intensity * scale * passGain;

            SCOPED_TRACE (testing::Message() << "scale " << scale << ", intensity " << intensity);

            for (size_t k = 1; k < 4; ++k)
                EXPECT_NEAR (repeat (k + 1) / repeat (k), expectedRatio, 0.02 * expectedRatio) << "repeat " << k;
        }
    }
}

TEST (TapeEchoEngine, LoudLoopAtLargestScaleStaysBoundedWithoutSlowingDown)
{
    const double rate = 48000.0;
    auto e = makeQuietEngine (rate, 0, 0.5f);

    for (int h = 0; h < 3; ++h)
    {
        e->headEnabled[(size_t) h] = true;
        e->headGain[(size_t) h].setCurrentAndTarget (1.0f);
        e->setHeadPan (h, 0.5f);
    }

    e->multiHead = true;
    e->feedbackScale = 1.266f;
    e->feedback.setCurrentAndTarget (1.0f);

    // A minute: 50 s of loud noise, then 10 s of silence that the loop rings on in.
    // Deliberately without flushing subnormals, so that slow arithmetic would show.
    const auto second = (size_t) rate;
    juce::Random random (3);
    std::vector<double> secondsTaken;
    float peak = 0.0f;
    bool finite = true;
    int subnormals = 0;

    for (int s = 0; s < 60; ++s)
    {
        const auto start = std::chrono::steady_clock::now();

        for (size_t i = 0; i < second; ++i)
        {
            float l = 0.0f, r = 0.0f;
            if (s < 50)
            {
                l = 4.0f * (2.0f * random.nextFloat() - 1.0f);
                r = 4.0f * (2.0f * random.nextFloat() - 1.0f);
            }

            float ol, orr;
            e->processSample (&l, &r, &ol, &orr);
            finite = finite && std::isfinite (ol) && std::isfinite (orr);
            peak = std::max ({ peak, std::abs (ol), std::abs (orr) });
            subnormals += std::fpclassify (ol) == FP_SUBNORMAL;
        }

        secondsTaken.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }

    EXPECT_TRUE (finite);
    EXPECT_LT (peak, 8.0f);
    EXPECT_GT (peak, 0.5f);
    EXPECT_EQ (subnormals, 0);

    const auto fastest = *std::min_element (secondsTaken.begin(), secondsTaken.begin() + 10);
    const auto slowestTail = *std::min_element (secondsTaken.begin() + 50, secondsTaken.end());
    EXPECT_LT (slowestTail, 3.0 * fastest);
}

TEST (TapeEchoEngine, DecayingLoopLeavesNoSubnormals)
{
    const double rate = 48000.0;
    auto e = makeQuietEngine (rate, 0, 0.0f);
    e->feedbackScale = 0.4f;
    e->feedback.setCurrentAndTarget (0.5f);

    const auto in = sine ((size_t) (40.0 * rate), rate, 500.0, 0.5f, (size_t) (0.5 * rate));
    const auto out = run (*e, in);

    int subnormals = 0;
    for (size_t i = 0; i < out.size(); ++i)
        subnormals += (std::fpclassify (out.left[i]) == FP_SUBNORMAL) + (std::fpclassify (out.right[i]) == FP_SUBNORMAL);

    EXPECT_EQ (subnormals, 0);
    EXPECT_EQ (out.left.back(), 0.0f);
}

TEST (TapeEchoEngine, DropOutGivesMinusHalfTheEchoAndSparesTheFeedback)
{
    const double rate = 48000.0;
    auto normal = makeQuietEngine (rate, 0, 0.5f);
    auto dropped = makeQuietEngine (rate, 0, 0.5f);

    for (auto* e : { normal.get(), dropped.get() })
    {
        e->feedbackScale = 0.646f;
        e->feedback.setCurrentAndTarget (0.5f);
    }

    dropped->dropOut.setCurrentAndTarget (1.0f);

    const auto in = sine ((size_t) (0.5 * rate), rate, 700.0, 0.3f, (size_t) (0.05 * rate));
    const auto a = run (*normal, in);
    const auto b = run (*dropped, in);

    // Three repeats arrive in the half second; each one is -0.5 times the normal one,
    // so the recirculated signal was not touched by the drop-out.
    const auto period = (size_t) (0.1175 * rate);
    EXPECT_GT (rms (a.left, 3 * period, period / 2), 1.0e-3);

    for (size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_NEAR (b.left[i], -0.5f * a.left[i], 1.0e-6f) << "at sample " << i;
        ASSERT_NEAR (b.right[i], -0.5f * a.right[i], 1.0e-6f) << "at sample " << i;
    }
}

TEST (TapeEchoEngine, WowFlutterTapeTouchAndDropsModulateOnlyWhenAsked)
{
    const double rate = 48000.0;
    struct Case
    {
        const char* name;
        float depth;
        float touch;
        float drops;
        bool pitchMoves;
        bool levelMoves;
    };
    // clang-format off
    const Case cases[] {
        { "all off", 0.0f, 0.0f, 0.0f, false, false },
        { "wow and flutter", 1.0f, 0.0f, 0.0f, true, false },
        { "tape touch", 0.0f, 1.0f, 0.0f, true, false },
        { "drops", 0.0f, 0.0f, 1.0f, false, true },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto e = makeQuietEngine (rate, 0, 0.5f);
        e->setWowFlutter (c.depth);
        e->tapeTouch.setCurrentAndTarget (c.touch);
        e->setDrops (c.drops);

        const auto out = run (*e, sine ((size_t) (1.5 * rate), rate, 1000.0, 0.2f));

        // Pitch: the spacing of rising crossings, 48 samples for an unmoved head.
        const auto crossings = risingCrossings (out.left, (size_t) (0.5 * rate));
        double periodDeviation = 0.0;
        for (size_t k = 1; k < crossings.size(); ++k)
            periodDeviation = std::max (periodDeviation, std::abs (crossings[k] - crossings[k - 1] - 48.0));

        // Level: the RMS of each 10 ms stretch (whole cycles while the pitch holds).
        double lowest = 1.0e9, highest = 0.0;
        for (size_t start = (size_t) (0.5 * rate); start + 480 <= out.size(); start += 480)
        {
            const double a = rms (out.left, start, 480);
            lowest = std::min (lowest, a);
            highest = std::max (highest, a);
        }

        if (c.pitchMoves)
            EXPECT_GT (periodDeviation, 2.0e-2);
        else
            EXPECT_LT (periodDeviation, 1.0e-3);

        if (c.levelMoves)
            EXPECT_LT (lowest / highest, 0.9);
        else
            EXPECT_GT (lowest / highest, 0.97);
    }
}

TEST (TapeEchoEngine, TapeTypeSetsTheSaturationAndUnknownTypesRecordClean)
{
    // A loud 200 Hz sine: the saturating types hold the tape near the curve's limit,
    // a type outside the table records it unshaped (and reads no table out of range).
    const double rate = 48000.0;
    struct Case
    {
        int tapeType;
        bool saturates;
    };

    for (const auto& c : { Case { 0, true }, Case { 1, true }, Case { 2, true }, Case { 3, false }, Case { -1, false }, Case { 7, false } })
    {
        SCOPED_TRACE (testing::Message() << "tape type " << c.tapeType);
        auto e = makeQuietEngine (rate, 0, 0.0f);
        e->setTapeType (c.tapeType);
        const auto out = run (*e, sine ((size_t) (0.4 * rate), rate, 200.0, 4.0f));

        float peak = 0.0f;
        for (size_t i = (size_t) (0.2 * rate); i < out.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (out.left[i]));
            peak = std::max (peak, std::abs (out.left[i]));
        }

        // Unsaturated: about 4 x the record level x the head level x the pan gain of 0.5,
        // less what the tone high-pass takes at 200 Hz.
        if (c.saturates)
            EXPECT_LT (peak, 1.0f);
        else
            EXPECT_GT (peak, 1.5f);
    }
}

TEST (TapeEchoEngine, PreEmphasisLiftsTheTrebleOnTheTape)
{
    const double rate = 48000.0;

    auto echoLevel = [rate] (float decibels, double hz) {
        auto e = makeQuietEngine (rate, 0, 0.0f);
        e->setPreEmphasis (decibels);
        const auto out = run (*e, sine ((size_t) (0.5 * rate), rate, hz, 0.005f));
        return amplitudeAt (out.left, (size_t) (0.25 * rate), (size_t) (0.2 * rate), rate, hz);
    };

    // A high shelf at 1 kHz: the treble rises by the gain, the bass stays.
    for (float gain : { 6.0f, 12.0f })
    {
        EXPECT_NEAR (20.0 * std::log10 (echoLevel (gain, 12000.0) / echoLevel (0.0f, 12000.0)), gain, 0.3) << gain << " dB";
        EXPECT_NEAR (20.0 * std::log10 (echoLevel (gain, 60.0) / echoLevel (0.0f, 60.0)), 0.0, 0.3) << gain << " dB";
    }
}

TEST (TapeEchoEngine, HissIsRecordedOnTheTapeAndCanFollowTheInput)
{
    const double rate = 48000.0;

    auto hissRun = [rate] (bool followInput, float inputLevel) {
        auto e = makeQuietEngine (rate, 0, 0.5f);
        e->setNoiseGain (0.5f);
        e->noiseEnvelope = followInput;
        e->tapeNoise.loadFromMemory (BinaryData::Noise_wav, (size_t) BinaryData::Noise_wavSize);
        e->tapeNoise.setHostSampleRate (rate);

        // The noise is decoded on the player's own thread; wait for it, then let the
        // audio side take it over.
        for (int waited = 0; ! e->tapeNoise.isSoundReady() && waited < 5000; waited += 5)
            juce::Thread::sleep (5);

        float l = 0.0f, r = 0.0f, ol, orr;
        e->processSample (&l, &r, &ol, &orr);
        e->reset();

        return run (*e, sine ((size_t) (0.4 * rate), rate, 50.0, inputLevel));
    };

    const auto arrival = (size_t) (0.1175 * rate) - 1;

    // Hiss comes off the tape with the echo, never straight through.
    const auto plain = hissRun (false, 0.0f);
    EXPECT_EQ (rms (plain.left, 0, arrival), 0.0);
    EXPECT_GT (rms (plain.left, arrival + 2000, 10000), 1.0e-4);

    // Following the input: none with a silent input, some once the input plays.
    EXPECT_EQ (rms (hissRun (true, 0.0f).left, 0, (size_t) (0.4 * rate)), 0.0);
    EXPECT_GT (rms (hissRun (true, 0.3f).left, arrival + 2000, 10000), 1.0e-4);
}

TEST (TapeEchoEngine, RecordPathCutoffsFollowTheTapeType)
{
    const double rate = 96000.0;

    // Magnitude of a bilinear-transform biquad, as the record path's filters are designed.
    auto biquad = [rate] (bool highPass, double cutoff, double q, double hz) {
        const double k = std::tan (pi * cutoff / rate);
        const double n = 1.0 / (1.0 + k / q + k * k);
        const double a0 = highPass ? n : k * k * n;
        const double a1 = highPass ? -2.0 * n : 2.0 * a0;
        const double a2 = a0, b1 = 2.0 * (k * k - 1.0) * n, b2 = (1.0 - k / q + k * k) * n;
        const auto z = std::polar (1.0, -2.0 * pi * hz / rate);
        return std::abs ((a0 + a1 * z + a2 * z * z) / (1.0 + b1 * z + b2 * z * z));
    };

    struct Case
    {
        int tapeType;
        int head;
        double lowpass;
        double highpass;
        double lowCut;
        double highCut;
    };
    // clang-format off
    const Case cases[] {
        { 0, 0, 6450, 57, 20, 20000 }, { 1, 0, 6880, 52, 20, 20000 }, { 2, 0, 5990, 75, 20, 20000 },
        // without head 1 the tone low-pass opens 1500 Hz further
        { 0, 1, 6450 + 1500, 57, 20, 20000 }, { 1, 1, 6880 + 1500, 52, 20, 20000 }, { 2, 1, 5990 + 1500, 75, 20, 20000 },
        // Low Cut and High Cut
        { 0, 0, 6450, 57, 300, 3000 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "tape type " << c.tapeType << ", head " << c.head + 1);

        auto reference = [&] (double hz) {
            return biquad (false, c.lowpass, 0.465, hz) * biquad (false, c.lowpass, 0.465, hz)
                   * biquad (true, c.highpass, 0.424, hz)
                   * biquad (true, c.lowCut, 0.707, hz) * biquad (false, c.highCut, 0.707, hz);
        };

        auto measured = [&] (double hz) {
            auto e = makeQuietEngine (rate, c.head, 0.0f);
            e->setTapeType (c.tapeType);
            e->lowCut.setFrequency (c.lowCut);
            e->highCut.setFrequency (c.highCut);
            const auto out = run (*e, sine ((size_t) (1.0 * rate), rate, hz, 0.002f));
            return amplitudeAt (out.left, (size_t) (0.5 * rate), (size_t) (0.5 * rate), rate, hz);
        };

        const double midbandHz = 1000.0;
        const double midband = measured (midbandHz);

        for (double hz : { c.lowpass, c.highpass, c.lowCut, c.highCut })
        {
            const double measuredDb = 20.0 * std::log10 (measured (hz) / midband);
            const double expectedDb = 20.0 * std::log10 (reference (hz) / reference (midbandHz));
            EXPECT_NEAR (measuredDb, expectedDb, 0.25) << "at " << hz << " Hz";
        }
    }
}

TEST (TapeEchoEngine, GlideFollowsRateBallisticWithoutClicks)
{
    const double rate = 48000.0, hz = 1000.0;
    struct Case
    {
        float cutoff;
        float from;
        float to;
    };

    for (const auto& c : { Case { 0.45f, 0.0f, 1.0f }, Case { 0.45f, 1.0f, 0.0f }, Case { 0.1f, 0.0f, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.cutoff << " Hz from " << c.from << " to " << c.to);

        auto e = makeQuietEngine (rate, 0, c.from);
        e->setBallisticCutoff (c.cutoff);

        const auto settle = (size_t) (0.4 * rate);
        const auto glide = (size_t) (2.0 * rate);
        const auto in = sine (settle + glide, rate, hz, 0.1f);

        Stereo out (in.size());
        for (size_t i = 0; i < in.size(); ++i)
        {
            if (i == settle)
                e->setHeadPosition (0, c.to);

            float l = in.left[i], r = in.right[i];
            e->processSample (&l, &r, &out.left[i], &out.right[i]);
        }

        // The head time by the phase of the echo: successive rising crossings of the
        // output are successive cycles of the recorded sine, so crossing k left the
        // record head k cycles after the first one did.
        const auto crossings = risingCrossings (out.left, settle - (size_t) (0.05 * rate));
        ASSERT_GT (crossings.size(), 100u);

        const double t0 = headTime (0, c.from), t1 = headTime (0, c.to);
        const double samplesPerCycle = rate / hz;
        const double recordedFirst = crossings[0] - (double) t0 * rate;
        const double a = std::exp (-2.0 * pi * c.cutoff / rate);

        double worst = 0.0, steepest = 0.0;
        for (size_t k = 0; k < crossings.size(); ++k)
        {
            const double t = crossings[k];
            const double measuredDelay = t - (recordedFirst + (double) k * samplesPerCycle);
            const double elapsed = std::max (0.0, t - (double) settle);
            const double expectedDelay = (t1 + (t0 - t1) * std::pow (a, elapsed)) * rate;
            worst = std::max (worst, std::abs (measuredDelay - expectedDelay));
            steepest = std::max (steepest, 2.0 * pi * c.cutoff / rate * std::abs (t1 - t0) * rate * std::pow (a, elapsed));
        }

        EXPECT_LT (worst, 0.1) << "samples off the glide";

        // No click: no step larger than the fastest the bent sine can move.
        const double level = amplitudeAt (out.left, settle - (size_t) (0.1 * rate), (size_t) (0.05 * rate), rate, hz);
        const double largestStep = 2.0 * pi * hz / rate * level * (1.0 + steepest) * 1.05;

        for (size_t i = settle; i + 1 < out.size(); ++i)
            ASSERT_LE (std::abs (out.left[i + 1] - out.left[i]), largestStep) << "at sample " << i;
    }
}

TEST (TapeEchoEngine, ResetSilencesTheWholeTapeAtOnce)
{
    const double rate = 48000.0;
    auto e = makeQuietEngine (rate, 0, 0.5f);
    e->feedbackScale = 0.646f;
    e->feedback.setCurrentAndTarget (0.6f);

    for (int h = 0; h < 3; ++h)
    {
        e->headEnabled[(size_t) h] = true;
        e->headGain[(size_t) h].setCurrentAndTarget (1.0f);
    }

    // More than one lap of loud material, so that old tape lies behind every head.
    juce::Random random (11);
    for (int i = 0; i < TapeEchoEngine::tapeLength + 50000; ++i)
    {
        float l = 2.0f * random.nextFloat() - 1.0f, r = 2.0f * random.nextFloat() - 1.0f, ol, orr;
        e->processSample (&l, &r, &ol, &orr);
    }

    e->reset();

    // The first sample after the reset is loud: it must not come straight out, nor
    // go round the feedback path; silence after it gives exact silence until its echo.
    auto in = silence ((size_t) (1.0 * rate));
    in.left[0] = in.right[0] = 1.0f;
    const auto out = run (*e, in);

    const auto firstEcho = (size_t) (0.1175 * rate) - 1;
    for (size_t i = 0; i < firstEcho; ++i)
    {
        ASSERT_EQ (out.left[i], 0.0f) << "at sample " << i;
        ASSERT_EQ (out.right[i], 0.0f) << "at sample " << i;
    }

    EXPECT_GT (rms (out.left, firstEcho, 200), 0.0);

    // And with no input at all after a reset, nothing ever comes back.
    e->reset();
    const auto quiet = run (*e, silence ((size_t) (1.0 * rate)));
    for (size_t i = 0; i < quiet.size(); ++i)
        ASSERT_EQ (quiet.left[i], 0.0f) << "at sample " << i;
}

TEST (TapeEchoEngine, SyncedTimeLongerThanTheTapeIsClampedNotWrapped)
{
    // "2 BARS" at 60 BPM is 8 s; at 16 x 192 kHz the tape holds about 3.67 s.
    const double rate = 16.0 * 192000.0;
    auto e = makeQuietEngine (rate, 0, 0.5f);
    e->syncFlag = true;
    e->snapFlag = true;
    for (int h = 0; h < 3; ++h)
        e->setHeadPosition (h, 8.0f);
    e->reset();

    EXPECT_FLOAT_EQ (e->getHeadTargetTime (0), e->getMaximumTime());
    EXPECT_LE ((double) e->getMaximumTime() * rate, TapeEchoEngine::tapeLength);
    EXPECT_GT ((double) e->getMaximumTime() * rate, TapeEchoEngine::tapeLength - 16);

    // An impulse comes back once, after (nearly) the whole tape, not early.
    float peak = 0.0f;
    int peakAt = -1;
    for (int i = 0; i < TapeEchoEngine::tapeLength; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = l, ol, orr;
        e->processSample (&l, &r, &ol, &orr);

        if (std::abs (ol) > peak)
        {
            peak = std::abs (ol);
            peakAt = i;
        }
    }

    EXPECT_GT (peak, 0.0f);
    EXPECT_GT (peakAt, TapeEchoEngine::tapeLength - 16 - 1000);
}

TEST (TapeEchoEngine, AnyRateProcessesWithoutAllocatingAndStaysFinite)
{
    for (double rate : { 8000.0, 22050.0, 44100.0, 384000.0, 16.0 * 384000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");

        TapeEchoEngine e; // default settings: hiss, wow, flutter and drops all running
        e.prepare (rate);
        e.setWowFlutter (1.0f);
        e.setDrops (1.0f);
        e.setNoiseGain (0.5f);

        const auto n = (size_t) std::min (0.3 * rate, 400000.0);
        const auto in = noiseBurst (n, n / 3, 0.5f, 5);
        Stereo out (n);
        bool finite = true;

        {
            testsupport::ScopedAllocationCounter counter;

            for (size_t i = 0; i < n; ++i)
            {
                if (i == n / 2)
                {
                    // settings the owner changes while audio runs
                    e.setHeadPosition (0, 0.2f);
                    e.setTapeType (2);
                    e.setBallisticCutoff (5.0f);
                    e.setNoiseTone (0.3f, 0.9f);
                    e.setHeadVolume (0, 0.7f);
                    e.setHeadPan (0, 0.2f);
                    e.setPreEmphasis (6.0f);
                    e.setDrops (0.5f);
                    e.reset();
                }

                float l = in.left[i], r = in.right[i];
                e.processSample (&l, &r, &out.left[i], &out.right[i]);
                finite = finite && std::isfinite (out.left[i]) && std::isfinite (out.right[i]);
            }

            EXPECT_EQ (counter.getCount(), 0);
        }

        EXPECT_TRUE (finite);
        EXPECT_LT (std::max (rms (out.left, 0, n), rms (out.right, 0, n)), 2.0);
    }
}

TEST (TapeEchoEngine, TapeMemoryIsCommittedOnlyAsItIsRecorded)
{
    const auto before = testsupport::residentBytes();
    std::vector<std::unique_ptr<TapeEchoEngine>> engines;

    for (int i = 0; i < 4; ++i)
    {
        engines.push_back (std::make_unique<TapeEchoEngine>());
        engines.back()->prepare (48000.0);
        engines.back()->reset();
    }

    // Four tapes would be 345 MiB if they were touched.
    EXPECT_LT (testsupport::residentBytes() - before, 24 * 1024 * 1024);
}
