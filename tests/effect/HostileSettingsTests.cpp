// The two settings files as an untidy or hostile disk presents them: a FIFO,
// a link to one, a folder, a file over the cap or one the user may not read
// stands where a settings file belongs. Loading never blocks, the file is never
// written over, and what the session sets stays in memory. A link is written
// through, and a maker-wide file full of other products' keys keeps them all.
// The roots start empty: no processor here asks for news (a FIFO stands in the
// news cache's place where one is made).

#include "effect/Tarsel2.h"
#include "framework/SettingsStore.h"
#include "framework/XmlIntake.h"
#include "support/DocumentsRoot.h"
#include "support/HostileFiles.h"
#include "ProductInfo.h"

#include <gtest/gtest.h>

using testsupport::Hostile;
using wendle::SettingsStore;

namespace
{
struct SettingsFile
{
    const char* name;
    bool makerWide;
};

constexpr SettingsFile settingsFiles[] { { "Tarsel2.mvs", false }, { "Morvane.mvs", true } };

/** Sets a value, saves, and reads the value back in this session. True when
    the save was refused and the value kept. */
bool saveIsRefusedAndTheValueKept (bool makerWide)
{
    SettingsStore store (ProductInfo::productName, ProductInfo::companyName);

    if (makerWide)
    {
        if (store.getGlobalBool ("MV-LHMouse", false))
            return false;

        store.setGlobalInt ("MV-LHMouse", 1);
        const bool saved = store.saveGlobal();
        store.loadGlobal();
        return ! saved && store.getGlobalBool ("MV-LHMouse", false);
    }

    if (store.getPluginInt ("Meter") != 2)
        return false;

    store.setPluginInt ("Meter", 1);
    const bool saved = store.savePlugin();
    store.loadPlugin();
    return ! saved && store.getPluginInt ("Meter") == 1;
}
} // namespace

TEST (HostileSettingsThreads, AFileThatCannotBeReadIsNeverWrittenOver)
{
    const std::string overCap (wendle::XmlIntake::settingsLimit + 1024, 'x');

    for (const auto& settings : settingsFiles)
    {
        for (const auto kind : { Hostile::fifo, Hostile::linkToFifo, Hostile::folder, Hostile::oversized, Hostile::unreadable })
        {
            testsupport::ScopedDocumentsRoot root (testsupport::ScopedDocumentsRoot::empty);
            const auto file = root.settingsFolder().getChildFile (settings.name);
            ASSERT_TRUE (testsupport::plant (kind, file, "<X a=\"" + overCap + "\"/>"));
            const auto before = testsupport::fingerprintOf (file);
            const auto what = juce::String (settings.name) + " as " + nameOf (kind);

            if (kind == Hostile::unreadable)
            {
                // The folders are the other user's to write in, so only the
                // rule can keep the file.
                for (const auto& folder : { root.get(), root.maker(), root.settingsFolder() })
                    ::chmod (folder.getFullPathName().toRawUTF8(), 0777);

                EXPECT_TRUE (testsupport::asUnprivilegedUser ([&] { return saveIsRefusedAndTheValueKept (settings.makerWide); }))
                    << what;
            }
            else
            {
                bool kept = false;
                EXPECT_TRUE (testsupport::endsWithin (3000, root.get(), [&] { kept = saveIsRefusedAndTheValueKept (settings.makerWide); }))
                    << what << ": blocked";
                EXPECT_TRUE (kept) << what;
            }

            EXPECT_EQ (testsupport::fingerprintOf (file), before) << what;
        }
    }
}

TEST (HostileSettingsThreads, AProcessorOnFifosIsBuiltAtOnceAndSavesNothing)
{
    testsupport::ScopedDocumentsRoot root (testsupport::ScopedDocumentsRoot::empty);
    const auto plugin = root.settingsFolder().getChildFile ("Tarsel2.mvs");
    const auto makerWide = root.settingsFolder().getChildFile ("Morvane.mvs");
    const auto cache = root.maker().getChildFile ("Temp/News/Tarsel2.mvn");

    ASSERT_TRUE (testsupport::plant (Hostile::fifo, plugin));
    ASSERT_TRUE (testsupport::plant (Hostile::linkToFifo, makerWide));
    ASSERT_TRUE (testsupport::plant (Hostile::fifo, cache));
    std::vector<std::string> before;

    for (const auto& file : { plugin, makerWide, cache })
        before.push_back (testsupport::fingerprintOf (file));

    // A host's scan builds an instance, asks for its news and deletes it.
    EXPECT_TRUE (testsupport::endsWithin (5000, root.get(), [] {
        Tarsel2 processor;
        processor.startNewsCheck();
        EXPECT_FALSE (processor.savePluginSettings());
    }));

    size_t i = 0;

    for (const auto& file : { plugin, makerWide, cache })
        EXPECT_EQ (testsupport::fingerprintOf (file), before[i++]) << file.getFileName() << " is as it was";
}

TEST (HostileSettings, ALinkedFileIsWrittenThroughItsLink)
{
    for (const auto& settings : settingsFiles)
    {
        testsupport::ScopedDocumentsRoot root (testsupport::ScopedDocumentsRoot::empty);
        const auto elsewhere = root.get().getChildFile ("synced").getChildFile (settings.name);
        ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
        ASSERT_TRUE (elsewhere.replaceWithText ("<Kept Other=\"7\"/>"));
        ASSERT_TRUE (root.settingsFolder().createDirectory());
        const auto link = root.settingsFolder().getChildFile (settings.name);
        ASSERT_TRUE (elsewhere.createSymbolicLink (link, false));

        SettingsStore store (ProductInfo::productName, ProductInfo::companyName);

        if (settings.makerWide)
        {
            store.setGlobalInt ("MV-pn1", 0);
            EXPECT_TRUE (store.saveGlobal());
        }
        else
        {
            store.setPluginInt ("Meter", 1);
            EXPECT_TRUE (store.savePlugin());
        }

        EXPECT_TRUE (link.isSymbolicLink()) << settings.name;
        EXPECT_EQ (link.getLinkedTarget(), elsewhere) << settings.name;
        const auto written = juce::parseXML (elsewhere);
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getIntAttribute ("Other"), 7) << settings.name;
        EXPECT_EQ (written->getIntAttribute (settings.makerWide ? "MV-pn1" : "Meter", -1), settings.makerWide ? 0 : 1);
    }
}

TEST (HostileSettings, AMakerWideFileOfManyProductsKeepsEveryKeyThroughAToggle)
{
    testsupport::ScopedDocumentsRoot root (testsupport::ScopedDocumentsRoot::empty);
    juce::String text ("<MORVANE_GLOBAL_SETTINGS");

    for (int product = 0; product < 100; ++product)
        for (int key = 0; key < 40; ++key)
            text << " Product" << product << "-Option" << key << "=\"" << (product * key) << "\"";

    text << "/>";
    ASSERT_GT (text.getNumBytesAsUTF8(), size_t (64 * 1024));
    ASSERT_TRUE (root.settingsFolder().createDirectory());
    const auto file = root.settingsFolder().getChildFile ("Morvane.mvs");
    ASSERT_TRUE (file.replaceWithText (text));

    SettingsStore store (ProductInfo::productName, ProductInfo::companyName);
    store.loadGlobal();
    store.setGlobalInt ("MV-LHMouse", 1);
    ASSERT_TRUE (store.saveGlobal());

    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getNumAttributes(), 4001);
    EXPECT_EQ (written->getIntAttribute ("Product99-Option39"), 99 * 39);
    EXPECT_TRUE (written->getBoolAttribute ("MV-LHMouse"));
}

TEST (HostileSettings, AFileThatIsNotXmlIsStillReplacedByTheNextSave)
{
    testsupport::ScopedDocumentsRoot root (testsupport::ScopedDocumentsRoot::empty);
    ASSERT_TRUE (root.settingsFolder().createDirectory());
    const auto file = root.settingsFolder().getChildFile ("Tarsel2.mvs");
    ASSERT_TRUE (file.replaceWithText ("this is not xml"));

    SettingsStore store (ProductInfo::productName, ProductInfo::companyName);
    store.setPluginInt ("Meter", 1);
    EXPECT_TRUE (store.savePlugin());

    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getIntAttribute ("Meter"), 1);
}
