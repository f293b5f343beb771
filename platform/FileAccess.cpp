/*
 * Reads, writes, lists and compares files by the raw bytes of their paths on systems other than
 * Windows, where a name need not be UTF-8. A byte that fits no UTF-8 sequence travels inside a
 * juce::String as an escape code point; nativePathOf turns it back before a system call, and
 * stringFromNativeBytes makes it on the way in. Reads check the type of the opened file, and
 * writes fill a temporary file that is then renamed over the target. Windows gets the same
 * functions built mainly on JUCE's calls. A WalkBudget passed to listFolder limits a walk by
 * entries and time.
 */
#include "platform/FileAccess.h"

#if JUCE_WINDOWS
 #include <filesystem>
#else
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>

 #include <cerrno>
 #include <climits>
 #include <cstdlib>
#endif

namespace wendle::platform
{
namespace
{
// The code points that carry a byte that was not UTF-8.
constexpr juce::juce_wchar firstEscape = 0xDC80;
// Bytes below 0x80 are valid by themselves, so 128 code points are enough. They lie among the low
// surrogates, which stand for no character of their own: byte E9 becomes U+DCE9.
constexpr juce::juce_wchar lastEscape = 0xDCFF;

// True for 80 to BF, the bytes whose top two bits are 10.
bool isContinuation (unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

/** The length of the well-formed sequence at i (JUCE's view of well-formed:
    no overlong form, nothing past U+10FFFF; surrogates pass, so an escape read
    again stays an escape); 0 when the byte there starts none. */
size_t sequenceLength (const unsigned char* s, size_t i, size_t n) noexcept
{
    // Read without a check, so i must be below n.
    const auto b = s[i];

    if (b < 0x80)
        return 1;

    size_t length = 0;
    // Bounds for the second byte alone; some first bytes narrow them, while the later bytes may
    // use the full range.
    unsigned char low = 0x80, high = 0xBF;

    // C0 and C1 could only begin overlong forms of ASCII, so they start no sequence.
    if (b >= 0xC2 && b <= 0xDF) length = 2;
    else if (b >= 0xE0 && b <= 0xEF)
    {
        length = 3;
        // The first character that needs three bytes is U+0800, E0 A0 80; a lower second byte
        // would be an overlong form.
        if (b == 0xE0) low = 0xA0;
    }
    else if (b >= 0xF0 && b <= 0xF4)
    {
        length = 4;
        // U+10000, the first to need four bytes, is F0 90 80 80.
        if (b == 0xF0) low = 0x90;
        // U+10FFFF is F4 8F BF BF, so a higher second byte would pass the end of Unicode.
        if (b == 0xF4) high = 0x8F;
    }
    else return 0;

    // The length is tested first, so a sequence cut off by the end of the buffer is refused
    // without reading past it.
    if (i + length > n || s[i + 1] < low || s[i + 1] > high)
        return 0;

    for (size_t k = 2; k < length; ++k)
        if (! isContinuation (s[i + k]))
            return 0;

    return length;
}

// A zero byte counts as ill-formed here although sequenceLength accepts it, because a juce::String
// ends at the first zero. Empty input is well-formed.
bool isWellFormed (const char* bytes, size_t n) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*> (bytes);

    for (size_t i = 0; i < n;)
    {
        const auto length = sequenceLength (s, i, n);

        if (length == 0 || s[i] == 0)
            return false;

        i += length;
    }

    return true;
}

// Writes the code point as three UTF-8 bytes: E9 gives U+DCE9, which is ED B3 A9. b must be 0x80
// or more, or the result falls outside the escape range.
void appendEscape (std::string& out, unsigned char b)
{
    const auto cp = static_cast<unsigned> (0xDC00 | b);
    out += static_cast<char> (0xE0 | (cp >> 12));
    out += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char> (0x80 | (cp & 0x3F));
}

#if ! JUCE_WINDOWS
// "/a/b" gives "/a", "/a" gives "/", and a bare name gives "." for the current folder.
std::string parentOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');

    if (slash == std::string::npos)
        return ".";

    return slash == 0 ? std::string ("/") : path.substr (0, slash);
}

// Empty when the path ends in a slash, a case that replaceFileContent turns away before it gets
// here.
std::string nameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

FileKind kindOfMode (mode_t mode) noexcept
{
    if (S_ISREG (mode)) return FileKind::regularFile;
    if (S_ISDIR (mode)) return FileKind::folder;
    return FileKind::other;
}

// Follows links, so a link to nothing is missing. Errors such as a denied permission give other,
// so that a file that cannot be reached is not taken for an absent one.
FileKind kindOfNative (const std::string& path)
{
    struct stat info = {};

    if (::stat (path.c_str(), &info) == 0)
        return kindOfMode (info.st_mode);

    return errno == ENOENT || errno == ENOTDIR ? FileKind::missing : FileKind::other;
}

/** Opens without ever waiting (a FIFO with no writer would block a plain open). */
int openForReading (const std::string& path)
{
    // O_NOCTTY stops a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of programs started later. An open cut short by a signal is tried again.
    int fd;

    do
        fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    return fd;
}

// Owns the descriptor and closes it at the end of the scope; a negative value means none. A copy
// would close the same number twice, so pass it by reference.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) ::close (fd);
    }
};

// write may take just part of the data, so the loop moves on by the count it reports. No bytes at
// all is a success without a call.
bool writeAll (int fd, const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto written = ::write (fd, data, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        // Zero is a failure too, since going on without progress could loop forever.
        if (written <= 0)
            return false;

        data += written;
        numBytes -= static_cast<size_t> (written);
    }

    return true;
}

/** What the link at the path points to, made absolute against the link's
    folder; empty when the path is no link. */
std::string resolvedLinkOf (const std::string& path, bool* targetWasAbsolute = nullptr)
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const auto length = ::readlink (path.c_str(), buffer, sizeof (buffer) - 1);

    if (length <= 0)
        return {};

    std::string target (buffer, static_cast<size_t> (length));

    // Left untouched when the path is no link, which is why linkTarget sets it to false
    // beforehand.
    if (targetWasAbsolute != nullptr)
        *targetWasAbsolute = target[0] == '/';

    // Dots are not resolved: a link /a/b that holds ../c gives /a/../c.
    return target[0] == '/' ? target : parentOf (path) + "/" + target;
}

/** Where a write to the path lands: the end of its chain of links. */
std::string writeTargetOf (std::string path)
{
    // Just the last part of the path is followed by hand; the system resolves links among its
    // folders. A path that does not exist ends the chain as well, so writing through a link to a
    // missing file creates that file.
    for (int hops = 0; hops < 32; ++hops)
    {
        struct stat info = {};

        if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return path;

        path = resolvedLinkOf (path);

        if (path.empty())
            return {};
    }

    return {}; // a loop of links
}

/** Opens the path for reading, without waiting, when it is a regular file. */
ReadStatus openRegularFile (const std::string& path, Descriptor& in, struct stat& info)
{
    // An empty path skips the open, and the test below looks at it before errno, which would then
    // be left from some earlier call.
    in.fd = path.empty() ? -1 : openForReading (path);

    if (in.fd < 0)
        return path.empty() || errno == ENOENT || errno == ENOTDIR ? ReadStatus::missing : ReadStatus::unreadable;

    // Asks about the open file rather than the path, so the type and size belong to what will be
    // read even if the path is replaced meanwhile.
    if (::fstat (in.fd, &info) != 0)
        return ReadStatus::unreadable;

    return S_ISREG (info.st_mode) ? ReadStatus::ok : ReadStatus::notRegularFile;
}
#endif
} // namespace

//==============================================================================
juce::String stringFromNativeBytes (const char* bytes, size_t numBytes)
{
    if (bytes == nullptr || numBytes == 0)
        return {};

    if (isWellFormed (bytes, numBytes))
        return juce::String::fromUTF8 (bytes, static_cast<int> (numBytes));

    const auto* s = reinterpret_cast<const unsigned char*> (bytes);
    std::string out;
    // An escaped byte grows to three and the rest keep their length, so this is the most the text
    // can need.
    out.reserve (numBytes * 3);

    for (size_t i = 0; i < numBytes;)
    {
        const auto length = sequenceLength (s, i, numBytes);

        // For 61 E9 62, E9 asks for two more bytes where one is left, so it becomes U+DCE9 while
        // 61 and 62 are copied. A zero byte is dropped, as the string could not hold it.
        if (length == 0 || s[i] == 0)
        {
            if (s[i] != 0)
                appendEscape (out, s[i]);

            // Steps over one byte only, so a good sequence right after a bad byte is still found.
            ++i;
            continue;
        }

        out.append (bytes + i, length);
        i += length;
    }

    return juce::String::fromUTF8 (out.data(), static_cast<int> (out.size()));
}

// Reverses stringFromNativeBytes: escapes become single bytes again and all other text leaves as
// plain UTF-8.
std::string nativeBytesOf (const juce::String& text)
{
    const char* bytes = text.toRawUTF8();
    const auto n = text.getNumBytesAsUTF8();
    const auto* s = reinterpret_cast<const unsigned char*> (bytes);

    std::string out;
    out.reserve (n);

    for (size_t i = 0; i < n;)
    {
        // An escape is U+DC80 to U+DCFF: ED B2 80 to ED B3 BF.
        if (i + 2 < n && s[i] == 0xED && (s[i + 1] == 0xB2 || s[i + 1] == 0xB3) && isContinuation (s[i + 2]))
        {
            // The lowest bit of the middle byte is bit 6 of the result, and the last byte gives
            // the lower six: ED B3 A9 gives 40 | 80 | 29 = E9.
            out += static_cast<char> (((s[i + 1] & 0x01) << 6) | 0x80 | (s[i + 2] & 0x3F));
            i += 3;
            continue;
        }

        out += bytes[i++];
    }

    return out;
}

// juce::File takes absolute paths only, so a relative one gives an empty file instead.
juce::File fileFromNative (const std::string& path)
{
    const auto text = stringFromNativeBytes (path.data(), path.size());
    return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
}

// An empty juce::File gives an empty string, which the functions below treat as missing or as a
// failure.
std::string nativePathOf (const juce::File& file)
{
    return nativeBytesOf (file.getFullPathName());
}

juce::String sanitisedPath (const juce::String& path)
{
    const char* bytes = path.toRawUTF8();
    const auto n = path.getNumBytesAsUTF8();
    return isWellFormed (bytes, n) ? path : stringFromNativeBytes (bytes, n);
}

// Hands back the same file when its path needs no change, and an empty one when the repaired path
// is no longer absolute.
juce::File sanitisedFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto clean = sanitisedPath (path);
    return clean == path ? file : (juce::File::isAbsolutePath (clean) ? juce::File (clean) : juce::File());
}

// For display only: the escapes are lost, so the result cannot be turned back into the file's
// name.
juce::String readableText (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (c >= firstEscape && c <= lastEscape)
        {
            const auto byte = c - 0xDC00;
            // Bytes from A0 up are shown as the Latin-1 character of that number, so E9 reads as
            // é. 80 to 9F would be control characters there and become the replacement character.
            c = byte >= 0xA0 ? byte : 0xFFFD;
        }

        result += juce::String::charToString (c);
    }

    return result;
}

//==============================================================================
#if JUCE_WINDOWS
// Paths there are UTF-16 throughout; JUCE's calls take them as they are.

FileKind kindOf (const juce::File& file)
{
    if (file.isDirectory()) return FileKind::folder;
    if (file.existsAsFile()) return FileKind::regularFile;
    return FileKind::missing;
}

bool isLink (const juce::File& file) { return file.isSymbolicLink(); }
juce::File linkTarget (const juce::File& file, bool* targetWasAbsolute)
{
    if (targetWasAbsolute != nullptr)
        *targetWasAbsolute = juce::File::isAbsolutePath (file.getNativeLinkedTarget());

    return file.isSymbolicLink() ? file.getLinkedTarget() : juce::File();
}
juce::Time modificationTime (const juce::File& f) { return f.getLastModificationTime(); }
bool createFolders (const juce::File& folder) { return folder.createDirectory().wasOk() && folder.isDirectory(); }

juce::File realPathOf (const juce::File& file)
{
    std::error_code error;
    // With the error code passed in, a path that does not exist gives an empty file instead of an
    // exception.
    const auto real = std::filesystem::canonical (std::filesystem::path (file.getFullPathName().toWideCharPointer()), error);
    return error ? juce::File() : juce::File (juce::String (real.wstring().c_str()));
}

bool isSameOrBelow (const juce::File& path, const juce::File& folder)
{
    // Names on Windows normally match whatever their case, so both sides are lowered. The
    // backslash added below keeps C:\ab from counting as below C:\a.
    const auto a = path.getFullPathName().toLowerCase().trimCharactersAtEnd ("\\");
    const auto b = folder.getFullPathName().toLowerCase().trimCharactersAtEnd ("\\");
    return b.isNotEmpty() && (a == b || a.startsWith (b + "\\"));
}

ReadStatus readRegularFile (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& content)
{
    content.reset();

    if (! file.exists()) return ReadStatus::missing;
    if (! file.existsAsFile()) return ReadStatus::notRegularFile;
    if (file.getSize() > static_cast<juce::int64> (maximumBytes)) return ReadStatus::tooLarge;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return ReadStatus::unreadable;

    // Asks for one byte beyond the limit, so a file that grew after the size check gives itself
    // away.
    in.readIntoMemoryBlock (content, static_cast<juce::int64> (maximumBytes) + 1);
    return content.getSize() > maximumBytes ? ReadStatus::tooLarge : ReadStatus::ok;
}

bool readStartOfRegularFile (const juce::File& file, size_t numBytes, juce::MemoryBlock& content)
{
    content.reset();
    juce::FileInputStream in (file);

    if (! file.existsAsFile() || ! in.openedOk())
        return false;

    in.readIntoMemoryBlock (content, static_cast<juce::int64> (numBytes));
    return content.getSize() > 0;
}

bool createEmptyFile (const juce::File& file)
{
    return ! file.exists() && file.create().wasOk();
}

bool deleteRegularFile (const juce::File& file)
{
    return file.existsAsFile() && file.deleteFile();
}

bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes, bool hiddenTemporary)
{
    const auto destination = target.isSymbolicLink() ? target.getLinkedTarget() : target;

    // The probing stream is a temporary that closes at the end of this condition, before the file
    // is replaced.
    if (destination.exists() && (! destination.existsAsFile() || ! juce::FileInputStream (destination).openedOk()))
        return false;

    juce::TemporaryFile temp (destination, hiddenTemporary ? juce::TemporaryFile::useHiddenFile : 0);

    {
        // The block ends the stream's life, and with it the open handle, before the temporary file
        // is moved over the target.
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (data, numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.getFile().getSize() == static_cast<juce::int64> (numBytes) && temp.overwriteTargetFileWithTemporary();
}

bool listFolder (const juce::File& folder, std::vector<FolderEntry>& entries, WalkBudget& budget)
{
    if (! folder.isDirectory())
        return false;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFilesAndDirectories))
    {
        // A spent budget cuts the list short but the result is still true; false is kept for a
        // path that is no folder.
        if (! budget.spend())
            break;

        const auto file = entry.getFile();
        entries.push_back ({ file, file.getFileName(), kindOf (file), file.isSymbolicLink() });
    }

    return true;
}

#else

FileKind kindOf (const juce::File& file)
{
    const auto path = nativePathOf (file);
    return path.empty() ? FileKind::missing : kindOfNative (path);
}

bool isLink (const juce::File& file)
{
    struct stat info = {};
    const auto path = nativePathOf (file);
    return ! path.empty() && ::lstat (path.c_str(), &info) == 0 && S_ISLNK (info.st_mode);
}

juce::File linkTarget (const juce::File& file, bool* targetWasAbsolute)
{
    if (targetWasAbsolute != nullptr)
        *targetWasAbsolute = false;

    const auto path = nativePathOf (file);
    const auto target = path.empty() ? std::string() : resolvedLinkOf (path, targetWasAbsolute);
    return target.empty() ? juce::File() : fileFromNative (target);
}

juce::File realPathOf (const juce::File& file)
{
    const auto path = nativePathOf (file);

    if (path.empty())
        return {};

    char buffer[PATH_MAX];

    // realpath needs the whole path to exist; if a part is missing the result is an empty file.
    if (::realpath (path.c_str(), buffer) == nullptr)
        return {};

    return fileFromNative (buffer);
}

bool isSameOrBelow (const juce::File& path, const juce::File& folder)
{
    // Compares bytes and resolves neither links nor dots, so two routes to one folder count as
    // different unless the caller passes real paths.
    auto a = nativePathOf (path);
    auto b = nativePathOf (folder);

    while (a.size() > 1 && a.back() == '/') a.pop_back();
    while (b.size() > 1 && b.back() == '/') b.pop_back();

    if (a.empty() || b.empty())
        return false;

    if (a == b)
        return true;

    // The slash keeps /ab from counting as below /a. The root already ends in one, and a second
    // would match nothing.
    const auto prefix = b == "/" ? b : b + "/";
    return a.size() > prefix.size() && a.compare (0, prefix.size(), prefix) == 0;
}

juce::Time modificationTime (const juce::File& file)
{
    struct stat info = {};
    const auto path = nativePathOf (file);

    if (path.empty() || ::stat (path.c_str(), &info) != 0)
        return {};

    // Whole milliseconds: 5 s and 250000000 ns give 5250.
    return juce::Time (static_cast<juce::int64> (info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
}

// content holds data only when the result is ok; the other results leave it empty.
ReadStatus readRegularFile (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& content)
{
    content.reset();
    Descriptor in { -1 };
    struct stat info = {};

    if (const auto opened = openRegularFile (nativePathOf (file), in, info); opened != ReadStatus::ok)
        return opened;

    if (info.st_size > static_cast<off_t> (maximumBytes))
        return ReadStatus::tooLarge;

    // The file may have grown since: read one byte past the cap.
    content.setSize (maximumBytes + 1);
    size_t total = 0;

    // With a limit of 10 the buffer has 11 bytes, and the loop stops at the end of the file or at
    // byte 11, which means too large.
    while (total <= maximumBytes)
    {
        const auto numRead = ::read (in.fd, static_cast<char*> (content.getData()) + total, maximumBytes + 1 - total);

        if (numRead < 0 && errno == EINTR)
            continue;

        if (numRead < 0)
        {
            content.reset();
            return ReadStatus::unreadable;
        }

        if (numRead == 0)
            break;

        total += static_cast<size_t> (numRead);
    }

    if (total > maximumBytes)
    {
        content.reset();
        return ReadStatus::tooLarge;
    }

    content.setSize (total);
    return ReadStatus::ok;
}

// Makes one successful read at most, so content may hold fewer than numBytes. An empty file gives
// false, like one that cannot be read.
bool readStartOfRegularFile (const juce::File& file, size_t numBytes, juce::MemoryBlock& content)
{
    content.reset();
    Descriptor in { -1 };
    struct stat info = {};

    if (openRegularFile (nativePathOf (file), in, info) != ReadStatus::ok)
        return false;

    content.setSize (numBytes);
    ssize_t numRead;

    do
        numRead = ::read (in.fd, content.getData(), numBytes);
    while (numRead < 0 && errno == EINTR);

    content.setSize (numRead > 0 ? static_cast<size_t> (numRead) : 0);
    return numRead > 0;
}

bool createFolders (const juce::File& folder)
{
    const auto path = nativePathOf (folder);

    if (path.empty() || path[0] != '/')
        return false;

    // Creates the folders from the top down: for /a/b first /a, then, with slash at npos, the
    // whole path. A prefix ending in a slash comes from a doubled or final slash and is skipped.
    for (size_t slash = path.find ('/', 1);; slash = path.find ('/', slash + 1))
    {
        const auto prefix = path.substr (0, slash);

        if (! prefix.empty() && prefix.back() != '/' && ::mkdir (prefix.c_str(), 0777) != 0 && errno != EEXIST)
            break;

        if (slash == std::string::npos)
            break;
    }

    // EEXIST is passed over above even when a file holds the name, so this last look decides
    // whether the folder is there.
    return kindOfNative (path) == FileKind::folder;
}

bool createEmptyFile (const juce::File& file)
{
    const auto path = nativePathOf (file);

    if (path.empty() || ! createFolders (fileFromNative (parentOf (path))))
        return false;

    // O_EXCL makes the test and the creation one step: the open fails if anything has the name,
    // even a link to nothing.
    Descriptor out { ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666) };
    return out.fd >= 0;
}

bool deleteRegularFile (const juce::File& file)
{
    const auto path = nativePathOf (file);
    // The type is that of a link's target, but unlink removes the link itself, so the target
    // stays.
    return ! path.empty() && kindOfNative (path) == FileKind::regularFile && ::unlink (path.c_str()) == 0;
}

bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes, bool hiddenTemporary)
{
    // Links are followed first because rename would otherwise replace the link instead of the file
    // it points to.
    const auto path = writeTargetOf (nativePathOf (target));

    if (path.empty() || path.back() == '/')
        return false;

    struct stat existing = {};
    const bool exists = ::stat (path.c_str(), &existing) == 0;

    // Any error but a missing file leaves it unknown what is there, so nothing is written.
    if (! exists && errno != ENOENT)
        return false;

    if (exists)
    {
        // Never over something that is not a file, or a file we could not read.
        Descriptor probe { openForReading (path) };

        if (! S_ISREG (existing.st_mode) || probe.fd < 0)
            return false;
    }

    // The temporary file must share the target's folder because rename cannot cross file systems.
    const auto folder = parentOf (path);
    auto& random = juce::Random::getSystemRandom();
    std::string temporary;
    int fd = -1;

    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        temporary = folder + "/" + (hiddenTemporary ? "." : "") + nameOf (path) + ".tmp"
                    + juce::String::toHexString (random.nextInt()).toStdString();
        fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);

        // A taken name is the one error that another random name can cure.
        if (fd < 0 && errno != EEXIST)
            return false;
    }

    if (fd < 0)
        return false;

    bool ok = writeAll (fd, static_cast<const char*> (data), numBytes);

    // The new file has default permissions; it takes over those of the old one before the rename,
    // so the target does not appear with others in between.
    if (ok && exists)
        ok = ::fchmod (fd, existing.st_mode & 07777) == 0;

    // A full disk may only say so when the file is closed.
    ok = ::close (fd) == 0 && ok;
    // The rename swaps the content in one step, so a reader finds the old file or the new one. If
    // an earlier step failed it is skipped and the old file stays as it was.
    ok = ok && ::rename (temporary.c_str(), path.c_str()) == 0;

    if (! ok)
        ::unlink (temporary.c_str());

    return ok;
}

bool listFolder (const juce::File& folder, std::vector<FolderEntry>& entries, WalkBudget& budget)
{
    const auto path = nativePathOf (folder);
    auto* dir = path.empty() ? nullptr : ::opendir (path.c_str());

    if (dir == nullptr)
        return false;

    // Trimming before adding the slash gives "/" for the root instead of "//".
    const auto prefix = folder.getFullPathName().trimCharactersAtEnd ("/") + "/";

    while (auto* entry = ::readdir (dir))
    {
        const std::string name (entry->d_name);

        if (name == "." || name == "..")
            continue;

        // The dot entries are passed over first and cost nothing.
        if (! budget.spend())
            break;

        const auto text = stringFromNativeBytes (name.data(), name.size());
        // Built from the raw bytes for the system calls below, while text is the escaped form that
        // goes into the entry.
        const auto childPath = path == "/" ? "/" + name : path + "/" + name;

        FileKind kind = FileKind::other;
        bool link = false;

        switch (entry->d_type)
        {
            case DT_REG: kind = FileKind::regularFile; break;
            case DT_DIR: kind = FileKind::folder; break;
            case DT_LNK:
                link = true;
                // The kind is that of the link's target, so a link to nothing is listed as missing
                // with link set.
                kind = kindOfNative (childPath);
                break;
            // Some file systems do not fill in the type, so two more calls find out: lstat for the
            // link itself, stat for what it leads to.
            case DT_UNKNOWN:
            {
                struct stat info = {};
                link = ::lstat (childPath.c_str(), &info) == 0 && S_ISLNK (info.st_mode);
                kind = kindOfNative (childPath);
                break;
            }
            default: break;
        }

        entries.push_back ({ juce::File (prefix + text), text, kind, link });
    }

    ::closedir (dir);
    return true;
}

#endif

//==============================================================================
WalkBudget::WalkBudget (int maximumEntries, int maximumMilliseconds)
    : entriesLeft (maximumEntries),
      deadline (juce::Time::getMillisecondCounterHiRes() + maximumMilliseconds)
{
}

// With a maximum of 3 and time left, three calls give true and the fourth gives false. Once spent
// it stays spent, so one budget passed to several listFolder calls ends the whole walk.
bool WalkBudget::spend()
{
    if (spent)
        return false;

    // The clock is asked every 64 entries: cheap, and fine-grained enough.
    if (--entriesLeft < 0 || ((entriesLeft & 63) == 0 && juce::Time::getMillisecondCounterHiRes() > deadline))
        spent = true;

    return ! spent;
}

} // namespace wendle::platform
