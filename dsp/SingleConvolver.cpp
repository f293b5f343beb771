#include "dsp/SingleConvolver.h"

#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstring>

namespace wendle
{

SingleConvolver::SingleConvolver()
    : fft (std::make_unique<details::OouraFFT>())
{
}

bool SingleConvolver::init (int newBlockSize, const float* ir, int irLength)
{
    for (int attempt = 0; attempt < 15 && resetting.load(); ++attempt)
        juce::Time::waitForMillisecondCounter (juce::Time::getMillisecondCounter() + 110);

    ready.store (false, std::memory_order_release);

    blockSize = std::max (1, newBlockSize);
    segmentSize = 2 * blockSize;
    irLength = std::max (0, irLength);
    // Counted in integers: a float count can overshoot for very long responses
    // and would then copy a negative length.
    segmentCount = (irLength + blockSize - 1) / blockSize;
    complexSize = static_cast<size_t> (blockSize) + 1;

    fft->init (static_cast<size_t> (segmentSize));
    fftBuffer.resize (static_cast<size_t> (segmentSize));

    segments.clear();
    irSegments.clear();

    for (int i = 0; i < segmentCount; ++i)
        segments.push_back (std::make_unique<SplitComplex> (complexSize));

    for (int i = 0; i < segmentCount; ++i)
    {
        const int n = std::min (irLength - blockSize * i, blockSize);
        fftBuffer.clear();
        std::memcpy (fftBuffer.get(), ir + static_cast<size_t> (blockSize) * static_cast<size_t> (i), sizeof (float) * static_cast<size_t> (n));

        auto spectrum = std::make_unique<SplitComplex> (complexSize);
        fft->fft (fftBuffer.get(), spectrum->re.get(), spectrum->im.get());
        irSegments.push_back (std::move (spectrum));
    }

    preMultiplied.size = complexSize;
    preMultiplied.re.resize (complexSize);
    preMultiplied.im.resize (complexSize);
    conv.size = complexSize;
    conv.re.resize (complexSize);
    conv.im.resize (complexSize);
    overlap.resize (static_cast<size_t> (blockSize));
    inputBuffer.resize (static_cast<size_t> (blockSize));
    fftBuffer.clear();
    current = 0;
    inputFill = 0;

    ready.store (true, std::memory_order_release);
    return true;
}

void SingleConvolver::multiplyAdd (SplitComplex& acc, const SplitComplex& a, const SplitComplex& b) noexcept
{
    float* __restrict accRe = acc.re.get();
    float* __restrict accIm = acc.im.get();
    const float* __restrict aRe = a.re.get();
    const float* __restrict aIm = a.im.get();
    const float* __restrict bRe = b.re.get();
    const float* __restrict bIm = b.im.get();
    const size_t n = acc.size;

    for (size_t k = 0; k < n; ++k)
    {
        accRe[k] += aRe[k] * bRe[k] - aIm[k] * bIm[k];
        accIm[k] += aRe[k] * bIm[k] + aIm[k] * bRe[k];
    }
}

void SingleConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    if (! ready.load (std::memory_order_acquire) || segmentCount == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    const size_t bytesPerBlock = sizeof (float) * static_cast<size_t> (blockSize);
    float* const buffer = fftBuffer.get();
    int processed = 0;

    while (processed < numSamples)
    {
        const bool wasEmpty = (inputFill == 0);
        const int n = std::min (numSamples - processed, blockSize - inputFill);
        const int pos = inputFill;

        std::memcpy (inputBuffer.get() + pos, input + processed, sizeof (float) * static_cast<size_t> (n));
        std::memcpy (buffer, inputBuffer.get(), bytesPerBlock);
        std::memset (buffer + blockSize, 0, bytesPerBlock);
        auto& newest = *segments[static_cast<size_t> (current)];
        fft->fft (buffer, newest.re.get(), newest.im.get());

        // The older segments do not change within a block: their products are
        // summed once, when the block starts.
        if (wasEmpty)
        {
            preMultiplied.clear();

            for (int i = 1; i < segmentCount; ++i)
                multiplyAdd (preMultiplied, *irSegments[static_cast<size_t> (i)],
                             *segments[static_cast<size_t> ((current + i) % segmentCount)]);
        }

        std::memcpy (conv.re.get(), preMultiplied.re.get(), sizeof (float) * complexSize);
        std::memcpy (conv.im.get(), preMultiplied.im.get(), sizeof (float) * complexSize);
        multiplyAdd (conv, newest, *irSegments[0]);

        fft->ifft (buffer, conv.re.get(), conv.im.get());

        const float* const previous = overlap.get();

        for (int k = 0; k < n; ++k)
            output[processed + k] = buffer[pos + k] + previous[pos + k];

        inputFill += n;

        if (inputFill == blockSize)
        {
            inputBuffer.clear();
            inputFill = 0;
            std::memcpy (overlap.get(), buffer + blockSize, bytesPerBlock);
            current = (current == 0) ? segmentCount - 1 : current - 1;
        }

        processed += n;
    }
}

void SingleConvolver::reset() noexcept
{
    const bool wasReady = ready.exchange (false);
    resetting.store (true);

    for (auto& segment : segments)
        segment->clear();

    fftBuffer.clear();
    overlap.clear();
    inputBuffer.clear();
    preMultiplied.clear();
    conv.clear();
    current = 0;
    inputFill = 0;

    ready.store (wasReady, std::memory_order_release);
    resetting.store (false);
}

} // namespace wendle
