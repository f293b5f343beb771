#pragma once

#include "dsp/LinearSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace wendle
{

/** A phase-accumulating low-frequency oscillator of eleven shapes with a
    one-pole output smoother. Rate changes glide over 2205 samples whatever the
    host rate (the glide is counted in samples on purpose). Audio thread only
    after prepare; allocates nothing after prepare.
*/
class Lfo
{
public:
    enum Shape
    {
        sine = 0,
        triangle,
        sawUp,
        sawDown,
        pulse,
        halfCosineUp,
        halfCosineDown,
        powerUp,
        powerDown,
        sampleAndHold,
        smoothedRandom
    };

    Lfo();

    void prepare (double newSampleRate);
    /** A non-finite rate is ignored. */
    void setRate (double hz) noexcept;
    float getNextSample() noexcept;

    void setPhase (double radians) noexcept;
    void reset (double startPhase) noexcept;
    void setRampTime (double seconds) noexcept;
    void setAmplitude (float value) noexcept { amplitude.setTargetValue (value); }

    double getRate() const noexcept { return rate; }
    double getPhaseIncrement() const noexcept { return phaseIncrement; }

    int shape = sine;
    /** Output smoothing at 100 Hz when true, 20 kHz when false; read by prepare. */
    bool smoothOutput = true;
    float pulseWidth = 0.5f;

private:
    float rawValue (double p) noexcept;

    double rate = 1.0;
    double outputB, outputA;
    double outputState = 0.0;
    double outputCutoff = 0.45;
    double phaseIncrement = 1.0;
    double phase = 0.0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> amplitude { 1.0f };
    int lastPulseSign = -1;
    float heldValue = 0.0f;
    juce::Random random;
    juce::dsp::FirstOrderTPTFilter<double> randomSmoother;
    double sampleRate = 44100.0;
    LinearSmoother rateSmoother;
};

} // namespace wendle
