#include "dsp/SpectrumProducts.h"

namespace wendle::details
{
namespace
{
#if defined(__GNUC__)
// Eight floats handled as one value, loaded and stored without any alignment
// demand; the compiler maps it onto whatever vector registers the target has.
// Each lane does exactly the scalar arithmetic, in the scalar order, so the
// sums do not depend on the vector width or on which clone below runs.
// (GCC and Clang let a vector of floats alias the floats it is made of.)
typedef float Lanes __attribute__ ((vector_size (32), aligned (4)));
static_assert (sizeof (Lanes) == spectrumLanes * sizeof (float));

/** chunks x lanes bins from bin k, summed over segments first .. last with
        the sums held in registers. */
template <int chunks>
__attribute__ ((always_inline)) inline void sumChunk (const ProductSum& p, size_t k) noexcept
{
    Lanes sumRe[chunks], sumIm[chunks];

    for (int c = 0; c < chunks; ++c)
    {
        const size_t at = k + static_cast<size_t> (c) * spectrumLanes;
        sumRe[c] = p.startRe != nullptr ? *reinterpret_cast<const Lanes*> (p.startRe + at) : Lanes {};
        sumIm[c] = p.startIm != nullptr ? *reinterpret_cast<const Lanes*> (p.startIm + at) : Lanes {};
    }

    for (int i = p.first; i <= p.last; ++i)
    {
        const float* const xr = p.responseRe + static_cast<size_t> (i) * p.stride + k;
        const float* const xi = p.responseIm + static_cast<size_t> (i) * p.stride + k;
        const float* const yr = p.inputRe[i] + k;
        const float* const yi = p.inputIm[i] + k;

        for (int c = 0; c < chunks; ++c)
        {
            const size_t o = static_cast<size_t> (c) * spectrumLanes;
            const Lanes xRe = *reinterpret_cast<const Lanes*> (xr + o);
            const Lanes xIm = *reinterpret_cast<const Lanes*> (xi + o);
            const Lanes yRe = *reinterpret_cast<const Lanes*> (yr + o);
            const Lanes yIm = *reinterpret_cast<const Lanes*> (yi + o);
            sumRe[c] += xRe * yRe - xIm * yIm;
            sumIm[c] += xRe * yIm + xIm * yRe;
        }
    }

    for (int c = 0; c < chunks; ++c)
    {
        const size_t at = k + static_cast<size_t> (c) * spectrumLanes;
        *reinterpret_cast<Lanes*> (p.re + at) = sumRe[c];
        *reinterpret_cast<Lanes*> (p.im + at) = sumIm[c];
    }
}

// Bins outer, segments inner: the running sums stay in registers instead of
// going through memory once per segment.
__attribute__ ((always_inline)) inline void sumProductsBody (const ProductSum& p) noexcept
{
    size_t k = p.binBegin;

    for (; k + 2 * spectrumLanes <= p.binEnd; k += 2 * spectrumLanes)
        sumChunk<2> (p, k);

    if (k < p.binEnd)
        sumChunk<1> (p, k);
}

void sumProductsBaseline (const ProductSum& p) noexcept { sumProductsBody (p); }

 #if defined(__x86_64__)
// The same code built for AVX2, chosen at run time where the processor has
// it. Picked by a plain check rather than by the loader (ifunc), whose
// resolvers run before sanitizer runtimes exist. AVX2 alone brings no fused
// multiply-adds, which would round differently.
__attribute__ ((target ("avx2"))) void sumProductsAvx2 (const ProductSum& p) noexcept { sumProductsBody (p); }
 #endif
#endif
} // namespace

void sumProducts (const ProductSum& p) noexcept
{
#if defined(__GNUC__)
 #if defined(__x86_64__)
    if (__builtin_cpu_supports ("avx2"))
        return sumProductsAvx2 (p);
 #endif

    sumProductsBaseline (p);
#else
    // Compilers without vector extensions: the same sums, bin by bin, in the same order.
    for (size_t k = p.binBegin; k < p.binEnd; ++k)
    {
        float sumRe = p.startRe != nullptr ? p.startRe[k] : 0.0f;
        float sumIm = p.startIm != nullptr ? p.startIm[k] : 0.0f;

        for (int i = p.first; i <= p.last; ++i)
        {
            const size_t at = static_cast<size_t> (i) * p.stride + k;
            sumRe += p.responseRe[at] * p.inputRe[i][k] - p.responseIm[at] * p.inputIm[i][k];
            sumIm += p.responseRe[at] * p.inputIm[i][k] + p.responseIm[at] * p.inputRe[i][k];
        }

        p.re[k] = sumRe;
        p.im[k] = sumIm;
    }
#endif
}

} // namespace wendle::details
