// The whole effect at 48 kHz: CPU seconds per second of audio, counted as the
// process's CPU time so that the convolution's background threads count too;
// the worst block against its deadline when the transport starts, when the
// oversampling changes and when the reverb switches engines; block times paced
// in real time on a real-time thread, as a host calls them; and the resident
// memory one instance costs.
//
//   build/tests/bench/tarsel2_bench --benchmark_filter=ProcessLoad --benchmark_counters_tabular=true
//   build/tests/bench/tarsel2_bench --benchmark_filter=PacedBlockTime --benchmark_counters_tabular=true
//
// Run ResidentMemoryPerInstance in a process of its own: after other
// benchmarks the allocator reuses the memory they freed, and the count drops.

#include "effect/Tarsel2.h"
#include "tools/host/TestSignals.h"

#include "PacedBlocks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

namespace
{
constexpr double rate = 48000.0;

double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

double wallSeconds() { return juce::Time::getMillisecondCounterHiRes() * 1.0e-3; }

double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE);
}

void set (juce::AudioProcessor& p, const char* name, float value)
{
    for (auto* parameter : p.getParameters())
        if (parameter->getName (256) == name)
        {
            parameter->setValueNotifyingHost (value);
            return;
        }
}

// clang-format off
enum Config { defaults, heaviest, os2x, os4x, os8x, os16x, heaviest16x, echoOnly, reverbOnly };
// clang-format on

const char* configName (int c)
{
    const char* names[] = { "default", "heaviest", "2X both", "4X both", "8X both", "16X both", "heaviest 16X both",
                            "Mode H3", "Mode Reverb" };
    return names[c];
}

void configure (Tarsel2& p, int config)
{
    // Mode choices sit at index / 11.
    if (config == echoOnly)
        set (p, "Mode", 2.0f / 11.0f);
    else if (config == reverbOnly)
        set (p, "Mode", 1.0f);

    if (config == heaviest || config == heaviest16x)
    {
        set (p, "Mode", 10.0f / 11.0f);
        set (p, "HQ", 1.0f);
        set (p, "PreAmp", 1.0f);
        set (p, "Stereo", 1.0f);
        set (p, "Reverb Decay", 1.0f);
        set (p, "Reverb Type", 1.0f);
        set (p, "Reverb Volume", 0.5f);
        set (p, "Noise", 0.5f);
        set (p, "Noise Envelope", 1.0f);
        set (p, "Sync", 1.0f);
        set (p, "Intensity", 0.6f);
    }

    const int os = config == heaviest16x ? 4 : (config >= os2x && config <= os16x ? config - os2x + 1 : 0);
    set (p, "Oversample", (float) os / 4.0f);
    p.oversampleDestination = 2;
}

struct Run
{
    double cpuPerAudioSecond = 0.0;
    double worstBlockSeconds = 0.0;
};

/** Processes seconds of audio in blocks; the CPU time is the whole process's. */
Run processFor (Tarsel2& p, juce::AudioBuffer<float>& block, double seconds)
{
    juce::MidiBuffer midi;
    const int blocks = (int) (seconds * rate / block.getNumSamples());
    Run run;
    const double cpuStart = processCpuSeconds();

    for (int b = 0; b < blocks; ++b)
    {
        const double t0 = wallSeconds();
        p.processBlock (block, midi);
        run.worstBlockSeconds = juce::jmax (run.worstBlockSeconds, wallSeconds() - t0);
    }

    run.cpuPerAudioSecond = (processCpuSeconds() - cpuStart) / (blocks * block.getNumSamples() / rate);
    return run;
}
} // namespace

static void ProcessLoad (benchmark::State& state)
{
    const int config = (int) state.range (0);
    const int blockSize = (int) state.range (1);

    auto p = std::make_unique<Tarsel2>();
    configure (*p, config);
    p->prepareToPlay (rate, blockSize);

    const auto signal = tarsel2host::signals::noiseBursts (2, blockSize, rate, 3, 0.3f);
    auto block = signal;
    processFor (*p, block, 0.5); // warm: loaders started, pages touched

    double cpu = 0.0, worst = 0.0;
    int runs = 0;

    for (auto _ : state)
    {
        block = signal;
        const auto run = processFor (*p, block, 2.0);
        cpu += run.cpuPerAudioSecond;
        worst = juce::jmax (worst, run.worstBlockSeconds);
        ++runs;
    }

    state.SetLabel (configName (config));
    state.counters["cpu_per_audio_s_pct"] = 100.0 * cpu / runs;
    state.counters["worst_block_of_deadline_pct"] = 100.0 * worst / (blockSize / rate);
}

BENCHMARK (ProcessLoad)
    ->ArgsProduct ({ { defaults, heaviest, os2x, os4x, os8x, os16x, heaviest16x }, { 64, 512 } })
    ->Iterations (2)
    ->Unit (benchmark::kMillisecond);

/** The block in which something heavy happens, against the 512-sample deadline. */
static void EventBlock (benchmark::State& state)
{
    const int event = (int) state.range (0);
    constexpr int blockSize = 512;
    const char* names[] = { "transport start", "Oversample change", "reverb switch" };

    double worst = 0.0;

    for (auto _ : state)
    {
        auto p = std::make_unique<Tarsel2>();
        configure (*p, heaviest);
        p->prepareToPlay (rate, blockSize);

        struct Head : juce::AudioPlayHead
        {
            juce::Optional<PositionInfo> getPosition() const override { return info; }
            PositionInfo info;
        } head;

        head.info.setBpm (120.0);
        head.info.setIsPlaying (event != 0);
        p->setPlayHead (&head);

        auto block = tarsel2host::signals::noiseBursts (2, blockSize, rate, 5, 0.3f);
        processFor (*p, block, 1.0);

        if (event == 0)
            head.info.setIsPlaying (true);
        else if (event == 1)
            set (*p, "Oversample", 1.0f);
        else
            set (*p, "Reverb Type", 0.0f);

        // the switch itself and the fades and reloads that follow it
        worst = juce::jmax (worst, processFor (*p, block, 0.5).worstBlockSeconds);
        p->setPlayHead (nullptr);
    }

    state.SetLabel (names[event]);
    state.counters["worst_block_of_deadline_pct"] = 100.0 * worst / (blockSize / rate);
}

BENCHMARK (EventBlock)->DenseRange (0, 2)->Iterations (3)->Unit (benchmark::kMillisecond);

/** Block times as a host sees them: the whole effect called once per block
    period by a real-time thread, from its preparation on. The first second,
    when the reverb's tails fill for the first time, is reported apart from the
    rest. All figures are percent of the block's deadline. TARSEL2_PACED_SECONDS
    sets the length of a run (10 s). */
static void PacedBlockTime (benchmark::State& state)
{
    const int config = (int) state.range (0);
    const int blockSize = (int) state.range (1);
    const char* secondsText = std::getenv ("TARSEL2_PACED_SECONDS");
    const double seconds = juce::jmax (2.0, secondsText != nullptr ? std::atof (secondsText) : 10.0);
    const int numBlocks = (int) (seconds * rate) / blockSize;
    const int firstSecondBlocks = (int) rate / blockSize;

    // Two seconds of bursts, played round.
    const auto signal = tarsel2host::signals::noiseBursts (2, (int) (2.0 * rate), rate, 3, 0.3f);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<double> micros;
    bool realtime = false;
    std::unique_ptr<Tarsel2> lastProcessor;

    for (auto _ : state)
    {
        auto p = std::make_unique<Tarsel2>();
        configure (*p, config);
        p->prepareToPlay (rate, blockSize);

        const benchsupport::ScopedAudioThreadPriority priority;
        realtime = priority.realtime;
        int readPos = 0;

        micros = benchsupport::runPacedBlocks (numBlocks, blockSize / rate, [&] (int) {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, signal, ch, readPos, blockSize);

            readPos += blockSize;

            if (readPos + blockSize > signal.getNumSamples())
                readPos = 0;

            p->processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        });

        state.SetIterationTime (numBlocks * blockSize / rate);
        lastProcessor = std::move (p);
    }

    const double deadline = 1.0e6 * blockSize / rate;
    const auto report = [&] (const char* prefix, const benchsupport::BlockTimes& t) {
        const std::string p (prefix);
        state.counters[p + "mean"] = 100.0 * t.mean / deadline;
        state.counters[p + "p50"] = 100.0 * t.p50 / deadline;
        state.counters[p + "p99"] = 100.0 * t.p99 / deadline;
        state.counters[p + "p99.9"] = 100.0 * t.p999 / deadline;
        state.counters[p + "max"] = 100.0 * t.max / deadline;
    };

    // Long-block jobs of the reverb and pre-amplifier convolvers that the
    // background threads did not do in time (0 when they kept up).
    int lateJobs = 0;

    for (const auto* engine : { &lastProcessor->getReverbEngine (lastProcessor->getCurrentReverbEngine()), &lastProcessor->getPreAmpEngine() })
        for (const auto* convolver : { engine->getLeft(), engine->getRight() })
            if (convolver != nullptr)
            {
                const auto& jobs = convolver->getLongTailJobCounts();
                lateJobs += jobs.takenBack + jobs.afterWait + jobs.onAudioThread;
            }

    state.counters["late_tail_jobs"] = lateJobs;
    report ("first_", benchsupport::BlockTimes::of ({ micros.begin(), micros.begin() + firstSecondBlocks }));
    report ("", benchsupport::BlockTimes::of ({ micros.begin() + firstSecondBlocks, micros.end() }));
    state.counters["rt_audio"] = realtime ? 1.0 : 0.0;
    state.SetLabel (configName (config));
}

BENCHMARK (PacedBlockTime)
    ->ArgsProduct ({ { defaults, echoOnly, reverbOnly, heaviest, heaviest16x }, { 64, 512 } })
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

static void ResidentMemoryPerInstance (benchmark::State& state)
{
    double bytes = 0.0;

    for (auto _ : state)
    {
        const double before = residentBytes();
        auto p = std::make_unique<Tarsel2>();
        configure (*p, heaviest16x);
        p->prepareToPlay (rate, 512);
        auto block = tarsel2host::signals::noiseBursts (2, 512, rate, 5, 0.3f);
        processFor (*p, block, 3.0); // long enough to record over the echo's reach
        bytes = residentBytes() - before;
    }

    state.counters["resident_MB"] = bytes / (1024.0 * 1024.0);
}

BENCHMARK (ResidentMemoryPerInstance)->Iterations (1)->Unit (benchmark::kMillisecond);
