#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace wendle
{
namespace details
{

/** The real-FFT interface the partitioned convolvers transform through.

    Spectrum layout, both directions: N / 2 + 1 bins in split real and imaginary
    arrays, the standard DFT X[k] = sum x[n] e^(-2 pi i k n / N), unscaled. The
    inverse scales by 1 / N, so ifft (fft (x)) gives x back; it ignores the
    imaginary parts of the DC and Nyquist bins.
*/
class AudioFFTImpl
{
public:
    AudioFFTImpl() = default;
    virtual ~AudioFFTImpl() = default;

    /** Prepares for transforms of `size` points (a power of two). Allocates;
        never call it on the audio thread. */
    virtual void init (size_t size) = 0;

    /** Forward transform of `size` samples into `size / 2 + 1` bins. */
    virtual void fft (const float* data, float* re, float* im) = 0;

    /** Inverse transform of `size / 2 + 1` bins into `size` samples. */
    virtual void ifft (float* data, const float* re, const float* im) = 0;

    AudioFFTImpl (const AudioFFTImpl&) = delete;
    AudioFFTImpl& operator= (const AudioFFTImpl&) = delete;
};

/** Ooura's split-radix real DFT (rdft and its work routines), in double
    precision on a buffer of its own; only the interface is float. fft and
    ifft neither allocate nor lock.
*/
class OouraFFT final : public AudioFFTImpl
{
public:
    OouraFFT() = default;
    ~OouraFFT() override = default;

    /** A size equal to the stored one keeps the tables and the buffer. */
    void init (size_t newSize) override;
    void fft (const float* data, float* re, float* im) override;
    void ifft (float* data, const float* re, const float* im) override;

    size_t getSize() const noexcept { return size; }

private:
    size_t size = 0;
    std::vector<int> ip;
    std::vector<double> w;
    std::vector<double> buffer;
};

/** A new, uninitialised transform (size 0). */
std::unique_ptr<AudioFFTImpl> createFFTImplementation();

} // namespace details
} // namespace wendle
