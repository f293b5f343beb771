#pragma once

#include "dsp/AudioFFT.h"
#include "dsp/Buffer.h"

#include <memory>
#include <vector>

namespace wendle
{

/** A uniformly partitioned overlap-add FFT convolver of one block size B, with
    no latency: every call outputs the next samples of the linear convolution of
    everything it was given with the impulse response, for any call length.

    Spectra stay in single precision; only the transform runs in double. init
    allocates; process and reset neither allocate nor lock. One thread at a
    time uses it: its owner's (see DoubleConvolver).
*/
class SingleConvolver
{
public:
    SingleConvolver();
    virtual ~SingleConvolver() = default;

    /** Partitions the response into blocks of blockSize (a power of two). */
    bool init (int blockSize, const float* ir, int irLength);

    /** Overwrites output with the next numSamples of the convolution; leaves it
        untouched when not initialised or the response is empty. */
    void process (const float* input, float* output, int numSamples) noexcept;

    /** Forgets all input so far; keeps the response. */
    void reset() noexcept;

    bool isReady() const noexcept { return ready; }
    int getBlockSize() const noexcept { return blockSize; }
    int getSegmentCount() const noexcept { return segmentCount; }

private:
    /** For every bin: start (zero when null) plus the products of the response
        segments first .. last with the input spectra they meet, into re and im. */
    void sumProducts (const float* startRe, const float* startIm,
                      float* re, float* im, int first, int last) const noexcept;

    bool ready = false;
    int blockSize = 0;
    int segmentSize = 0;
    int segmentCount = 0;
    size_t complexSize = 0;
    int current = 0;
    int inputFill = 0;
    // Spectra of segmentCount segments, each `stride` floats apart (complexSize
    // rounded up to whole vectors; the padding stays zero), in one array each so
    // that the sums stream through memory. The input spectra form a ring: the
    // newest is at `current`, older ones follow it.
    size_t stride = 0;
    Buffer<float> inputRe, inputIm;
    Buffer<float> irRe, irIm;
    // Where the input spectrum that meets each response segment lies this block.
    std::vector<const float*> inputSegmentsRe, inputSegmentsIm;
    Buffer<float> preMultipliedRe, preMultipliedIm;
    Buffer<float> convRe, convIm;
    Buffer<float> fftBuffer;
    Buffer<float> overlap;
    Buffer<float> inputBuffer;
    std::unique_ptr<details::AudioFFTImpl> fft;
};

} // namespace wendle
