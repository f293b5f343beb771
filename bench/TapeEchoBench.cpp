// Cost of the tape echo per stereo sample at rest and while the heads glide, at
// 48 kHz and at the 4x and 16x oversampled rates; the cost of a reset; and the
// memory one engine keeps resident.
//
//   tarsel2_bench --benchmark_filter=TapeEcho

#include "dsp/TapeEchoEngine.h"
#include "tests/support/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int blockLength = 4096;

/** An engine as the product runs it: hiss, wow, flutter and drops on, all three heads. */
std::unique_ptr<TapeEchoEngine> makeEngine (double rate)
{
    auto e = std::make_unique<TapeEchoEngine>();
    e->prepare (rate);
    e->setWowFlutter (0.5f);
    e->setDrops (0.3f);
    e->setNoiseGain (0.1f);
    e->tapeTouch.setTarget (1.0f);
    e->dropOut.setTarget (0.0f);
    e->setPreEmphasis (3.0f);
    e->multiHead = true;

    for (int h = 0; h < TapeEchoEngine::numHeads; ++h)
    {
        e->headEnabled[(size_t) h] = true;
        e->headGain[(size_t) h].setCurrentAndTarget (0.8f);
        e->setHeadPan (h, 0.5f);
    }

    return e;
}

std::vector<float> makeInput()
{
    std::vector<float> input (blockLength);
    juce::Random random (1);
    for (auto& x : input)
        x = 0.3f * (2.0f * random.nextFloat() - 1.0f);
    return input;
}

void runBlock (TapeEchoEngine& e, const std::vector<float>& input)
{
    for (int i = 0; i < blockLength; ++i)
    {
        float l = input[(size_t) i], r = -input[(size_t) i], ol, orr;
        e.processSample (&l, &r, &ol, &orr);
        benchmark::DoNotOptimize (ol);
        benchmark::DoNotOptimize (orr);
    }
}

void settle (TapeEchoEngine& e, const std::vector<float>& input, double rate)
{
    // Let the speed smoother and the filter ramps come to rest (about 12 s of audio).
    const int blocks = (int) (12.0 * rate / blockLength);
    for (int b = 0; b < blocks; ++b)
        runBlock (e, input);
}

void TapeEchoAtRest (benchmark::State& state)
{
    const double rate = 48000.0 * (double) state.range (0);
    const juce::ScopedNoDenormals noDenormals;
    auto e = makeEngine (rate);
    const auto input = makeInput();
    settle (*e, input, rate);

    for (auto _ : state)
        runBlock (*e, input);

    state.SetItemsProcessed (state.iterations() * blockLength);
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockLength,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void TapeEchoGliding (benchmark::State& state)
{
    const double rate = 48000.0 * (double) state.range (0);
    const juce::ScopedNoDenormals noDenormals;
    auto e = makeEngine (rate);
    e->setBallisticCutoff (2.0f);
    const auto input = makeInput();
    settle (*e, input, rate);

    // The rate knob swept back and forth: every block a new position, so the head
    // times and the tone low-pass are always moving.
    float position = 0.0f, step = 0.05f;

    for (auto _ : state)
    {
        position += step;
        if (position > 1.0f || position < 0.0f)
        {
            step = -step;
            position += 2.0f * step;
        }

        for (int h = 0; h < TapeEchoEngine::numHeads; ++h)
            e->setHeadPosition (h, position);
        e->speedValue = 1.0f - position;

        runBlock (*e, input);
    }

    state.SetItemsProcessed (state.iterations() * blockLength);
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockLength,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void TapeEchoReset (benchmark::State& state)
{
    auto e = makeEngine (48000.0);
    const auto input = makeInput();

    // A tape with material on it, as on a transport start mid-session.
    for (int b = 0; b < 200; ++b)
        runBlock (*e, input);

    for (auto _ : state)
    {
        e->reset();
        benchmark::ClobberMemory();
    }
}

/** For comparison: what clearing a whole tape of the same size costs, the way a
    reset would if it wiped the tape (pages already committed). */
void TapeEchoFullTapeClearForComparison (benchmark::State& state)
{
    juce::AudioBuffer<float> tape (2, TapeEchoEngine::tapeLength);

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::clear (tape.getWritePointer (c), tape.getNumSamples());
        benchmark::ClobberMemory();
    }
}

void TapeEchoResidentMemory (benchmark::State& state)
{
    std::int64_t constructed = 0, prepared = 0, afterTenSeconds = 0;

    for (auto _ : state)
    {
        const auto before = testsupport::residentBytes();
        auto e = std::make_unique<TapeEchoEngine>();
        constructed = testsupport::residentBytes() - before;
        e->prepare (48000.0);
        e->reset();
        prepared = testsupport::residentBytes() - before;

        const auto input = makeInput();
        for (int b = 0; b < (int) (10.0 * 48000.0 / blockLength); ++b)
            runBlock (*e, input);

        afterTenSeconds = testsupport::residentBytes() - before;
    }

    constexpr double mib = 1024.0 * 1024.0;
    state.counters["MiB constructed"] = (double) constructed / mib;
    state.counters["MiB prepared"] = (double) prepared / mib;
    state.counters["MiB after 10 s at 48k"] = (double) afterTenSeconds / mib;
    state.counters["MiB whole tape"] = 2.0 * TapeEchoEngine::tapeLength * sizeof (float) / mib;
}
} // namespace

BENCHMARK (TapeEchoAtRest)->Arg (1)->Arg (4)->Arg (16)->Unit (benchmark::kMicrosecond);
BENCHMARK (TapeEchoGliding)->Arg (1)->Arg (4)->Arg (16)->Unit (benchmark::kMicrosecond);
BENCHMARK (TapeEchoReset)->Unit (benchmark::kNanosecond);
BENCHMARK (TapeEchoFullTapeClearForComparison)->Unit (benchmark::kMillisecond);
BENCHMARK (TapeEchoResidentMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
