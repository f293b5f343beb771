/*
 * Builds test signals sample by sample and measures the level of a buffer. The generators return
 * new buffers and keep no state between calls, so equal arguments give equal samples. impulse
 * starts from silence and noiseBursts from noise, each then changing some samples. fromSpec maps a
 * command-line word to one of them with fixed defaults, and measure serves the other end, after
 * rendering.
 */
#include "tools/host/TestSignals.h"

#include <cmath>

namespace tarsel2host::signals
{

juce::AudioBuffer<float> silence (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    return buffer;
}

juce::AudioBuffer<float> impulse (int numChannels, int numSamples, int position, float amplitude)
{
    auto buffer = silence (numChannels, numSamples);

    // A position outside the buffer, as with an empty one, gives plain silence.
    if (position >= 0 && position < numSamples)
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, position, amplitude);

    return buffer;
}

juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate, double frequency, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    const double w = juce::MathConstants<double>::twoPi * frequency / sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        // The phase comes from the sample index in double precision and is not summed up step by
        // step, so rounding errors do not build up over a long signal.
        const auto v = static_cast<float> (amplitude * std::sin (w * i));

        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, i, v);
    }

    return buffer;
}

juce::AudioBuffer<float> noise (int numChannels, int numSamples, juce::int64 seed, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);

    // One generator runs on from channel to channel, so the channels differ from each other, while
    // channel 0 stays the same for a given seed and length however many follow. nextFloat lies in
    // 0 to 1, below 1, which is mapped to -1 to 1 before scaling.
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

juce::AudioBuffer<float> noiseBursts (int numChannels, int numSamples, double sampleRate, juce::int64 seed, float amplitude)
{
    auto buffer = noise (numChannels, numSamples, seed, amplitude);
    // At 48000 Hz the period is 24000 samples and the burst 2400, so samples 0 to 2399 sound and
    // 2400 to 23999 are zero. The lower bound of 1 keeps the modulo below from dividing by zero.
    const int period = juce::jmax (1, juce::roundToInt (0.5 * sampleRate));
    const int burst = juce::jmax (1, juce::roundToInt (0.05 * sampleRate));

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            if (i % period >= burst)
                buffer.setSample (ch, i, 0.0f);

    return buffer;
}

bool fromSpec (const juce::String& spec, int numChannels, int numSamples, double sampleRate,
               juce::AudioBuffer<float>& result)
{
    // Without a colon the whole spec is the kind and the argument is empty, so "sine" falls back
    // to 440 Hz. The other kinds ignore an argument.
    const auto kind = spec.upToFirstOccurrenceOf (":", false, false).trim().toLowerCase();
    const auto argument = spec.fromFirstOccurrenceOf (":", false, false).trim();

    if (kind == "impulse") result = impulse (numChannels, numSamples);
    else if (kind == "sine") result = sine (numChannels, numSamples, sampleRate,
                                            argument.isEmpty() ? 440.0 : argument.getDoubleValue());
    else if (kind == "noise") result = noise (numChannels, numSamples, 1);
    else if (kind == "bursts") result = noiseBursts (numChannels, numSamples, sampleRate, 1);
    else if (kind == "silence") result = silence (numChannels, numSamples);
    else return false;

    return true;
}

// A negative numSamples means up to the end of the buffer. Peak and RMS are taken over all
// channels together: one channel at a constant 1.0 beside a silent one gives a peak of 1.0 and an
// RMS of about 0.707.
Levels measure (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    Levels levels;

    if (numSamples < 0)
        numSamples = buffer.getNumSamples() - startSample;

    double sumSquares = 0.0;
    juce::int64 count = 0;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch, startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            const float v = data[i];

            // One NaN or infinity would spoil the sum for the whole buffer, so such a sample is
            // flagged and left out of peak, sum and count.
            if (! std::isfinite (v))
            {
                levels.finite = false;
                continue;
            }

            levels.peak = juce::jmax (levels.peak, std::abs (v));
            sumSquares += static_cast<double> (v) * v;
            ++count;
        }
    }

    // The count is 0 for an empty range or one without a finite sample, and the RMS is then 0.
    levels.rms = count > 0 ? static_cast<float> (std::sqrt (sumSquares / static_cast<double> (count))) : 0.0f;
    return levels;
}

} // namespace tarsel2host::signals
