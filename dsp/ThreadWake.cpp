#include "dsp/ThreadWake.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_ANDROID
 #include <linux/futex.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#elif JUCE_WINDOWS
 #include <windows.h>
 #pragma comment(lib, "Synchronization.lib")
#else
 #include <chrono>
 #include <thread>
#endif

namespace wendle::details
{
static_assert (sizeof (std::atomic<uint32_t>) == sizeof (uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
               "the word is handed to the system as a plain 32-bit value");

void waitWhileEquals (std::atomic<uint32_t>& word, uint32_t expected) noexcept
{
#if JUCE_LINUX || JUCE_ANDROID
    // Returns at once when the word no longer holds expected, so a wake between
    // the caller's check and this call is not lost.
    syscall (SYS_futex, reinterpret_cast<uint32_t*> (&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
#elif JUCE_WINDOWS
    WaitOnAddress (&word, &expected, sizeof (expected), INFINITE);
#else
    // No address wait here: look again every millisecond.
    if (word.load() == expected)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
#endif
}

void wakeAll (std::atomic<uint32_t>& word) noexcept
{
#if JUCE_LINUX || JUCE_ANDROID
    syscall (SYS_futex, reinterpret_cast<uint32_t*> (&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
#elif JUCE_WINDOWS
    WakeByAddressAll (&word);
#else
    juce::ignoreUnused (word);
#endif
}

} // namespace wendle::details
