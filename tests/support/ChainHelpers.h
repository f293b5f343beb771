#pragma once

#include "tools/host/TestSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

/** Helpers shared by the tests of the whole effect, for the hosted VST3 and for
    the processor used directly: both are juce::AudioProcessors. */
namespace chaintest
{

inline juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& p, const juce::String& name)
{
    for (auto* parameter : p.getParameters())
        if (parameter->getName (256) == name)
            return parameter;

    ADD_FAILURE() << "no parameter named " << name;
    return nullptr;
}

/** Sets a normalised value as host automation does. */
inline void set (juce::AudioProcessor& p, const juce::String& name, float normalised)
{
    if (auto* parameter = findParameter (p, name))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
}

/** Choice index i of n choices as a normalised value. */
inline float choice (int index, int numChoices) { return static_cast<float> (index) / static_cast<float> (numChoices - 1); }

inline void setMode (juce::AudioProcessor& p, int mode) { set (p, "Mode", choice (mode, 12)); }
inline void setOversample (juce::AudioProcessor& p, int index) { set (p, "Oversample", choice (index, 5)); }

/** Everything that moves or hisses on its own silenced, so a test sees only
    the path it looks at: noise, wow and flutter, drops, tape touch, drop-out;
    the head-time glide at its fastest so that it settles at once. */
inline void silenceTheTape (juce::AudioProcessor& p)
{
    set (p, "Noise", 0.0f);
    set (p, "Wow Flutter", 0.0f);
    set (p, "Drops", 0.0f);
    set (p, "Tape Touch", 0.0f);
    set (p, "Drop Out", 0.0f);
    set (p, "Rate Ballistic", 0.0f);
}

/** Only the echo of one Mode: no dry signal, no feedback, no reverb, a flat
    record path, and the tape silenced. */
inline void echoOnly (juce::AudioProcessor& p, int mode = 0)
{
    silenceTheTape (p);
    setMode (p, mode);
    set (p, "Intensity", 0.0f);
    set (p, "Wet Only", 1.0f);
    set (p, "Echo Volume", 1.0f);
    set (p, "Reverb Volume", 0.0f);
    set (p, "HiCut", 1.0f);
    set (p, "PreAmp", 0.0f);
}

/** Processes a whole buffer in blocks, under the callback lock as a wrapper does. */
inline void processInBlocks (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer, int block)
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

/** Index of the largest magnitude in [from, to) of a channel. */
inline int peakIndex (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    to = juce::jmin (to, b.getNumSamples());
    int best = from;

    for (int i = from; i < to; ++i)
        if (std::abs (b.getSample (channel, i)) > std::abs (b.getSample (channel, best)))
            best = i;

    return best;
}

inline float peakIn (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    return std::abs (b.getSample (channel, peakIndex (b, channel, from, to)));
}

/** First index in [from, to) whose magnitude reaches the fraction of the
    window's peak: the arrival of a band-limited impulse, which the record
    path's filters smear later than the true delay only at the peak. */
inline int onsetIndex (const juce::AudioBuffer<float>& b, int channel, int from, int to, float fraction)
{
    const float threshold = peakIn (b, channel, from, to) * fraction;

    for (int i = from; i < juce::jmin (to, b.getNumSamples()); ++i)
        if (std::abs (b.getSample (channel, i)) >= threshold)
            return i;

    return -1;
}

inline double rms (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    to = juce::jmin (to, b.getNumSamples());
    double sum = 0.0;

    for (int i = from; i < to; ++i)
        sum += (double) b.getSample (channel, i) * b.getSample (channel, i);

    return to > from ? std::sqrt (sum / (to - from)) : 0.0;
}

/** The integer lag (0..maxLag) at which output best matches input. */
inline int bestLag (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                    int channel, int from, int to, int maxLag)
{
    int best = 0;
    double bestScore = -1.0e30;

    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double score = 0.0;

        for (int i = from; i < to; ++i)
            score += (double) input.getSample (channel, i - lag) * output.getSample (channel, i);

        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }

    return best;
}

inline bool hasSubnormals (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (std::fpclassify (b.getSample (ch, i)) == FP_SUBNORMAL)
                return true;

    return false;
}

/** A hosted plug-in tells its host about a new latency asynchronously, from
    its own message thread: turns the host's message loop until the hosted
    latency is the expected one, or three seconds have passed, and gives the
    latency the host has then. */
inline int settledLatency (juce::AudioProcessor& hosted, int expected)
{
    const auto end = juce::Time::getMillisecondCounter() + 3000;

    while (hosted.getLatencySamples() != expected && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return hosted.getLatencySamples();
}

/** JUCE's VST3 hosting hands the values a plug-in reported back to the plug-in
    from a 60 Hz timer on the host's message thread. A timer of ours that is due
    later than that one's next tick fires after it: turning the loop until ours
    has fired means the values have been handed back. */
inline void letTheHostHandReportedValuesBack()
{
    struct Once : juce::Timer
    {
        bool fired = false;
        void timerCallback() override
        {
            fired = true;
            stopTimer();
        }
    } once;

    once.startTimer (40);

    while (! once.fired)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

/** A play head that reports what the test sets. */
struct FakePlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    void set (double bpm, int numerator, int denominator, bool playing)
    {
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { numerator, denominator });
        info.setIsPlaying (playing);
    }

    PositionInfo info;
};

} // namespace chaintest
