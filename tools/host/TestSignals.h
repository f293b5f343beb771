#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarsel2host
{

/** Generated signals for the render tool and the tests. Deterministic: every
    random signal takes its seed. */
namespace signals
{
juce::AudioBuffer<float> silence (int numChannels, int numSamples);
juce::AudioBuffer<float> impulse (int numChannels, int numSamples, int position = 0, float amplitude = 1.0f);
juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate,
                               double frequency, float amplitude = 0.5f);
juce::AudioBuffer<float> noise (int numChannels, int numSamples, juce::int64 seed, float amplitude = 0.5f);
/** 50 ms bursts of noise every 500 ms, the rest silent. */
juce::AudioBuffer<float> noiseBursts (int numChannels, int numSamples, double sampleRate,
                                      juce::int64 seed, float amplitude = 0.5f);

/** Builds a signal from a spec: "impulse", "sine", "sine:440", "noise", "bursts", "silence".
        Returns false for an unknown spec. */
bool fromSpec (const juce::String& spec, int numChannels, int numSamples, double sampleRate,
               juce::AudioBuffer<float>& result);

struct Levels
{
    float peak = 0.0f;
    float rms = 0.0f;
    bool finite = true;
};

Levels measure (const juce::AudioBuffer<float>& buffer, int startSample = 0, int numSamples = -1);
} // namespace signals

} // namespace tarsel2host
