/*
 * Checks a real-input FFT against a slow transform computed from the definition and against
 * signals whose spectrum is known in closed form. A seeded random signal goes through naiveDft in
 * double and through OouraFFT in float, and the two half spectra of N/2 + 1 bins are compared. The
 * inverse is judged by whether it returns the original samples at their original scale. Each test
 * makes its own transform and calls init before fft or ifft, because the buffers must match the
 * size set there.
 */
#include "dsp/AudioFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using wendle::details::OouraFFT;

// The caller fixes the seed, so a size that fails does so again with the same samples.
std::vector<float> randomSignal (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (n);

    for (auto& v : x)
        v = dist (rng);

    return x;
}

// X[k] = sum x[n] e^(-2 pi i k n / N) in double, with an exact twiddle table.
void naiveDft (const std::vector<float>& x, std::vector<double>& re, std::vector<double>& im)
{
    const size_t n = x.size();
    std::vector<double> c (n), s (n);

    for (size_t i = 0; i < n; ++i)
    {
        const double phase = 2.0 * M_PI * static_cast<double> (i) / static_cast<double> (n);
        c[i] = std::cos (phase);
        s[i] = std::sin (phase);
    }

    re.assign (n / 2 + 1, 0.0);
    im.assign (n / 2 + 1, 0.0);

    for (size_t k = 0; k <= n / 2; ++k)
    {
        double sumRe = 0.0, sumIm = 0.0;
        size_t index = 0;

        for (size_t i = 0; i < n; ++i)
        {
            sumRe += x[i] * c[index];
            sumIm -= x[i] * s[index];
            // Steps the table position by k instead of computing i * k. Since k is at most N/2,
            // one subtraction brings it back into range: for N = 8 and k = 3 the positions run 0,
            // 3, 6, 1, 4, 7, 2, 5.
            index += k;
            if (index >= n)
                index -= n;
        }

        re[k] = sumRe;
        im[k] = sumIm;
    }
}
} // namespace

// Every size the convolvers can ask for, against the definition: the output is
// float, so the bound is float rounding of bins whose size grows with sqrt (N).
TEST (OouraFFT, MatchesNaiveDftAndInvertsForEveryPowerOfTwo)
{
    for (size_t n = 2; n <= 32768; n *= 2)
    {
        SCOPED_TRACE ("N = " + std::to_string (n));

        const auto x = randomSignal (n, static_cast<unsigned> (n));
        std::vector<double> refRe, refIm;
        naiveDft (x, refRe, refIm);

        OouraFFT fft;
        fft.init (n);
        // The 99 is a marker: a bin that the transform leaves unwritten misses the reference by
        // far.
        std::vector<float> re (n / 2 + 1, 99.0f), im (n / 2 + 1, 99.0f);
        fft.fft (x.data(), re.data(), im.data());

        const double tolerance = 1e-6 * std::sqrt (static_cast<double> (n));
        double worst = 0.0;

        for (size_t k = 0; k <= n / 2; ++k)
        {
            // Each error is divided by its own limit, so worst counts in units of the allowed
            // error. At N = 4096 a bin near zero may be off by 6.4e-5, a large one by a further
            // millionth of its size.
            worst = std::max (worst, std::abs (re[k] - refRe[k]) / (tolerance + 1e-6 * std::abs (refRe[k])));
            worst = std::max (worst, std::abs (im[k] - refIm[k]) / (tolerance + 1e-6 * std::abs (refIm[k])));
        }

        EXPECT_LE (worst, 1.0);
        EXPECT_EQ (im[0], 0.0f);
        EXPECT_EQ (im[n / 2], 0.0f);

        // The pair is an identity; the inverse ignores the imaginary DC and
        // Nyquist parts.
        im[0] = 123.0f;
        im[n / 2] = -45.0f;
        std::vector<float> back (n, 99.0f);
        fft.ifft (back.data(), re.data(), im.data());

        float maxError = 0.0f;
        for (size_t i = 0; i < n; ++i)
            maxError = std::max (maxError, std::abs (back[i] - x[i]));

        EXPECT_LT (maxError, 1e-5f);
    }
}

TEST (OouraFFT, ImpulseIsFlatAndConstantIsDcOnly)
{
    for (size_t n : { size_t (2), size_t (4), size_t (8), size_t (64), size_t (4096) })
    {
        SCOPED_TRACE ("N = " + std::to_string (n));
        OouraFFT fft;
        fft.init (n);
        std::vector<float> re (n / 2 + 1), im (n / 2 + 1);

        std::vector<float> impulse (n, 0.0f);
        impulse[0] = 1.0f;
        fft.fft (impulse.data(), re.data(), im.data());

        for (size_t k = 0; k <= n / 2; ++k)
        {
            EXPECT_NEAR (re[k], 1.0f, 1e-6f);
            EXPECT_NEAR (im[k], 0.0f, 1e-6f);
        }

        const float c = 0.37f;
        std::vector<float> constant (n, c);
        fft.fft (constant.data(), re.data(), im.data());
        // The forward transform is unscaled, so DC is the plain sum: 4096 * 0.37 = 1515.52 for the
        // largest size here, with about 0.41 allowed.
        EXPECT_NEAR (re[0], static_cast<float> (n) * c, 1e-4f * static_cast<float> (n));

        for (size_t k = 1; k <= n / 2; ++k)
        {
            EXPECT_NEAR (re[k], 0.0f, 1e-5f);
            EXPECT_NEAR (im[k], 0.0f, 1e-5f);
        }
    }
}

TEST (OouraFFT, InitWithTheSameSizeKeepsWorkingAndANewSizeRebuilds)
{
    OouraFFT fft;
    fft.init (256);
    fft.init (256);
    EXPECT_EQ (fft.getSize(), 256u);

    const auto x = randomSignal (1024, 7);
    // A transform still set up for 256 would not return these 1024 samples.
    fft.init (1024);
    std::vector<float> re (513), im (513), back (1024);
    fft.fft (x.data(), re.data(), im.data());
    fft.ifft (back.data(), re.data(), im.data());

    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (back[i], x[i], 1e-5f);
}
