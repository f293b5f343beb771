#pragma once

#include <atomic>
#include <cstdint>

// Waking a worker thread from the audio thread without a lock, which neither
// JUCE nor the standard library before C++20 offers. It lives with the signal
// blocks, which build on JUCE's audio modules alone, not in platform/.

namespace wendle::details
{

/** Sleeps while word still holds expected; it may also return for no reason,
    so callers check their own condition again. Never call it on the audio
    thread. */
void waitWhileEquals (std::atomic<uint32_t>& word, uint32_t expected) noexcept;

/** Wakes every thread sleeping in waitWhileEquals on word. Takes no lock and
    allocates nothing (a futex on Linux, WakeByAddressAll on Windows), so the
    audio thread may call it: a mutex there could make it wait for a thread of
    lower priority that holds it. */
void wakeAll (std::atomic<uint32_t>& word) noexcept;

} // namespace wendle::details
