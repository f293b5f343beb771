// Audio-thread cost per block of the reverb's convolution against JUCE's own
// convolution, on the 5 s bright response at 48 kHz, stereo. Blocks are paced
// at real time as a host would call them (the long-block stage has until its
// result is due), on a real-time thread as hosts run their audio (where the
// system allows it), and every block is timed: mean, 99th percentile, maximum.

#include "dsp/ConvolverEngine.h"

#include "BinaryData.h"
#include "PacedBlocks.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Sets both the pacing and the run length: 6 s at this rate is 288000 samples, which makes 4500
// blocks of 64 or 281 of 1024.
constexpr double rate = 48000.0;
constexpr double secondsPerRun = 6.0;

/** The product's own preparation of the response: normalised and faded in. */
const wendle::ConvolverEngine& preparedReference (int blockSize)
{
    static std::map<int, std::unique_ptr<wendle::ConvolverEngine>> engines;
    // Indexing inserts a null pointer for a size not seen before, so the null test below means
    // "first use". The engines stay in the map until the process ends, which keeps the returned
    // reference valid.
    auto& engine = engines[blockSize];

    if (engine == nullptr)
    {
        engine = std::make_unique<wendle::ConvolverEngine>();
        engine->loadImpulseResponse (BinaryData::TankBrightLong_wav, static_cast<size_t> (BinaryData::TankBrightLong_wavSize),
                                     rate, blockSize, -1.0f, 4);
    }

    return *engine;
}

const juce::AudioBuffer<float>& inputSignal()
{
    // Built once from a fixed seed, so the convolvers compared here get identical samples. One
    // generator feeds both channels in turn, so left and right differ.
    static const juce::AudioBuffer<float> signal = [] {
        juce::AudioBuffer<float> b (2, static_cast<int> (rate * secondsPerRun) + 8192);
        std::mt19937 rng (42);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, dist (rng));
        return b;
    }();

    return signal;
}

// Callers finish loading and warming up before this, since the counters describe what runs in
// here. The input is fetched before the thread priority is raised, so generating it is neither
// timed nor done under real-time scheduling.
template <typename Process>
void runPaced (benchmark::State& state, int blockSize, Process&& process)
{
    const auto& input = inputSignal();
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Integer division drops a partial last block: 288000 / 512 gives 562 blocks, so reads stay
    // inside the input.
    const int numBlocks = static_cast<int> (rate * secondsPerRun) / blockSize;
    std::vector<double> micros;

    const benchsupport::ScopedAudioThreadPriority priority;

    for (auto _ : state)
    {
        micros = benchsupport::runPacedBlocks (numBlocks, blockSize / rate, [&] (int b) {
            // The convolver overwrites the buffer in place, so fresh input is copied in for each
            // block. The copy falls inside the timed call, equally for all convolvers.
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input, ch, b * blockSize, blockSize);

            process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        });

        // Reports the nominal audio length, not the cost: 562 blocks of 512 give about 5995 ms
        // however fast the convolver is. The cost is in the counters below.
        state.SetIterationTime (numBlocks * blockSize / rate);
    }

    const auto times = benchsupport::BlockTimes::of (micros);
    // One block period in microseconds, about 1333 for 64 samples and 21333 for 1024. A max/budget
    // above 1 means some block overran its period.
    const double budget = 1.0e6 * blockSize / rate;
    state.counters["mean_us"] = times.mean;
    state.counters["p99_us"] = times.p99;
    state.counters["max_us"] = times.max;
    state.counters["max/budget"] = times.max / budget;
    state.counters["mean/budget"] = times.mean / budget;
    state.counters["rt_audio"] = priority.realtime ? 1.0 : 0.0;
}

void BM_WendleConvolver (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    wendle::ConvolverEngine engine;
    engine.loadImpulseResponse (BinaryData::TankBrightLong_wav, static_cast<size_t> (BinaryData::TankBrightLong_wavSize),
                                rate, blockSize, -1.0f, 4);

    // Must come before getLeft() is dereferenced below.
    if (! engine.isActive())
    {
        state.SkipWithError ("response did not load");
        return;
    }

    state.counters["realtime_thread"] = engine.getLeft()->isBackgroundThreadRealtime() ? 1.0 : 0.0;
    runPaced (state, blockSize, [&] (juce::AudioBuffer<float>& b) { engine.process (b, blockSize); });
}

void runJuce (benchmark::State& state, juce::dsp::Convolution& convolution, int blockSize)
{
    // Both sides convolve with the same prepared response, so differences in cost come from the
    // convolvers.
    const auto& reference = preparedReference (blockSize);
    const auto& ir = reference.getResampledIr();

    convolution.prepare ({ rate, static_cast<juce::uint32> (blockSize), 2 });
    // The load takes its buffer by rvalue, so a copy is given away and the cached response stays
    // intact for later runs.
    juce::AudioBuffer<float> copy (ir);
    // Trimming would change the length that the wait below compares with, and the response is
    // already normalised.
    convolution.loadImpulseResponse (std::move (copy), rate, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

    // The response is installed by the audio thread once a background thread
    // has built it, then cross-faded in: run until both are over.
    juce::AudioBuffer<float> silence (2, blockSize);
    const auto process = [&] (juce::AudioBuffer<float>& b) {
        juce::dsp::AudioBlock<float> block (b);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    };

    // Gives up after 10000 tries with a 1 ms sleep in each, so at least 10 s. Silence is cleared
    // before each call because processing writes its output into the same buffer.
    for (int attempt = 0; attempt < 10000 && convolution.getCurrentIRSize() != ir.getNumSamples(); ++attempt)
    {
        silence.clear();
        process (silence);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    if (convolution.getCurrentIRSize() != ir.getNumSamples())
    {
        state.SkipWithError ("JUCE convolution did not take the response");
        return;
    }

    // Half a second of audio, run unpaced: 375 blocks of 64 or 23 of 1024.
    for (int i = 0; i < static_cast<int> (rate * 0.5) / blockSize; ++i)
    {
        silence.clear();
        process (silence);
    }

    runPaced (state, blockSize, process);
}

void BM_JuceUniform (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    juce::dsp::Convolution convolution;
    runJuce (state, convolution, blockSize);
}

void BM_JuceNonUniform (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    // The head partition is set to the block size, so it grows with the benchmark's argument.
    juce::dsp::Convolution convolution (juce::dsp::Convolution::NonUniform { blockSize });
    runJuce (state, convolution, blockSize);
}
} // namespace

// One iteration is already a whole paced run of about 6 s, so the count is fixed at 1 rather than
// left to the library. Manual time makes it use the value given to SetIterationTime.
#define CONVOLVER_BENCH(name) \
 BENCHMARK (name)->Arg (64)->Arg (128)->Arg (256)->Arg (512)->Arg (1024)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond)

CONVOLVER_BENCH (BM_WendleConvolver);
CONVOLVER_BENCH (BM_JuceUniform);
CONVOLVER_BENCH (BM_JuceNonUniform);
