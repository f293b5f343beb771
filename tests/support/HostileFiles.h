#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{

/** How much slower a sanitized build runs, for bounds of time. */
#if defined(__SANITIZE_THREAD__)
inline constexpr double sanitizerSlowdown = 10.0;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr double sanitizerSlowdown = 4.0;
#else
inline constexpr double sanitizerSlowdown = 1.0;
#endif

/** What an untidy or hostile disk puts where the plug-in expects a file: the
    kinds of thing each place the plug-in reads is tested with. */
// clang-format off
enum class Hostile
{
    fifo,          // a named pipe: a plain open blocks until a writer comes
    linkToFifo,
    folder,        // a folder in the file's place
    unreadable,    // mode 000, read by a user who is not its owner
    oversized,     // far over any reading cap
    linkToRoot     // a link to the root of the file system
};
// clang-format on

inline const char* nameOf (Hostile h)
{
    switch (h)
    {
        case Hostile::fifo: return "a FIFO";
        case Hostile::linkToFifo: return "a link to a FIFO";
        case Hostile::folder: return "a folder";
        case Hostile::unreadable: return "an unreadable file";
        case Hostile::oversized: return "an oversized file";
        case Hostile::linkToRoot: return "a link to /";
    }

    return "?";
}

/** Puts the hostile thing at the path (its folder is made first). The FIFO a
    link points to lies beside it, named with ".fifo" added. */
inline bool plant (Hostile h, const juce::File& file, const std::string& oversizedBody = {})
{
    file.getParentDirectory().createDirectory();
    const auto path = file.getFullPathName().toStdString();

    switch (h)
    {
        case Hostile::fifo: return ::mkfifo (path.c_str(), 0644) == 0;
        case Hostile::linkToFifo: return ::mkfifo ((path + ".fifo").c_str(), 0644) == 0
                                         && ::symlink ((path + ".fifo").c_str(), path.c_str()) == 0;
        case Hostile::folder: return file.createDirectory().wasOk();
        case Hostile::unreadable: return file.replaceWithText ("<KEEP me=\"1\"/>") && ::chmod (path.c_str(), 0) == 0;
        case Hostile::oversized:
        {
            const auto body = oversizedBody.empty() ? std::string (4 * 1024 * 1024, 'x') : oversizedBody;
            return file.replaceWithData (body.data(), body.size());
        }
        case Hostile::linkToRoot: return ::symlink ("/", path.c_str()) == 0;
    }

    return false;
}

/** What is at the path now, for comparing before and after: the kind, the
    permissions and (for a regular file) every byte, read as the owner would. */
inline std::string fingerprintOf (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    struct stat info = {};

    if (::lstat (path.c_str(), &info) != 0)
        return "missing";

    std::string print = std::to_string (info.st_mode);

    if (S_ISLNK (info.st_mode))
    {
        char target[4096];
        const auto n = ::readlink (path.c_str(), target, sizeof (target));
        return print + " -> " + std::string (target, n > 0 ? static_cast<size_t> (n) : 0);
    }

    if (S_ISREG (info.st_mode))
    {
        ::chmod (path.c_str(), 0600);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        ::chmod (path.c_str(), info.st_mode & 07777);
        print += ":" + bytes.toString().toStdString();
    }

    return print;
}

/** Opens every FIFO under the folder for writing without waiting, which lets a
    reader blocked in its open go on: a test that hangs is ended, not left. */
inline void releaseFifoReaders (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        struct stat info = {};
        const auto path = entry.getFile().getFullPathName().toStdString();

        if (::lstat (path.c_str(), &info) == 0 && S_ISFIFO (info.st_mode))
            if (const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);
    }
}

/** Watches the calling thread's work: when it has not ended within the bound,
    the FIFOs under the folder are opened again and again, so that a reader
    blocked in its open goes on. A test that would hang fails instead. */
class FifoWatchdog
{
public:
    FifoWatchdog (const juce::File& folderToWatch, int milliseconds)
        : folder (folderToWatch),
          thread ([this, milliseconds] {
              std::unique_lock<std::mutex> lock (mutex);

              if (wake.wait_for (lock, std::chrono::milliseconds (milliseconds), [this] { return finished; }))
                  return;

              fired = true;

              while (! finished)
              {
                  lock.unlock();
                  releaseFifoReaders (folder);
                  lock.lock();
                  wake.wait_for (lock, std::chrono::milliseconds (20), [this] { return finished; });
              }
          })
    {
    }

    /** Ends the watch; true when the work ended within the bound. */
    bool stop()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }

        wake.notify_all();

        if (thread.joinable())
            thread.join();

        return ! fired;
    }

    ~FifoWatchdog() { stop(); }

private:
    const juce::File folder;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false; // under mutex
    std::atomic<bool> fired { false };
    std::thread thread;
};

/** Runs the work on the calling thread; true when it ended within the bound
    (longer in a sanitized build). */
inline bool endsWithin (int milliseconds, const juce::File& fifoFolder, const std::function<void()>& work)
{
    FifoWatchdog watchdog (fifoFolder, static_cast<int> (milliseconds * sanitizerSlowdown));
    work();
    return watchdog.stop();
}

/** Runs the check as a user who owns none of the test's files (nobody), in a
    child process, when the tests run as root: root reads a file of mode 000.
    Gives the check's answer; false when it could not be run so. */
inline bool asUnprivilegedUser (const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();

    const pid_t child = ::fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        const bool ok = ::setgid (65534) == 0 && ::setuid (65534) == 0 && check();
        ::_exit (ok ? 0 : 1);
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

} // namespace testsupport
