#pragma once

#include "dsp/DoubleConvolver.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace wendle
{

class Convolver;

/** Runs a Convolver's long-block jobs off the audio thread: it sleeps until
    the convolver offers it a job, then claims and computes it.
*/
class ConvolverBackgroundThread : public juce::Thread
{
public:
    explicit ConvolverBackgroundThread (Convolver& owner);
    /** Asks the thread to exit, wakes it and waits up to 1000 ms for it. */
    ~ConvolverBackgroundThread() override;

    void run() override;

private:
    Convolver& owner;

    JUCE_DECLARE_NON_COPYABLE (ConvolverBackgroundThread)
};

/** The two-stage convolver whose long-block stage runs on its own
    "ConvolutionBackground" thread. Once every T samples the audio thread
    offers the thread the period just recorded; the result is due a period
    later. The audio thread never waits for it without a bound: a job not
    claimed by half the period is taken back and spread over the rest of it,
    and one claimed but unfinished when it is due gets maximumTailWait, then is
    computed on the audio thread (see TailConvolver). Either way the output is
    the same convolution.

    The thread is started as a real-time thread where the system allows it, so
    that normal work does not starve it; it falls back to the highest normal
    priority.

    Threads: as DoubleConvolver. The audio thread wakes the background thread
    without a lock.
*/
class Convolver : public DoubleConvolver
{
public:
    Convolver();
    ~Convolver() override;

    bool isBackgroundThreadRunning() const noexcept { return backgroundThread->isThreadRunning(); }
    bool isBackgroundThreadRealtime() const noexcept { return backgroundThread->isRealtime(); }

    /** Real-time priority asked for (JUCE's 0..10 scale): just above every
        normal thread, below the audio threads hosts usually run. */
    static constexpr int realtimePriority = 1;

    /** The longest the audio thread waits for a job that the background thread
        has claimed but not finished when its result is due. A real-time
        background thread finishes a job long before that; one that has not
        has been stopped for half a period or more, so waiting longer is
        unlikely to help, and computing the job costs less than a block. */
    static constexpr std::chrono::microseconds maximumTailWait { 200 };

    /** Test seam: the background thread calls hold->hold where it wakes and
        once it has claimed a job. Null (the default) for none. */
    void setBackgroundHold (TailConvolver::WorkerHold* hold) noexcept { backgroundHold.store (hold, std::memory_order_release); }

protected:
    void startTailProcessing() noexcept override;
    void waitForTailProcessing() noexcept override;

private:
    friend class ConvolverBackgroundThread;

    void runBackgroundJob() noexcept;
    void wakeBackgroundThread() noexcept;

    std::unique_ptr<ConvolverBackgroundThread> backgroundThread;
    // Counted up by the audio thread when it offers a job and by the thread's
    // destructor; the background thread sleeps until it changes.
    std::atomic<uint32_t> wakeCount { 0 };
    // Written by a test before it holds the thread back, read by the thread.
    std::atomic<TailConvolver::WorkerHold*> backgroundHold { nullptr };
};

} // namespace wendle
