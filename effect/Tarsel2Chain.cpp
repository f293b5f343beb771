// The per-block signal chain of the effect: host position, routing, and the
// chain itself on two channels. Everything here runs on the host's audio
// thread and allocates nothing: every buffer, ring and oversampler was sized
// in prepareToPlay.

#include "effect/Tarsel2.h"

#include "dsp/Saturation.h"
#include "effect/ModeTable.h"

namespace
{
/** The pre-amplifier's curve. The negative half is pre-shaped by a quadratic
    before the saturation, so the two halves differ and the stage adds even
    harmonics as well as odd ones. */
inline float preAmpCurve (float x) noexcept
{
    constexpr double makeUp = 1.1130353;

    if (x > 0.0f)
        return static_cast<float> (static_cast<double> (softClip (x)) * makeUp);

    const double u = static_cast<double> (x) * (WendleProcessor::preShapeLinear + WendleProcessor::preShapeSquare * static_cast<double> (x));
    return static_cast<float> (static_cast<double> (softClip (static_cast<float> (u))) * makeUp);
}

inline juce::dsp::AudioBlock<float> stereoBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    return juce::dsp::AudioBlock<float> (buffer.getArrayOfWritePointers(), 2, static_cast<size_t> (numSamples));
}
} // namespace

//==============================================================================
void Tarsel2::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();

    for (int ch = juce::jmin (numInputs, 2); ch < juce::jmin (numOutputs, buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, numSamples);

    updateParameterSmoothers();

    if (auto* head = getPlayHead())
        hostPosition = sanitiseHostPosition (head->getPosition());
    else
        hostPosition = {};

    // Clear on start: only a start that follows a stopped block we have seen.
    if (clearStart.load (std::memory_order_relaxed))
    {
        if (! hostPosition.playing)
        {
            transportWasStopped = true;
        }
        else if (transportWasStopped)
        {
            echoEngine.reset();
            transportWasStopped = false;
        }
    }

    if (params.Sync->get())
        placeSyncedHeads();

    if (parametersChanged.exchange (false) || oversamplingChanged.load (std::memory_order_acquire))
        updateDspFromParameters();

    // after the update, which may have asked for the bypass
    takeBypassRequest();

    if (! isChannelLayoutSupported (numInputs, numOutputs) || buffer.getNumChannels() < numOutputs)
        return;

    // Some hosts render offline with blocks larger than they announced: the work
    // buffers and oversamplers hold blockSize samples, so longer blocks go
    // through in pieces.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = juce::jmin (blockSize, numSamples - start);
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processChunk (chunk, numInputs, numOutputs);
    }
}

void Tarsel2::processChunk (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs)
{
    const int numSamples = buffer.getNumSamples();

    if (numInputs == 2)
    {
        processStereo (buffer, numSamples);
        return;
    }

    monoWorkBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
    monoWorkBuffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    processStereo (monoWorkBuffer, numSamples);

    for (int ch = 0; ch < numOutputs; ++ch)
        buffer.copyFrom (ch, 0, monoWorkBuffer, ch, 0, numSamples);
}

void Tarsel2::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The host's own bypass: the signal passes unprocessed, but late by the
    // latency the host still compensates, so that it stays in time with the
    // other tracks. The settings keep following the parameters, so the latency
    // follows the Oversample choice here too.
    idleTicks.store (0);
    updateParameterSmoothers();

    if (parametersChanged.exchange (false) || oversamplingChanged.load (std::memory_order_acquire))
        updateDspFromParameters();

    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();

    if (! isChannelLayoutSupported (numInputs, numOutputs) || buffer.getNumChannels() < numOutputs)
        return;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = juce::jmin (blockSize, numSamples - start);

        if (numInputs == 2)
        {
            dryAlignment.process (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), length);
            continue;
        }

        monoWorkBuffer.copyFrom (0, 0, buffer, 0, start, length);
        monoWorkBuffer.copyFrom (1, 0, buffer, 0, start, length);
        dryAlignment.process (monoWorkBuffer.getWritePointer (0), monoWorkBuffer.getWritePointer (1), length);

        for (int ch = 0; ch < numOutputs; ++ch)
            buffer.copyFrom (ch, start, monoWorkBuffer, ch, 0, length);
    }
}

//==============================================================================
void Tarsel2::placeSyncedHeads() noexcept
{
    const double bar = 4.0 * hostPosition.numerator / hostPosition.denominator;
    const double beat = 60.0 / hostPosition.bpm;
    const wendle::WendleParameterFloat* const rates[] = { params.RepeatRateHead1, params.RepeatRateHead2, params.RepeatRateHead3 };

    for (int h = 0; h < 3; ++h)
    {
        const float v = rates[h]->getValue();
        const auto seconds = static_cast<float> (syncDivisionFactor (v) * bar * beat);
        // the engine keeps a head time within what its tape holds
        echoEngine.setHeadPosition (h, seconds);
        echoEngine.speedValue = v;
    }
}

//==============================================================================
void Tarsel2::processStereo (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;

    idleTicks.store (0);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const int n = numSamples;

    // Fully bypassed: the input passes, late by the reported latency.
    if (fullyBypassed)
    {
        dryBuffer.clear();
        levelMeter.processBlock (n, dryBuffer.getArrayOfReadPointers());

        if (echoResetPending.exchange (false))
            echoEngine.reset();

        dryAlignment.process (left, right, n);
        return;
    }

    // Input fade and the dry copy, aligned with the processed signal.
    inputFade.applyGain (left, right, n);

    auto* dry0 = dryBuffer.getWritePointer (0);
    auto* dry1 = dryBuffer.getWritePointer (1);
    juce::FloatVectorOperations::copy (dry0, left, n);
    juce::FloatVectorOperations::copy (dry1, right, n);
    dryAlignment.process (dry0, dry1, n);

    // Latency compensation of each oversampled path; the host hears of a
    // change from the message thread.
    updateLatency();

    // Input gain.
    params.InputVolume->applyGain (left, right, n);

    // Noise bed, the same on both channels.
    {
        const float scale = modeIndex == reverbOnlyMode ? 0.25f : 0.1f;
        const bool followInput = params.NoiseEnvelope->getValue() != 0.0f;

        for (int i = 0; i < n; ++i)
        {
            float e = 1.0f;

            if (followInput)
                e = softClip (8.0f * noiseEnvelope.processSample (left[i] + right[i]));

            const float y = noiseFilter.processSample (noisePlayer.getNextSample() * e * scale, 0);
            left[i] += y;
            right[i] += y;
        }
    }

    // Pre-amplifier. The oversampling filters run even with the curve off,
    // so that the latency stays what the host was told.
    const bool preAmpOn = params.PreAmp->get();

    if (preAmpOversampled)
    {
        auto& oversampler = *preAmpOversamplers[(size_t) juce::jlimit (0, 3, oversamplingIndex - 1)];
        auto block = stereoBlock (buffer, n);
        auto up = oversampler.processSamplesUp (block);

        if (preAmpOn)
            for (size_t ch = 0; ch < 2; ++ch)
            {
                auto* x = up.getChannelPointer (ch);

                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    x[i] = preAmpCurve (x[i]);
            }

        oversampler.processSamplesDown (block);
        juce::dsp::ProcessContextReplacing<float> context (block);
        preAmpLatencyDelay.process (context);
    }
    else if (preAmpOn)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] = preAmpCurve (left[i]);
            right[i] = preAmpCurve (right[i]);
        }
    }

    if (preAmpOn && params.HQ->get())
    {
        if (preAmpConvolverNeedsReset)
        {
            preAmpEngine.reset();
            preAmpConvolverNeedsReset = false;
        }

        preAmpEngine.process (buffer, n);
        dcBlocker.processStereo (left, right, n);
    }
    else
    {
        preAmpConvolverNeedsReset = true;
    }

    // Meter after the pre-amplifier.
    if (meterMode == 0)
        levelMeter.processBlock (n, buffer.getArrayOfReadPointers());

    // Wet bus input.
    auto* w0 = echoBus.getWritePointer (0);
    auto* w1 = echoBus.getWritePointer (1);
    juce::FloatVectorOperations::copy (w0, left, n);
    juce::FloatVectorOperations::copy (w1, right, n);

    if (params.MonoSum->get())
        for (int i = 0; i < n; ++i)
            w0[i] = w1[i] = (w0[i] + w1[i]) * 0.5f;

    params.Send->applyGain (w0, w1, n);

    // The main signal waits for the echo that comes back through the
    // oversampling filters, in every Mode, so that it keeps the reported
    // latency even when the echo itself is silent.
    if (echoOversampled)
    {
        latencyRing.process (left, right, n);
        auto block = stereoBlock (buffer, n);
        juce::dsp::ProcessContextReplacing<float> context (block);
        echoLatencyDelay.process (context);
    }

    if (modeIndex == reverbOnlyMode)
    {
        // The reverb alone: no echo, no tone shelves, no stereo delay. (Cleared
        // through the pointers: the buffer's own clear marks it as silent, and
        // later writes through pointers taken earlier would not undo that.)
        juce::FloatVectorOperations::clear (w0, n);
        juce::FloatVectorOperations::clear (w1, n);
    }
    else
    {
        // The echo.
        if (echoOversampled)
        {
            auto& oversampler = *echoOversamplers[(size_t) juce::jlimit (0, 3, oversamplingIndex - 1)];
            auto block = stereoBlock (echoBus, n);
            auto up = oversampler.processSamplesUp (block);
            auto* u0 = up.getChannelPointer (0);
            auto* u1 = up.getChannelPointer (1);

            for (size_t i = 0; i < up.getNumSamples(); ++i)
                echoEngine.processSample (u0 + i, u1 + i, u0 + i, u1 + i);

            oversampler.processSamplesDown (block);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                echoEngine.processSample (w0 + i, w1 + i, w0 + i, w1 + i);
        }

        // Tone and echo level.
        auto& bass = bassShelves[0];
        auto& treble = trebleShelves[0];

        for (int i = 0; i < n; ++i)
        {
            float a = bass.processSample (w0[i], 0);
            float b = bass.processSample (w1[i], 1);
            a = treble.processSample (a, 0);
            b = treble.processSample (b, 1);
            const float g = echoGain.getNextValue();
            w0[i] = a * g;
            w1[i] = b * g;
        }

        // Stereo delay of the wet right channel.
        if (params.Stereo->get())
            stereoDelay.process (w1, n);
    }

    // One-shot sound, into the main signal.
    playOneShot (left, right, n);

    // Reverb.
    processReverb (buffer, n);

    if (! reverbBus.hasBeenCleared())
    {
        juce::FloatVectorOperations::add (w0, reverbBus.getReadPointer (0), n);
        juce::FloatVectorOperations::add (w1, reverbBus.getReadPointer (1), n);
    }

    // Wet and dry.
    if (params.WetOnly->get())
    {
        juce::FloatVectorOperations::copy (left, w0, n);
        juce::FloatVectorOperations::copy (right, w1, n);
    }
    else
    {
        juce::FloatVectorOperations::add (left, w0, n);
        juce::FloatVectorOperations::add (right, w1, n);
    }

    if (params.SoftClip->get())
        for (int i = 0; i < n; ++i)
        {
            left[i] = softClip (left[i]);
            right[i] = softClip (right[i]);
        }

    // Mix against the aligned dry copy.
    auto& mixSmoother = params.Mix->getSmoother();

    for (int i = 0; i < n; ++i)
    {
        const float m = mixSmoother.getNextValue();
        left[i] = dry0[i] + (left[i] - dry0[i]) * m;
        right[i] = dry1[i] + (right[i] - dry1[i]) * m;
    }

    params.OutputVolume->applyGain (left, right, n);

    // Bypass crossfade. It fades everything the effect does, not only the wet
    // bus: the pre-amplifier, input and output gains change the main signal too,
    // so switching from it to the untouched input at the end of a wet-only fade
    // would click. What fades is the difference to the aligned input, so the
    // last faded sample meets the first bypassed one.
    if (bypassed || wetFadeIn.isRunning())
    {
        for (int i = 0; i < n; ++i)
        {
            w0[i] = left[i] - dry0[i];
            w1[i] = right[i] - dry1[i];
        }

        if (! bypassed)
            wetFadeIn.apply (echoBus, n);
        else if (wetFadeOut.isRunning())
            wetFadeOut.apply (echoBus, n);
        else
        {
            juce::FloatVectorOperations::clear (w0, n);
            juce::FloatVectorOperations::clear (w1, n);
            fullyBypassed = true;
        }

        for (int i = 0; i < n; ++i)
        {
            left[i] = dry0[i] + w0[i];
            right[i] = dry1[i] + w1[i];
        }
    }

    if (meterMode != 0)
        levelMeter.processBlock (n, buffer.getArrayOfReadPointers());
}

//==============================================================================
void Tarsel2::playOneShot (float* left, float* right, int numSamples) noexcept
{
    // The editor stores index, position and variation first and the trigger
    // last (release), so they are seen with it (acquire).
    if (! tolexTrigger.load (std::memory_order_acquire))
        return;

    const int index = juce::jlimit (0, numOneShotSounds - 1, tolexSampleIndex.load (std::memory_order_relaxed));
    const auto& sound = tolexSounds[(size_t) index];
    const int length = sound.getNumSamples();
    const float* s = sound.getNumChannels() > 0 ? sound.getReadPointer (0) : nullptr;

    const double startPosition = tolexPosition.load (std::memory_order_relaxed);
    const double variation = tolexVariation.load (std::memory_order_relaxed);
    const double step = tolexStep + variation;
    const auto gain = 0.49 - variation * 0.5;

    double p = startPosition;
    bool playing = s != nullptr;

    for (int i = 0; i < numSamples && playing; ++i)
    {
        const int k = static_cast<int> (p);
        const double f = p - k;

        if (k < 0 || k + 1 >= length)
        {
            playing = false;
            break;
        }

        const auto v = static_cast<float> ((1.0 - f) * s[k] + f * s[k + 1]);
        const auto y = static_cast<float> (v * gain);
        left[i] += y;
        right[i] += y;

        p += step;

        if (p >= length)
            playing = false;
    }

    // A trigger from the editor during this block wrote position 0: keep that,
    // so the new sound starts from the top in the next block.
    auto expected = startPosition;

    if (tolexPosition.compare_exchange_strong (expected, p, std::memory_order_relaxed) && ! playing)
        tolexTrigger.store (false, std::memory_order_relaxed);
}

//==============================================================================
void Tarsel2::processReverb (juce::AudioBuffer<float>& main, int n)
{
    if (modeIndex < firstReverbMode)
    {
        reverbBus.clear (0, n);
        reverbNeedsReset = true;
        return;
    }

    // One step for the block; at no gain the engines are skipped.
    if (reverbGain.getNextValue() <= 0.0f)
    {
        reverbBus.clear (0, n);
        reverbNeedsReset = true;
        return;
    }

    reverbBus.copyFrom (0, 0, main, 0, 0, n);
    reverbBus.copyFrom (1, 0, main, 1, 0, n);

    updateReverbSwitch();

    auto& engine = reverbEngines[(size_t) currentReverbEngine];

    // An engine that did not run in the last block still holds the input of
    // long ago; clearing it keeps a stale tail from coming back.
    if (reverbNeedsReset || currentReverbEngine != lastReverbEngine)
    {
        engine.reset();
        reverbNeedsReset = false;
        lastReverbEngine = currentReverbEngine;
    }

    engine.process (reverbBus, n);

    if (reverbSwitchState == 1)
        reverbFadeOut.apply (reverbBus, n);
    else if (reverbSwitchState == 2)
        reverbFadeIn.apply (reverbBus, n);

    auto* v0 = reverbBus.getWritePointer (0);
    auto* v1 = reverbBus.getWritePointer (1);

    if (params.HQ->get())
    {
        amplitudeWobble.process (v0, v1, n);

        for (int i = 0; i < n; ++i)
            modulatedDelay.process (v0 + i, v1 + i);
    }

    for (int i = 0; i < n; ++i)
    {
        const float g = reverbGain.getNextValue();
        v0[i] *= g;
        v1[i] *= g;
    }

    if (params.EQtoReverb->get())
    {
        bassShelves[1].processStereo (v0, v1, n);
        trebleShelves[1].processStereo (v0, v1, n);
    }
}

void Tarsel2::updateReverbSwitch()
{
    switch (reverbSwitchState)
    {
        case 0:
            if (currentReverbEngine != wantedReverbEngine)
            {
                reverbFadeOut.start();
                reverbSwitchState = 1;
            }
            break;

        case 1:
            if (! reverbFadeOut.isRunning())
            {
                reverbEngines[(size_t) currentReverbEngine].reset();
                currentReverbEngine = juce::jlimit (0, 3, wantedReverbEngine);
                reverbFadeIn.start();
                reverbSwitchState = 2;
            }
            break;

        case 2:
            if (! reverbFadeIn.isRunning())
                reverbSwitchState = 0;
            break;

        default:
            reverbSwitchState = 0;
            break;
    }
}

//==============================================================================
void Tarsel2::updateLatency() noexcept
{
    int total = 0;
    const auto index = (size_t) juce::jlimit (0, 3, oversamplingIndex - 1);

    // With integer latency on, the oversamplers' latencies are whole numbers;
    // a hair of rounding must not add a whole sample.
    const auto roundUp = [] (float latency) { return std::ceil (latency - 1.0e-3f); };

    if (preAmpOversampled)
    {
        const float l = preAmpOversamplers[index]->getLatencyInSamples();
        const float c = roundUp (l);
        preAmpLatencyDelay.setDelay (juce::jlimit (0.0f, 2.0f, c - l));
        total += static_cast<int> (c);
    }

    if (echoOversampled)
    {
        const float l = echoOversamplers[index]->getLatencyInSamples();
        const float c = roundUp (l);
        echoLatencyDelay.setDelay (juce::jlimit (0.0f, 2.0f, c - l));
        latencyRing.setDelay (l);
        total += static_cast<int> (c);
    }

    dryAlignment.setDelay (total);
    chainLatency.store (total, std::memory_order_release);
}
