// The file access layer's own rules: names of any bytes survive the way into
// a juce::String and back, paths compare as bytes, and a replaced file keeps
// its permissions.

#include "platform/FileAccess.h"
#include "support/DocumentsRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace wendle::platform;

TEST (FileAccess, NamesOfAnyBytesComeBackAsTheyWereAndReadAsLatin1)
{
    // clang-format off
    const std::pair<std::string, const char*> cases[] {
        // the system's bytes, and how the name is shown (UTF-8)
        { "Plain", "Plain" },
        { "Caf\xc3\xa9", "Caf\xc3\xa9" },       // UTF-8 already
        { "Caf\xe9", "Caf\xc3\xa9" },           // Latin-1
        { "Caf\xe9/Cr\xe8me.mvp", "Caf\xc3\xa9/Cr\xc3\xa8me.mvp" },
        { "end\xe9", "end\xc3\xa9" },           // a lead byte at the very end
        { "\xff\xfe", "\xc3\xbf\xc3\xbe" },
        { "\x80x", "\xef\xbf\xbdx" },           // a C1 byte shows as the replacement mark
        { "\xed\xa0\x80", "\xed\xa0\x80" },     // an encoded surrogate stays as it is
        { "\xe0\x80\xaf", "\xc3\xa0\xef\xbf\xbd\xc2\xaf" }, // an overlong form is three bytes
    };
    // clang-format on

    for (const auto& [bytes, shown] : cases)
    {
        const auto text = stringFromNativeBytes (bytes.data(), bytes.size());
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())) << bytes;
        EXPECT_EQ (nativeBytesOf (text), bytes);
        EXPECT_EQ (readableText (text), juce::String::fromUTF8 (shown)) << bytes;
        EXPECT_EQ (sanitisedPath (text), text) << "a carried name is taken as it stands";

        // JUCE's path routines end on it: the parents reach the root.
        auto file = juce::File ("/tmp/" + text + "/x.mvp");
        int steps = 0;

        for (; file != juce::File ("/") && steps < 10; ++steps)
            file = file.getParentDirectory();

        EXPECT_LT (steps, 10) << bytes;
    }

    // A string that holds the bytes themselves (as JUCE's own calls hand them over) is read as such.
    const auto raw = juce::String (juce::CharPointer_UTF8 ("Caf\xe9"));
    EXPECT_EQ (readableText (sanitisedPath (raw)), juce::String::fromUTF8 ("Caf\xc3\xa9"));
}

TEST (FileAccess, PathsCompareAsBytesWithASeparator)
{
    const auto latin1 = fileFromNative ("/data/Caf\xe9");

    const std::tuple<juce::File, juce::File, bool> cases[] {
        { juce::File ("/data/presets/a.mvp"), juce::File ("/data/presets"), true },
        { juce::File ("/data/presets"), juce::File ("/data/presets"), true },
        { juce::File ("/data/presets2/a.mvp"), juce::File ("/data/presets"), false },
        { juce::File ("/data"), juce::File ("/data/presets"), false },
        { juce::File ("/anything"), juce::File ("/"), true },
        { fileFromNative ("/data/Caf\xe9/Cr\xe8me.mvp"), latin1, true },
        { fileFromNative ("/data/Caf\xe9x/a.mvp"), latin1, false },
        { juce::File(), juce::File ("/data"), false },
    };

    for (const auto& [path, folder, below] : cases)
        EXPECT_EQ (isSameOrBelow (path, folder), below) << path.getFullPathName() << " in " << folder.getFullPathName();
}

TEST (FileAccess, AReplacedFileKeepsItsPermissionsAndOnlyRegularFilesAreReplaced)
{
    testsupport::ScopedDocumentsRoot root (testsupport::ScopedDocumentsRoot::empty);
    const auto file = root.get().getChildFile ("shared.mvs");
    ASSERT_TRUE (file.replaceWithText ("old"));
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0640), 0);

    ASSERT_TRUE (replaceFileContent (file, "new", 3));
    EXPECT_EQ (file.loadFileAsString(), "new");
    struct stat info = {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u);

    const auto folder = root.get().getChildFile ("a folder");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (replaceFileContent (folder, "new", 3));
    EXPECT_TRUE (folder.isDirectory());

    // A loop of links leads nowhere to write.
    const auto a = root.get().getChildFile ("a"), b = root.get().getChildFile ("b");
    ASSERT_TRUE (a.createSymbolicLink (b, false));
    ASSERT_TRUE (b.createSymbolicLink (a, false));
    EXPECT_FALSE (replaceFileContent (a, "new", 3));
    EXPECT_EQ (root.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4) << "no temporary file left";
}
