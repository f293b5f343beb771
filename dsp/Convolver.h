#pragma once

#include "dsp/DoubleConvolver.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace wendle
{

class Convolver;

/** Runs a Convolver's long-block stage off the audio thread: it sleeps until
    the convolver hands it a job, runs it and signals the convolver's done event.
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
    "ConvolutionBackground" thread. The audio thread hands over a job once
    every T samples and, one period later, waits for it (without a time-out)
    before taking its result.

    The thread is started as a real-time thread where the system allows it, so
    that the audio thread never waits on a thread that normal work starves; it
    falls back to the highest normal priority.
*/
class Convolver : public DoubleConvolver
{
public:
    Convolver();
    ~Convolver() override;

    bool isBackgroundThreadRunning() const noexcept  { return backgroundThread->isThreadRunning(); }
    bool isBackgroundThreadRealtime() const noexcept { return backgroundThread->isRealtime(); }

    /** Real-time priority asked for (JUCE's 0..10 scale): just above every
        normal thread, below the audio threads hosts usually run. */
    static constexpr int realtimePriority = 1;

protected:
    void startTailProcessing() noexcept override;
    void waitForTailProcessing() noexcept override;

private:
    friend class ConvolverBackgroundThread;

    void runTailJob() noexcept;

    std::unique_ptr<ConvolverBackgroundThread> backgroundThread;
    // Manual reset, created signalled so that the first wait returns at once.
    // The audio thread resets it when it hands over a job, the background
    // thread signals it when the job is done.
    juce::WaitableEvent doneEvent { true };
    // Written by the background thread when a job ends, cleared by the audio
    // thread when it starts one; kept for debugging, nothing reads it.
    std::atomic<bool> tailDone { true };
};

} // namespace wendle
