/*
 * A sound is decoded once on a background thread and then read by the audio thread at a fractional
 * position. A load request only parks a reader; setHostSampleRate starts the thread, run fills the
 * buffer and raises soundReady, and the next getNextSample adopts the result. The read step
 * combines the playback factor with the ratio of sound rate to host rate, so it is derived again
 * whenever one of them changes.
 */
#include "dsp/Playback.h"

#include <cmath>

namespace wendle
{

namespace
{
// Far above anything an owner asks for; keeps a wild factor from walking
// the read position out of the sound.
constexpr double maximumReadStep = 1000.0;

double limitStep (double step) noexcept
{
    // The negated test also catches NaN, so the position moves forward by at least 0.001 per step.
    if (! (step > 0.001))
        return 0.001;
    return step < maximumReadStep ? step : maximumReadStep;
}
} // namespace

Playback::Playback()
    : juce::Thread ("FilePlaybackThread")
{
    gainSmoother.reset (44100.0, 0.01);
    gainSmoother.setCurrentAndTarget (1.0f);
}

Playback::~Playback()
{
    // run uses the reader and the buffer, so the thread is stopped before either is released.
    if (isThreadRunning())
        stopThread (1000);

    reader.reset();
}

void Playback::loadFromMemory (const void* wavData, size_t numBytes)
{
    // Read in place: the owner hands in data that outlives the player.
    auto stream = std::make_unique<juce::MemoryInputStream> (wavData, numBytes, false);
    // createReaderFor deletes the stream itself when it cannot open it
    std::unique_ptr<juce::AudioFormatReader> wav (wavFormat.createReaderFor (stream.release(), true));
    // Data that cannot be opened arrives as a null reader. The request still runs, and the loader
    // then reports completion without a sound.
    loadFromReader (std::move (wav));
}

void Playback::loadFromReader (std::unique_ptr<juce::AudioFormatReader> newReader)
{
    // a load that is still running finishes first; it owns the reader meanwhile
    if (isThreadRunning())
        stopThread (1000);

    playing = false;
    loaded = false;
    soundReady.store (false, std::memory_order_relaxed);
    reader = std::move (newReader);
    loadState.store (requested, std::memory_order_release);
}

void Playback::setHostSampleRate (double rate)
{
    if (! (rate > 0.0))
        return;

    hostSampleRate = rate;
    // A 44100 Hz sound on a 48000 Hz host gives 0.91875; with a factor of 2 the read step becomes
    // 1.8375.
    rateRatio = soundSampleRate / rate;
    rateFactor = static_cast<float> (rateFactor);
    applyRate();

    gainSmoother.reset (rate, 0.01);
    setLoopCrossfade (loopCrossfadeMs);

    // The loader starts here, on the owner's preparation, never on the audio thread.
    int expected = requested;
    // Only a waiting request moves to loading, so preparing again during or after a load does not
    // start a second one.
    if (! isThreadRunning() && loadState.compare_exchange_strong (expected, loading))
    {
        lastRateFactor = rateSentinel;

        // The default priority is the fallback. If that fails too, the request is restored and the
        // next preparation tries again.
        if (! startThread (juce::Thread::Priority::highest) && ! startThread())
            loadState.store (requested);
    }
}

void Playback::applyRate() noexcept
{
    readStep = limitStep (rateFactor * rateRatio);
    lastRateFactor = rateFactor;
    setLoopCrossfade (loopCrossfadeMs);
}

void Playback::setPlaybackRate (double factor) noexcept
{
    rateFactor = factor;

    if (factor != lastRateFactor)
        applyRate();
}

void Playback::run()
{
    if (threadShouldExit())
        return;

    swapInLoadedBuffer();
    // Raised even when no sound was found, so that the audio thread can finish the load and stay
    // silent. It must come last, as it publishes everything written before it.
    soundReady.store (true, std::memory_order_release);
}

void Playback::swapInLoadedBuffer()
{
    if (reader == nullptr)
    {
        loaded = false;
        return;
    }

    const int channels = static_cast<int> (reader->numChannels);
    // Limited before narrowing to int; the top value is left out, so an index one past the end
    // still fits.
    const auto length = juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max() - 1, reader->lengthInSamples);

    if (channels < 1 || length < 1 || ! (reader->sampleRate > 0.0))
    {
        loaded = false;
        return;
    }

    incomingChannels = channels;
    incomingSamples = static_cast<int> (length);
    incomingSampleRate = reader->sampleRate;

    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != incomingSamples)
        buffer.setSize (channels, incomingSamples);

    buffer.clear();
    reader->read (&buffer, 0, incomingSamples, 0, true, true);
    loaded = true;
}

void Playback::takeOverLoadedSound() noexcept
{
    if (loaded)
    {
        numChannels = incomingChannels;
        numSamples = incomingSamples;
        soundSampleRate = incomingSampleRate;
        rateRatio = soundSampleRate / hostSampleRate;
        rateFactor = static_cast<float> (rateFactor);
        applyRate();
        readPosition = 0.0;
    }

    playing = loaded;
}

void Playback::updateLoadState() noexcept
{
    // The relaxed load is enough because the acquire on soundReady orders the loader's data.
    // Moving to finished makes the takeover happen once per load.
    if (loadState.load (std::memory_order_relaxed) == loading && soundReady.load (std::memory_order_acquire))
    {
        takeOverLoadedSound();
        loadState.store (finished, std::memory_order_relaxed);
    }
}

float Playback::getNextSample() noexcept
{
    updateLoadState();

    if (! playing || numChannels < 1)
        return 0.0f;

    const float g = gainSmoother.getNextValue();

    // the position holds while the gain is 0
    if (! (g > 0.0f))
        return 0.0f;

    const int i = static_cast<int> (readPosition);
    const float frac = static_cast<float> (readPosition - i);
    int j = i + 1;

    if (j >= numSamples)
    {
        if (! looping)
            return 0.0f;

        // With 100 samples, position 99.5 blends samples 99 and 0 equally.
        j -= numSamples; // the last sample leads into the first
    }

    readPosition += readStep;

    const float* data = buffer.getReadPointer (0);
    const float s = static_cast<float> (data[j] * static_cast<double> (frac) + data[i] * (1.0 - frac)) * g;

    if (readPosition >= numSamples)
    {
        if (! looping)
            return 0.0f;

        readPosition -= numSamples;

        // One subtraction is not enough when the step exceeds the sound's length: 100 samples,
        // position 99 and step 250 give 349, then 249, then 49. Without this, the next read would
        // lie outside the buffer.
        if (readPosition >= numSamples)
            readPosition = std::fmod (readPosition, static_cast<double> (numSamples));
    }

    return s;
}

} // namespace wendle
