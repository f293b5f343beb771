#include "dsp/DoubleConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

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
    ready = false;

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
    // Powers of two from H to T, so F is a multiple of H and divides T, and so
    // is the first tail's slack.
    firstTailBlockSize = std::min (T, std::max (H, minimumFirstTailBlockSize));
    const int F = firstTailBlockSize;
    firstTailLatency = std::max (H, F / firstTailSlackDivisor);
    // Where the first tail starts; with F = T the head reaches the long tail by itself.
    const int headEnd = F < T ? std::min (length, F + firstTailLatency) : std::min (length, 2 * T);
    const int tailStart = std::min (length, 2 * T);

    head.init (H, ir, headEnd);
    tail0.init (F, firstTailLatency, ir + headEnd, tailStart - headEnd, false);
    tail.init (T, T, ir + tailStart, length - tailStart, longTailOnWorker);
    tailInput.resize (tail0.isUsed() || tail.isUsed() ? static_cast<size_t> (T) : 0);

    tailInputFill = 0;
    ready = true;
    return true;
}

void DoubleConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    if (! ready)
        return;

    head.process (input, output, numSamples);

    if (tailInput.size() == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    const int H = headBlockSize;
    const int T = tailBlockSize;
    const int F = firstTailBlockSize;
    const bool useTail0 = tail0.isUsed();
    const bool useTail = tail.isUsed();
    int processed = 0;

    // Steps never cross a multiple of H (and so of F or T): both tail stages see
    // whole blocks.
    while (processed < numSamples)
    {
        const int n = std::min (H - tailInputFill % H, numSamples - processed);
        float* const out = output + processed;

        if (useTail0)
            tail0.addOutput (out, tailInputFill % F, n);

        if (useTail)
            tail.addOutput (out, tailInputFill, n);

        std::copy (input + processed, input + processed + n, tailInput.get() + tailInputFill);
        tailInputFill += n;

        if (useTail0)
        {
            const int fill = (tailInputFill - 1) % F + 1;
            tail0.advance (fill);

            if (fill == firstTailLatency)
                tail0.finishJob (std::chrono::nanoseconds (0));

            if (fill == F)
                tail0.startJob (tailInput.get() + tailInputFill - F, false);
        }

        if (useTail)
        {
            tail.advance (tailInputFill);

            if (tailInputFill == T)
            {
                waitForTailProcessing();
                startTailProcessing();
            }
        }

        if (tailInputFill == T)
            tailInputFill = 0;

        processed += n;
    }
}

void DoubleConvolver::reset() noexcept
{
    head.reset();
    tail0.reset();
    tail.reset();
    tailInput.clear();
    tailInputFill = 0;
}

void DoubleConvolver::startTailProcessing() noexcept
{
    tail.startJob (tailInput, false);
}

void DoubleConvolver::waitForTailProcessing() noexcept
{
    tail.finishJob (std::chrono::nanoseconds (0));
}

} // namespace wendle
