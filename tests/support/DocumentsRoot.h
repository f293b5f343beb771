#pragma once

#include "framework/PluginNotifications.h"
#include "platform/MakerFolders.h"

#include <atomic>
#include <cstdlib>

#include <unistd.h>

// The benchmarks use these roots too, without GoogleTest.
#if TARSEL2_TEST_PROGRAM
 #include <gtest/gtest.h>
#endif

namespace testsupport
{

/** The news address of every test root: a closed port of this machine, so
    that no processor the suite makes, in this process, in a hosted plug-in or
    in an outside host, asks the maker's real news service. The plug-in itself
    carries only the real address; the tests point it here at run time, through
    the maker-wide settings that the news service reads. */
inline constexpr const char* closedNewsAddress = "http://127.0.0.1:9/news/plugins/";

/** Writes the maker-wide settings file under a documents root: the attributes
    given, and the closed news address unless they name an address of their own. */
inline bool writeMakerSettings (const juce::File& documentsRoot, const juce::String& attributes = {})
{
    const auto folder = documentsRoot.getChildFile ("Morvane").getChildFile ("Settings");
    juce::String text (attributes);

    if (! text.contains (wendle::PluginNotifications::addressKey))
        text = juce::String (wendle::PluginNotifications::addressKey) + "=\"" + closedNewsAddress + "\" " + text;

    return folder.createDirectory()
           && folder.getChildFile ("Morvane.mvs").replaceWithText ("<MORVANE_GLOBAL_SETTINGS " + text.trim() + "/>");
}

/** Empty when the maker-wide settings under a documents root keep the news on
    this machine (switched off, an address the service refuses, or one on the
    loopback host); else what they let the news service ask. */
inline juce::String newsThatLeavesTheMachine (const juce::File& documentsRoot)
{
    const auto xml = juce::parseXML (documentsRoot.getChildFile ("Morvane/Settings/Morvane.mvs"));

    if (xml != nullptr && ! xml->getBoolAttribute (wendle::PluginNotifications::switchKey, true))
        return {};

    const auto address = xml != nullptr ? xml->getStringAttribute (wendle::PluginNotifications::addressKey).trim() : juce::String();

    if (address.isEmpty())
        return "the built-in news address (the maker-wide settings name none)";

    const auto host = juce::URL (address).getDomain();

    if (! wendle::PluginNotifications::isAcceptableAddress (address) || host == "127.0.0.1" || host == "localhost")
        return {};

    return address;
}

/** A fresh, empty folder that stands in for the user's documents root while it
    lives: for this process's own code (set from code) and for a plug-in that is
    loaded meanwhile (through XDG_DATA_HOME, which the hosted plug-in reads). So
    no test ever reads or writes the real maker's folder. Its maker-wide
    settings start with the closed news address and nothing else. */
class ScopedDocumentsRoot
{
public:
    /** How the root starts: with the maker-wide settings that name the closed
        news address, or as an empty folder (for tests of the folders and files
        themselves, which make no news service). */
    enum Start
    {
        withClosedNews,
        empty
    };

    explicit ScopedDocumentsRoot (Start startWith = withClosedNews)
        : start (startWith),
          folder (uniqueFolder())
    {
        folder.createDirectory();
        if (start == withClosedNews)
            testsupport::writeMakerSettings (folder);
        previousEnv = std::getenv ("XDG_DATA_HOME") != nullptr ? std::getenv ("XDG_DATA_HOME") : "";
        previousRoot = wendle::platform::getDocumentsRoot();
        setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
        wendle::platform::setDocumentsRootForTesting (folder);
    }

    ~ScopedDocumentsRoot()
    {
#if TARSEL2_TEST_PROGRAM
        // A test that replaced the maker-wide settings without the closed
        // address let every processor it made ask the real news service.
        if (start == withClosedNews)
        {
            EXPECT_EQ (newsThatLeavesTheMachine (folder), juce::String()) << "the maker-wide settings under " << folder.getFullPathName();
        }
#endif

        wendle::platform::setDocumentsRootForTesting (previousRoot);
        setenv ("XDG_DATA_HOME", previousEnv.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::File& get() const noexcept { return folder; }

    /** A folder no other root has, in this process or in another: the test
        programs run side by side, and a name made of the time alone was
        sometimes taken by two of them (the first to end deleted the other's). */
    static juce::File uniqueFolder()
    {
        static std::atomic<int> counter { 0 };
        return juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getNonexistentChildFile ("tarsel2-root-" + juce::String (static_cast<int> (::getpid())) + "-"
                                          + juce::String (++counter) + "-" + juce::String (juce::Time::getHighResolutionTicks()),
                                      {}, false);
    }
    juce::File maker() const { return folder.getChildFile ("Morvane"); }
    juce::File settingsFolder() const { return maker().getChildFile ("Settings"); }
    juce::File presetsFolder() const { return maker().getChildFile ("Presets"); }
    juce::File makerSettingsFile() const { return settingsFolder().getChildFile ("Morvane.mvs"); }

    /** Replaces the maker-wide settings, keeping the closed news address unless
        the attributes name another. */
    bool writeMakerSettings (const juce::String& attributes) const { return testsupport::writeMakerSettings (folder, attributes); }

private:
    Start start;
    juce::File folder;
    juce::String previousEnv;
    juce::File previousRoot;
};

} // namespace testsupport
