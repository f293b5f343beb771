#include "effect/Tarsel2.h"

juce::AudioProcessor::BusesProperties Tarsel2::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

Tarsel2::Tarsel2()
    : juce::AudioProcessor (makeBusesProperties())
{
    // The current preset until a preset or a host state names one.
    setCurrentPreset ("Init");

    // The processor starts not bypassed; this only records the request.
    WendleProcessor::setBypassed (false);

    loadPluginSettings();

    inputFade.setCurrentAndTarget (1.0f);

    // Sized for the default block already, so that a host that processes before
    // it prepares still finds buffers to work in.
    allocateWorkBuffers (blockSize);

    createParameters();
    loadInitialPreset();

    startTimer (housekeepingTimerId, housekeepingIntervalMs);
}

Tarsel2::~Tarsel2()
{
    stopTimer (housekeepingTimerId);
    // A housekeeping recompute may still be running on the message thread; it
    // holds the callback lock, so taking it here waits for it to end.
    const juce::ScopedLock sl (getCallbackLock());
}

//==============================================================================
void Tarsel2::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // Held for the whole preparation: the host's audio callback and the
    // housekeeping recompute (which only tries the lock) stay out meanwhile.
    const juce::ScopedLock sl (getCallbackLock());

    const double rate = newSampleRate > 0.0 ? newSampleRate : fallbackSampleRate;
    sampleRate = rate;

    blockSize = maximumBlockSize > 0 ? maximumBlockSize : fallbackBlockSize;
    allocateWorkBuffers (blockSize);
    prepareParameterSmoothers (rate);

    // A bypass asked for before preparation is in force at once, without a fade.
    takeBypassRequest();
    prepareBypassFade (rate, 25.0);

    inputFade.reset (rate, 0.777);
    inputFade.setCurrentAndTarget (1.0f);

    if (rate != lastPreparedSampleRate || blockSize != lastPreparedBlockSize)
    {
        lastPreparedSampleRate = rate;
        lastPreparedBlockSize = blockSize;
    }

    updateDspFromParameters();
    reset();
    parametersChanged.exchange (false);
}

void Tarsel2::releaseResources()
{
    // Every resource lives until destruction, so that a host that stops and
    // restarts processing pays nothing for it.
}

void Tarsel2::reset()
{
}

void Tarsel2::allocateWorkBuffers (int numSamples)
{
    monoWorkBuffer.setSize (2, numSamples, false, false, true);
    dryBuffer.setSize (2, numSamples, false, false, true);
    echoBus.setSize (2, numSamples, false, false, true);
    reverbBus.setSize (2, numSamples, false, false, true);
}

juce::AudioProcessorEditor* Tarsel2::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void Tarsel2::setBypassed (bool bypass)
{
    WendleProcessor::setBypassed (bypass);

    if (bypass)
        echoResetPending.store (true, std::memory_order_release);
}

//==============================================================================
void Tarsel2::timerCallback (int timerId)
{
    if (timerId != housekeepingTimerId)
        return;

    notifyHostOfLinkedHeads();

    int ticks = ++idleTicks;

    if (ticks <= 3)
        return;

    // Only while no audio runs: the try-lock keeps the recompute from overlapping
    // a block or a preparation, and the exchange loses against a block that
    // arrived since the count was read (it sets the count to 0).
    const juce::ScopedTryLock sl (getCallbackLock());

    if (sl.isLocked() && idleTicks.compare_exchange_strong (ticks, -1))
        updateDspFromParameters();
}

void Tarsel2::updateDspFromParameters()
{
    settingsUpdateCount.fetch_add (1, std::memory_order_relaxed);
}

//==============================================================================
Tarsel2::HostPosition Tarsel2::sanitiseHostPosition (const juce::Optional<juce::AudioPlayHead::PositionInfo>& info) noexcept
{
    HostPosition result;

    if (! info.hasValue())
        return result;

    if (auto bpm = info->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm != 0.0)
        result.bpm = juce::jlimit (20.0, 999.0, *bpm);

    if (auto sig = info->getTimeSignature(); sig.hasValue())
    {
        // only a meter a musician could write down; anything else falls back to 4/4
        if (sig->numerator >= 1 && sig->numerator <= 64
            && sig->denominator >= 1 && sig->denominator <= 64)
        {
            result.numerator = sig->numerator;
            result.denominator = sig->denominator;
        }
    }

    result.playing = info->getIsPlaying();
    return result;
}

void Tarsel2::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();

    for (int ch = juce::jmin (numInputs, 2); ch < numOutputs; ++ch)
        buffer.clear (ch, 0, numSamples);

    if (auto* head = getPlayHead())
        hostPosition = sanitiseHostPosition (head->getPosition());
    else
        hostPosition = {};

    takeBypassRequest();
    updateParameterSmoothers();

    if (parametersChanged.exchange (false) || oversamplingChanged.load (std::memory_order_acquire))
        updateDspFromParameters();

    if (! isChannelLayoutSupported (numInputs, numOutputs) || buffer.getNumChannels() < numOutputs)
        return;

    // Some hosts render offline with blocks larger than they announced: the work
    // buffers hold blockSize samples, so longer blocks go through in pieces.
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

void Tarsel2::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The host's own bypass leaves the buffer as it came.
}

void Tarsel2::processStereo (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;

    idleTicks.store (0);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    if (fullyBypassed)
    {
        dryBuffer.clear();
        echoResetPending.store (false);
        return;
    }

    inputFade.applyGain (left, right, numSamples);

    dryBuffer.copyFrom (0, 0, left, numSamples);
    dryBuffer.copyFrom (1, 0, right, numSamples);

    // The wet bus carries what is sent to the echo.
    echoBus.copyFrom (0, 0, left, numSamples);
    echoBus.copyFrom (1, 0, right, numSamples);

    if (bypassed)
    {
        if (wetFadeOut.isRunning())
        {
            wetFadeOut.apply (echoBus, numSamples);
        }
        else
        {
            echoBus.clear (0, numSamples);
            fullyBypassed = true;
        }
    }
    else if (wetFadeIn.isRunning())
    {
        wetFadeIn.apply (echoBus, numSamples);
    }

    juce::FloatVectorOperations::add (left, echoBus.getReadPointer (0), numSamples);
    juce::FloatVectorOperations::add (right, echoBus.getReadPointer (1), numSamples);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Tarsel2();
}
