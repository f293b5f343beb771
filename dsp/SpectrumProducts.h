#pragma once

#include <cstddef>

namespace wendle::details
{

/** Spectra rows are padded to whole vectors of this many bins. */
constexpr size_t spectrumLanes = 8;

/** Rounds a spectrum of `bins` bins up to whole vectors. */
constexpr size_t paddedSpectrumSize (size_t bins) noexcept
{
    return (bins + spectrumLanes - 1) / spectrumLanes * spectrumLanes;
}

/** One sum of spectral products, for bins [binBegin, binEnd) (multiples of
    spectrumLanes, at most the padded size):

        re + i im = start + sum over segments s = first .. last of response[s] x input[s]

    The response spectra lie `stride` floats apart in one array each; the input
    spectrum that meets response segment s is wherever inputRe[s] and inputIm[s]
    point. start may be null (zero). */
struct ProductSum
{
    const float* responseRe;
    const float* responseIm;
    const float* const* inputRe;
    const float* const* inputIm;
    const float* startRe;
    const float* startIm;
    float* re;
    float* im;
    size_t stride;
    size_t binBegin, binEnd;
    int first, last;
};

/** Complex multiply-accumulates in float, segment after segment in order for
    every bin, so the result does not depend on the vector width that runs them
    (AVX2 where the processor has it, without fused multiply-adds). */
void sumProducts (const ProductSum& p) noexcept;

} // namespace wendle::details
