/*
 * Decodes sounds compiled into the program and checks them against a table of expected properties,
 * then against the signal shape each group should have. decode() turns a table row into float
 * samples and hands the reader back, so a test can look at header values as well as audio; rms()
 * measures the level of a stretch. Rows are picked by position: 0 is the looping noise, 2 and 3
 * the dark tanks, 4 and 5 the bright ones, so reordering the table changes what the later tests
 * measure.
 */
#include <BinaryData.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct SoundCase
{
    const char* name;
    const char* data;
    int size;
    bool ogg;
    double rate;
    unsigned int bits; // 0: not checked (Vorbis has no PCM width)
    juce::int64 frames;
};

// clang-format off
    const SoundCase sounds[] = {
        { "Noise_wav", BinaryData::Noise_wav, BinaryData::Noise_wavSize, false, 44100.0, 24, 198450 },
        { "PreampIr_wav", BinaryData::PreampIr_wav, BinaryData::PreampIr_wavSize, false, 44100.0, 16, 32 },
        { "TankDarkShort_wav", BinaryData::TankDarkShort_wav, BinaryData::TankDarkShort_wavSize, false, 44100.0, 24, 43797 },
        { "TankDarkLong_wav", BinaryData::TankDarkLong_wav, BinaryData::TankDarkLong_wavSize, false, 44100.0, 24, 151140 },
        { "TankBrightShort_wav", BinaryData::TankBrightShort_wav, BinaryData::TankBrightShort_wavSize, false, 48000.0, 24, 75565 },
        { "TankBrightLong_wav", BinaryData::TankBrightLong_wav, BinaryData::TankBrightLong_wavSize, false, 48000.0, 24, 240000 },
        { "Slap1_ogg", BinaryData::Slap1_ogg, BinaryData::Slap1_oggSize, true, 44100.0, 0, 13836 },
        { "Slap2_ogg", BinaryData::Slap2_ogg, BinaryData::Slap2_oggSize, true, 44100.0, 0, 13836 },
        { "Slap3_ogg", BinaryData::Slap3_ogg, BinaryData::Slap3_oggSize, true, 44100.0, 0, 13836 },
        { "Slap4_ogg", BinaryData::Slap4_ogg, BinaryData::Slap4_oggSize, true, 44100.0, 0, 13816 },
        { "Slap5_ogg", BinaryData::Slap5_ogg, BinaryData::Slap5_oggSize, true, 44100.0, 0, 13836 },
        { "Slap6_ogg", BinaryData::Slap6_ogg, BinaryData::Slap6_oggSize, true, 44100.0, 0, 13811 },
    };
// clang-format on

/** Decodes an embedded sound the way the product does: a stream over the
        bytes without copying, and JUCE's own format reader. */
std::vector<float> decode (const SoundCase& c, std::unique_ptr<juce::AudioFormatReader>& reader)
{
    auto stream = std::make_unique<juce::MemoryInputStream> (c.data, (size_t) c.size, false);

    // The reader owns the released stream on success; the true argument has it deleted when the
    // data can't be opened.
    if (c.ogg)
        reader.reset (juce::OggVorbisAudioFormat().createReaderFor (stream.release(), true));
    else
        reader.reset (juce::WavAudioFormat().createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    // Takes the left channel and not the right; integer samples arrive scaled to floats within -1
    // to 1.
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

// Needs from < to <= x.size(), as an empty range would divide zero by zero.
double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (to - from));
}
} // namespace

TEST (EmbeddedSounds, EveryOneDecodesWithItsFormatRateAndLength)
{
    for (const auto& c : sounds)
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        const auto samples = decode (c, reader);
        // Ends the test here because the checks below dereference the reader.
        ASSERT_NE (reader, nullptr) << c.name;

        EXPECT_EQ (reader->numChannels, 1u) << c.name;
        EXPECT_EQ (reader->sampleRate, c.rate) << c.name;
        EXPECT_EQ (reader->lengthInSamples, c.frames) << c.name;
        if (c.bits != 0)
        {
            EXPECT_EQ (reader->bitsPerSample, c.bits) << c.name;
            EXPECT_FALSE (reader->usesFloatingPointData) << c.name;
        }

        // Compares by magnitude, so -0.8 beats 0.5; the outer abs then drops the sign.
        const float peak = std::abs (*std::max_element (samples.begin(), samples.end(), [] (float a, float b) {
            return std::abs (a) < std::abs (b);
        }));
        EXPECT_GT (peak, 0.1f) << c.name;
        EXPECT_LE (peak, 1.0f) << c.name;
    }
}

TEST (EmbeddedSounds, NoiseLoopsWithoutAClick)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    const auto x = decode (sounds[0], reader);
    ASSERT_EQ (x.size(), 198450u);

    std::vector<float> steps;
    for (size_t n = 1; n < x.size(); ++n)
        steps.push_back (std::abs (x[n] - x[n - 1]));
    std::sort (steps.begin(), steps.end());

    // the wrap is one more ordinary neighbour step, not an outlier
    const float wrap = std::abs (x.front() - x.back());
    // Sorted, the steps can be read as percentiles: 198449 of them put the limit at index 196464,
    // the 99th percentile.
    EXPECT_LT (wrap, steps[steps.size() * 99 / 100]);

    // and the hiss keeps its level all the way round
    const double level = rms (x, 0, x.size());
    // Windows of 4410 samples are 0.1 s at 44.1 kHz; 45 of them cover the 198450 samples with no
    // remainder.
    for (size_t start = 0; start + 4410 <= x.size(); start += 4410)
        ASSERT_NEAR (rms (x, start, start + 4410) / level, 1.0, 0.15) << start;
}

TEST (EmbeddedSounds, ResponsesAndKnocksDecayToSilence)
{
    for (size_t i = 1; i < std::size (sounds); ++i)
    {
        const auto& c = sounds[i];
        std::unique_ptr<juce::AudioFormatReader> reader;
        const auto x = decode (c, reader);
        ASSERT_FALSE (x.empty()) << c.name;

        // The length picks out the PreampIr row, which is too short for the head and tail
        // comparison below: a tenth of it is 3 samples.
        if (x.size() == 32)
        {
            // the pre-amplifier colour: spread over several samples, not a bare impulse
            int significant = 0;
            for (float v : x)
                significant += std::abs (v) > 0.05f ? 1 : 0;
            EXPECT_GE (significant, 3) << c.name;
            EXPECT_LT (std::abs (x.back()), 1e-3f) << c.name;
            continue;
        }

        const size_t tenth = x.size() / 10;
        const double head = rms (x, 0, tenth);
        const double tail = rms (x, x.size() - tenth, x.size());
        // The small offset keeps log10 away from zero: a tail of pure zeros reads as -240 dB and
        // passes.
        EXPECT_LT (20.0 * std::log10 (tail / head + 1e-12), -45.0) << c.name;

        // The last 16 samples must stay below about -74 dB, so that the sound doesn't end in an
        // audible step.
        for (size_t n = x.size() - 16; n < x.size(); ++n)
            ASSERT_LT (std::abs (x[n]), 2e-4f) << c.name << " at " << n;
    }
}

TEST (EmbeddedSounds, DarkTanksHaveLessTopEndThanBrightOnes)
{
    // share of the energy in the highs, measured with a first difference (a
    // gentle high-pass), against the whole signal
    auto brightness = [] (const SoundCase& c) {
        std::unique_ptr<juce::AudioFormatReader> reader;
        const auto x = decode (c, reader);
        double all = 0.0, highs = 0.0;
        for (size_t n = 1; n < x.size(); ++n)
        {
            all += (double) x[n] * x[n];
            // The difference grows with frequency: a constant signal gives a ratio near 0, one
            // alternating between 1 and -1 gives 4. Dividing by the energy cancels the sound's
            // overall level.
            const double d = x[n] - x[n - 1];
            highs += d * d;
        }
        return highs / all;
    };

    // Each dark and bright pair is compared, and the bright one must have more than twice the
    // share.
    for (int dark : { 2, 3 })
        for (int bright : { 4, 5 })
            EXPECT_LT (brightness (sounds[dark]) * 2.0, brightness (sounds[bright])) << sounds[dark].name << " " << sounds[bright].name;
}
