/*
 * Tests the convolution engine from the choice of block sizes to the sound that comes out.
 * Synthetic responses are either written to an in-memory WAV and given to loadImpulseResponse,
 * which covers decoding as well, or handed straight to prepareImpulseResponse. The tests then read
 * back the prepared response (gain, fade, resampled length) or run audio through process, which
 * works in place, and compare it with a direct convolution, known impulses or the untouched input.
 * Each test builds its own engines and seeds its own noise, so none depends on another having run.
 */
#include "dsp/ConvolverEngine.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using wendle::ConvolverEngine;

// Returns the encoded file as bytes, or an empty block when the format offers no writer for these
// settings.
juce::MemoryBlock encode (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    juce::MemoryBlock block;
    {
        // The writer takes over the stream once it exists, so the stream is deleted by hand only
        // when no writer was made. The inner scope destroys the writer before the block is
        // returned: that completes the file header and trims the block to the bytes written.
        auto* stream = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream, rate, static_cast<unsigned> (audio.getNumChannels()), bits, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return block;
}

juce::MemoryBlock wav (const juce::AudioBuffer<float>& audio, double rate)
{
    juce::WavAudioFormat format;
    // JUCE writes 32-bit WAV as floating point, so samples come back bit for bit. The exact
    // comparison at equal rates relies on this; an integer depth would round them.
    return encode (format, audio, rate, 32);
}

/** A smooth bump centred on `centre`: its sum and its peak survive resampling. */
juce::AudioBuffer<float> bump (int length, double centre, double width, int channels = 1)
{
    // The width is the standard deviation in samples: 12 samples from the centre a bump of width
    // 12 has fallen to exp (-0.5), about 0.61. All channels get the same curve.
    juce::AudioBuffer<float> b (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, static_cast<float> (std::exp (-0.5 * std::pow ((i - centre) / width, 2.0))));

    return b;
}

// The envelope falls from 1 to exp (-4), about 0.018, over the length, whatever the length is.
// Channels are drawn one after the other from the same generator, so they differ from each other.
juce::AudioBuffer<float> decayingNoise (int channels, int length, unsigned seed, float level = 0.5f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-level, level);
    juce::AudioBuffer<float> b (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, dist (rng) * std::exp (-4.0f * static_cast<float> (i) / static_cast<float> (length)));

    return b;
}

double sum (const juce::AudioBuffer<float>& b, int ch)
{
    double s = 0.0;
    for (int i = 0; i < b.getNumSamples(); ++i)
        s += b.getSample (ch, i);
    return s;
}

// Looks for the largest signed value, not the largest magnitude, and keeps the first of equal
// ones. That suits a positive bump; a negative peak would be missed.
int argmax (const juce::AudioBuffer<float>& b, int ch)
{
    int best = 0;
    for (int i = 1; i < b.getNumSamples(); ++i)
        if (b.getSample (ch, i) > b.getSample (ch, best))
            best = i;
    return best;
}

// The reference for the engine: each input sample adds a scaled copy of the response, summed in
// double. Whatever would fall after sample n is dropped, because the engine likewise returns only
// as many samples as it is given.
std::vector<double> directConvolution (const float* x, int n, const float* ir, int irLength)
{
    std::vector<double> y (static_cast<size_t> (n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < irLength && i + k < n; ++k)
            y[static_cast<size_t> (i + k)] += static_cast<double> (x[i]) * ir[k];
    return y;
}
} // namespace

TEST (ConvolverEngine, BlockSizesFollowTheHostMaximum)
{
    // The head is the next power of two, at least 64, and the tail is twice the head but at least
    // 8192. So 65 gives 128 and 8192, while 4097 gives 8192 and 16384. Negative and NaN maxima
    // fall back to a head of 128, whereas 0 is treated as a very small block and gives 64.
    struct Row
    {
        double maximum;
        int head, tail;
    };
    // clang-format off
    const Row rows[] = {
        { 512, 512, 8192 }, { 4096, 4096, 8192 }, { 8192, 8192, 16384 }, { 0, 64, 8192 }, { 1, 64, 8192 },
        { -5, 128, 8192 }, { 100, 128, 8192 }, { 1000.7, 1024, 8192 }, { 2, 64, 8192 }, { 64, 64, 8192 }, { 65, 128, 8192 }, { 4097, 8192, 16384 },
        { std::nan (""), 128, 8192 },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        const auto sizes = ConvolverEngine::chooseBlockSizes (row.maximum);
        EXPECT_EQ (sizes.head, row.head) << row.maximum;
        EXPECT_EQ (sizes.tail, row.tail) << row.maximum;
    }

    // And the engine builds its convolvers with them.
    ConvolverEngine engine;
    const auto data = wav (decayingNoise (1, 20000, 1), 48000.0);
    // The arguments after the data are the host rate, the largest host block, the gain (negative
    // asks for normalisation, positive is used as given) and the fade-in in samples. The maximum
    // of 300 is no power of two, so a head of 512 shows that the rounding reached the convolvers.
    engine.loadImpulseResponse (data.getData(), data.getSize(), 48000.0, 300.0, -1.0f, 0);
    ASSERT_TRUE (engine.isActive());
    EXPECT_EQ (engine.getHeadBlockSize(), 512);
    EXPECT_EQ (engine.getTailBlockSize(), 8192);
    EXPECT_EQ (engine.getLeft()->getHeadBlockSize(), 512);
    EXPECT_EQ (engine.getLeft()->getTailBlockSize(), 8192);
}

// Resampling keeps the reverb's level (its sum) and its timing at every rate.
// The Lagrange interpolator answers two input samples late; that delay is taken
// out, so the onset stays where it was, and equal rates copy the response exactly.
TEST (ConvolverEngine, ResamplingLengthensKeepsSumAndKeepsOnset)
{
    const auto source = bump (4410, 1000.0, 12.0);
    const auto data = wav (source, 44100.0);

    struct Row
    {
        double hostRate;
    };
    for (double hostRate : { 44100.0, 48000.0, 96000.0, 192000.0, 22050.0 })
    {
        SCOPED_TRACE (hostRate);
        ConvolverEngine engine;
        // The fixed gain of 1 leaves the source at the level of the file, so the sums below can be
        // compared directly.
        engine.loadImpulseResponse (data.getData(), data.getSize(), hostRate, 512.0, 1.0f, 0);
        ASSERT_TRUE (engine.isActive());

        const auto& resampled = engine.getResampledIr();
        const double factor = hostRate / 44100.0;
        EXPECT_EQ (resampled.getNumSamples(), static_cast<int> (std::ceil (4410 * factor)));
        // The bump sums to about 30.1. At 96000 Hz there are about 2.18 times as many samples, so
        // without a matching scale the sum, and with it the reverb level, would rise to about
        // 65.5.
        EXPECT_NEAR (sum (resampled, 0), sum (engine.getSourceIr(), 0), 1e-4 * sum (source, 0));
        // The peak at sample 1000 has to land at the scaled position, rounded: 1088 at 48000 Hz
        // and 500 at 22050 Hz. A leftover interpolator delay would shift it.
        EXPECT_EQ (argmax (resampled, 0), static_cast<int> (std::lround (1000.0 * factor)));
    }

    ConvolverEngine same;
    same.loadImpulseResponse (data.getData(), data.getSize(), 44100.0, 512.0, 1.0f, 0);
    for (int i = 0; i < source.getNumSamples(); ++i)
        ASSERT_EQ (same.getResampledIr().getSample (0, i), source.getSample (0, i)) << i;
}

TEST (ConvolverEngine, NormalisationGivesUnitEnergyWithinItsClamps)
{
    // The expected gain is 1 / sqrt (energy), with the energy summed over all channels and the
    // result held between 0.005 and 2.
    struct Row
    {
        const char* name;
        juce::AudioBuffer<float> ir;
        double expectedGain;
    };
    std::vector<Row> rows;

    juce::AudioBuffer<float> unit (1, 100);
    unit.clear();
    unit.setSample (0, 3, 0.6f);
    unit.setSample (0, 50, 0.8f);
    // 0.6 squared plus 0.8 squared is 0.36 + 0.64 = 1, so the gain is 1.
    rows.push_back ({ "unit energy keeps its level", unit, 1.0 });

    juce::AudioBuffer<float> quiet (1, 100);
    quiet.clear();
    quiet.setSample (0, 0, 1e-3f);
    // The energy is 1e-6, which would ask for a gain of 1000; the upper clamp holds it at 2.
    rows.push_back ({ "tiny energy is boosted at most 2x", quiet, 2.0 });

    juce::AudioBuffer<float> loud (2, 44100);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 44100; ++i)
            loud.setSample (ch, i, (i % 2) ? 1.0f : -1.0f);
    // Two channels of 44100 full-scale samples have an energy of 88200, which would ask for about
    // 0.0034; the lower clamp raises it to 0.005.
    rows.push_back ({ "huge energy is cut at most to 0.005", loud, 0.005 });

    juce::AudioBuffer<float> stereo (2, 10);
    stereo.clear();
    stereo.setSample (0, 0, 1.5f);
    stereo.setSample (1, 4, 2.0f);
    // 1.5 squared plus 2 squared is 6.25, whose root is 2.5. Taking the left channel alone would
    // give 1 / 1.5 instead.
    rows.push_back ({ "both channels count", stereo, 1.0 / 2.5 });

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ConvolverEngine engine;
        // Both rates are equal and there is no fade, so the gain is the only thing that can change
        // the samples. The gain is applied to the stored source itself, which the loop below reads
        // back.
        engine.prepareImpulseResponse (row.ir, 48000.0, 48000.0, 256.0, -1.0f, 0);
        ASSERT_TRUE (engine.isActive());
        EXPECT_NEAR (engine.getNormalisationGain(), row.expectedGain, 1e-6 * row.expectedGain);

        for (int i = 0; i < row.ir.getNumSamples(); ++i)
            ASSERT_FLOAT_EQ (engine.getSourceIr().getSample (0, i),
                             row.ir.getSample (0, i) * static_cast<float> (row.expectedGain));
    }

    // A positive gain is applied as given.
    ConvolverEngine fixed;
    fixed.prepareImpulseResponse (unit, 48000.0, 48000.0, 256.0, 0.5f, 0);
    EXPECT_DOUBLE_EQ (fixed.getNormalisationGain(), 0.5);
    EXPECT_FLOAT_EQ (fixed.getSourceIr().getSample (0, 50), 0.4f);
}

TEST (ConvolverEngine, FadeInRampsTheFirstSamples)
{
    juce::AudioBuffer<float> ones (1, 64);
    ones.clear();
    for (int i = 0; i < 64; ++i)
        ones.setSample (0, i, 1.0f);

    ConvolverEngine engine;
    engine.prepareImpulseResponse (ones, 44100.0, 44100.0, 128.0, 1.0f, 6);

    // Sample k is scaled by k / 6: the first becomes 0, the sixth 5/6, and sample 6 is the first
    // at full level. The ramp therefore never reaches 1 inside the fade.
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR (engine.getSourceIr().getSample (0, k), k / 6.0f, 1e-6f) << k;

    for (int k = 6; k < 64; ++k)
        ASSERT_EQ (engine.getSourceIr().getSample (0, k), 1.0f) << k;
}

// The engine's output is the convolution with the prepared response, for each
// channel; a mono file feeds both, and a host block beyond the prepared
// maximum goes through in pieces rather than past the work buffer.
TEST (ConvolverEngine, ConvolvesBothChannelsAndTakesOversizedBlocks)
{
    const auto mono = decayingNoise (1, 3000, 3);
    const auto data = wav (mono, 48000.0);

    ConvolverEngine engine;
    engine.loadImpulseResponse (data.getData(), data.getSize(), 48000.0, 256.0, -1.0f, 0);
    ASSERT_TRUE (engine.isActive());
    ASSERT_EQ (engine.getIrChannels(), 1);
    const int workSize = engine.getWorkBufferSize();
    // Makes sure the single call below really exceeds the work buffer; with a larger buffer the
    // splitting would go untested.
    ASSERT_LT (workSize, 20000);

    const int n = 20000;
    juce::AudioBuffer<float> input (2, n);
    std::mt19937 rng (4);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
    {
        input.setSample (0, i, dist (rng));
        input.setSample (1, i, dist (rng));
    }

    // process overwrites its buffer, so the input is kept for the reference. The copy is made
    // before the counter starts, so that its own allocation is not counted against process, which
    // must not allocate on the audio thread.
    juce::AudioBuffer<float> buffer (input);
    {
        testsupport::ScopedAllocationCounter counter;
        engine.process (buffer, n);
        EXPECT_EQ (counter.getCount(), 0);
    }

    // The reference uses the response after normalisation and resampling, the one the convolvers
    // were built from. Its only channel serves both sides.
    const auto& ir = engine.getResampledIr();
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto ref = directConvolution (input.getReadPointer (ch), n, ir.getReadPointer (0), ir.getNumSamples());
        double err = 0.0, energy = 0.0;
        for (int i = 0; i < n; ++i)
        {
            err += std::pow (buffer.getSample (ch, i) - ref[static_cast<size_t> (i)], 2.0);
            energy += ref[static_cast<size_t> (i)] * ref[static_cast<size_t> (i)];
        }
        // The error is relative to the energy of the reference: 1e-12 is -120 dB, or one part in a
        // million in amplitude. Samples are compared without an offset, so any latency in the
        // engine would fail here too.
        EXPECT_LT (err / energy, 1e-12) << "channel " << ch;
    }
}

TEST (ConvolverEngine, StereoFileGivesEachChannelItsOwnResponse)
{
    juce::AudioBuffer<float> stereo (2, 200);
    stereo.clear();
    stereo.setSample (0, 10, 1.0f);
    stereo.setSample (1, 30, 0.5f);
    const auto data = wav (stereo, 44100.0);

    ConvolverEngine engine;
    engine.loadImpulseResponse (data.getData(), data.getSize(), 44100.0, 64.0, 1.0f, 0);
    ASSERT_TRUE (engine.isActive());

    // One block of 64 is enough to see both taps, at 10 and 30, because the engine answers within
    // the block that holds the impulse. The last two checks find each channel silent at the
    // other's tap, so neither response leaks across.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    engine.process (buffer, 64);

    EXPECT_NEAR (buffer.getSample (0, 10), 1.0f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (1, 30), 0.5f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (0, 30), 0.0f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (1, 10), 0.0f, 1e-6f);
}

// Data that no format reads, a silent response and a reset: the signal either
// passes unchanged or, after the reset, nothing of the old signal remains.
TEST (ConvolverEngine, UnreadableOrSilentResponsesPassTheSignalDry)
{
    juce::AudioBuffer<float> input (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        input.setSample (0, i, std::sin (0.01f * static_cast<float> (i)));
        input.setSample (1, i, std::cos (0.02f * static_cast<float> (i)));
    }

    std::vector<char> garbage (4000);
    std::mt19937 rng (5);
    for (auto& c : garbage)
        c = static_cast<char> (rng());

    juce::AudioBuffer<float> silentIr (1, 1000);
    silentIr.clear();
    silentIr.setSample (0, 5, 5e-7f);
    const auto silentData = wav (silentIr, 44100.0);

    struct Row
    {
        const char* name;
        const void* data;
        size_t size;
        // Tells whether the engine counts as active after loading. The silent response does load
        // and is active, yet it has to pass the signal just like the three that fail to load.
        bool active;
    };
    const Row rows[] = {
        { "garbage", garbage.data(), garbage.size(), false },
        { "empty", nullptr, 0, false },
        { "truncated header", silentData.getData(), 20, false },
        // Normalised at most by 2: still below the trimming threshold.
        { "all below 1e-6", silentData.getData(), silentData.getSize(), true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ConvolverEngine engine;
        engine.loadImpulseResponse (row.data, row.size, 48000.0, 512.0, -1.0f, 0);
        EXPECT_EQ (engine.isActive(), row.active);

        juce::AudioBuffer<float> buffer (input);
        engine.process (buffer, 512);
        // The reset also runs on engines that never became active, and must leave the caller's
        // buffer alone. The comparison is exact: dry means the very same samples, not merely close
        // ones.
        engine.reset();

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
    }
}

TEST (ConvolverEngine, ResetLeavesNothingOfTheSignalBefore)
{
    const auto data = wav (decayingNoise (2, 48000, 6), 48000.0);
    ConvolverEngine engine;
    engine.loadImpulseResponse (data.getData(), data.getSize(), 48000.0, 512.0, -1.0f, 4);
    ASSERT_TRUE (engine.isActive());

    juce::AudioBuffer<float> buffer (2, 512);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    // 40 blocks of 512 are 20480 samples, two and a half tail blocks of 8192, so both the head and
    // the tail hold signal when the reset comes.
    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, dist (rng));
        engine.process (buffer, 512);
    }

    engine.reset();

    // 120 blocks are 61440 samples, longer than the response of 48000, so anything left in a
    // delayed partition would have time to come out. The silence must be exact, since even a tiny
    // remainder means that some buffer was kept.
    for (int block = 0; block < 120; ++block)
    {
        buffer.clear();
        engine.process (buffer, 512);
        ASSERT_EQ (buffer.getMagnitude (0, 512), 0.0f) << "block " << block;
    }
}

#include "BinaryData.h"

// Every embedded response loads at the common host rates, is normalised to unit
// energy, lasts as long as at its own rate, and sounds (finite, not silent).
TEST (ConvolverEngine, EmbeddedResponsesLoadAtCommonRates)
{
    // The bytes of an embedded WAV file and the length of its fade-in in samples, which differs
    // between responses.
    struct Response
    {
        const char* name;
        const char* data;
        int size;
        int fadeIn;
    };
    // clang-format off
    const Response responses[] = {
        { "PreampIr", BinaryData::PreampIr_wav, BinaryData::PreampIr_wavSize, 0 },
        { "TankDarkShort", BinaryData::TankDarkShort_wav, BinaryData::TankDarkShort_wavSize, 6 },
        { "TankDarkLong", BinaryData::TankDarkLong_wav, BinaryData::TankDarkLong_wavSize, 6 },
        { "TankBrightShort", BinaryData::TankBrightShort_wav, BinaryData::TankBrightShort_wavSize, 4 },
        { "TankBrightLong", BinaryData::TankBrightLong_wav, BinaryData::TankBrightLong_wavSize, 4 },
    };
    // clang-format on

    for (const auto& response : responses)
    {
        for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            SCOPED_TRACE (juce::String (response.name) + " at " + juce::String (rate));
            ConvolverEngine engine;
            engine.loadImpulseResponse (response.data, static_cast<size_t> (response.size), rate, 512.0, -1.0f, response.fadeIn);
            ASSERT_TRUE (engine.isActive());
            ASSERT_TRUE (engine.getLeft()->isReady());
            ASSERT_TRUE (engine.getRight()->isReady());

            const auto& source = engine.getSourceIr();
            double energy = 0.0;
            for (int ch = 0; ch < juce::jmin (2, source.getNumChannels()); ++ch)
                for (int i = 0; i < source.getNumSamples(); ++i)
                    energy += std::pow (source.getSample (ch, i), 2.0);

            // A gain that sits on a clamp does not bring the energy to 1, so the energy is checked
            // only when the gain lies strictly between the limits. The 1e-3 leaves room for
            // rounding and for the little that a fade-in may take away.
            if (engine.getNormalisationGain() < ConvolverEngine::maximumNormalisationGain
                && engine.getNormalisationGain() > ConvolverEngine::minimumNormalisationGain)
            {
                EXPECT_NEAR (energy, 1.0, 1e-3);
            }

            // The duration in seconds is kept: the length scales with the ratio of the rates and
            // is rounded up, so the end of the response is not cut off.
            EXPECT_EQ (engine.getResampledIr().getNumSamples(),
                       static_cast<int> (std::ceil (engine.getIrLength() * rate / engine.getIrSampleRate())));

            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            buffer.setSample (0, 0, 1.0f);
            buffer.setSample (1, 0, 1.0f);
            float peak = 0.0f;

            for (int block = 0; block < 8; ++block)
            {
                engine.process (buffer, 512);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                // The peak is taken before the buffer is cleared, because the buffer holds the
                // output until then. Clearing it makes the next block's input silent, so one
                // impulse per channel feeds all eight blocks, 4096 samples in all.
                peak = juce::jmax (peak, buffer.getMagnitude (0, 512));
                buffer.clear();
            }

            EXPECT_GT (peak, 1e-3f);
        }
    }
}
