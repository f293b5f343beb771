#include "dsp/TapeEchoEngine.h"

#include "dsp/Saturation.h"

namespace
{
constexpr float headLevel = 0.78539816339745f; // pi / 4: keeps three summed heads near unity
constexpr double fallbackRate = 44100.0;

// A decaying echo would otherwise pass through the float subnormals on the tape
// and round the feedback loop, where each operation can cost a hundred times more
// on hosts that do not flush them. 1e-20 is 400 dB below full scale.
inline float flushTiny (float x) noexcept
{
    return std::abs (x) < 1.0e-20f ? 0.0f : x;
}
} // namespace

TapeEchoEngine::TapeEchoEngine()
{
    feedback.setTarget (0.33f);

    // calloc'd and never written here: the pages stay uncommitted until recording
    // reaches them, so short-lived processors cost no memory for the tape.
    tape.setSize (2, tapeLength, false, true, false);

    // The hiss itself is handed in by the owner (tapeNoise.loadFromMemory).
    tapeNoise.setLooping (true);
    tapeNoise.setPlaybackRate (1.01);

    // The tone filters get their frequencies now, so that the first prepare applies
    // them at once instead of sweeping down from the filters' own default.
    for (auto& f : toneLowpass)
    {
        f.type = 0;
        f.setQ (0.465);
        f.setFrequency (lowpassTable[0]);
    }

    toneHighpass.type = 1;
    toneHighpass.setQ (0.424);
    toneHighpass.setFrequency (highpassTable[0]);

    preEmphasisFilter.type = 6;
    preEmphasisFilter.updateCoefficients();
    preEmphasisFilter.setFrequency (1000.0);

    highCut.type = 0;
    highCut.updateCoefficients();

    lowCut.type = 1;
    lowCut.updateCoefficients();
    lowCut.setFrequency (20.0);

    noiseFilter.type = 0;
    noiseFilter.updateCoefficients();

    dropLevelFilter.setCutoff (0.9, fallbackRate);
    speedFilter.setCutoff (0.25, fallbackRate);

    for (int h = 0; h < numHeads; ++h)
    {
        headTimeFilter[(size_t) h].setCutoff (ballisticCutoff, fallbackRate);
        headTargetTime[(size_t) h] = headTimeFor (h, headPosition[(size_t) h]);
        headTimeFilter[(size_t) h].state = headTargetTime[(size_t) h];
        headGain[(size_t) h].setCurrentAndTarget (h == 0 ? 1.0f : 0.0f);

        for (auto& pan : headPan[(size_t) h])
            pan.setCurrentAndTarget (0.5f);
    }
}

TapeEchoEngine::~TapeEchoEngine() = default;

//==============================================================================
void TapeEchoEngine::prepare (double newSampleRate)
{
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        newSampleRate = fallbackRate;

    if (newSampleRate == sampleRate)
    {
        ready = true;
        return;
    }

    snapFlag = true;
    ready = false;
    sampleRate = newSampleRate;
    minimumTime = (float) (4.0 / sampleRate);
    maximumTime = (float) ((tapeLength - 8) / sampleRate);

    feedback.reset (sampleRate, 0.01);
    feedback.setCurrentAndTarget (feedback.getTargetValue());

    wowOscillator.prepare (sampleRate);
    flutterOscillator.prepare (sampleRate);
    dropOscillator.prepare (sampleRate);
    wowOscillator.setFrequency (8.0f);
    flutterOscillator.setFrequency (66.0f);
    dropOscillator.setFrequency (3.0f);

    dropLevelFilter.setCutoff (0.9, sampleRate);
    for (auto& f : headTimeFilter)
        f.setCutoff (ballisticCutoff, sampleRate);
    speedFilter.setCutoff (0.25, sampleRate);

    for (int h = 0; h < numHeads; ++h)
    {
        auto& gain = headGain[(size_t) h];
        gain.reset (sampleRate, 0.1);
        gain.setCurrentAndTarget (gain.getTargetValue());
        headVolume[(size_t) h] = 1.0f;

        for (auto& pan : headPan[(size_t) h])
        {
            pan.reset (sampleRate, 0.01);
            pan.setCurrentAndTarget (pan.getTargetValue());
        }
    }

    const int ti = tableIndex (tapeType);

    for (auto& f : toneLowpass)
    {
        f.prepare (sampleRate, 0.01);
        f.setFrequency (lowpassTable[(size_t) ti]);
        f.setQ (0.465);
    }

    toneHighpass.prepare (sampleRate, 0.01);
    toneHighpass.setFrequency (highpassTable[(size_t) ti]);
    toneHighpass.setQ (0.424);

    preEmphasis.reset (sampleRate, 0.01);
    preEmphasis.setCurrentAndTarget (preEmphasis.getTargetValue());
    preEmphasisFilter.prepare (sampleRate, 0.01);
    preEmphasisFilter.setFrequency (1000.0);
    highCut.prepare (sampleRate, 0.01);
    lowCut.prepare (sampleRate, 0.01);
    noiseFilter.prepare (sampleRate, 0.01);

    setNoiseTone (noiseTone, noiseRate);
    tapeNoise.setHostSampleRate (sampleRate);
    tapeNoise.gainSmoother.setCurrentAndTarget (tapeNoise.gainSmoother.getTargetValue());

    envelope.prepare ((int) sampleRate, 250.0, 2000.0, 1.0);

    dropOut.reset (sampleRate, 0.01);
    dropOut.setCurrentAndTarget (dropOut.getTargetValue());
    tapeTouch.reset (sampleRate, 0.01);
    tapeTouch.setCurrentAndTarget (tapeTouch.getTargetValue());

    lfo.prepare (sampleRate);
    lfo.setRate (7.7);

    for (int h = 0; h < numHeads; ++h)
        headTimeFilter[(size_t) h].process (headTargetTime[(size_t) h]);

    reset();
}

void TapeEchoEngine::reset() noexcept
{
    ready = false;

    writeIndex = 0;
    recordedSinceReset = 0;
    feedbackSample = {};

    highCut.reset();
    lowCut.reset();
    preEmphasisFilter.reset();
    for (auto& f : toneLowpass)
        f.reset();
    toneHighpass.reset();
    noiseFilter.reset();

    envelope.reset();

    // The heads sit behind the record point from the first sample on: a head left
    // at the record point would pass that sample straight to the output and into
    // the feedback.
    updateReadPositions();

    ready = true;
}

//==============================================================================
float TapeEchoEngine::saturate (float x) const noexcept
{
    switch (tapeType)
    {
        case 0:
        case 1:
        {
            const double xd = x;
            return softClip ((float) (xd * (saturationA + saturationB * xd * xd)));
        }
        case 2: return softClip (x);
        default: return x;
    }
}

void TapeEchoEngine::setNoiseTone (float tone, float rate) noexcept
{
    noiseTone = tone;
    noiseRate = rate;
    tapeNoise.setPlaybackRate (rate);

    const int ti = tableIndex (tapeType);
    const float offset = tone >= 0.5f ? (tone - 0.5f) * 6000.0f - 500.0f
                                      : (tone - 0.5f) * 7000.0f - 500.0f;
    noiseCutoff = (int) ((float) (lowpassTable[(size_t) ti] + noiseOffsetTable[(size_t) ti]) + offset);
}

void TapeEchoEngine::setWowFlutter (float depth) noexcept
{
    const int ti = tableIndex (tapeType);
    wowOscillator.amplitude.setTarget ((float) (depth * wowScale[(size_t) ti]));
    flutterOscillator.amplitude.setTarget ((float) (depth * depth * flutterScale[(size_t) ti]));
    wowFlutterDepth = depth;
}

void TapeEchoEngine::setHeadVolume (int head, float volume) noexcept
{
    if (! juce::isPositiveAndBelow (head, numHeads))
        return;

    headVolume[(size_t) head] = volume;
    headGain[(size_t) head].setTarget (headEnabled[(size_t) head] ? volume : 0.0f);
}

void TapeEchoEngine::setHeadPan (int head, float pan) noexcept
{
    if (! juce::isPositiveAndBelow (head, numHeads))
        return;

    auto& gains = headPan[(size_t) head];

    if (pan < 0.5f)
    {
        gains[0].setTarget (1.0f);
        gains[1].setTarget (2.0f * pan);
    }
    else
    {
        gains[0].setTarget (2.0f - 2.0f * pan);
        gains[1].setTarget (1.0f);
    }
}

void TapeEchoEngine::setHeadPosition (int head, float position) noexcept
{
    if (! juce::isPositiveAndBelow (head, numHeads))
        return;

    const auto h = (size_t) head;
    headPosition[h] = position;
    headTargetTime[h] = headTimeFor (head, position);

    if (snapFlag)
    {
        headTimeFilter[h].state = headTargetTime[h];

        if (head == numHeads - 1)
            snapFlag = false;
    }
}

void TapeEchoEngine::setTapeType (int newTapeType) noexcept
{
    tapeType = newTapeType;
    const int ti = tableIndex (tapeType);

    for (auto& f : toneLowpass)
        f.setFrequency (lowpassTable[(size_t) ti]);

    toneHighpass.setFrequency (highpassTable[(size_t) ti]);
}

void TapeEchoEngine::setBallisticCutoff (float hz) noexcept
{
    // A cutoff at or below 0 would freeze or blow up the glides.
    ballisticCutoff = hz > 0.001f ? hz : 0.001f;

    for (auto& f : headTimeFilter)
        f.setCutoff (ballisticCutoff, sampleRate);
}

void TapeEchoEngine::setDrops (float amount) noexcept
{
    dropAmount = amount;
    dropOscillator.amplitude.setTarget (amount * dropFactor[(size_t) tableIndex (tapeType)]);
}

void TapeEchoEngine::setPreEmphasis (float decibels) noexcept
{
    preEmphasis.setTarget (decibels);
    preEmphasis.getNextValue();
}

void TapeEchoEngine::setNoiseGain (float gain) noexcept
{
    tapeNoise.setGain (gain);
}

//==============================================================================
float TapeEchoEngine::clampHeadTime (float seconds) const noexcept
{
    // Written so that a NaN ends at the shortest time. The upper bound keeps a long
    // tempo-synced time from wrapping round the tape to a wrong, short echo.
    if (! (seconds > minimumTime))
        seconds = minimumTime;

    return seconds > maximumTime ? maximumTime : seconds;
}

float TapeEchoEngine::headTimeFor (int head, float position) const noexcept
{
    const auto h = (size_t) head;
    const float seconds = syncFlag ? position
                                   : headMinimumTime[h] + (headMaximumTime[h] - headMinimumTime[h]) * position;
    return clampHeadTime (seconds + speedOffset);
}

void TapeEchoEngine::updateReadPositions() noexcept
{
    // Between 4 samples and 4 samples short of the whole tape: the two samples a head
    // interpolates are never the one being recorded, and never wrap past it. The
    // bounds also hold while a glide still carries a time from another rate.
    const double longest = tapeLength - 4;

    for (int h = 0; h < numHeads; ++h)
    {
        double delay = (double) (float) headTimeFilter[(size_t) h].state * sampleRate;

        if (! (delay >= 4.0))
            delay = 4.0;
        else if (delay > longest)
            delay = longest;

        double position = writeIndex - delay;

        if (position < 0.0)
            position += tapeLength;

        readPosition[(size_t) h] = position;
    }
}

//==============================================================================
void TapeEchoEngine::processSample (float* inLeft, float* inRight, float* outLeft, float* outRight) noexcept
{
    if (! ready)
        return;

    const auto ti = (size_t) tableIndex (tapeType);

    // Tone low-pass: brighter with shorter head times, brighter still without head 1.
    const double s = speedFilter.processSettling (speedValue);
    const float toneCutoff = (float) lowpassTable[ti] + (float) s * 11250.0f + (headEnabled[0] ? 0.0f : 1500.0f);

    // The two sections are equal: the second one ramps and designs, the first takes its coefficients.
    toneLowpass[1].setFrequency (toneCutoff);
    noiseFilter.setFrequency (noiseCutoff);

    // Hiss, optionally following the input level.
    float e = 1.0f;

    if (noiseEnvelope)
        e = softClip (8.0f * envelope.processSample (*inLeft + *inRight));

    float hiss = noiseFilter.processSample (tapeNoise.getNextSample() * e, 0);

    if (multiHead)
        hiss *= 0.55f;

    float left = *inLeft;
    float right = *inRight;

    if (preEmphasis.getCurrentValue() > 0.0f)
    {
        preEmphasisFilter.setGain (preEmphasis.getNextValue());
        left = preEmphasisFilter.processSample (left, 0);
        right = preEmphasisFilter.processSample (right, 1);
        *inLeft = left;
        *inRight = right;
    }

    // Record path.
    const float f = feedback.getNextValue();
    const float level = tapeGain[ti];

    auto record = [this, level] (float x, int channel) noexcept {
        const float shaped = toneHighpass.processSample (saturate (x), channel);
        const float toned = toneLowpass[0].processSampleWith (toneLowpass[1], toneLowpass[1].processSample (shaped, channel), channel) * level;
        return highCut.processSample (lowCut.processSample (toned, channel), channel);
    };

    const float recordedLeft = flushTiny (record (f * feedbackSample[0] + left, 0) + hiss);
    const float recordedRight = flushTiny (record (f * feedbackSample[1] + right, 1) + hiss);

    float* const tapeLeft = tape.getWritePointer (0);
    float* const tapeRight = tape.getWritePointer (1);
    tapeLeft[writeIndex] = recordedLeft;
    tapeRight[writeIndex] = recordedRight;

    if (recordedSinceReset < tapeLength)
        ++recordedSinceReset;

    // Heads. Anything at or beyond the count of samples recorded since the reset
    // is old tape and reads as silence.
    const int recorded = recordedSinceReset;
    float sumLeft = 0.0f, sumRight = 0.0f;

    for (size_t h = 0; h < (size_t) numHeads; ++h)
    {
        const float g = headGain[h].getNextValue();

        if (! (g > 0.0f))
            continue;

        const double position = readPosition[h];
        const int i0 = (int) position;
        const int i1 = i0 + 1 == tapeLength ? 0 : i0 + 1;
        const float t = (float) (position - i0);

        const float l0 = i0 < recorded ? tapeLeft[i0] : 0.0f;
        const float l1 = i1 < recorded ? tapeLeft[i1] : 0.0f;
        const float r0 = i0 < recorded ? tapeRight[i0] : 0.0f;
        const float r1 = i1 < recorded ? tapeRight[i1] : 0.0f;

        sumLeft += headPan[h][0].getNextValue() * headLevel * ((l1 - l0) * t + l0) * g;
        sumRight += headPan[h][1].getNextValue() * headLevel * ((r1 - r0) * t + r0) * g;
    }

    // Drops: a small dip that the feedback hears, then the full drop.
    const float d = (float) dropLevelFilter.process (dropOscillator.getNextSample());
    sumLeft *= 1.0f - d * 0.15f;
    sumRight *= 1.0f - d * 0.15f;

    feedbackSample[0] = flushTiny (feedbackScale * sumLeft);
    feedbackSample[1] = flushTiny (feedbackScale * sumRight);

    sumLeft *= 1.0f - d;
    sumRight *= 1.0f - d;

    // Wow, flutter and tape touch move the head times.
    const float w = tapeTouch.getNextValue();
    const float m = (float) (flutterOscillator.getNextSampleBipolar()
                             + wowOscillator.getNextSampleBipolar()
                             + lfo.getNextSample() * w * 0.2f);

    for (int h = 0; h < numHeads; ++h)
    {
        headTargetTime[(size_t) h] = headTimeFor (h, headPosition[(size_t) h] - m);

        if (snapFlag)
            headTimeFilter[(size_t) h].state = headTargetTime[(size_t) h];
    }

    snapFlag = false;

    // Drop Out: 1.5, not 1.0, so that the heads come out at -0.5 times their level.
    const float o = dropOut.getNextValue();
    *outLeft = sumLeft * (1.0f - 1.5f * o);
    *outRight = sumRight * (1.0f - 1.5f * o);

    if (++writeIndex == tapeLength)
        writeIndex = 0;

    for (size_t h = 0; h < (size_t) numHeads; ++h)
        headTimeFilter[h].process (headTargetTime[h]);

    updateReadPositions();
}
