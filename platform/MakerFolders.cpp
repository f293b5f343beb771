#include "platform/MakerFolders.h"

#include "platform/FileAccess.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
#endif

#include <cstdlib>
#include <mutex>

#if JUCE_LINUX || JUCE_BSD
 #include <pwd.h>
 #include <unistd.h>
#endif

namespace wendle::platform
{
namespace
{
// The news thread asks for its cache path while a test may still be setting up,
// so the override is read and written under a lock of its own.
std::mutex& rootLock()
{
    static std::mutex lock;
    return lock;
}

juce::File& rootOverride()
{
    static juce::File root;
    return root;
}

juce::File systemDocumentsRoot()
{
#if JUCE_WINDOWS
    WCHAR buffer[MAX_PATH + 1] = {};

    // CSIDL_COMMON_DOCUMENTS, without creating it: a machine without one gives no root.
    if (SHGetSpecialFolderPathW (nullptr, buffer, 46, FALSE))
        return juce::File (juce::String (buffer));

    return {};
#elif JUCE_LINUX || JUCE_BSD
    // Relative values are invalid by the XDG rules and are ignored. The
    // variables are the system's bytes, which need not be UTF-8.
    if (const char* xdg = std::getenv ("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return fileFromNative (xdg);

    std::string home;

    if (const char* variable = std::getenv ("HOME"); variable != nullptr && variable[0] == '/')
        home = variable;
    else if (const auto* entry = ::getpwuid (::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        home = entry->pw_dir;

    const auto homeFolder = fileFromNative (home);

    if (homeFolder == juce::File())
        return {};

    return juce::File (homeFolder.getFullPathName() + "/.local/share");
#else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#endif
}
} // namespace

juce::File getDocumentsRoot()
{
    {
        const std::lock_guard<std::mutex> sl (rootLock());

        if (rootOverride() != juce::File())
            return rootOverride();
    }

    return systemDocumentsRoot();
}

void setDocumentsRootForTesting (const juce::File& root)
{
    const std::lock_guard<std::mutex> sl (rootLock());
    rootOverride() = root;
}

bool isLinkOrJunction (const juce::File& path)
{
#if JUCE_WINDOWS
    const auto attributes = GetFileAttributesW (path.getFullPathName().toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    return isLink (path);
#endif
}

} // namespace wendle::platform
