/*
 * Convolves a stream with an impulse response cut into block-sized segments, using FFTs of twice
 * the block size and overlap-add. init stores the spectrum of each response segment; process keeps
 * a ring of input spectra, multiplies each with the segment of matching age and adds the tail of
 * the previous block. Calls of any length work without added delay, because a partly filled block
 * is transformed again on each pass. init must succeed before process has any effect.
 */
#include "dsp/SingleConvolver.h"

#include "dsp/SpectrumProducts.h"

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
    ready = false;

    blockSize = std::max (1, newBlockSize);
    segmentSize = 2 * blockSize;
    irLength = std::max (0, irLength);
    // Counted in integers: a float count can overshoot for very long responses
    // and would then copy a negative length.
    segmentCount = (irLength + blockSize - 1) / blockSize;
    complexSize = static_cast<size_t> (blockSize) + 1;
    stride = details::paddedSpectrumSize (complexSize);

    fft->init (static_cast<size_t> (segmentSize));
    fftBuffer.resize (static_cast<size_t> (segmentSize));

    const size_t total = stride * static_cast<size_t> (segmentCount);
    inputRe.resize (total);
    inputIm.resize (total);
    irRe.resize (total);
    irIm.resize (total);

    for (int i = 0; i < segmentCount; ++i)
    {
        const int n = std::min (irLength - blockSize * i, blockSize);
        // Clearing zeroes the second half and the rest of a short last segment. Without that
        // padding the circular convolution would wrap its tail onto the start.
        fftBuffer.clear();
        std::memcpy (fftBuffer.get(), ir + static_cast<size_t> (blockSize) * static_cast<size_t> (i), sizeof (float) * static_cast<size_t> (n));

        const size_t offset = stride * static_cast<size_t> (i);
        fft->fft (fftBuffer.get(), irRe.get() + offset, irIm.get() + offset);
    }

    preMultipliedRe.resize (stride);
    preMultipliedIm.resize (stride);
    convRe.resize (stride);
    convIm.resize (stride);
    overlap.resize (static_cast<size_t> (blockSize));
    inputBuffer.resize (static_cast<size_t> (blockSize));
    fftBuffer.clear();
    inputSegmentsRe.assign (static_cast<size_t> (segmentCount), nullptr);
    inputSegmentsIm.assign (static_cast<size_t> (segmentCount), nullptr);
    // An empty block makes the first pass of process fill the segment pointers before they are
    // used.
    current = 0;
    inputFill = 0;

    ready = true;
    return true;
}

void SingleConvolver::sumProducts (const float* startRe, const float* startIm,
                                   float* re, float* im, int first, int last) const noexcept
{
    const details::ProductSum p { irRe.get(), irIm.get(), inputSegmentsRe.data(), inputSegmentsIm.data(),
                                  startRe, startIm, re, im, stride, 0, stride, first, last };
    details::sumProducts (p);
}

void SingleConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    if (! ready || segmentCount == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    const size_t bytesPerBlock = sizeof (float) * static_cast<size_t> (blockSize);
    float* const buffer = fftBuffer.get();
    int processed = 0;

    while (processed < numSamples)
    {
        const bool wasEmpty = (inputFill == 0);
        // A pass never crosses a block boundary: with blocks of 256, calls of 100 samples take
        // 100, 100, then 56 and 44.
        const int n = std::min (numSamples - processed, blockSize - inputFill);
        const int pos = inputFill;

        std::memcpy (inputBuffer.get() + pos, input + processed, sizeof (float) * static_cast<size_t> (n));
        std::memcpy (buffer, inputBuffer.get(), bytesPerBlock);
        std::memset (buffer + blockSize, 0, bytesPerBlock);
        const size_t newest = stride * static_cast<size_t> (current);
        // Overwrites the same slot until the block is full, so the newest spectrum covers all
        // input of this block so far.
        fft->fft (buffer, inputRe.get() + newest, inputIm.get() + newest);

        // The older segments do not change within a block: their products are
        // summed once, when the block starts.
        if (wasEmpty)
        {
            for (int i = 0, slot = current; i < segmentCount; ++i)
            {
                // Index i is the age in blocks. With 4 segments and current at 2, the slots are 2,
                // 3, 0, 1, from newest to oldest.
                inputSegmentsRe[static_cast<size_t> (i)] = inputRe.get() + stride * static_cast<size_t> (slot);
                inputSegmentsIm[static_cast<size_t> (i)] = inputIm.get() + stride * static_cast<size_t> (slot);
                slot = (slot + 1 == segmentCount) ? 0 : slot + 1;
            }

            sumProducts (nullptr, nullptr, preMultipliedRe.get(), preMultipliedIm.get(), 1, segmentCount - 1);
        }

        // Only the newest segment's product is added to the stored sum, so a short call does not
        // repeat the work for the older ones.
        sumProducts (preMultipliedRe.get(), preMultipliedIm.get(), convRe.get(), convIm.get(), 0, 0);

        fft->ifft (buffer, convRe.get(), convIm.get());

        const float* const previous = overlap.get();

        // Output at a position depends only on input up to it, so samples still missing from the
        // block cannot alter what is written here.
        for (int k = 0; k < n; ++k)
            output[processed + k] = buffer[pos + k] + previous[pos + k];

        inputFill += n;

        if (inputFill == blockSize)
        {
            // The whole block is copied for each transform, so old samples left beyond the fill
            // point would be heard as input.
            inputBuffer.clear();
            inputFill = 0;
            // Saved only when the block is full, since the tail is complete only then.
            std::memcpy (overlap.get(), buffer + blockSize, bytesPerBlock);
            // The ring runs backwards, so the next block replaces the oldest spectrum.
            current = (current == 0) ? segmentCount - 1 : current - 1;
        }

        processed += n;
    }
}

void SingleConvolver::reset() noexcept
{
    // Only the signal history is dropped. The response spectra stay, so process can continue
    // without another init.
    inputRe.clear();
    inputIm.clear();

    fftBuffer.clear();
    overlap.clear();
    inputBuffer.clear();
    preMultipliedRe.clear();
    preMultipliedIm.clear();
    convRe.clear();
    convIm.clear();
    current = 0;
    inputFill = 0;
}

} // namespace wendle
