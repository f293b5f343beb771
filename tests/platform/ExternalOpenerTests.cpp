#include "platform/ExternalOpener.h"
#include "platform/MakerFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

using wendle::ExternalOpener;

TEST (ExternalOpener, OpensOnlyPlainWebLinksAndEncodesTheRest)
{
    const juce::String refused;
    const auto longPath = juce::String::repeatedString ("a", ExternalOpener::maximumLinkLength - 21);

    struct Case
    {
        juce::String link;
        juce::String handedOver; // empty: refused
    };

    // clang-format off
    const Case cases[] = {
        // Plain links pass unchanged.
        { "https://example.test/a", "https://example.test/a" },
        { "http://example.test", "http://example.test" },
        { "HTTPS://Example.Test/path?q=1&r=2#part", "HTTPS://Example.Test/path?q=1&r=2#part" },
        { "https://example.test:8443/x", "https://example.test:8443/x" },
        { "https://[::1]:8080/", "https://[::1]:8080/" },
        { "https://example.test/a%20b", "https://example.test/a%20b" },
        // Outside RFC 3986: percent-encoded, bytes of UTF-8.
        { "https://example.test/\"quoted\"", "https://example.test/%22quoted%22" },
        { "https://example.test/`id`", "https://example.test/%60id%60" },
        { "https://example.test/<>{}|\\^", "https://example.test/%3C%3E%7B%7D%7C%5C%5E" },
        { juce::String::fromUTF8 ("https://example.test/m\xc3\xbc"), "https://example.test/m%C3%BC" },
        { "https://example.test/100%", "https://example.test/100%25" },
        // RFC 3986 allows these: they stay, as one argument that no shell reads.
        { "https://example.test/$(id);'x'", "https://example.test/$(id);'x'" },
        // Blanks and control characters anywhere.
        { "https://example.test/a b", refused },
        { " https://example.test", refused },
        { "https://example.test/a\tb", refused },
        { "https://example.test/a\nb", refused },
        { "https://example.test/a\rb", refused },
        { juce::String ("https://example.test/") + juce::String::charToString (1), refused },
        { juce::String ("https://example.test/") + juce::String::charToString (0x7F), refused },
        { juce::String ("https://example.test/") + juce::String::charToString (0x85), refused },
        { juce::String ("https://example.test/") + juce::String::charToString (0xA0), refused },
        { juce::String ("https://example.test/") + juce::String::charToString (0x2028), refused },
        // Not an absolute web link with a plain host.
        { "", refused },
        { "#", refused },
        { "example.test/a", refused },
        { "//example.test/a", refused },
        { "ftp://example.test/a", refused },
        { "file:///etc/passwd", refused },
        { "javascript:alert(1)", refused },
        { "mailto:someone@example.test", refused },
        { "https://", refused },
        { "https:///path", refused },
        { "https://user:secret@example.test/", refused },
        { "https://exa$(id).test/", refused },
        { "https://example.test:port/", refused },
        { "https://example.test:123456/", refused },
        { "https://[::1/", refused },
        // Bounded length, counted after encoding.
        { "https://example.test/" + longPath, "https://example.test/" + longPath },
        { "https://example.test/" + longPath + "a", refused },
        { "https://example.test/" + juce::String::repeatedString ("\"", 700), refused },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link.substring (0, 80));
        EXPECT_EQ (ExternalOpener::checkedWebLink (c.link), c.handedOver);

        wendle::RecordingExternalOpener opener;
        EXPECT_EQ (opener.openWebLink (c.link), c.handedOver.isNotEmpty());

        if (c.handedOver.isEmpty())
        {
            EXPECT_TRUE (opener.calls.empty()) << "a refused link reaches no program";
        }
        else
        {
            ASSERT_EQ (opener.calls.size(), 1u);
            EXPECT_EQ (opener.calls[0].kind, ExternalOpener::Kind::webLink);
            EXPECT_EQ (opener.calls[0].argument, c.handedOver);
        }
    }

    // Through juce::URL, as the views hold their links.
    wendle::RecordingExternalOpener opener;
    EXPECT_TRUE (opener.openWebLink (juce::URL ("https://example.test/news").withParameter ("id", "7")));
    ASSERT_EQ (opener.calls.size(), 1u);
    EXPECT_EQ (opener.calls[0].argument, "https://example.test/news?id=7");

    // A program that would not start is reported.
    opener.launchSucceeds = false;
    EXPECT_FALSE (opener.openWebLink ("https://example.test/"));
}

TEST (ExternalOpener, RevealsOnlyExistingFolders)
{
    const auto root = wendle::platform::getDocumentsRoot().getChildFile ("reveal");
    const auto folder = root.getChildFile ("Presets $(id) 'x'");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Init.mvp");
    ASSERT_TRUE (file.replaceWithText ("x"));

    struct Case
    {
        const char* what;
        juce::File target;
        bool opened;
    };

    // clang-format off
    const Case cases[] = {
        { "an existing folder", folder, true },
        { "a file", file, false },
        { "a missing folder", root.getChildFile ("missing"), false },
        { "no file at all", juce::File(), false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        wendle::RecordingExternalOpener opener;
        EXPECT_EQ (opener.revealFolder (c.target), c.opened) << c.what;

        if (c.opened)
        {
            ASSERT_EQ (opener.calls.size(), 1u);
            EXPECT_EQ (opener.calls[0].kind, ExternalOpener::Kind::folder);
            EXPECT_EQ (opener.calls[0].argument, folder.getFullPathName());
        }
        else
        {
            EXPECT_TRUE (opener.calls.empty()) << c.what;
        }
    }

    root.deleteRecursively();
}

TEST (ExternalOpener, TheSystemsOpenerGetsOneArgumentAndNoShellEverReadsIt)
{
    const auto root = wendle::platform::getDocumentsRoot().getChildFile ("opener");
    ASSERT_TRUE (root.createDirectory());
    const auto received = root.getChildFile ("argv.txt");
    const auto marker = root.getChildFile ("marker");
    ASSERT_FALSE (marker.getFullPathName().containsAnyOf (" \"'`")) << "the payloads below need a plain path";

    // Stands in for xdg-open: writes the number of its arguments, then each one
    // on its own line, and publishes the file whole.
    const auto fake = root.getChildFile ("fake-opener");
    ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\n"
                                       "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                                           + received.getFullPathName() + ".part'\n"
                                                                          "mv '"
                                           + received.getFullPathName() + ".part' '" + received.getFullPathName() + "'\n",
                                       false, false, "\n"));
    ASSERT_TRUE (fake.setExecutePermission (true));

    wendle::ProgramOpener opener (fake.getFullPathName());
    const auto m = marker.getFullPathName();

    // Each would create the marker if a shell read the text (as JUCE's own
    // calls on Linux do), whether in double quotes, single quotes or none.
    const juce::String hostile[] = {
        "https://example.test/$(touch$IFS" + m + ")",
        "https://example.test/`touch$IFS" + m + "`",
        "https://example.test/';touch$IFS" + m + ";'",
        "https://example.test/\";touch$IFS" + m + ";\"",
        "https://example.test/a;touch$IFS" + m,
        "https://example.test/a&&touch$IFS" + m,
    };

    for (const auto& link : hostile)
    {
        SCOPED_TRACE (link);
        received.deleteFile();

        const auto checked = ExternalOpener::checkedWebLink (link);
        ASSERT_TRUE (checked.isNotEmpty());
        ASSERT_TRUE (opener.openWebLink (link));

        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (! received.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);

        juce::StringArray lines;
        lines.addLines (received.loadFileAsString());
        lines.removeEmptyStrings();
        ASSERT_EQ (lines.size(), 2) << lines.joinIntoString (" | ");
        EXPECT_EQ (lines[0], "1");
        EXPECT_EQ (lines[1], checked);
    }

    // A folder whose name holds blanks, quotes and a command substitution is
    // one argument too.
    const auto folder = root.getChildFile ("Presets $(id) 'x' \"y\"");
    ASSERT_TRUE (folder.createDirectory());
    received.deleteFile();
    ASSERT_TRUE (opener.revealFolder (folder));
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (! received.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    juce::StringArray lines;
    lines.addLines (received.loadFileAsString());
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], folder.getFullPathName());

    EXPECT_FALSE (marker.exists()) << "a command in a link ran";

    // Every program was reaped: no child of this process is left, not even a zombie.
    errno = 0;
    EXPECT_EQ (::waitpid (-1, nullptr, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);

    // A program that cannot start is reported, not taken for success.
    EXPECT_FALSE (wendle::ProgramOpener (root.getChildFile ("missing").getFullPathName()).openWebLink ("https://example.test/"));
    const auto notExecutable = root.getChildFile ("plain-file");
    ASSERT_TRUE (notExecutable.replaceWithText ("#!/bin/sh\n", false, false, "\n"));
    EXPECT_FALSE (wendle::ProgramOpener (notExecutable.getFullPathName()).openWebLink ("https://example.test/"));

    root.deleteRecursively();
}

namespace
{
// The code of a source file with its comments and string literals blanked.
juce::String codeOnly (const juce::String& source)
{
    juce::String out;
    out.preallocateBytes ((size_t) source.getNumBytesAsUTF8());
    enum
    {
        code,
        lineComment,
        blockComment,
        text
    } state = code;
    juce::juce_wchar quote = 0;

    for (auto p = source.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const auto next = *(p + 1);

        switch (state)
        {
            case code:
                if (c == '/' && next == '/') state = lineComment;
                else if (c == '/' && next == '*') state = blockComment;
                else if (c == '"' || c == '\'')
                {
                    state = text;
                    quote = c;
                }
                else out << c;
                break;
            case lineComment:
                if (c == '\n')
                {
                    state = code;
                    out << c;
                }
                break;
            case blockComment:
                if (c == '*' && next == '/')
                {
                    state = code;
                    ++p;
                }
                break;
            case text:
                if (c == '\\') ++p;
                else if (c == quote) state = code;
                break;
        }
    }

    return out;
}
} // namespace

TEST (ExternalOpener, IsTheOnlyWayTheProductOpensLinksOrFolders)
{
    const juce::File source (TARSEL2_SOURCE_DIR);
    const juce::StringArray doors { "launchInDefaultBrowser", "revealToUser", "openDocument", "startAsProcess" };
    int scanned = 0;

    for (const auto* folder : { "dsp", "platform", "framework", "ui", "effect", "editor", "plugin" })
    {
        for (const auto& entry : juce::RangedDirectoryIterator (source.getChildFile (folder), true, "*.cpp;*.h"))
        {
            const auto file = entry.getFile();

            // The opener itself calls JUCE on Windows, where the shell is not involved.
            if (file.getFileNameWithoutExtension() == "ExternalOpener")
                continue;

            ++scanned;
            const auto code = codeOnly (file.loadFileAsString());

            for (const auto& door : doors)
                EXPECT_FALSE (code.contains (door)) << file.getRelativePathFrom (source) << " calls " << door
                                                    << ": go through wendle::ExternalOpener";
        }
    }

    EXPECT_GT (scanned, 20);
}
