// Parameters to signal settings: what every parameter sets in the blocks the
// processor holds. Runs on the audio thread at the start of a block after a
// change, or on the message thread from the housekeeping timer while no audio
// runs; never both at once (the timer only tries the callback lock). Nothing
// here allocates: the oversamplers were all initialised in prepareToPlay.

#include "effect/Tarsel2.h"

#include "effect/ModeTable.h"

//==============================================================================
void Tarsel2::updateOversampling (int choiceIndex, bool force)
{
    const bool changeRequested = oversamplingChanged.exchange (false, std::memory_order_acq_rel);

    if (force || changeRequested || choiceIndex != oversamplingIndex)
    {
        if (oversamplingIndex > 0)
            previousOversamplingIndex = oversamplingIndex;

        oversamplingIndex = juce::jlimit (0, 4, choiceIndex);
        previousOversamplingIndexPublished.store (previousOversamplingIndex, std::memory_order_release);
        oversamplingIndexPublished.store (oversamplingIndex, std::memory_order_release);

        const bool wasPreAmpOversampled = preAmpOversampled;
        const bool wasEchoOversampled = echoOversampled;
        const int destination = oversampleDestination.load (std::memory_order_acquire);

        // Before the first preparation the stages and their delay lines hold no
        // memory yet: a host that processes that early gets the plain paths.
        if (oversamplingIndex == 0 || ! oversamplersInitialised)
        {
            oversamplingFactor = 1;
            preAmpOversampled = false;
            echoOversampled = false;
        }
        else
        {
            const auto k = (size_t) (oversamplingIndex - 1);
            oversamplingFactor = 1 << oversamplingIndex;
            preAmpOversampled = destination == oversamplePreAmp || destination == oversampleBoth;
            echoOversampled = destination == oversampleEcho || destination == oversampleBoth;

            // A stage taken up again must not replay what it held when it was
            // left; resetting only clears, it does not allocate.
            if (preAmpOversampled)
                preAmpOversamplers[k]->reset();

            if (echoOversampled)
                echoOversamplers[k]->reset();
        }

        if (preAmpOversampled != wasPreAmpOversampled)
            preAmpLatencyDelay.reset();

        if (echoOversampled != wasEchoOversampled)
        {
            echoLatencyDelay.reset();
            latencyRing.clear();
        }

        updateLatency();
    }

    echoEngine.prepare (echoOversampled ? sampleRate * oversamplingFactor : sampleRate);
}

//==============================================================================
void Tarsel2::setHeadPosition (int head, float position) noexcept
{
    echoEngine.setHeadPosition (head, position);
    // the last head set wins: after a full update the tone follows head 3
    echoEngine.speedValue = 1.0f - position;
}

void Tarsel2::reapplyHeadPositions() noexcept
{
    for (int h = 0; h < TapeEchoEngine::numHeads; ++h)
        setHeadPosition (h, echoEngine.headPosition[(size_t) h]);
}

//==============================================================================
void Tarsel2::updateDspFromParameters()
{
    settingsUpdateCount.fetch_add (1, std::memory_order_relaxed);

    auto& e = echoEngine;

    // With Sync on the chain places the heads per block from the tempo.
    const bool sync = params.Sync->get();

    if (! sync)
    {
        setHeadPosition (0, 1.0f - params.RepeatRateHead1->getValue());
        setHeadPosition (1, 1.0f - params.RepeatRateHead2->getValue());
        setHeadPosition (2, 1.0f - params.RepeatRateHead3->getValue());
    }

    e.noiseEnvelope = params.NoiseEnvelope->get();

    // The meaning of a head position changes with Sync: the heads jump.
    if (sync != e.syncFlag)
    {
        e.syncFlag = sync;
        e.snapFlag = true;

        if (sync)
            placeSyncedHeads();
        else
            reapplyHeadPositions();
    }

    e.feedback.setTarget (std::pow (params.Intensity->getValue(), 1.05f));

    const float wow = params.WowFlutter->getValue();
    const float drops = params.Drops->getValue();
    e.setWowFlutter (wow * wow);
    e.setDrops (drops);

    // The first update always applies the Mode: the engine starts in a state
    // no Mode describes, so skipping it would make a project sound different
    // depending on what ran before.
    const int mode = juce::jlimit (0, (int) echoModes.size() - 1, params.Mode->getIndex());

    if (! modeApplied || mode != e.modeIndex)
    {
        modeApplied = true;
        const auto& row = echoModes[(size_t) mode];
        e.modeIndex = mode;
        e.multiHead = row.multiHead;
        e.feedbackScale = row.feedbackScale;

        for (size_t h = 0; h < 3; ++h)
        {
            e.headEnabled[h] = row.headEnabled[h];
            setHeadEnabledForTexts ((int) h, row.headEnabled[h]);
        }

        // the head gains follow from these enables and the head volumes below
    }

    // The wow, flutter and drop depths scale with the tape type, so they are
    // given again for the new type (the noise tone follows below).
    const int tapeType = juce::jlimit (0, 2, params.TapeType->getIndex());

    if (! tapeTypeApplied || tapeType != e.tapeType)
    {
        tapeTypeApplied = true;
        e.setTapeType (tapeType);
        e.setWowFlutter (wow * wow);
        e.setDrops (drops);
    }

    e.lowCut.setFrequency (params.LowCut->get());
    e.highCut.setFrequency (params.HiCut->get());

    e.setPreEmphasis (params.PreEmphasis->getValue() * 12.0f);

    e.dropOut.setTarget (params.DropOut->get() ? 1.0f : 0.0f);
    e.tapeTouch.setTarget (params.TapeTouch->get() ? 1.0f : 0.0f);

    // Head-time glide: 10 Hz at 0, 0.5 Hz in the middle, 0.05 Hz at 1.
    {
        const float v = params.RateBallistic->getValue();
        const float f = v >= 0.5f ? 0.5f - (v - 0.5f) * 0.9f : 0.5f - (v - 0.5f) * 19.0f;

        if (f != ballisticCutoff && f > 0.0f)
        {
            ballisticCutoff = f;
            e.setBallisticCutoff (f);
        }
    }

    e.speedOffset = 0.05f - params.VariableSpeed->getValue() * 0.1f;
    reapplyHeadPositions();

    {
        const float v = params.Noise->getValue();
        e.setNoiseGain (v * v * 0.5f);
        noisePlayer.setGain (v * v * 0.35f);
    }

    {
        const wendle::WendleParameterFloat* const volumes[] = { params.VolumeHead1, params.VolumeHead2, params.VolumeHead3 };
        const wendle::WendleParameterFloat* const pans[] = { params.PanHead1, params.PanHead2, params.PanHead3 };

        for (int h = 0; h < 3; ++h)
            e.setHeadVolume (h, volumes[h]->get());

        for (int h = 0; h < 3; ++h)
            e.setHeadPan (h, pans[h]->getValue());
    }

    modeIndex = mode;
    wantedReverbEngine = (params.ReverbDecay->get() ? 1 : 0) + (params.ReverbType->get() ? 2 : 0);

    {
        const auto bassDb = static_cast<double> (params.Bass->getValue() * 48.0f - 24.0f);
        const auto trebleDb = static_cast<double> (params.Treble->getValue() * 48.0f - 24.0f);

        for (auto& shelf : bassShelves)
            shelf.setGain (bassDb);

        for (auto& shelf : trebleShelves)
            shelf.setGain (trebleDb);
    }

    {
        const float echo = params.EchoVolume->getValue();
        const float reverb = params.ReverbVolume->getValue();
        echoGain.setTarget (volumeLinear ? echo : echo * echo);
        reverbGain.setTarget (volumeLinear ? reverb : reverb * reverb);
    }

    {
        const float v = params.NoiseTone->getValue();
        const float rate = std::pow (2.0f, (v - 0.5f) / 12.0f);
        e.setNoiseTone (v, rate);
        noisePlayer.setPlaybackRate (rate);
        noiseFilter.setFrequency (std::exp (std::log (500.0f) + v * (std::log (1500.0f) - std::log (500.0f))));
    }

    stereoDelay.delaySamples.setTarget (stereoDelay.delayForValue (params.StereoDelay->getValue()));

    // The oversampling last, after every target above is in place: preparing
    // the engine for a new rate makes its smoothers and modulators jump to
    // their targets, so it starts at the set wow, flutter, drops and head gains
    // instead of the engine's own defaults (which wobble and drop the first
    // second of audio).
    updateOversampling (params.Oversample->getIndex(), oversamplingUpdateForced);
    oversamplingUpdateForced = false;

    // Bypass on means the effect runs.
    setBypassed (! params.Bypass->get());
}
