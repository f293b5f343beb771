#include "dsp/Convolver.h"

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
    notify();
    stopThread (1000);
}

void ConvolverBackgroundThread::run()
{
    while (! threadShouldExit())
    {
        wait (-1);

        if (threadShouldExit())
            return;

        owner.runTailJob();
    }
}

//==============================================================================
Convolver::Convolver()
    : backgroundThread (std::make_unique<ConvolverBackgroundThread> (*this))
{
    doneEvent.signal();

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

void Convolver::runTailJob() noexcept
{
    DoubleConvolver::startTailProcessing();
    tailDone.store (true, std::memory_order_release);
    doneEvent.signal();
}

void Convolver::startTailProcessing() noexcept
{
    tailDone.store (false, std::memory_order_release);
    doneEvent.reset();

    // A thread that could not be started at all must not leave the audio
    // thread waiting for ever: the job then runs here.
    if (backgroundThread->isThreadRunning())
        backgroundThread->notify();
    else
        runTailJob();
}

void Convolver::waitForTailProcessing() noexcept
{
    doneEvent.wait (-1);
}

} // namespace wendle
