#include "dsp/Convolver.h"

#include "dsp/ThreadWake.h"

namespace wendle
{

ConvolverBackgroundThread::ConvolverBackgroundThread (Convolver& ownerToUse)
    : juce::Thread ("ConvolutionBackground"),
      owner (ownerToUse)
{
}

ConvolverBackgroundThread::~ConvolverBackgroundThread()
{
    signalThreadShouldExit();
    owner.wakeBackgroundThread();
    stopThread (1000);
}

void ConvolverBackgroundThread::run()
{
    uint32_t seen = 0;

    for (;;)
    {
        // An offer made while the last job ran has already moved the count on,
        // so this returns at once and nothing is missed.
        details::waitWhileEquals (owner.wakeCount, seen);
        seen = owner.wakeCount.load (std::memory_order_acquire);

        if (threadShouldExit())
            return;

        owner.runBackgroundJob();
    }
}

//==============================================================================
Convolver::Convolver()
    : backgroundThread (std::make_unique<ConvolverBackgroundThread> (*this))
{
    longTailOnWorker = true;

    juce::Thread::RealtimeOptions options;
    options.priority = realtimePriority;

    // Without the right to real-time scheduling the thread is not created at
    // all; it then runs at the highest normal priority.
    if (! backgroundThread->startRealtimeThread (options))
        backgroundThread->startThread (juce::Thread::Priority::highest);
}

Convolver::~Convolver()
{
    // Stops the thread before the stage it works on goes away.
    backgroundThread.reset();
}

void Convolver::wakeBackgroundThread() noexcept
{
    wakeCount.fetch_add (1, std::memory_order_release);
    details::wakeAll (wakeCount);
}

void Convolver::runBackgroundJob() noexcept
{
    auto* const hold = backgroundHold.load (std::memory_order_acquire);

    if (hold != nullptr)
        hold->hold (false);

    tail.runWorkerJob (hold);
}

void Convolver::startTailProcessing() noexcept
{
    // A thread that could not be started at all is never offered a job: the
    // audio thread then spreads each one over its period itself.
    if (tail.startJob (tailInput, backgroundThread->isThreadRunning()))
        wakeBackgroundThread();
}

void Convolver::waitForTailProcessing() noexcept
{
    tail.finishJob (maximumTailWait);
}

} // namespace wendle
