// The settings store on a throw-away documents root: its folder tree, the two
// files, their text form, and what it does with damaged or hostile files.

#include "framework/SettingsStore.h"
#include "framework/XmlIntake.h"
#include "support/DocumentsRoot.h"

#include "ProductInfo.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

using wendle::SettingsStore;

namespace
{
// gtest builds a new fixture for each test, and with it a new root, so no test sees the files of
// another.
class SettingsStoreTest : public testing::Test
{
protected:
    testsupport::ScopedDocumentsRoot root { testsupport::ScopedDocumentsRoot::empty };

    // The names are spelled out here while the stores take theirs from ProductInfo, so a changed
    // product or company name has to be followed here.
    juce::File pluginFile() const { return root.settingsFolder().getChildFile ("Tarsel2.mvs"); }
    juce::File globalFile() const { return root.settingsFolder().getChildFile ("Morvane.mvs"); }
};
} // namespace

TEST_F (SettingsStoreTest, FirstUseCreatesTheFoldersAndAnEmptyFile)
{
    // The store has to build the tree from nothing, so the maker's folder must not be there yet.
    ASSERT_FALSE (root.maker().exists());

    SettingsStore store (ProductInfo::productName, ProductInfo::companyName);
    EXPECT_EQ (store.getSettingsFolder(), root.settingsFolder().getFullPathName());
    EXPECT_TRUE (root.settingsFolder().isDirectory());

    // A whole number asked for without a default reads as 2 when its key is missing. The test of
    // damaged files relies on the same value.
    EXPECT_EQ (store.getPluginInt ("Anything"), 2);
    EXPECT_TRUE (store.getPluginBool ("Missing", true));
    EXPECT_DOUBLE_EQ (store.getPluginDouble ("Missing", 0.75), 0.75);
    EXPECT_FALSE (store.getGlobalBool ("MV-LHMouse", false));
    EXPECT_TRUE (pluginFile().existsAsFile());
    EXPECT_TRUE (globalFile().existsAsFile());
    // Reading creates the file but writes nothing into it; content comes with a save.
    EXPECT_EQ (pluginFile().getSize(), 0);

    EXPECT_EQ (store.getPluginSettingsFile(), pluginFile().getFullPathName());
    EXPECT_EQ (store.getNotificationCacheFile(), root.maker().getChildFile ("Temp/News/Tarsel2.mvn").getFullPathName());
    EXPECT_TRUE (root.maker().getChildFile ("Temp/News").isDirectory());
    EXPECT_EQ (store.getPresetsFolder(), root.presetsFolder().getFullPathName());
    EXPECT_TRUE (root.presetsFolder().isDirectory());
}

TEST_F (SettingsStoreTest, SavesSortedAttributesInTheHouseTextForm)
{
    ASSERT_TRUE (root.settingsFolder().createDirectory());
    // The attributes are out of order on purpose, b, A, c, and loading has to sort them to A, b,
    // c. The unfamiliar root name is kept, both in memory and in the saved text.
    ASSERT_TRUE (pluginFile().replaceWithText ("<Foreign_ROOT b=\"2\" A=\"1\" c=\"3\"/>"));

    SettingsStore store (ProductInfo::productName, ProductInfo::companyName);
    auto* element = store.loadPlugin();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "Foreign_ROOT");
    ASSERT_EQ (element->getNumAttributes(), 3);
    EXPECT_EQ (element->getAttributeName (0), "A");
    EXPECT_EQ (element->getAttributeName (1), "b");
    EXPECT_EQ (element->getAttributeName (2), "c");

    // Keys set later follow in the order first set; enough of them to wrap.
    store.setPluginInt ("Switch", 1);
    store.setPluginDouble ("Scale", 1.25);
    for (int i = 0; i < 8; ++i)
        store.setPluginInt ("LongerKeyNumber" + juce::String (i), i);
    ASSERT_TRUE (store.savePlugin());

    const auto text = pluginFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_FALSE (text.contains ("<!DOCTYPE"));
    EXPECT_LT (text.indexOf ("A=\"1\""), text.indexOf ("b=\"2\""));
    EXPECT_LT (text.indexOf ("c=\"3\""), text.indexOf ("Switch=\"1\""));
    EXPECT_LT (text.indexOf ("Switch=\"1\""), text.indexOf ("Scale=\"1.25\""));
    EXPECT_TRUE (text.contains ("<Foreign_ROOT"));

    // Splitting at \n leaves the \r at the end of each piece, which is how a bare line end is
    // found.
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});
    lines.removeEmptyStrings();
    // The declaration and an unwrapped element would make two lines, so more than three means that
    // the attributes were wrapped.
    EXPECT_GT (lines.size(), 3);
    for (const auto& line : lines)
    {
        EXPECT_TRUE (line.endsWith ("\r")) << "bare \\n line end: " << line;
        // The 30 extra columns leave room for an attribute that runs past column 60; the longest
        // added here, LongerKeyNumber0="0", takes 20.
        EXPECT_LE (line.trimEnd().length(), 60 + 30) << line; // wrapped near 60 columns
    }

    // A second store has to get the values from the file, not from the first one's memory.
    SettingsStore other (ProductInfo::productName, ProductInfo::companyName);
    EXPECT_TRUE (other.getPluginBool ("Switch", false));
    EXPECT_DOUBLE_EQ (other.getPluginDouble ("Scale", 0.0), 1.25);
}

TEST_F (SettingsStoreTest, DamagedOrHostileFilesGiveDefaults)
{
    // The name of one a stands for 20 characters, and each longer name for ten of the one before.
    // The name of nine a's, used in WindowSize, would thus grow to 20 times 10 to the 8th, or
    // 2,000,000,000 characters.
    juce::String bomb = "<!DOCTYPE T [<!ENTITY a \"xxxxxxxxxxxxxxxxxxxx\">";
    for (int i = 1; i < 9; ++i)
        bomb << "<!ENTITY " << juce::String::repeatedString ("a", i + 1) << " \""
             << juce::String::repeatedString ("&" + juce::String::repeatedString ("a", i) + ";", 10) << "\">";
    bomb << "]><Tarsel2_GLOBAL_SETTINGS WindowSize=\"&aaaaaaaaa;\"/>";

    // Well formed, and too large only because the padding alone has the length of the limit. Its
    // Meter is 1, so the 2 read below shows that the file was refused and not merely cut.
    const juce::String oversized = "<Tarsel2_GLOBAL_SETTINGS Meter=\"1\" Pad=\""
                                   + juce::String::repeatedString ("x", static_cast<int> (wendle::XmlIntake::settingsLimit)) + "\"/>";

    for (const auto& content : { juce::String ("this is not xml"), juce::String ("<unclosed a=\"1\""), bomb, oversized })
    {
        ASSERT_TRUE (root.settingsFolder().createDirectory());
        ASSERT_TRUE (pluginFile().replaceWithText (content));

        SettingsStore store (ProductInfo::productName, ProductInfo::companyName);
        // A refused file does not give null: the store hands out an empty element under its
        // default root name, so callers go on with defaults.
        auto* element = store.loadPlugin();
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getTagName(), "Tarsel2_GLOBAL_SETTINGS");
        EXPECT_EQ (element->getNumAttributes(), 0) << content.substring (0, 40);
        EXPECT_EQ (store.getPluginInt ("Meter"), 2);
    }
}

TEST_F (SettingsStoreTest, BaseFolderLinkedElsewhereCarriesEveryPath)
{
    const auto elsewhere = root.get().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    // The link is made at the maker's folder and points to elsewhere, not the other way round.
    ASSERT_TRUE (elsewhere.createSymbolicLink (root.maker(), true));

    SettingsStore store (ProductInfo::productName, ProductInfo::companyName);
    // The paths have to come back resolved to the link's target. The added slash keeps a sibling
    // whose name merely begins the same from passing.
    for (const auto& path : { store.getSettingsFolder(), store.getTempFolder(), store.getNewsFolder(), store.getPresetsFolder() })
        EXPECT_TRUE (path.startsWith (elsewhere.getFullPathName() + "/")) << path;

    EXPECT_TRUE (elsewhere.getChildFile ("Settings").isDirectory());
}

TEST_F (SettingsStoreTest, FailedSaveReportsFalseAndKeepsThePreviousFile)
{
    SettingsStore store (ProductInfo::productName, ProductInfo::companyName);
    store.setPluginInt ("Keep", 1);
    ASSERT_TRUE (store.savePlugin());
    const auto before = pluginFile().loadFileAsString();

    // The hundred and one new keys make the next text far longer than the 64 bytes allowed below,
    // so the save fails while writing.
    store.setPluginDouble ("Padding", 0.5);
    for (int i = 0; i < 100; ++i)
        store.setPluginInt ("Key" + juce::String (i), i);

    {
        // The block ends the limit before the file is read back and checked.
        const testsupport::ScopedFileSizeLimit limit (64);
        EXPECT_FALSE (store.savePlugin());
    }

    EXPECT_EQ (pluginFile().loadFileAsString(), before);
    // The one file is the plugin's own. A global setting read in this test would create
    // Morvane.mvs as well and upset the count.
    EXPECT_EQ (root.settingsFolder().getNumberOfChildFiles (juce::File::findFiles), 1) << "temporary file left behind";
}
