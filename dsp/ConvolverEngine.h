#pragma once

#include "dsp/Convolver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace wendle
{

/** Turns an impulse response stored in memory as an audio file (WAV, AIFF or
    Ogg Vorbis) into a left and a right Convolver and runs a stereo buffer
    through them in place.

    A load reads the file, normalises it, fades in its first samples, resamples
    it to the host rate with Lagrange interpolation and partitions it, all on
    the calling thread; when it returns the convolvers are complete.

    Threads: loads (loadImpulseResponse, prepareImpulseResponse) run while
    nothing processes, in the product from the processor's preparation on the
    message thread; a load that finds another one still running on some other
    thread waits for it up to 15 x 110 ms (waitUntilNotBusy), then gives up.
    process and reset run on the audio thread, never during a load; they
    neither allocate nor lock, and wait for the convolvers' background threads
    only within the convolvers' bound.
*/
class ConvolverEngine
{
public:
    ConvolverEngine();
    ~ConvolverEngine();

    /** True at once when no load runs; else waits up to 15 x 110 ms for it. */
    bool waitUntilNotBusy() const;

    /** Reads the file in (data, size) and prepares it. A gain of 0 or below
        normalises the response to unit energy (clamped to 0.005 .. 2.0). Data
        that no registered format reads, or a response longer than
        maximumIrSeconds, leaves the engine inactive: process then passes the
        buffer unchanged. */
    void loadImpulseResponse (const void* data, size_t size, double hostSampleRate,
                              double maximumBlockSize, float gain, int fadeInSamples);

    void prepareImpulseResponse (const juce::AudioBuffer<float>& ir, double irSampleRate, double hostSampleRate,
                                 double maximumBlockSize, float gain, int fadeInSamples);

    /** Resamples source (at sourceRate) into destination (at destinationRate) and
        scales it by sourceRate / destinationRate, so that its sum, and so the
        reverb level, is the same at every rate. The response keeps its timing:
        output sample m is the source at m x sourceRate / destinationRate (the
        interpolator's own delay is taken out), and equal rates copy it exactly. */
    void resampleImpulseResponse (const juce::AudioBuffer<float>& source, double sourceRate,
                                  juce::AudioBuffer<float>& destination, double destinationRate);

    /** Convolves channel 0 with the left response and channel 1 with the right,
        in place. Blocks longer than the prepared maximum go through in pieces;
        a one-channel buffer gets the left response. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Clears the convolvers' history (dropping their tail jobs in flight), so
        that the next output holds nothing of the signal before. */
    void reset() noexcept;

    //==============================================================================
    struct BlockSizes
    {
        int head;
        int tail;
    };

    /** H and T for a host's maximum block size: H the smallest power of two
        not below it (1 for 0 or 1, 128 when negative), T = max (2 H, 8192). */
    static BlockSizes chooseBlockSizes (double maximumBlockSize) noexcept;

    bool isActive() const noexcept { return active; }
    bool isReady() const noexcept { return ready; }
    int getHeadBlockSize() const noexcept { return headBlockSize; }
    int getTailBlockSize() const noexcept { return tailBlockSize; }
    int getWorkBufferSize() const noexcept { return workBuffer.getNumSamples(); }
    double getNormalisationGain() const noexcept { return normalisationGain; }
    double getHostSampleRate() const noexcept { return hostSampleRate; }
    double getIrSampleRate() const noexcept { return irSampleRate; }
    int getIrChannels() const noexcept { return irChannels; }
    int getIrLength() const noexcept { return irLength; }
    double getIrDurationSeconds() const noexcept { return irDurationSeconds; }
    const juce::AudioBuffer<float>& getSourceIr() const noexcept { return sourceIr; }
    const juce::AudioBuffer<float>& getResampledIr() const noexcept { return resampledIr; }
    /** Number of preparations that built new convolvers. */
    int getPreparationCount() const noexcept { return preparationCount; }
    const Convolver* getLeft() const noexcept { return left.get(); }
    const Convolver* getRight() const noexcept { return right.get(); }

    static constexpr int minimumTailBlockSize = 8192;
    /** Hosts that promise blocks of a sample or two would otherwise get a head of
        that size: thousands of tiny partitions per sample, many times slower than
        real time. The head buffers short calls anyway (no latency), so a head of
        64 costs one small transform pair per call instead. */
    static constexpr int minimumHeadBlockSize = 64;
    static constexpr double minimumNormalisationGain = 0.005;
    static constexpr double maximumNormalisationGain = 2.0;
    /** Longer files are not loaded: the reverbs are a few seconds long, and a
        damaged header must not make the engine allocate without bound. */
    static constexpr double maximumIrSeconds = 30.0;

private:
    void createConvolvers();
    /** Marks a load as running; false when another one still runs after
        waitUntilNotBusy has given up on it. */
    bool claimLoad();
    void prepare (const juce::AudioBuffer<float>& ir, double irSampleRate, double hostSampleRate,
                  double maximumBlockSize, float gain, int fadeInSamples);

    double hostSampleRate = 44100.0;
    double irSampleRate = 44100.0;
    int maximumBlockSize = 0;
    int irChannels = 0;
    int irLength = 0;
    int headBlockSize = 256;
    int tailBlockSize = 512;
    double normalisationGain = 1.0;
    juce::AudioBuffer<float> sourceIr;
    juce::AudioBuffer<float> resampledIr;
    juce::AudioBuffer<float> workBuffer { 2, 4096 };
    juce::AudioBuffer<float> loadedIr;
    // Written by loads, read by process (never at the same time).
    bool active = false;
    bool ready = false;
    std::unique_ptr<Convolver> left, right;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioFormatManager formatManager;
    juce::LagrangeInterpolator interpolatorLeft, interpolatorRight;
    // Set while a load or preparation runs; a load on another thread waits for it.
    std::atomic<bool> busy { false };
    double irDurationSeconds = 0.0;
    int preparationCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolverEngine)
};

} // namespace wendle
