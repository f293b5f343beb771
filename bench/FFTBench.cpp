// Forward plus inverse real FFT: the convolvers' OouraFFT against juce::dsp::FFT
// (its built-in engine on this platform), N = 256 to 16384.

#include "dsp/AudioFFT.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
std::vector<float> noise (size_t n)
{
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = dist (rng);
    return x;
}

void BM_OouraFFT (benchmark::State& state)
{
    const auto n = static_cast<size_t> (state.range (0));
    const auto x = noise (n);
    std::vector<float> re (n / 2 + 1), im (n / 2 + 1), y (n);
    wendle::details::OouraFFT fft;
    fft.init (n);

    for (auto _ : state)
    {
        fft.fft (x.data(), re.data(), im.data());
        fft.ifft (y.data(), re.data(), im.data());
        benchmark::DoNotOptimize (y.data());
    }
}

void BM_JuceFFT (benchmark::State& state)
{
    const auto n = static_cast<size_t> (state.range (0));
    const auto x = noise (n);
    std::vector<float> work (2 * n);
    juce::dsp::FFT fft (static_cast<int> (std::log2 (static_cast<double> (n))));

    for (auto _ : state)
    {
        // The transform is in place: the copy stands for our own float-to-work conversion.
        std::copy (x.begin(), x.end(), work.begin());
        fft.performRealOnlyForwardTransform (work.data(), true);
        fft.performRealOnlyInverseTransform (work.data());
        benchmark::DoNotOptimize (work.data());
    }
}
} // namespace

BENCHMARK (BM_OouraFFT)->RangeMultiplier (2)->Range (256, 16384)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_JuceFFT)->RangeMultiplier (2)->Range (256, 16384)->Unit (benchmark::kMicrosecond);
