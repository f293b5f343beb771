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

namespace
{
   #if defined (__GNUC__)
    // Eight floats handled as one value, loaded and stored without any alignment
    // demand; the compiler maps it onto whatever vector registers the target has.
    // Each lane does exactly the scalar arithmetic, in the scalar order, so the
    // sums do not depend on the vector width or on which clone below runs.
    // (GCC and Clang let a vector of floats alias the floats it is made of.)
    typedef float Lanes __attribute__ ((vector_size (32), aligned (4)));
   #endif

    // Spectra rows are padded to whole vectors of this many bins.
    constexpr size_t lanes = 8;

    struct ProductSum
    {
        const float* aRe; const float* aIm;   // response spectra, segment i at i * stride
        const float* bRe; const float* bIm;   // input spectra ring
        const float* startRe; const float* startIm;
        float* re; float* im;
        size_t stride, count, firstSlot;
        int first, last;
    };

   #if defined (__GNUC__)
    /** chunks x lanes bins from bin k, summed over segments first .. last with
        the sums held in registers. */
    template <int chunks>
    __attribute__ ((always_inline)) inline void sumChunk (const ProductSum& p, size_t k) noexcept
    {
        Lanes sumRe[chunks], sumIm[chunks];

        for (int c = 0; c < chunks; ++c)
        {
            const size_t at = k + static_cast<size_t> (c) * lanes;
            sumRe[c] = p.startRe != nullptr ? *reinterpret_cast<const Lanes*> (p.startRe + at) : Lanes {};
            sumIm[c] = p.startIm != nullptr ? *reinterpret_cast<const Lanes*> (p.startIm + at) : Lanes {};
        }

        size_t slot = p.firstSlot;

        for (int i = p.first; i <= p.last; ++i)
        {
            const float* const xr = p.aRe + static_cast<size_t> (i) * p.stride + k;
            const float* const xi = p.aIm + static_cast<size_t> (i) * p.stride + k;
            const float* const yr = p.bRe + slot * p.stride + k;
            const float* const yi = p.bIm + slot * p.stride + k;

            for (int c = 0; c < chunks; ++c)
            {
                const size_t o = static_cast<size_t> (c) * lanes;
                const Lanes xRe = *reinterpret_cast<const Lanes*> (xr + o);
                const Lanes xIm = *reinterpret_cast<const Lanes*> (xi + o);
                const Lanes yRe = *reinterpret_cast<const Lanes*> (yr + o);
                const Lanes yIm = *reinterpret_cast<const Lanes*> (yi + o);
                sumRe[c] += xRe * yRe - xIm * yIm;
                sumIm[c] += xRe * yIm + xIm * yRe;
            }

            if (++slot == p.count)
                slot = 0;
        }

        for (int c = 0; c < chunks; ++c)
        {
            const size_t at = k + static_cast<size_t> (c) * lanes;
            *reinterpret_cast<Lanes*> (p.re + at) = sumRe[c];
            *reinterpret_cast<Lanes*> (p.im + at) = sumIm[c];
        }
    }

    // Bins outer, segments inner: the running sums stay in registers instead of
    // going through memory once per segment.
    __attribute__ ((always_inline)) inline void sumAllProductsBody (const ProductSum& p) noexcept
    {
        size_t k = 0;

        for (; k + 2 * lanes <= p.stride; k += 2 * lanes)
            sumChunk<2> (p, k);

        if (k < p.stride)
            sumChunk<1> (p, k);
    }

    void sumAllProductsBaseline (const ProductSum& p) noexcept { sumAllProductsBody (p); }

    #if defined (__x86_64__)
    // The same code built for AVX2, chosen at run time where the processor has
    // it. Picked by a plain check rather than by the loader (ifunc), whose
    // resolvers run before sanitizer runtimes exist. AVX2 alone brings no fused
    // multiply-adds, which would round differently.
    __attribute__ ((target ("avx2"))) void sumAllProductsAvx2 (const ProductSum& p) noexcept { sumAllProductsBody (p); }
    #endif

    void sumAllProducts (const ProductSum& p) noexcept
    {
       #if defined (__x86_64__)
        if (__builtin_cpu_supports ("avx2"))
            return sumAllProductsAvx2 (p);
       #endif

        sumAllProductsBaseline (p);
    }
   #else
    // Compilers without vector extensions: the same sums, bin by bin, in the same order.
    void sumAllProducts (const ProductSum& p) noexcept
    {
        for (size_t k = 0; k < p.stride; ++k)
        {
            float sumRe = p.startRe != nullptr ? p.startRe[k] : 0.0f;
            float sumIm = p.startIm != nullptr ? p.startIm[k] : 0.0f;
            size_t slot = p.firstSlot;

            for (int i = p.first; i <= p.last; ++i)
            {
                const size_t at = static_cast<size_t> (i) * p.stride + k;
                const size_t in = slot * p.stride + k;
                sumRe += p.aRe[at] * p.bRe[in] - p.aIm[at] * p.bIm[in];
                sumIm += p.aRe[at] * p.bIm[in] + p.aIm[at] * p.bRe[in];

                if (++slot == p.count)
                    slot = 0;
            }

            p.re[k] = sumRe;
            p.im[k] = sumIm;
        }
    }
   #endif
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
    stride = (complexSize + lanes - 1) / lanes * lanes;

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
    current = 0;
    inputFill = 0;

    ready.store (true, std::memory_order_release);
    return true;
}

void SingleConvolver::sumProducts (const float* startRe, const float* startIm,
                                   float* re, float* im, int first, int last) const noexcept
{
    const size_t count = static_cast<size_t> (segmentCount);
    const ProductSum p { irRe.get(), irIm.get(), inputRe.get(), inputIm.get(), startRe, startIm, re, im,
                         stride, count, (static_cast<size_t> (current) + static_cast<size_t> (first)) % count,
                         first, last };
    sumAllProducts (p);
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
        const size_t newest = stride * static_cast<size_t> (current);
        fft->fft (buffer, inputRe.get() + newest, inputIm.get() + newest);

        // The older segments do not change within a block: their products are
        // summed once, when the block starts.
        if (wasEmpty)
            sumProducts (nullptr, nullptr, preMultipliedRe.get(), preMultipliedIm.get(), 1, segmentCount - 1);

        sumProducts (preMultipliedRe.get(), preMultipliedIm.get(), convRe.get(), convIm.get(), 0, 0);

        fft->ifft (buffer, convRe.get(), convIm.get());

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

    ready.store (wasReady, std::memory_order_release);
    resetting.store (false);
}

} // namespace wendle
