#include "dsp/TailConvolver.h"

#include "dsp/SpectrumProducts.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace wendle
{
namespace
{
inline void pauseBriefly() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
} // namespace

TailConvolver::TailConvolver()
{
    audio.fft = std::make_unique<details::OouraFFT>();
    worker.fft = std::make_unique<details::OouraFFT>();
}

TailConvolver::~TailConvolver() = default;

void TailConvolver::prepareWorkspace (Workspace& w)
{
    const auto n = static_cast<size_t> (segmentCount);
    w.fft->init (2 * static_cast<size_t> (blockSize));
    w.input.resize (static_cast<size_t> (blockSize));
    w.result.resize (2 * static_cast<size_t> (blockSize));
    w.convRe.resize (stride);
    w.convIm.resize (stride);
    w.spectra.assign (n, zeroSpectrum);
    w.spectraRe.assign (n, nullptr);
    w.spectraIm.assign (n, nullptr);
}

void TailConvolver::init (int newBlockSize, int newLatency, const float* ir, int irLength, bool useWorker)
{
    // A worker may still be finishing a job of the response before: nothing it
    // uses may change under it.
    workerState.store (idle);

    while (workerBusy.load (std::memory_order_acquire))
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    blockSize = std::max (1, newBlockSize);
    latency = std::clamp (newLatency, 1, blockSize);
    segmentCount = irLength > 0 ? (irLength + blockSize - 1) / blockSize : 0;
    withWorker = useWorker;
    job = nullptr;
    jobOffered = false;
    stepsDone = 0;
    counts = {};

    if (segmentCount == 0)
        return;

    const auto n = static_cast<size_t> (segmentCount);
    complexSize = static_cast<size_t> (blockSize) + 1;
    stride = details::paddedSpectrumSize (complexSize);

    // A product step costs about as much as a transform: 2B complex
    // multiply-adds, in whole pairs of vectors.
    const size_t pair = 2 * details::spectrumLanes;
    const size_t bins = (2 * static_cast<size_t> (blockSize) / n + pair - 1) / pair * pair;
    binsPerStep = static_cast<int> (std::clamp (bins, pair, stride));
    productSteps = static_cast<int> ((stride + static_cast<size_t> (binsPerStep) - 1) / static_cast<size_t> (binsPerStep));
    totalSteps = productSteps + 2;

    // Each job needs the spectra of the n - 1 blocks before its own. A worker
    // left behind may still read up to n - 1 others and write one, and the
    // audio thread's own job then needs one more.
    ring.assign (std::max<size_t> (1, n - 1), 0);
    poolSize = withWorker ? 2 * static_cast<int> (ring.size()) + 3 : static_cast<int> (ring.size()) + 2;
    zeroSpectrum = poolSize;
    std::fill (ring.begin(), ring.end(), zeroSpectrum);
    ringNewest = 0;
    inUse.assign (static_cast<size_t> (poolSize), 0);

    // Jobs take the free spectrum with the lowest index, so while no worker is
    // left behind only the first ring size + 2 are ever used: those are written
    // now, so that the audio thread takes no page fault on them. The others
    // are left untouched until a worker left behind holds on to spectra (and
    // then one more each period at most); a spectrum is always written whole
    // before any job reads it.
    const size_t poolFloats = stride * static_cast<size_t> (poolSize + 1);
    poolRe.reset (new float[poolFloats]);
    poolIm.reset (new float[poolFloats]);

    for (int index : { 0, zeroSpectrum })
    {
        const size_t count = stride * static_cast<size_t> (index == 0 ? static_cast<int> (ring.size()) + 2 : 1);
        std::fill (spectrumRe (index), spectrumRe (index) + count, 0.0f);
        std::fill (spectrumIm (index), spectrumIm (index) + count, 0.0f);
    }

    prepareWorkspace (audio);

    if (withWorker)
        prepareWorkspace (worker);

    irRe.resize (stride * n);
    irIm.resize (stride * n);
    float* const scratch = audio.result.get();

    for (size_t i = 0; i < n; ++i)
    {
        const size_t start = static_cast<size_t> (blockSize) * i;
        const size_t count = std::min (static_cast<size_t> (irLength) - start, static_cast<size_t> (blockSize));
        std::fill (scratch, scratch + 2 * blockSize, 0.0f);
        std::memcpy (scratch, ir + start, sizeof (float) * count);
        audio.fft->fft (scratch, irRe.get() + stride * i, irIm.get() + stride * i);
    }

    audio.result.clear();
    current.resize (2 * static_cast<size_t> (blockSize));
    previous.resize (2 * static_cast<size_t> (blockSize));
}

//==============================================================================
void TailConvolver::takeSnapshot (Workspace& w, int newSpectrum) noexcept
{
    const int ringSize = static_cast<int> (ring.size());
    w.spectra[0] = newSpectrum;

    for (int i = 1; i < segmentCount; ++i)
        w.spectra[static_cast<size_t> (i)] = ring[static_cast<size_t> ((ringNewest + i - 1) % ringSize)];

    for (size_t i = 0; i < w.spectra.size(); ++i)
    {
        w.spectraRe[i] = spectrumRe (w.spectra[i]);
        w.spectraIm[i] = spectrumIm (w.spectra[i]);
    }
}

int TailConvolver::findFreeSpectrum (bool avoidWorker) noexcept
{
    std::fill (inUse.begin(), inUse.end(), 0);

    const auto mark = [this] (int index) {
        if (index != zeroSpectrum)
            inUse[static_cast<size_t> (index)] = 1;
    };

    for (int index : ring)
        mark (index);

    if (avoidWorker)
        for (int index : worker.spectra)
            mark (index);

    const auto found = std::find (inUse.begin(), inUse.end(), 0);
    jassert (found != inUse.end()); // the pool is sized for the worst case
    return static_cast<int> (found - inUse.begin());
}

void TailConvolver::runStep (Workspace& w, int step) noexcept
{
    const size_t B = static_cast<size_t> (blockSize);

    if (step == 0)
    {
        float* const buffer = w.result.get();
        std::memcpy (buffer, w.input.get(), sizeof (float) * B);
        std::memset (buffer + B, 0, sizeof (float) * B);
        float* const re = spectrumRe (w.spectra[0]);
        float* const im = spectrumIm (w.spectra[0]);
        w.fft->fft (buffer, re, im);
        // The products run over whole vectors: the padding must be zero.
        std::fill (re + complexSize, re + stride, 0.0f);
        std::fill (im + complexSize, im + stride, 0.0f);
    }
    else if (step <= productSteps)
    {
        const size_t begin = static_cast<size_t> (step - 1) * static_cast<size_t> (binsPerStep);
        const details::ProductSum p { irRe.get(), irIm.get(), w.spectraRe.data(), w.spectraIm.data(),
                                      nullptr, nullptr, w.convRe.get(), w.convIm.get(), stride,
                                      begin, std::min (stride, begin + static_cast<size_t> (binsPerStep)),
                                      0, segmentCount - 1 };
        details::sumProducts (p);
    }
    else
    {
        w.fft->ifft (w.result.get(), w.convRe.get(), w.convIm.get());
    }
}

void TailConvolver::commit (Workspace& w) noexcept
{
    const int ringSize = static_cast<int> (ring.size());
    ringNewest = (ringNewest + ringSize - 1) % ringSize;
    ring[static_cast<size_t> (ringNewest)] = w.spectra[0];

    // The result before last is no longer heard: its buffer becomes the
    // workspace's next one.
    previous.swap (current);
    current.swap (w.result);
}

//==============================================================================
template <typename FillInput>
bool TailConvolver::beginJob (bool offerToWorker, FillInput&& fillInput) noexcept
{
    jassert (job == nullptr && ! jobOffered);

    if (segmentCount == 0)
        return false;

    jobStart = 0;
    stepsDone = 0;

    // An idle worker touches nothing until it claims the job, which it can only
    // do once the store below has published the workspace.
    if (offerToWorker && withWorker && ! workerBusy.load (std::memory_order_acquire))
    {
        fillInput (worker.input);
        takeSnapshot (worker, findFreeSpectrum (false));
        jobOffered = true;
        workerState.store (offered, std::memory_order_release);
        return true;
    }

    // A worker still busy with a job it lost keeps what it uses.
    fillInput (audio.input);
    takeSnapshot (audio, findFreeSpectrum (withWorker && workerBusy.load (std::memory_order_acquire)));
    job = &audio;
    ++counts.onAudioThread;
    return false;
}

bool TailConvolver::startJob (const float* block, bool offerToWorker) noexcept
{
    return beginJob (offerToWorker, [this, block] (Buffer<float>& input) {
        std::memcpy (input.get(), block, sizeof (float) * static_cast<size_t> (blockSize));
    });
}

bool TailConvolver::startJob (Buffer<float>& period, bool offerToWorker) noexcept
{
    jassert (period.size() == static_cast<size_t> (blockSize));
    return beginJob (offerToWorker, [&period] (Buffer<float>& input) { input.swap (period); });
}

void TailConvolver::runDueSteps (int fill) noexcept
{
    // Step s is due once (s + 1) / (totalSteps + 1) of the span has passed, so
    // the callback that ends the period, which also hands over the next job,
    // has none of them.
    const int span = latency - jobStart;
    const int due = span > 0 ? static_cast<int> (static_cast<long long> (totalSteps + 1) * (fill - jobStart) / span)
                             : totalSteps;

    while (stepsDone < std::min (due, totalSteps))
        runStep (*job, stepsDone++);
}

void TailConvolver::advance (int fill) noexcept
{
    if (jobOffered && job == nullptr && 2 * fill >= latency
        && workerState.load (std::memory_order_relaxed) == offered)
    {
        int expected = offered;

        // Not claimed by half the time it has: the worker is not getting the CPU.
        // It can no longer claim the job, so its workspace is free to use.
        if (workerState.compare_exchange_strong (expected, idle, std::memory_order_acq_rel))
        {
            job = &worker;
            jobStart = fill;
            stepsDone = 0;
            ++counts.takenBack;
        }
    }

    if (job != nullptr && fill <= latency)
        runDueSteps (fill);
}

void TailConvolver::finishJob (std::chrono::nanoseconds maximumWait) noexcept
{
    if (jobOffered && job == nullptr)
    {
        if (workerState.load (std::memory_order_acquire) == running)
        {
            const auto deadline = std::chrono::steady_clock::now() + maximumWait;

            while (workerState.load (std::memory_order_acquire) == running
                   && std::chrono::steady_clock::now() < deadline)
                pauseBriefly();
        }

        // From here the worker can neither claim the job nor finish it.
        const int state = workerState.exchange (idle, std::memory_order_acq_rel);

        if (state == done)
        {
            commit (worker);
            ++counts.byWorker;
            jobOffered = false;
            return;
        }

        jassert (state != idle);

        if (state == offered || state == idle)
        {
            job = &worker;
            ++counts.takenBack;
        }
        else
        {
            // Claimed and still running: the worker goes on in its own
            // workspace, and its result will be thrown away.
            std::memcpy (audio.input.get(), worker.input.get(), sizeof (float) * static_cast<size_t> (blockSize));
            takeSnapshot (audio, findFreeSpectrum (true));
            job = &audio;
            ++counts.afterWait;
        }

        stepsDone = 0;
    }

    if (job != nullptr)
    {
        while (stepsDone < totalSteps)
            runStep (*job, stepsDone++);

        commit (*job);
    }

    job = nullptr;
    jobOffered = false;
}

void TailConvolver::addOutput (float* out, int phase, int n) const noexcept
{
    // The last result is heard from `latency` samples into the period on.
    const int pos = (phase + blockSize - latency) % blockSize;
    const float* const first = current.get() + pos;
    const float* const second = previous.get() + blockSize + pos;

    for (int k = 0; k < n; ++k)
        out[k] += first[k] + second[k];
}

void TailConvolver::reset() noexcept
{
    if (segmentCount == 0)
        return;

    // A job on the worker is dropped: it can no longer finish as done.
    workerState.store (idle, std::memory_order_release);
    job = nullptr;
    jobOffered = false;
    stepsDone = 0;

    std::fill (ring.begin(), ring.end(), zeroSpectrum);
    current.clear();
    previous.clear();
}

//==============================================================================
void TailConvolver::runWorkerJob (WorkerHold* hold) noexcept
{
    workerBusy.store (true, std::memory_order_seq_cst);
    int expected = offered;

    if (workerState.compare_exchange_strong (expected, running, std::memory_order_acq_rel))
    {
        if (hold != nullptr)
            hold->hold (true);

        const juce::ScopedNoDenormals noDenormals;

        for (int step = 0; step < totalSteps; ++step)
            runStep (worker, step);

        // Fails when the audio thread has taken the job back meanwhile.
        expected = running;
        workerState.compare_exchange_strong (expected, done, std::memory_order_acq_rel);
    }

    workerBusy.store (false, std::memory_order_release);
}

} // namespace wendle
