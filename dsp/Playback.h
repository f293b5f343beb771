#pragma once

#include "dsp/LinearSmoother.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace wendle
{

/** Holds one sound in memory and plays it as a mono stream, one sample per
    call, resampled to the host rate by linear interpolation, optionally
    looped, scaled by a smoothed gain.

    Threads:
    - message thread: construction, loadFromMemory / loadFromReader, and
      setHostSampleRate from the owner's preparation, which also starts the
      loading thread when a load is waiting;
    - "FilePlaybackThread": decodes the whole sound into the buffer and then
      raises soundReady;
    - audio thread: getNextSample. It only checks soundReady, and on seeing it
      takes the sound over and derives the rate fields itself. Until then it
      returns 0.

    The loader writes only the buffer and the incoming* fields, and only before
    it raises soundReady (release); the audio thread reads them only after it
    has seen soundReady (acquire). setPlaybackRate and setGain belong to
    whichever thread the owner recomputes its settings on (the audio thread,
    or the message thread while no audio runs).
*/
class Playback : public juce::Thread
{
public:
    Playback();
    ~Playback() override;

    /** Asks for the sound of a WAVE file in memory, which must outlive the player
        (the owner's embedded data). Before playback starts only (constructors). */
    void loadFromMemory (const void* wavData, size_t numBytes);
    /** Asks for the sound of any reader; the player keeps it. Before playback starts only. */
    void loadFromReader (std::unique_ptr<juce::AudioFormatReader> newReader);

    /** Message thread, from the owner's preparation. Starts a waiting load. */
    void setHostSampleRate (double rate);

    void setPlaybackRate (double factor) noexcept;
    void setGain (float gain) noexcept { gainSmoother.setTarget (gain); }
    void setLooping (bool shouldLoop) noexcept { looping = shouldLoop; }
    void setLoopCrossfade (double milliseconds) noexcept { loopCrossfadeMs = milliseconds; }

    /** Audio thread only. */
    float getNextSample() noexcept;

    /** True once the audio thread has taken a loaded sound over. Audio thread. */
    bool isPlaying() const noexcept { return playing; }
    /** The load finished (with or without a sound). Any thread. */
    bool isSoundReady() const noexcept { return soundReady.load (std::memory_order_acquire); }
    double getReadPosition() const noexcept { return readPosition; }
    double getReadStep() const noexcept { return readStep; }
    int getNumSamples() const noexcept { return numSamples; }

    /** Owners make it jump to a new gain when they prepare (setCurrentAndTarget). */
    LinearSmoother gainSmoother;

    void run() override;

private:
    enum LoadState
    {
        idle = -1,
        finished = 0,
        requested = 1,
        loading = 2
    };

    void updateLoadState() noexcept;
    void takeOverLoadedSound() noexcept;
    void swapInLoadedBuffer();
    void applyRate() noexcept;

    // Audio thread (and the message thread while no audio runs).
    double readPosition = 0.0;
    double readStep = 1.0;
    double rateFactor = 1.0;
    // Matches no factor an owner sets, so that the next setPlaybackRate applies.
    static constexpr double rateSentinel = 0.0123456;
    double lastRateFactor = rateSentinel;
    double hostSampleRate = 44100.0;
    double soundSampleRate = 44100.0;
    double rateRatio = 1.0;
    int numChannels = 0;
    int numSamples = 0;

    // Written by the message thread before the loader starts and by the audio
    // thread when it takes over.
    std::atomic<int> loadState { idle };

    // The loader's results: written on the loading thread, read by the audio
    // thread only after soundReady.
    juce::AudioBuffer<float> buffer;
    double incomingSampleRate = 44100.0;
    int incomingChannels = 0;
    int incomingSamples = 0;
    bool loaded = false;
    std::atomic<bool> soundReady { false };

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::WavAudioFormat wavFormat;

    bool looping = false;
    double loopCrossfadeMs = 0.0;
    bool playing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Playback)
};

} // namespace wendle
