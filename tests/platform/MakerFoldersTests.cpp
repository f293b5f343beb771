// Where the maker's folder tree starts on this system, and the test root.

#include "platform/MakerFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if JUCE_LINUX
TEST (MakerFolders, LinuxRootIsThePerUserDataFolder)
{
    const auto testRoot = wendle::platform::getDocumentsRoot();
    const juce::String home = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
    const juce::String xdg = std::getenv ("XDG_DATA_HOME") != nullptr ? std::getenv ("XDG_DATA_HOME") : "";

    // Nothing here creates a folder: only the names are asked for.
    wendle::platform::setDocumentsRootForTesting ({});
    setenv ("HOME", "/nonexistent-home", 1);

    setenv ("XDG_DATA_HOME", "/nonexistent-data", 1);
    EXPECT_EQ (wendle::platform::getDocumentsRoot().getFullPathName(), "/nonexistent-data");

    // A relative value is invalid and ignored, as is an empty one.
    for (const char* ignored : { "relative/data", "" })
    {
        setenv ("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ (wendle::platform::getDocumentsRoot().getFullPathName(), "/nonexistent-home/.local/share") << ignored;
    }

    setenv ("HOME", home.toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", xdg.toRawUTF8(), 1);
    wendle::platform::setDocumentsRootForTesting (testRoot);
    EXPECT_EQ (wendle::platform::getDocumentsRoot(), testRoot);
}
#endif

TEST (MakerFolders, SymbolicLinksAreRecognised)
{
    const auto root = wendle::platform::getDocumentsRoot();
    const auto target = root.getChildFile ("target");
    const auto link = root.getChildFile ("link");
    ASSERT_TRUE (target.createDirectory());
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    EXPECT_TRUE (wendle::platform::isLinkOrJunction (link));
    EXPECT_FALSE (wendle::platform::isLinkOrJunction (target));
    EXPECT_FALSE (wendle::platform::isLinkOrJunction (root.getChildFile ("missing")));
}
