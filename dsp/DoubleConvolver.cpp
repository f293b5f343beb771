#include "dsp/DoubleConvolver.h"

#include <algorithm>
#include <cmath>

namespace wendle
{

int DoubleConvolver::nextPowerOfTwo (int n) noexcept
{
    int p = 1;

    while (p < n && p < (1 << 30))
        p <<= 1;

    return p;
}

bool DoubleConvolver::init (int newHeadBlockSize, int newTailBlockSize, const float* ir, int length)
{
    // A job of a previous response may still be running on the tail stage.
    waitForTailProcessing();
    ready.store (false, std::memory_order_release);

    while (length > 0 && std::abs (ir[length - 1]) < 1e-6f)
        --length;

    if (length <= 0)
        return true;

    irLength = length;
    headBlockSize = nextPowerOfTwo (newHeadBlockSize);
    // A tail block shorter than the head block would let the head-sized steps
    // run past the end of the tail buffers.
    tailBlockSize = std::max (headBlockSize, nextPowerOfTwo (newTailBlockSize));

    const int H = headBlockSize;
    const int T = tailBlockSize;
    // Powers of two from H to T, so F is a multiple of H and divides T.
    firstTailBlockSize = std::min (T, std::max (H, minimumFirstTailBlockSize));
    const int F = firstTailBlockSize;

    head.init (H, ir, std::min (length, F));

    tailOutput0.resize (0);
    tailOutput.resize (0);
    tailPrecalculated.resize (0);
    backgroundInput.resize (0);
    tailInput.resize (0);

    if (length > F)
    {
        tail0.init (F, ir + F, std::min (2 * T, length) - F);
        tailOutput0.resize (static_cast<size_t> (F));
    }

    if (length > 2 * T)
    {
        tail.init (T, ir + 2 * T, length - 2 * T);
        tailOutput.resize (static_cast<size_t> (T));
        tailPrecalculated.resize (static_cast<size_t> (T));
        backgroundInput.resize (static_cast<size_t> (T));
    }

    if (tailOutput0.size() > 0 || tailPrecalculated.size() > 0)
        tailInput.resize (static_cast<size_t> (T));

    tailInputFill = 0;
    precalculatedPos = 0;
    ready.store (true, std::memory_order_release);
    return true;
}

void DoubleConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    if (! ready.load (std::memory_order_acquire))
        return;

    head.process (input, output, numSamples);

    if (tailInput.size() == 0)
        return;

    const int H = headBlockSize;
    const int T = tailBlockSize;
    const int F = firstTailBlockSize;
    const bool useTail0 = tailOutput0.size() > 0;
    const bool useTail = tailPrecalculated.size() > 0;
    int processed = 0;

    // Steps never cross a multiple of H (and so of F or T): both tail stages see
    // whole blocks.
    while (processed < numSamples)
    {
        const int n = std::min (H - tailInputFill % H, numSamples - processed);
        float* const out = output + processed;

        if (useTail0)
        {
            const float* const pre = tailOutput0.get() + tailInputFill % F;

            for (int k = 0; k < n; ++k)
                out[k] += pre[k];
        }

        if (useTail)
        {
            const float* const pre = tailPrecalculated.get() + precalculatedPos;

            for (int k = 0; k < n; ++k)
                out[k] += pre[k];
        }

        precalculatedPos += n;

        std::copy (input + processed, input + processed + n, tailInput.get() + tailInputFill);
        tailInputFill += n;

        // The block's result has just been summed in full: the next one replaces it.
        if (useTail0 && tailInputFill % F == 0)
            tail0.process (tailInput.get() + tailInputFill - F, tailOutput0.get(), F);

        if (useTail && tailInputFill == T)
        {
            waitForTailProcessing();
            tailPrecalculated.swap (tailOutput);
            backgroundInput.copyFrom (tailInput);
            startTailProcessing();
        }

        if (tailInputFill == T)
        {
            tailInputFill = 0;
            precalculatedPos = 0;
        }

        processed += n;
    }
}

void DoubleConvolver::reset() noexcept
{
    // The tail job writes tailOutput and runs the tail stage: clearing either
    // under it would bring its stale result back two periods later.
    waitForTailProcessing();

    const bool wasReady = ready.exchange (false);

    head.reset();
    tail0.reset();
    tail.reset();
    tailOutput0.clear();
    tailOutput.clear();
    tailPrecalculated.clear();
    tailInput.clear();
    backgroundInput.clear();

    ready.store (wasReady, std::memory_order_release);
    tailInputFill = 0;
    precalculatedPos = 0;
}

void DoubleConvolver::startTailProcessing() noexcept
{
    tail.process (backgroundInput.get(), tailOutput.get(), tailBlockSize);
}

} // namespace wendle
