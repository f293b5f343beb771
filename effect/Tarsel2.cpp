#include "effect/Tarsel2.h"

#include "ProductInfo.h"
#include "ui/SharedData.h"
#include "ui/WendleLookAndFeel.h"

#include <BinaryData.h>

juce::AudioProcessor::BusesProperties Tarsel2::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

namespace
{
wendle::PluginNotifications::Identity newsIdentity()
{
    const juce::String product (ProductInfo::productName);
    return { product.removeCharacters (" "), product, ProductInfo::companyName,
             ProductInfo::versionString, ProductInfo::newsAddress, ProductInfo::accountLink };
}
// The bitmap cache of the process: the first processor makes it, every other
// one shares it, and a processor made after the last one went makes it anew.
std::shared_ptr<SharedData> processSharedData()
{
    static juce::SpinLock lock;
    static std::weak_ptr<SharedData> instance;

    const juce::SpinLock::ScopedLockType guard (lock);
    auto cache = instance.lock();

    if (cache == nullptr)
    {
        cache = std::make_shared<SharedData> (ProductInfo::productName);
        instance = cache;
    }

    return cache;
}
} // namespace

Tarsel2::Tarsel2()
    : juce::AudioProcessor (makeBusesProperties()),
      WendleProcessor (ProductInfo::productName, ProductInfo::companyName),
      news (newsIdentity())
{
    // The current preset until a preset or a host state names one.
    setCurrentPreset ("Init");

    // The processor starts not bypassed; this only records the request.
    WendleProcessor::setBypassed (false);

    sharedData = processSharedData();
    loadPluginSettings();

    lookAndFeel = std::make_unique<wendle::WendleLookAndFeel> (ProductInfo::productName);

    inputFade.setCurrentAndTarget (1.0f);

    // Noise bed: the sound is decoded on the player's own thread once preparation starts it.
    noisePlayer.loadFromMemory (BinaryData::Noise_wav, static_cast<size_t> (BinaryData::Noise_wavSize));
    // The echo's tape hiss is the same recording.
    echoEngine.tapeNoise.loadFromMemory (BinaryData::Noise_wav, static_cast<size_t> (BinaryData::Noise_wavSize));
    noisePlayer.setLooping (true);
    noisePlayer.setPlaybackRate (1.01);

    noiseFilter.type = wendle::Biquad::lowPass;
    noiseFilter.updateCoefficients();
    dcBlocker.mode = wendle::StateVariableFilter::highPass;

    for (int i = 0; i < 2; ++i)
    {
        bassShelves[i].type = wendle::Biquad::lowShelf;
        bassShelves[i].updateCoefficients();
        trebleShelves[i].type = wendle::Biquad::highShelf;
        trebleShelves[i].updateCoefficients();
    }

    decodeOneShotSounds();

    // Made now and initialised for a block size in prepareToPlay, all eight,
    // so that an Oversample change on the audio thread only switches.
    for (size_t k = 0; k < 4; ++k)
    {
        const auto stages = k + 1;
        auto make = [stages] {
            auto os = std::make_unique<juce::dsp::Oversampling<float>> (
                2, stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false);
            os->setUsingIntegerLatency (true);
            return os;
        };

        echoOversamplers[k] = make();
        preAmpOversamplers[k] = make();
    }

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

    inputFade.reset (rate, 0.777);
    inputFade.setCurrentAndTarget (1.0f);

    // Every oversampler, not only the selected one: an Oversample change while
    // playing must not allocate on the audio thread.
    for (auto* set : { &echoOversamplers, &preAmpOversamplers })
        for (auto& os : *set)
            os->initProcessing ((size_t) blockSize);

    const juce::dsp::ProcessSpec processSpec { rate, (juce::uint32) blockSize, 2 };
    preAmpLatencyDelay.prepare (processSpec);
    echoLatencyDelay.prepare (processSpec);
    oversamplersInitialised = true;

    // The settings once before the blocks are prepared, ending with the forced
    // oversampling update that prepares the echo engine: the blocks then start
    // at their targets instead of ramping there from their defaults.
    oversamplingUpdateForced = true;
    updateDspFromParameters();

    prepareSoundBlocks (rate);

    reverbFadeIn.prepare (rate, 0.12, false);
    reverbFadeOut.prepare (rate, 0.12, true);
    reverbFadeIn.start();
    reverbFadeOut.start();
    reverbSwitchState = 0;
    reverbNeedsReset = true;
    preAmpConvolverNeedsReset = true;

    echoGain.reset (rate, 0.01);
    reverbGain.reset (rate, 0.01);

    stereoDelay.prepare (rate);

    if (rate != lastPreparedSampleRate || blockSize != lastPreparedBlockSize)
    {
        lastPreparedSampleRate = rate;
        lastPreparedBlockSize = blockSize;
        loadImpulseResponses();
    }

    updateDspFromParameters();

    // A fresh start: the echo's levels and modulation depths stand at their
    // settings at once. (The engine makes them jump itself only when the rate
    // changes; a host that prepares again at the same rate after a state load
    // would otherwise hear the old hiss, drops and wow ramp away.)
    {
        auto jump = [] (wendle::LinearSmoother& s) { s.setCurrentAndTarget (s.getTargetValue()); };
        auto& e = echoEngine;
        jump (e.feedback);
        jump (e.dropOut);
        jump (e.tapeTouch);
        jump (e.tapeNoise.gainSmoother);
        jump (e.wowOscillator.amplitude);
        jump (e.flutterOscillator.amplitude);
        jump (e.dropOscillator.amplitude);

        for (auto& g : e.headGain)
            jump (g);

        jump (echoGain);
        jump (reverbGain);
    }

    // The delays stand at their values instead of gliding there from wherever
    // the last run left them.
    stereoDelay.delaySamples.setCurrentAndTarget (stereoDelay.delaySamples.getTargetValue());
    latencyRing.jumpToDelay (latencyRing.delaySamples.getTargetValue());
    latencyRing.clear();
    stereoDelay.clear();
    dryAlignment.clear();

    // A bypass asked for before preparation is in force at once, without a fade.
    takeBypassRequest();
    prepareBypassFade (rate, 25.0);

    reset();
    parametersChanged.exchange (false);

    // Preparation runs where the host may change the latency; the audio thread
    // never tells the host itself.
    setLatencySamples (getChainLatency());
}

void Tarsel2::decodeOneShotSounds()
{
    // In the order of the editor's one-shot slots 0 to 5.
    // clang-format off
    const std::pair<const char*, int> sounds[numOneShotSounds] = {
        { BinaryData::Slap1_ogg, BinaryData::Slap1_oggSize }, { BinaryData::Slap2_ogg, BinaryData::Slap2_oggSize },
        { BinaryData::Slap3_ogg, BinaryData::Slap3_oggSize }, { BinaryData::Slap4_ogg, BinaryData::Slap4_oggSize },
        { BinaryData::Slap5_ogg, BinaryData::Slap5_oggSize }, { BinaryData::Slap6_ogg, BinaryData::Slap6_oggSize },
    };
    // clang-format on

    for (int i = 0; i < numOneShotSounds; ++i)
    {
        // the reader deletes the stream itself when it cannot open it
        tolexReaders[i].reset (oggFormat.createReaderFor (
            new juce::MemoryInputStream (sounds[i].first, (size_t) sounds[i].second, false), true));

        // a sound that does not open stays empty: the chain's length check plays nothing
        if (auto* reader = tolexReaders[i].get())
        {
            const int length = (int) juce::jlimit<juce::int64> (0, 1 << 22, reader->lengthInSamples);
            tolexSounds[i].setSize (1, length);
            tolexSounds[i].clear();
            reader->read (&tolexSounds[i], 0, length, 0, true, false);
        }
    }
}

void Tarsel2::prepareSoundBlocks (double rate)
{
    noiseFilter.prepare (rate, 0.01);
    dcBlocker.prepare (rate);
    dcBlocker.setCutoff (25.0f);

    noiseEnvelope.prepare ((int) rate, 250.0, 2000.0, 1.0);
    levelMeter.prepare ((int) rate, 66.0, 1550.0, 1.0);

    // Also starts the decoding of the noise on the player's thread, the first time.
    noisePlayer.setHostSampleRate (rate);
    // The gain last asked for by the parameters, without a ramp.
    noisePlayer.gainSmoother.setCurrentAndTarget (noisePlayer.gainSmoother.getTargetValue());

    for (int i = 0; i < 2; ++i)
    {
        bassShelves[i].prepare (rate, 0.01);
        bassShelves[i].setFrequency (125.0);
        bassShelves[i].setQ (0.5);
        trebleShelves[i].prepare (rate, 0.01);
        trebleShelves[i].setFrequency (5000.0);
        trebleShelves[i].setQ (0.35);
    }

    amplitudeWobble.prepare (rate);
    modulatedDelay.prepare (rate);
    modulatedDelay.rateSource.prepare (rate);
    modulatedDelay.amount.reset (rate, 0.01);

    tolexStep = 44100.0 / rate;
}

void Tarsel2::releaseResources()
{
    // Every resource lives until destruction, so that a host that stops and
    // restarts processing pays nothing for it.
}

void Tarsel2::reset()
{
    if (clearReset.load (std::memory_order_relaxed))
        echoEngine.reset();

    preAmpLatencyDelay.reset();
    echoLatencyDelay.reset();
}

void Tarsel2::loadImpulseResponses()
{
    // Normalised (gain -1); the reverbs get a few samples of fade-in so that
    // their first sample does not click.
    struct Load
    {
        wendle::ConvolverEngine& engine;
        const char* data;
        int size;
        int fadeInSamples;
    };
    // clang-format off
    const Load loads[] = {
        { preAmpEngine,     BinaryData::PreampIr_wav,        BinaryData::PreampIr_wavSize,        0 },
        { reverbEngines[0], BinaryData::TankDarkShort_wav,   BinaryData::TankDarkShort_wavSize,   6 },
        { reverbEngines[1], BinaryData::TankDarkLong_wav,    BinaryData::TankDarkLong_wavSize,    6 },
        { reverbEngines[2], BinaryData::TankBrightShort_wav, BinaryData::TankBrightShort_wavSize, 4 },
        { reverbEngines[3], BinaryData::TankBrightLong_wav,  BinaryData::TankBrightLong_wavSize,  4 },
    };
    // clang-format on

    for (const auto& load : loads)
        load.engine.loadImpulseResponse (load.data, static_cast<size_t> (load.size), sampleRate,
                                         static_cast<double> (blockSize), -1.0f, load.fadeInSamples);
}

void Tarsel2::allocateWorkBuffers (int numSamples)
{
    monoWorkBuffer.setSize (2, numSamples, false, false, true);
    dryBuffer.setSize (2, numSamples, false, false, true);
    echoBus.setSize (2, numSamples, false, false, true);
    reverbBus.setSize (2, numSamples, false, false, true);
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

    if (! newsCheckStarted && ++ticksLived >= newsCheckDelayTicks)
        startNewsCheck();

    {
        // A wrapper may run this timer on a thread of its own while the host
        // calls setState or getState on another: the notices wait for those.
        const juce::ScopedLock guard (stateGuard);

        notifyHostOfLinkedHeads();

        // Latency changes are told to the host here, on the message thread: hosts
        // crash or loop when they hear of it from inside the audio callback.
        reportLatencyIfChanged();
    }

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

void Tarsel2::startNewsCheck()
{
    if (newsCheckStarted)
        return;

    newsCheckStarted = true;
    news.startCheck();
}

void Tarsel2::reportLatencyIfChanged()
{
    const int latency = getChainLatency();

    if (latency != getLatencySamples())
        setLatencySamples (latency);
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

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Tarsel2();
}
