// The preset box on a real presets tree under the test root: the menu read as
// data (order, ids, names, empty and linked folders), a click that shows it
// through the menu port, stepping, selection by path without an announcement,
// an empty presets folder, "Open presets folder" through the opener, and the
// box as drawn.

#include "platform/ExternalOpener.h"
#include "support/DocumentsRoot.h"
#include "support/GuiHarness.h"
#include "ui/ComboboxSubmenu.h"
#include "ui/MenuPort.h"
#include "ui/WendleLookAndFeel.h"

#include <gtest/gtest.h>

#include <unistd.h>

using wendle::ComboboxSubmenu;
using namespace testsupport;

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class PresetBox : public testing::Test
{
protected:
    ScopedDocumentsRoot root;
    ComboboxSubmenu box { "Tarsel 2", "Morvane" };
    ChangeCounter changes;

    PresetBox() { box.addChangeListener (&changes); }
    ~PresetBox() override { box.removeChangeListener (&changes); }

    juce::File presets() const { return root.presetsFolder(); }

    juce::File add (const juce::String& relativePath)
    {
        const auto file = presets().getChildFile (relativePath);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tarsel2_SETTINGS/>\r\n"));
        return file;
    }

    void link (const juce::String& relativePath, const char* target)
    {
        ASSERT_EQ (::symlink (target, presets().getChildFile (relativePath).getFullPathName().toRawUTF8()), 0);
    }

    /** The change messages sent so far, delivered now. */
    int announced()
    {
        box.dispatchPendingMessages();
        return changes.count;
    }

    /** The Init tree: sub-folders, an empty one, and top-level names that sort
        only naturally and without letter case. */
    void addTree()
    {
        for (const auto* path : { "Imported Presets/one.mvp", "Live/Deep/a.mvp", "Live/b.mvp", "x 2.mvp", "X 10.mvp",
                                  "y.mvp", "Take 2.final.mvp", "Init.mvp" })
            add (path);

        presets().getChildFile ("Live/readme.txt").replaceWithText ("not a preset");
        presets().getChildFile ("noext").replaceWithText ("not a preset");
        ASSERT_TRUE (presets().getChildFile ("Zero").createDirectory());
    }
};
} // namespace

TEST_F (PresetBox, MenuListsSubFoldersFirstInNaturalOrderWithIdsDepthFirst)
{
    addTree();
    box.rebuildPresetList (false);

    EXPECT_EQ (describeMenu (box.getMenu(), true),
               "Imported Presets >\n"
               "  one #1\n"
               "Live >\n"
               "  Deep >\n"
               "    a #2\n"
               "  b #3\n"
               "Zero >\n"
               "Init #4\n"
               "Take 2.final #5\n"
               "x 2 #6\n"
               "X 10 #7\n"
               "y #8\n"
               "-----\n"
               "Open presets folder #99999");

    // Each id stands for its file's full path.
    const char* expected[] = { "Imported Presets/one.mvp", "Live/Deep/a.mvp", "Live/b.mvp", "Init.mvp",
                               "Take 2.final.mvp", "x 2.mvp", "X 10.mvp", "y.mvp" };
    ASSERT_EQ (box.getNumPresets(), 8);

    for (int id = 1; id <= 8; ++id)
    {
        box.selectIndex (id);
        EXPECT_EQ (box.getCurrentPresetName(), presets().getChildFile (expected[id - 1]).getFullPathName()) << id;
    }
}

TEST_F (PresetBox, NamesAndOrderComeFromTheLastPartOfThePath)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    // clang-format off
    const Case names[] = {
        { "/p/Take 2.final.mvp", "Take 2.final" },
        { "C:\\Presets\\Dub\\Long Spring.mvp", "Long Spring" },
        { "/p.d/Dub", "Dub" },          // the dot before the last separator does not count
        { "C:\\p.d\\Dub", "Dub" },
        { "/p/.mvp", ".mvp" },          // nor a dot that starts the name
        { "Init", "Init" },
        { "", "" },
    };
    // clang-format on

    for (const auto& c : names)
        EXPECT_EQ (wendle::presetItemName (c.path), c.name) << c.path;

    EXPECT_LT (ComboboxSubmenu::comparePresetPaths ("/p/x 2.mvp", "/a/X 10.mvp"), 0);
    EXPECT_GT (ComboboxSubmenu::comparePresetPaths ("/a/Zed", "C:\\z\\alpha"), 0);
    EXPECT_EQ (ComboboxSubmenu::comparePresetPaths ("/a/Dub", "/b/dub"), 0);

    EXPECT_EQ (wendle::normalisePresetPath ("C:\\Presets\\Dub\\a.mvp"), "C:/Presets/Dub/a.mvp");
}

TEST_F (PresetBox, PreviousAndNextWrapAroundAndAnnounceEachStep)
{
    const auto first = add ("a.mvp");
    add ("b.mvp");
    const auto last = add ("c.mvp");

    box.selectPreset (first.getFullPathName(), false, false);
    ASSERT_EQ (box.getCurrentIndex(), 1);
    EXPECT_EQ (announced(), 0);

    box.selectPrevious();
    EXPECT_EQ (box.getCurrentIndex(), 3);
    EXPECT_EQ (box.getCurrentPresetName(), last.getFullPathName());
    EXPECT_EQ (box.getShownText(), "c");
    EXPECT_EQ (announced(), 1);

    // One announcement a step (messages waiting together arrive as one).
    struct Step
    {
        bool next;
        int index;
        const char* shown;
    };
    const Step steps[] = { { true, 1, "a" }, { true, 2, "b" }, { true, 3, "c" }, { true, 1, "a" }, { false, 3, "c" }, { false, 2, "b" } };

    for (const auto& step : steps)
    {
        const auto before = announced();
        step.next ? box.selectNext() : box.selectPrevious();
        EXPECT_EQ (box.getCurrentIndex(), step.index);
        EXPECT_EQ (box.getShownText(), step.shown);
        EXPECT_EQ (announced(), before + 1);
    }

    // Nothing current (a preset from elsewhere): next starts at the first.
    box.selectPreset ("/nowhere/else.mvp", false, false);
    ASSERT_EQ (box.getCurrentIndex(), 0);
    box.selectNext();
    EXPECT_EQ (box.getCurrentIndex(), 1);
}

TEST_F (PresetBox, SelectPresetShowsThePresetWithoutAnnouncingIt)
{
    addTree();
    const auto b = presets().getChildFile ("Live/b.mvp").getFullPathName();

    // The first call builds the list, so the preset is found at once.
    box.selectPreset (b, false, false);
    EXPECT_EQ (box.getCurrentIndex(), 3);
    EXPECT_EQ (box.getShownText(), "b");

    // A path stored with the other separator selects the same item.
    box.selectPreset ({}, false, false);
    box.selectPreset (b.replaceCharacter ('/', '\\'), false, false);
    EXPECT_EQ (box.getCurrentIndex(), 3);
    box.selectPreset (b.replaceCharacter ('\\', '/'), false, false);
    EXPECT_EQ (box.getCurrentIndex(), 3);

    // "Init" is the presets folder's own Init.mvp, not whatever has id 1.
    box.selectPreset ("Init", false, false);
    EXPECT_EQ (box.getShownText(), "Init");
    EXPECT_EQ (box.getCurrentPresetName(), presets().getChildFile ("Init.mvp").getFullPathName());

    // Text only: shown as it stands, the current item stays.
    box.selectPreset ("Copied from the clipboard", true, false);
    EXPECT_EQ (box.getShownText(), "Copied from the clipboard");
    EXPECT_EQ (box.getCurrentIndex(), 4);

    // A preset that is not there (deleted, or a folder) is shown by name, and
    // nothing is current: Delete must not reach the item shown before.
    box.selectPreset (presets().getChildFile ("Gone.mvp").getFullPathName(), false, false);
    EXPECT_EQ (box.getShownText(), "Gone");
    EXPECT_EQ (box.getCurrentPresetName(), "");
    box.selectPreset (presets().getChildFile ("Live").getFullPathName(), false, false);
    EXPECT_EQ (box.getShownText(), "Live");
    EXPECT_EQ (box.getCurrentIndex(), 0);

    // Without an Init.mvp, "Init" selects nothing.
    ASSERT_TRUE (presets().getChildFile ("Init.mvp").deleteFile());
    box.selectPreset ("Init", false, true);
    EXPECT_EQ (box.getShownText(), "Init");
    EXPECT_EQ (box.getCurrentIndex(), 0);
    EXPECT_EQ (box.getCurrentPresetName(), "");

    EXPECT_EQ (announced(), 0);
}

TEST_F (PresetBox, MenuAnswersChooseAnnounceOrOnlyOpenTheFolder)
{
    addTree();
    wendle::RecordingExternalOpener opener;
    const wendle::ExternalOpener::ScopedOverride installed (opener);

    box.selectPreset (presets().getChildFile ("y.mvp").getFullPathName(), false, false);
    ASSERT_EQ (box.getCurrentIndex(), 8);

    box.menuItemChosen (0);
    box.menuItemChosen (ComboboxSubmenu::openFolderItemId);
    EXPECT_EQ (box.getCurrentIndex(), 8);
    EXPECT_EQ (announced(), 0);
    ASSERT_EQ (opener.calls.size(), 1u);
    EXPECT_EQ (opener.calls[0].kind, wendle::ExternalOpener::Kind::folder);
    EXPECT_EQ (opener.calls[0].argument, presets().getFullPathName());

    box.menuItemChosen (2);
    EXPECT_EQ (box.getCurrentPresetName(), presets().getChildFile ("Live/Deep/a.mvp").getFullPathName());
    EXPECT_EQ (box.getShownText(), "a");
    EXPECT_EQ (announced(), 1);
    EXPECT_EQ (opener.calls.size(), 1u);

    // The tick follows the preset shown, also after a selectPreset that read
    // the list again before it moved the current item.
    box.selectPreset (presets().getChildFile ("x 2.mvp").getFullPathName(), false, true);
    juce::StringArray ticked;

    for (const auto& row : menuRows (box.getMenu()))
        if (row.isTicked)
            ticked.add (row.text);

    EXPECT_EQ (ticked.joinIntoString (","), "x 2");
}

TEST_F (PresetBox, AClickShowsTheMenuThroughThePortAndItsAnswerChooses)
{
    addTree();
    // Before the port, whose recorded menus refer to it until they go.
    wendle::WendleLookAndFeel laf ("Tarsel 2");
    wendle::RecordingMenuPort menus;
    const wendle::MenuPort::ScopedOverride installed (menus);
    box.setLookAndFeel (&laf);
    box.setBounds (0, 0, 236, 24);

    click (box, { 20.0f, 12.0f });
    ASSERT_EQ (menus.requests.size(), 1u);
    const auto& request = menus.requests[0];
    EXPECT_EQ (request.options.getTargetComponent(), &box);
    EXPECT_EQ (request.options.getMinimumWidth(), 236);
    EXPECT_EQ (request.options.getMaximumNumColumns(), 2);
    EXPECT_EQ (request.options.getStandardItemHeight(), 24);
    EXPECT_EQ (request.lookAndFeel, &laf);
    EXPECT_EQ (describeMenu (request.menu, true), describeMenu (box.getMenu(), true));

    // The chosen item is selected and announced; a dismissal changes nothing.
    ASSERT_TRUE (menus.answerOpenRequest (2));
    EXPECT_EQ (box.getCurrentPresetName(), presets().getChildFile ("Live/Deep/a.mvp").getFullPathName());
    EXPECT_EQ (box.getShownText(), "a");
    EXPECT_EQ (announced(), 1);

    click (box, { 20.0f, 12.0f });
    ASSERT_TRUE (menus.answerOpenRequest (0));
    EXPECT_EQ (box.getShownText(), "a");
    EXPECT_EQ (announced(), 1);

    // An answer that comes after the box has gone reaches nothing.
    auto gone = std::make_unique<ComboboxSubmenu> ("Tarsel 2", "Morvane");
    gone->setBounds (0, 0, 236, 24);
    click (*gone, { 20.0f, 12.0f });
    gone.reset();
    EXPECT_TRUE (menus.answerOpenRequest (3));

    box.setLookAndFeel (nullptr);
}

TEST_F (PresetBox, AnEmptyPresetsFolderOffersOnlyToOpenItAndStepsToNoName)
{
    ASSERT_TRUE (presets().createDirectory());
    box.rebuildPresetList (false);
    // The separator before the folder item goes with nothing above it (JUCE
    // drops a separator that would open a menu).
    EXPECT_EQ (describeMenu (box.getMenu(), true), "Open presets folder #" + juce::String (ComboboxSubmenu::openFolderItemId));

    for (const bool next : { true, false })
    {
        const auto before = announced();
        next ? box.selectNext() : box.selectPrevious();
        EXPECT_EQ (box.getShownText(), "") << (next ? "next" : "previous");
        EXPECT_EQ (box.getCurrentPresetName(), "");
        EXPECT_EQ (announced(), before + 1) << (next ? "next" : "previous");
    }
}

TEST_F (PresetBox, LinksBackUpTheTreeEndAndListEveryPresetOnce)
{
    add ("Sub/s.mvp");
    add ("top.mvp");
    link ("Sub/loop", "..");                                                      // back to the presets folder
    link ("zlink", presets().getChildFile ("Sub").getFullPathName().toRawUTF8()); // a second way into Sub

    // Real folders nested deeper than the menu goes.
    juce::String deep;

    for (int level = 1; level <= 10; ++level)
    {
        deep << "d" << level << "/";
        add (deep + "p" + juce::String (level) + ".mvp");
    }

    box.rebuildPresetList (false);
    const auto rows = menuRows (box.getMenu());

    juce::StringArray presetsListed;
    int deepest = 0;

    for (const auto& row : rows)
    {
        if (row.itemId > 0 && row.itemId != ComboboxSubmenu::openFolderItemId)
            presetsListed.add (row.text);

        deepest = juce::jmax (deepest, row.depth);
    }

    EXPECT_EQ (presetsListed.joinIntoString (","), "p8,p7,p6,p5,p4,p3,p2,p1,s,top");
    EXPECT_EQ (deepest, ComboboxSubmenu::maximumFolderDepth);
    EXPECT_EQ (box.getNumPresets(), 10);
}

TEST_F (PresetBox, DelayedRebuildShowsNothingCurrentThenTheNewList)
{
    const auto a = add ("a.mvp");
    box.selectPreset (a.getFullPathName(), false, false);

    // After a delete: nothing is current until the list is read again.
    ASSERT_TRUE (a.deleteFile());
    add ("b.mvp");
    box.rebuildPresetList (true);
    EXPECT_EQ (box.getCurrentIndex(), -1);
    EXPECT_EQ (box.getCurrentPresetName(), "");

    for (const auto& row : menuRows (box.getMenu()))
        EXPECT_FALSE (row.isTicked) << row.text;

    ASSERT_TRUE (pumpUntil ([&] { return describeMenu (box.getMenu()).startsWith ("b\n"); }, 3000));
    EXPECT_EQ (box.getNumPresets(), 1);
    EXPECT_EQ (announced(), 0);
}

TEST_F (PresetBox, DrawsTheNameCentredInLightGrey)
{
    add ("Long Spring.mvp");
    wendle::WendleLookAndFeel lookAndFeel ("Tarsel 2");
    box.setMenuLookAndFeel (&lookAndFeel);
    box.setBounds (0, 0, 202, 25);
    box.selectPreset (presets().getChildFile ("Long Spring.mvp").getFullPathName(), false, false);

    Sheet sheet;

    for (const auto scale : { 0.5f, 1.0f, 2.0f })
    {
        const auto image = render (box, scale);
        sheet.add (juce::String (scale) + "x", image);

        const auto ink = inkBounds (image);
        ASSERT_FALSE (ink.isEmpty()) << scale;
        EXPECT_NEAR (ink.getCentreX(), image.getWidth() / 2, 2.0f * scale + 1.0f) << scale;
        EXPECT_NEAR (ink.getCentreY(), image.getHeight() / 2, 2.0f * scale + 1.0f) << scale;

        // The text is the light grey of the design, nothing else.
        EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 96 && c.getRed() > 190 && isGrey (c, 4); }), 0);
        EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 40 && ! isGrey (c, 12); }), 0);
    }

    keepImage (sheet.render(), "box");
    EXPECT_EQ (box.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // The look-and-feel goes before the box (the processor's outlives every editor).
    box.setMenuLookAndFeel (nullptr);
}
