#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace wendle::platform
{

/** The program's one door to the file system for the files and folders a user
    keeps: settings, presets, the news cache and the folders that hold them.

    A user's disk is untidy. A name may not be UTF-8 (a folder named in Latin-1
    by an older tool), and JUCE's string routines step over the bytes after a
    stray lead byte, so a path holding such bytes can make juce::File loop or
    read past its end. Every name read from the system therefore goes through
    stringFromNativeBytes, which keeps valid UTF-8 as it is and carries each
    other byte as one code point of U+DC80 to U+DCFF; nativeBytesOf turns such
    a string back into the system's bytes. Every operation here takes its path
    that way, so a folder named in Latin-1 can be listed, read and written;
    JUCE's own file calls, given such a path, would reach another name.

    Reading never blocks: a file is opened without waiting and read only when it
    is a regular file (after links); a FIFO, a device or a folder in its place
    is reported, never read. Writing replaces a file through a temporary file
    beside it, writes through a link rather than over it, and never replaces
    what is not a regular file or could not be read.

    Every function is stateless and callable from any thread.
*/

//==============================================================================
/** The system's bytes of a name or path as a string that JUCE handles safely. */
juce::String stringFromNativeBytes (const char* bytes, size_t numBytes);
/** The system's bytes that the string stands for (the inverse of the above). */
std::string nativeBytesOf (const juce::String& text);

juce::File fileFromNative (const std::string& path);
std::string nativePathOf (const juce::File& file);

/** A path that JUCE or the system handed over as a string: kept when its bytes
    are well-formed, otherwise read as the system's bytes. */
juce::String sanitisedPath (const juce::String& path);
juce::File sanitisedFile (const juce::File& file);

/** What a name is shown as: each byte that was not UTF-8 as the Latin-1
    character of that byte (the usual encoding of such names), or as U+FFFD. */
juce::String readableText (const juce::String& text);

//==============================================================================
// clang-format off
enum class FileKind
{
    missing,     // nothing there (or a link to nothing)
    regularFile,
    folder,
    other        // a FIFO, a device, a socket, or something that could not be asked
};
// clang-format on

/** What the path is, after links. */
FileKind kindOf (const juce::File& file);
bool isLink (const juce::File& file);

/** The target of a link, made absolute against the link's folder; juce::File()
    when the path is no link. targetWasAbsolute, when given, says whether the
    link itself held an absolute path. */
juce::File linkTarget (const juce::File& file, bool* targetWasAbsolute = nullptr);

/** The path with every link on the way resolved; juce::File() when nothing
    exists there. */
juce::File realPathOf (const juce::File& file);

/** True when the path is the folder or lies below it, compared as the system's
    bytes with a separator (no link is followed: give real paths for that). */
bool isSameOrBelow (const juce::File& path, const juce::File& folder);

juce::Time modificationTime (const juce::File& file);

//==============================================================================
// clang-format off
enum class ReadStatus
{
    ok,
    missing,
    notRegularFile, // a folder, FIFO, device or socket: never opened for reading
    unreadable,     // permission, I/O error, or the system could not tell
    tooLarge
};
// clang-format on

/** Reads the whole regular file when it holds at most maximumBytes. */
ReadStatus readRegularFile (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& content);

/** Reads at most the first numBytes of a regular file; false when it is none
    or nothing could be read. */
bool readStartOfRegularFile (const juce::File& file, size_t numBytes, juce::MemoryBlock& content);

/** Creates the folder and its parents; true when a folder is there afterwards. */
bool createFolders (const juce::File& folder);

/** Creates an empty regular file (and its folders) where nothing is; false when
    something was there already or it could not be made. */
bool createEmptyFile (const juce::File& file);

/** Deletes a regular file (or a link to one: the link goes); anything else is
    left alone. */
bool deleteRegularFile (const juce::File& file);

/** Replaces the file's content with the bytes. A link is followed, so its
    target gets the bytes and the link stays. The bytes go to a temporary file
    beside the target (hidden when asked: a name starting with a dot), which
    takes the target's place, and the target's permissions, only when every
    byte was written. False, with nothing changed, when the target is not a
    regular file or cannot be read, or on any failure. */
bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes, bool hiddenTemporary = false);

//==============================================================================
/** Bounds a walk through folders: entries read and time spent. Once spent, it
    stays spent, so the walk's caller can tell that the walk was cut off. */
class WalkBudget
{
public:
    WalkBudget (int maximumEntries, int maximumMilliseconds);

    /** Counts one entry; false once the budget is spent. */
    bool spend();
    bool isSpent() const noexcept { return spent; }

private:
    int entriesLeft;
    double deadline;
    bool spent = false;
};

struct FolderEntry
{
    juce::File file;
    juce::String name; // as held in file's path (not the readable form)
    FileKind kind;     // after links
    bool link;
};

/** The folder's entries (not "." and ".."), in the system's order, each
    charged to the budget. False when the folder could not be read. */
bool listFolder (const juce::File& folder, std::vector<FolderEntry>& entries, WalkBudget& budget);

} // namespace wendle::platform
