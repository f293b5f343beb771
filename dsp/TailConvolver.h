#pragma once

#include "dsp/AudioFFT.h"
#include "dsp/Buffer.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace wendle
{

/** A uniformly partitioned FFT convolver of block B whose result for each
    block of input is heard only `latency` samples (1 .. B) after the block is
    complete: its response starts that much later than the block would allow.
    That slack is what lets the work of a block (a transform, the spectral
    products, an inverse transform) be spread over the host callbacks in it
    instead of landing in one of them, or be done by a worker thread.

    Jobs: at the end of every period of B samples the owner hands over the block
    just recorded (startJob) and, `latency` samples into the next period, makes
    its result the output (finishJob); in between, advance runs the steps due so
    far on the audio thread. A job offered to the worker is the worker's until
    the worker claims it, or until half the slack has gone: then the audio
    thread takes it back and spreads its steps over the rest. When the result
    is due, the audio thread waits a bounded time for a worker that has claimed
    the job and not finished it, then computes the job itself. One atomic exchange decides
    which side's result is used, so exactly one is. A worker left behind goes on
    in its own workspace, and while it is busy the audio thread leaves alone
    everything it reads or writes (the input spectra live in a pool for that).

    Threads: init on the owner's thread while the audio thread is not using the
    convolver (it waits for a worker job still running); startJob, advance,
    finishJob, addOutput and reset on the audio thread; runWorkerJob on at most
    one worker thread. The audio thread never allocates or locks here, and waits
    no longer than the bound it gives finishJob.
*/
class TailConvolver
{
public:
    TailConvolver();
    ~TailConvolver();

    /** Partitions the response into blocks of blockSize (a power of two);
        latency is the slack, from 1 to blockSize. withWorker keeps room for a
        worker thread's jobs. An empty response leaves the convolver unused. */
    void init (int blockSize, int latency, const float* ir, int irLength, bool withWorker);

    bool isUsed() const noexcept { return segmentCount > 0; }
    int getBlockSize() const noexcept { return blockSize; }
    int getLatency() const noexcept { return latency; }
    int getSegmentCount() const noexcept { return segmentCount; }

    //==============================================================================
    // Audio thread

    /** Takes the B samples just recorded as the next job; the previous job must
        have been finished. Returns true when the job was offered to the worker,
        which the caller then wakes: only an idle worker is offered one. */
    bool startJob (const float* block, bool offerToWorker) noexcept;

    /** The same with a whole period of B samples, taken by exchanging buffers
        instead of copying them: period comes back holding stale samples, for
        the caller to overwrite. */
    bool startJob (Buffer<float>& period, bool offerToWorker) noexcept;

    /** fill samples of the period (1 .. B) are recorded: runs the steps of the
        job due by now, and takes back an offered job that the worker has not
        claimed by half the slack. */
    void advance (int fill) noexcept;

    /** latency samples into the period: completes the job and makes its
        result the output from here on. Waits at most maximumWait for a worker
        that is still computing the job, then computes it here. */
    void finishJob (std::chrono::nanoseconds maximumWait) noexcept;

    /** Adds the output for samples phase .. phase + n - 1 of the period to out;
        the run must not cross `latency`. */
    void addOutput (float* out, int phase, int n) const noexcept;

    /** Forgets all input; a job on the worker is abandoned (its result is
        never used). */
    void reset() noexcept;

    /** Where the jobs ran, counted on the audio thread since init. */
    struct JobCounts
    {
        int byWorker = 0;      // result taken from the worker
        int takenBack = 0;     // offered, not claimed by half the period: spread over the rest here
        int afterWait = 0;     // claimed but not finished at the end: computed here after the bounded wait
        int onAudioThread = 0; // never offered (no worker, or it was still busy): spread over the period here
    };

    const JobCounts& getJobCounts() const noexcept { return counts; }

    //==============================================================================
    // Worker thread

    /** A test's way to hold the worker back, where it wakes (before it
        claims a job) and once it has claimed one (before it computes it). */
    class WorkerHold
    {
    public:
        virtual ~WorkerHold() = default;
        virtual void hold (bool jobClaimed) noexcept = 0;
    };

    /** Claims the offered job, if there is one, and computes it. */
    void runWorkerJob (WorkerHold* hold) noexcept;

    bool isWorkerBusy() const noexcept { return workerBusy.load (std::memory_order_acquire); }

private:
    /** What one job needs: its block, its own transform and buffers, and where
        the input spectrum that meets each response segment lies. */
    struct Workspace
    {
        std::unique_ptr<details::AudioFFTImpl> fft;
        Buffer<float> input;          // B samples
        Buffer<float> result;         // 2B: transform buffer, then the block's convolution
        Buffer<float> convRe, convIm; // the summed products
        std::vector<int> spectra;     // pool index per response segment; 0 is this job's new spectrum
        std::vector<const float*> spectraRe, spectraIm;
    };

    void prepareWorkspace (Workspace&);
    template <typename FillInput>
    bool beginJob (bool offerToWorker, FillInput&& fillInput) noexcept;
    void takeSnapshot (Workspace&, int newSpectrum) noexcept;
    int findFreeSpectrum (bool avoidWorker) noexcept;
    void runStep (Workspace&, int step) noexcept;
    void runDueSteps (int fill) noexcept;
    void commit (Workspace&) noexcept;
    float* spectrumRe (int index) noexcept { return poolRe.get() + static_cast<size_t> (index) * stride; }
    float* spectrumIm (int index) noexcept { return poolIm.get() + static_cast<size_t> (index) * stride; }

    // clang-format off
    enum WorkerState : int { idle, offered, running, done };
    // clang-format on

    int blockSize = 0;
    int latency = 0;
    int segmentCount = 0;
    size_t complexSize = 0;
    size_t stride = 0;
    int binsPerStep = 0;
    int productSteps = 0;
    int totalSteps = 0;
    bool withWorker = false;

    // Response spectra, one segment every `stride` floats; read-only after init.
    Buffer<float> irRe, irIm;

    // Input spectra. A spectrum, once written, stays as it is until no job can
    // read it any more; the last entry is all zeros and stands for silence.
    int poolSize = 0;
    int zeroSpectrum = 0;
    std::unique_ptr<float[]> poolRe, poolIm;
    std::vector<char> inUse;
    // The spectra of the last blocks, newest at ringNewest, older ones after it.
    std::vector<int> ring;
    int ringNewest = 0;

    // Result of the last job and of the one before it: the output is the first
    // half of one plus the second half of the other.
    Buffer<float> current, previous;

    Workspace audio, worker;

    // The audio thread's own view of the job in progress.
    Workspace* job = nullptr; // the job the audio thread is computing, if any
    bool jobOffered = false;  // the job was offered to the worker
    int jobStart = 0;         // fill at which the audio thread took it on (0: the period's start)
    int stepsDone = 0;
    JobCounts counts;

    // Offered, running and done are the worker's hand-over of a job: the audio
    // thread stores offered and takes any state back to idle; the worker moves
    // offered to running and running to done, each with one compare-exchange.
    std::atomic<int> workerState { idle };
    // Set by the worker from before it claims a job until after its last access
    // to its workspace; the audio thread reads it before reusing anything there.
    std::atomic<bool> workerBusy { false };

    TailConvolver (const TailConvolver&) = delete;
    TailConvolver& operator= (const TailConvolver&) = delete;
};

} // namespace wendle
