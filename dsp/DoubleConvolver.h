#pragma once

#include "dsp/Buffer.h"
#include "dsp/SingleConvolver.h"

#include <atomic>

namespace wendle
{

/** A partitioned convolver without latency in three stages. The response is
    split in three: a head of short blocks (H) for samples 0 .. F - 1, a first
    tail of middle blocks (F) for F .. 2T - 1, and the rest in long blocks (T).
    F = min (T, max (H, 1024)), a power of two between H and T.

    The first tail runs on the audio thread whenever a block of F samples is
    complete, and its result is summed over the next F samples, where those
    response samples belong: the head needs only F / H short blocks, and the
    middle blocks cost a fraction of short ones per sample. The long-block stage
    of one period of T samples is started when the period is recorded and its
    result is summed two periods later; this class runs it at once, Convolver on
    its own thread.

    init allocates; process and reset neither allocate nor lock, beyond waiting
    for the long-block job that Convolver hands out.
*/
class DoubleConvolver
{
public:
    DoubleConvolver() = default;
    virtual ~DoubleConvolver() = default;

    /** Trims trailing samples below 1e-6 and partitions the rest; H and T are
        rounded up to powers of two (T at least H). An all-silent response
        leaves the convolver not ready, and process then writes nothing. */
    bool init (int headBlockSize, int tailBlockSize, const float* ir, int irLength);

    /** Overwrites output with the next numSamples of the convolution; any
        numSamples, any sequence of them. */
    void process (const float* input, float* output, int numSamples) noexcept;

    /** Forgets all input so far; keeps the response. Waits for a long-block job
        still running, so that its stale result cannot come back later. */
    void reset() noexcept;

    bool isReady() const noexcept { return ready.load (std::memory_order_acquire); }
    int getIrLength() const noexcept { return irLength; }
    int getHeadBlockSize() const noexcept { return headBlockSize; }
    int getTailBlockSize() const noexcept { return tailBlockSize; }
    int getFirstTailBlockSize() const noexcept { return firstTailBlockSize; }
    bool usesFirstTail() const noexcept { return tailOutput0.size() > 0; }
    bool usesLongTail() const noexcept  { return tailPrecalculated.size() > 0; }

protected:
    /** Runs the long-block stage on backgroundInput into tailOutput. */
    virtual void startTailProcessing() noexcept;
    /** Returns once the job that startTailProcessing began has finished. */
    virtual void waitForTailProcessing() noexcept {}

    static int nextPowerOfTwo (int n) noexcept;

    /** The first tail's shortest block: long enough that its transforms and
        products cost little per sample, short enough that the one host block
        which runs it stays far inside its deadline. */
    static constexpr int minimumFirstTailBlockSize = 1024;

    std::atomic<bool> ready { false };
    int irLength = 0;
    int headBlockSize = 0;
    int tailBlockSize = 0;
    int firstTailBlockSize = 0;
    int tailInputFill = 0;
    int precalculatedPos = 0;
    SingleConvolver head;
    SingleConvolver tail0;
    SingleConvolver tail;
    // The first tail's result for the F samples now playing.
    Buffer<float> tailOutput0;
    Buffer<float> tailOutput, tailPrecalculated;
    Buffer<float> tailInput;
    Buffer<float> backgroundInput;

    DoubleConvolver (const DoubleConvolver&) = delete;
    DoubleConvolver& operator= (const DoubleConvolver&) = delete;
};

} // namespace wendle
