#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testsupport
{

/** While it lives, this process cannot write files beyond the given size: a
    write past it fails (as on a full disk) instead of raising SIGXFSZ. Lets a
    test make a save fail even when it runs as the superuser, whom folder
    permissions do not stop. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

} // namespace testsupport
