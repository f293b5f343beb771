#include "platform/ExternalOpener.h"

#include "platform/FileAccess.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <csignal>
 #include <fcntl.h>
 #include <sys/wait.h>
 #include <unistd.h>
 #if JUCE_LINUX
  #include <sys/syscall.h>
 #endif
extern char** environ;
#endif

#include <string>
#include <string_view>

namespace wendle
{
namespace
{
ExternalOpener* installedOpener = nullptr;

bool isBlankOrControl (juce::juce_wchar c) noexcept
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) // C0, DEL, C1
           || juce::CharacterFunctions::isWhitespace (c)
           || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029
           || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool isHex (char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// RFC 3986's unreserved and reserved characters: those stand as they are.
bool isUriCharacter (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || std::string_view ("-._~:/?#[]@!$&'()*+,;=").find (c) != std::string_view::npos;
}

std::string percentEncode (const char* utf8)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;

    for (const char* p = utf8; *p != 0; ++p)
    {
        const char c = *p;

        if (isUriCharacter (c) || (c == '%' && isHex (p[1]) && isHex (p[2])))
        {
            out += c;
        }
        else
        {
            const auto byte = static_cast<unsigned char> (c);
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }

    return out;
}

// A DNS name or an IPv4 address, or an IPv6 literal in brackets, with an
// optional port; no user information.
bool isPlainHostAndPort (std::string_view authority) noexcept
{
    if (authority.empty() || authority.find ('@') != std::string_view::npos)
        return false;

    std::string_view host = authority;
    std::string_view port;

    if (authority.front() == '[')
    {
        const auto close = authority.find (']');

        if (close == std::string_view::npos || close < 2)
            return false;

        for (auto c : authority.substr (1, close - 1))
            if (! (isHex (c) || c == ':' || c == '.'))
                return false;

        host = authority.substr (0, close + 1);
        const auto rest = authority.substr (close + 1);

        if (! rest.empty())
        {
            if (rest.front() != ':')
                return false;

            port = rest.substr (1);
        }
    }
    else
    {
        if (const auto colon = authority.find (':'); colon != std::string_view::npos)
        {
            host = authority.substr (0, colon);
            port = authority.substr (colon + 1);
        }

        if (host.empty())
            return false;

        for (auto c : host)
            if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'))
                return false;
    }

    if (port.size() > 5)
        return false;

    for (auto c : port)
        if (c < '0' || c > '9')
            return false;

    return true;
}
} // namespace

//==============================================================================
juce::String ExternalOpener::checkedWebLink (const juce::String& link)
{
    if (link.isEmpty() || link.length() > maximumLinkLength)
        return {};

    for (auto p = link.getCharPointer(); ! p.isEmpty(); ++p)
        if (isBlankOrControl (*p))
            return {};

    const auto encoded = percentEncode (link.toRawUTF8());

    if (encoded.size() > static_cast<size_t> (maximumLinkLength))
        return {};

    const std::string_view text (encoded);
    const auto colon = text.find ("://");

    if (colon == std::string_view::npos)
        return {};

    const auto scheme = juce::String (std::string (text.substr (0, colon))).toLowerCase();

    if (scheme != "http" && scheme != "https")
        return {};

    const auto rest = text.substr (colon + 3);
    const auto authority = rest.substr (0, rest.find_first_of ("/?#"));

    if (! isPlainHostAndPort (authority))
        return {};

    return juce::String (encoded);
}

bool ExternalOpener::openWebLink (const juce::URL& link)
{
    return openWebLink (link.toString (true));
}

bool ExternalOpener::openWebLink (const juce::String& link)
{
    const auto checked = checkedWebLink (link);
    return checked.isNotEmpty() && launch (Kind::webLink, checked);
}

bool ExternalOpener::revealFolder (const juce::File& folder)
{
    // juce::File holds absolute paths only, so the argument starts with the
    // root and can never be read as an option.
    return folder != juce::File() && platform::kindOf (folder) == platform::FileKind::folder && launch (Kind::folder, folder.getFullPathName());
}

ExternalOpener& ExternalOpener::current()
{
    return installedOpener != nullptr ? *installedOpener : system();
}

ExternalOpener::ScopedOverride::ScopedOverride (ExternalOpener& opener)
    : previous (installedOpener)
{
    installedOpener = &opener;
}

ExternalOpener::ScopedOverride::~ScopedOverride()
{
    installedOpener = previous;
}

//==============================================================================
ProgramOpener::ProgramOpener (juce::String programToRun)
    : program (std::move (programToRun))
{
}

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
namespace
{
juce::String findProgram (const juce::String& name)
{
    if (name.containsChar ('/'))
        return ::access (name.toRawUTF8(), X_OK) == 0 ? name : juce::String();

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (name);

        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }

    return {};
}

// Runs the program with the argument, in a grandchild that is orphaned at once:
// the child exits straight after forking it and is reaped here, and init reaps
// the grandchild whenever it ends (xdg-open may wait for the browser it starts).
// Everything between fork and exec is async-signal-safe. A pipe that closes on
// exec tells whether the program started.
bool startDetached (const juce::String& programPath, const juce::String& argument)
{
    std::string programText = programPath.toStdString();
    // A folder's name goes out as the system's bytes, UTF-8 or not.
    std::string argumentText = platform::nativeBytesOf (argument);
    char* argv[] = { programText.data(), argumentText.data(), nullptr };

    int report[2];

    if (::pipe (report) != 0)
        return false;

    ::fcntl (report[0], F_SETFD, FD_CLOEXEC);
    ::fcntl (report[1], F_SETFD, FD_CLOEXEC);

    const pid_t child = ::fork();

    if (child < 0)
    {
        ::close (report[0]);
        ::close (report[1]);
        return false;
    }

    if (child == 0)
    {
        const pid_t grandchild = ::fork();

        if (grandchild == 0)
        {
            // The pipe goes above the standard streams first, whichever of
            // them the host has closed.
            int reportFd = ::fcntl (report[1], F_DUPFD, 3);

            ::setsid();

            sigset_t none;
            sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);

            struct sigaction standard
            {};
            standard.sa_handler = SIG_DFL;
            ::sigaction (SIGPIPE, &standard, nullptr);
            ::sigaction (SIGCHLD, &standard, nullptr);

            if (const int devNull = ::open ("/dev/null", O_RDWR); devNull >= 0)
            {
                ::dup2 (devNull, 0);
                ::dup2 (devNull, 1);
                ::dup2 (devNull, 2);

                if (devNull > 2)
                    ::close (devNull);
            }

            if (reportFd > 3 && ::dup2 (reportFd, 3) == 3)
                reportFd = 3;

            if (reportFd >= 0)
                ::fcntl (reportFd, F_SETFD, FD_CLOEXEC);

            // The host's own files, sockets and devices stay with the host.
            const int firstToClose = juce::jmax (reportFd, 2) + 1;
 #if JUCE_LINUX && defined(SYS_close_range)
            if (::syscall (SYS_close_range, firstToClose, ~0u, 0) != 0)
 #endif
                for (int fd = firstToClose; fd < 4096; ++fd)
                    ::close (fd);

            ::execve (argv[0], argv, environ);

            const int error = errno;
            [[maybe_unused]] auto written = ::write (reportFd, &error, sizeof (error));
            ::_exit (127);
        }

        if (grandchild < 0)
        {
            const int error = errno;
            [[maybe_unused]] auto written = ::write (report[1], &error, sizeof (error));
        }

        ::_exit (0);
    }

    ::close (report[1]);

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {}

    int error = 0;
    ssize_t got = 0;
    do
    {
        got = ::read (report[0], &error, sizeof (error));
    } while (got < 0 && errno == EINTR);
    ::close (report[0]);

    // Nothing came through the pipe: the program was started.
    return got == 0;
}
} // namespace

bool ProgramOpener::launch (Kind, const juce::String& checkedArgument)
{
    const auto path = findProgram (program);
    return path.isNotEmpty() && startDetached (path, checkedArgument);
}
#else
bool ProgramOpener::launch (Kind, const juce::String&)
{
    return false;
}
#endif

#if JUCE_WINDOWS
namespace
{
// Windows opens through the shell's handlers (ShellExecute), which take the
// text as one item and run no command line, so JUCE's calls are safe there.
class WindowsOpener final : public ExternalOpener
{
protected:
    bool launch (Kind kind, const juce::String& checkedArgument) override
    {
        return kind == Kind::webLink ? juce::URL (checkedArgument).launchInDefaultBrowser()
                                     : juce::File (checkedArgument).startAsProcess();
    }
};
} // namespace

ExternalOpener& ExternalOpener::system()
{
    static WindowsOpener opener;
    return opener;
}
#else
ExternalOpener& ExternalOpener::system()
{
 #if JUCE_MAC
    static ProgramOpener opener ("/usr/bin/open");
 #else
    static ProgramOpener opener ("xdg-open");
 #endif
    return opener;
}
#endif

} // namespace wendle
