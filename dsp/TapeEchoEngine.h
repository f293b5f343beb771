#pragma once

#include "dsp/EnvelopeFollower.h"
#include "dsp/Filters.h"
#include "dsp/Lfo.h"
#include "dsp/WavetableOscillator.h"
#include "dsp/LinearSmoother.h"
#include "dsp/Playback.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The tape echo: a stereo tape loop written at one point and read by three
    playback heads at modulated, glided distances behind it, with a saturating
    and band-limited record path, tape hiss, a feedback path from the summed
    heads back to the record point, and wow, flutter, tape touch, drops and
    drop-out.

    Threads: construction and prepare run on the message thread while no audio
    runs; everything else runs on the audio thread (or on the message thread
    while no audio runs). The owner writes the public fields and calls the
    setters from the thread that computes its settings.

    Nothing allocates after construction. The tape is allocated zero-filled and
    left untouched, so a processor that a host builds only to query it never
    commits the tape's memory; pages are committed as recording reaches them.
*/
class TapeEchoEngine
{
public:
    TapeEchoEngine();
    ~TapeEchoEngine();

    void prepare (double newSampleRate);

    /** Silences the tape and clears the filter states. Constant time: the tape is
        not cleared, a count of the samples recorded since the reset decides which
        parts of it may be read. */
    void reset() noexcept;

    /** One stereo sample. Inputs and outputs may be the same locations; the inputs
        are overwritten by the pre-emphasis stage while it is active. */
    void processSample (float* inLeft, float* inRight, float* outLeft, float* outRight) noexcept;

    float saturate (float x) const noexcept;

    void setNoiseTone (float tone, float rate) noexcept;
    void setWowFlutter (float depth) noexcept;
    void setHeadVolume (int head, float volume) noexcept;
    void setHeadPan (int head, float pan) noexcept;

    //==============================================================================
    // Settings the owner computes; each keeps the fields that belong together in step.

    /** headPosition[head] = position, with the target time (and, while snapFlag is
        set, the current time) following at once; snapFlag is cleared after head 3. */
    void setHeadPosition (int head, float position) noexcept;
    /** The tape type with its record-path filter frequencies. */
    void setTapeType (int newTapeType) noexcept;
    /** Rate Ballistic: the cutoff of the three head-time glides. */
    void setBallisticCutoff (float hz) noexcept;
    /** Drops: the stored amount and the drop oscillator's amplitude for the tape type. */
    void setDrops (float amount) noexcept;
    /** Pre-emphasis gain in dB; one step is taken so that a rise from 0 starts the stage. */
    void setPreEmphasis (float decibels) noexcept;
    void setNoiseGain (float gain) noexcept;

    /** The longest head time in seconds that the tape holds at the prepared rate. */
    float getMaximumTime() const noexcept { return maximumTime; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isReady() const noexcept { return ready; }
    /** The current (glided) time of a head in seconds. */
    double getHeadTime (int head) const noexcept { return headTimeFilter[(size_t) head].state; }
    float getHeadTargetTime (int head) const noexcept { return headTargetTime[(size_t) head]; }

    static constexpr int tapeLength = 11289600; // 256 s at 44.1 kHz
    static constexpr int numHeads = 3;

    //==============================================================================
    // Fields the owner writes directly.
    bool snapFlag = true;
    std::array<float, numHeads> headPosition { 0.5f, 0.5f, 0.5f };
    float speedValue = 0.5f;
    float speedOffset = 0.0f;
    wendle::LinearSmoother feedback;
    float dropAmount = 0.0f;
    int modeIndex = 0;
    std::array<bool, numHeads> headEnabled { true, false, false };
    bool multiHead = false;
    float feedbackScale = 0.99f;
    std::array<wendle::LinearSmoother, numHeads> headGain;
    int tapeType = 0;
    bool syncFlag = false;
    bool noiseEnvelope = false;
    wendle::LinearSmoother dropOut;
    wendle::LinearSmoother tapeTouch;

    // Record-path filters whose frequencies the owner sets (Low Cut, High Cut).
    wendle::Biquad highCut;
    wendle::Biquad lowCut;

    wendle::WavetableOscillator wowOscillator, flutterOscillator, dropOscillator;
    wendle::Playback tapeNoise;

private:
    /** A double-precision one-pole low-pass: y = b x + a y. */
    struct OnePole
    {
        double b = 1.0, a = 0.0, state = 0.0, cutoff = 0.0;

        void setCutoff (double hz, double rate) noexcept
        {
            cutoff = hz / rate;
            a = std::exp (-2.0 * juce::MathConstants<double>::pi * cutoff);
            b = 1.0 - a;
        }

        double process (double x) noexcept { return state = b * x + a * state; }

        /** As process, but lands exactly on a constant input once within 1e-9 of
            it, so that what follows the glide sees it end and stops recomputing. */
        double processSettling (double x) noexcept
        {
            process (x);

            if (std::abs (state - x) < 1.0e-9)
                state = x;

            return state;
        }
    };

    static int tableIndex (int type) noexcept { return juce::jlimit (0, 2, type); }
    float clampHeadTime (float seconds) const noexcept;
    float headTimeFor (int head, float position) const noexcept;
    void updateReadPositions() noexcept;
    float readTape (const float* channel, double position) const noexcept;

    double sampleRate = 44100.42; // never a host rate, so the first prepare always runs
    int writeIndex = 0;
    // Samples recorded since the last reset, at most tapeLength. Recording starts at
    // index 0 after a reset, so the indices below this count hold new material and
    // everything from it up reads as silence.
    int recordedSinceReset = 0;
    std::array<double, numHeads> readPosition {};
    juce::AudioBuffer<float> tape;
    std::array<float, 2> feedbackSample {};

    OnePole dropLevelFilter;
    static constexpr std::array<float, 3> dropFactor { 0.7f, 0.55f, 0.8f };
    std::array<float, numHeads> headTargetTime {};
    float wowFlutterDepth = 0.0f;
    std::array<OnePole, numHeads> headTimeFilter;
    OnePole speedFilter;
    float ballisticCutoff = 0.45f;
    std::array<float, numHeads> headVolume { 1.0f, 1.0f, 1.0f };
    std::array<std::array<wendle::LinearSmoother, 2>, numHeads> headPan;

    static constexpr std::array<int, 3> lowpassTable { 6450, 6880, 5990 };
    static constexpr std::array<int, 3> highpassTable { 57, 52, 75 };
    static constexpr std::array<int, 3> noiseOffsetTable { 1500, 0, 4000 };
    int noiseCutoff = 0;
    static constexpr std::array<double, 3> wowScale { 0.0655345, 0.0413345, 0.0919345 };
    static constexpr std::array<double, 3> flutterScale { 0.0151111, 0.0091111, 0.0451111 };
    static constexpr std::array<float, 3> tapeGain { 1.362f, 1.369f, 1.379f };
    float noiseTone = 0.0f, noiseRate = 1.0f;

    wendle::LinearSmoother preEmphasis;
    std::array<wendle::Biquad, 2> toneLowpass;
    wendle::Biquad toneHighpass;
    wendle::Biquad preEmphasisFilter;
    wendle::Biquad noiseFilter;

    static constexpr std::array<float, numHeads> headMinimumTime { 0.06f, 0.115f, 0.175f };
    static constexpr std::array<float, numHeads> headMaximumTime { 0.175f, 0.34f, 0.5f };

    wendle::EnvelopeFollower envelope;
    static constexpr double saturationA = 993.0 / 880.0;
    static constexpr double saturationB = 89.0 / 880.0;
    bool ready = false;
    float minimumTime = 0.01f;
    float maximumTime = (float) ((tapeLength - 8) / 44100.0);
    wendle::Lfo lfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeEchoEngine)
};
