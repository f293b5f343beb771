#pragma once

#include "dsp/Buffer.h"
#include "dsp/SingleConvolver.h"
#include "dsp/TailConvolver.h"

namespace wendle
{

/** A partitioned convolver without latency in three stages. The response is
    split in three: a head of short blocks (H) for samples 0 .. F + S - 1, a
    first tail of middle blocks (F) for F + S .. 2T - 1, and the rest in long
    blocks (T). F = min (T, max (H, 1024)), a power of two between H and T;
    S = max (H, F / 4).

    Each tail stage starts later than its block would allow, so its result is
    due some time after its input is complete: S samples for the first tail,
    whose transforms and products are spread over the host callbacks of those S
    samples instead of landing in one (see TailConvolver), and a whole period T
    for the long tail. The head covers what the first tail leaves out meanwhile;
    a longer slack would spread the work more thinly but make the head, which
    runs every callback, cost more. This class computes the long tail on the
    audio thread, spread like the first; Convolver offers it to a thread of its
    own.

    Threads: one thread at a time calls init, process and reset, and never two
    of them at once; in the product that is the audio thread for process and
    reset, and the message thread for init while the audio thread is stopped.
    init allocates; process and reset neither allocate nor lock.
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

    /** Forgets all input so far; keeps the response. A long-block job still
        running elsewhere is abandoned, so its stale result never comes back. */
    void reset() noexcept;

    bool isReady() const noexcept { return ready; }
    int getIrLength() const noexcept { return irLength; }
    int getHeadBlockSize() const noexcept { return headBlockSize; }
    int getTailBlockSize() const noexcept { return tailBlockSize; }
    int getFirstTailBlockSize() const noexcept { return firstTailBlockSize; }
    bool usesFirstTail() const noexcept { return tail0.isUsed(); }
    bool usesLongTail() const noexcept { return tail.isUsed(); }
    /** Where the long-block jobs ran since init. */
    const TailConvolver::JobCounts& getLongTailJobCounts() const noexcept { return tail.getJobCounts(); }

protected:
    /** Hands the period of T samples just recorded to the long-block stage. */
    virtual void startTailProcessing() noexcept;
    /** Makes the long-block result of the period before the output of the next
        one; here it has been computed on this thread. */
    virtual void waitForTailProcessing() noexcept;

    static int nextPowerOfTwo (int n) noexcept;

    /** The first tail's shortest block: long enough that its transforms and
        products cost little per sample, short enough that the head, which
        covers a block and more, stays cheap. */
    static constexpr int minimumFirstTailBlockSize = 1024;
    /** The first tail's slack is a quarter of its block (at least H): its work
        spread over four 64-sample callbacks stays a few percent of each, and
        the head grows by only a quarter of a block. */
    static constexpr int firstTailSlackDivisor = 4;

    bool ready = false;
    // Set by a subclass whose long-block jobs may run on a thread of its own.
    bool longTailOnWorker = false;
    int irLength = 0;
    int headBlockSize = 0;
    int tailBlockSize = 0;
    int firstTailBlockSize = 0;
    int firstTailLatency = 0;
    int tailInputFill = 0;
    SingleConvolver head;
    TailConvolver tail0;
    TailConvolver tail;
    // The current period of T input samples, for both tail stages.
    Buffer<float> tailInput;

    DoubleConvolver (const DoubleConvolver&) = delete;
    DoubleConvolver& operator= (const DoubleConvolver&) = delete;
};

} // namespace wendle
