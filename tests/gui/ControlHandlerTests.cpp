// What the panel's widgets do, through a real processor and its editor: the
// knock on the case, parameter changes and their gestures, the oversampling
// button, the locks, the randomizer, a preset chosen in the box, the news,
// the links menu, the options menu's requests and the preset dialogs.

#include "editor/OptionsMenu.h"
#include "editor/Tarsel2Editor.h"
#include "editor/Tarsel2PluginWindow.h"
#include "effect/Tarsel2.h"
#include "platform/DialogPort.h"
#include "platform/ExternalOpener.h"
#include "support/DocumentsRoot.h"
#include "support/GestureRecorder.h"
#include "support/GuiHarness.h"
#include "ui/KnobPopups.h"
#include "ui/MenuPort.h"

#include <ProductInfo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace testsupport;
using Kind = wendle::DialogPort::Request::Kind;

namespace
{
class ControlHandlers : public testing::Test
{
public:
    ScopedDocumentsRoot root;
    wendle::RecordingMenuPort menus;
    wendle::MenuPort::ScopedOverride menuOverride { menus };
    wendle::RecordingExternalOpener opener;
    wendle::ExternalOpener::ScopedOverride openerOverride { opener };
    wendle::ScriptedDialogPort dialogs;
    wendle::DialogPort::ScopedOverride dialogOverride { dialogs };

    std::unique_ptr<Tarsel2> processor = std::make_unique<Tarsel2>();
    std::unique_ptr<Tarsel2Editor> editor;

    void SetUp() override { open(); }
    void TearDown() override { close(); }

    void open()
    {
        editor.reset (dynamic_cast<Tarsel2Editor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        ASSERT_NE (editor->getWindow(), nullptr);
    }

    void close()
    {
        if (editor == nullptr)
            return;

        processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    Tarsel2PluginWindow& panel() const { return *editor->getWindow(); }
    const tarsel2params::Pointers& params() const { return processor->getParams(); }

    juce::File makerSettings() const { return root.settingsFolder().getChildFile ("Morvane.mvs"); }
    juce::File newsCache() const { return root.maker().getChildFile ("Temp/News/Tarsel2.mvn"); }

    void prepare (int blockSize = 512)
    {
        processor->prepareToPlay (44100.0, blockSize);
        processBlock (blockSize);
    }

    /** One block of a 440 Hz sine at half scale through the processor; the output's RMS. */
    float processBlock (int numSamples, int skip = 0)
    {
        juce::AudioBuffer<float> block (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) (sampleClock + i) / 44100.0f);
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }

        sampleClock += numSamples;
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
        return block.getRMSLevel (0, skip, numSamples - skip);
    }

    juce::int64 sampleClock = 0;
};
} // namespace

//==============================================================================
TEST_F (ControlHandlers, ClicksAtTheEdgeKnockOnTheCase)
{
    auto& p = *processor;

    struct Case { float x, y; bool knocks; };
    const Case cases[] {
        { 25, 315, true }, { 975, 315, true }, { 26, 315, false }, { 974, 315, false },
        { 500, 25, true }, { 500, 605, true }, { 500, 26, false }, { 500, 604, false },
        { 0, 0, true }, { 999, 629, true }, { 500, 315, false },
    };

    for (const auto& c : cases)
    {
        p.tolexTrigger = false;
        p.tolexPosition = 123.0;
        const int before = p.tolexSampleIndex;
        click (panel(), { c.x, c.y });

        EXPECT_EQ (p.tolexTrigger.load(), c.knocks) << c.x << ", " << c.y;
        EXPECT_EQ (p.tolexSampleIndex.load(), c.knocks ? (before + 1) % 6 : before) << c.x << ", " << c.y;
        EXPECT_EQ (p.tolexPosition.load(), c.knocks ? 0.0 : 123.0) << c.x << ", " << c.y;
    }

    // seven knocks from sample 0 play the next one each time, at a speed a little off
    p.tolexSampleIndex = 0;
    juce::StringArray played;
    std::set<double> variations;

    for (int i = 0; i < 7; ++i)
    {
        p.tolexTrigger = false;
        click (panel(), { 10, 300 });
        ASSERT_TRUE (p.tolexTrigger.load());
        played.add (juce::String (p.tolexSampleIndex.load()));
        const double v = p.tolexVariation;
        EXPECT_GE (v, 0.0);
        EXPECT_LT (v, 0.5);
        variations.insert (v);
    }

    EXPECT_EQ (played.joinIntoString (","), "1,2,3,4,5,0,1");
    EXPECT_GT (variations.size(), 1u);

    // with the sound switched off a knock changes nothing
    p.tolexSound = false;
    p.tolexTrigger = false;
    p.tolexVariation = 0.25;
    click (panel(), { 10, 300 });
    EXPECT_FALSE (p.tolexTrigger.load());
    EXPECT_EQ (p.tolexSampleIndex.load(), 1);
    EXPECT_EQ (p.tolexVariation.load(), 0.25);
    EXPECT_EQ (p.tolexPosition.load(), 0.0);
}

TEST_F (ControlHandlers, ModeChoicesAndSwitchValuesReachTheHostInAGesture)
{
    GestureRecorder mode (*params().Mode);

    for (int n = 0; n < 12; ++n)
    {
        mode.clear();
        panel().selectModeChoice (n);
        EXPECT_EQ (params().Mode->getIndex(), n);
        EXPECT_EQ (mode.getEvents().size(), 3u) << mode.describe();
        EXPECT_TRUE (mode.everyChangeIsInAGesture()) << mode.describe();
    }

    // a click that sets the value the parameter has is still a gesture for the host
    params().ReverbType->setValueNotifyingHost (1.0f);
    GestureRecorder reverbType (*params().ReverbType);
    panel().setParameterWithGesture (params().ReverbType, 1.0f);
    EXPECT_EQ (reverbType.describe(), "begin 1.00 end");
}

TEST_F (ControlHandlers, TheOversamplingButtonComesBackAtTheFactorLastUsed)
{
    prepare();
    GestureRecorder oversample (*params().Oversample);

    auto pressAndPlay = [this]
    {
        panel().toggleOversampling();
        const auto text = params().Oversample->getCurrentValueAsText();
        processBlock (512);
        return text;
    };

    // never oversampled before: the button offers 8X
    ASSERT_EQ (params().Oversample->getIndex(), 0);
    EXPECT_EQ (pressAndPlay(), "8X");
    EXPECT_EQ (processor->getOversamplingFactor(), 8);
    EXPECT_EQ (pressAndPlay(), "OFF");

    // 4X chosen in the box, then switched off and on with the button
    panel().setParameterWithGesture (params().Oversample, params().Oversample->convertTo0to1 (2.0f));
    processBlock (512);
    EXPECT_EQ (pressAndPlay(), "OFF");
    EXPECT_EQ (processor->getOversamplingFactor(), 1);
    EXPECT_EQ (pressAndPlay(), "4X");
    EXPECT_EQ (processor->getOversamplingFactor(), 4);

    EXPECT_TRUE (oversample.everyChangeIsInAGesture()) << oversample.describe();
}

TEST_F (ControlHandlers, APresetChosenInTheBoxSoundsFromTheNextBlock)
{
    // "Hushed" turns the output all the way down; "Open" is the state as it is.
    const auto openPreset = root.presetsFolder().getChildFile ("Open.mvp");
    const auto hushed = root.presetsFolder().getChildFile ("Hushed.mvp");
    ASSERT_TRUE (processor->savePresetFile (openPreset).wasOk());
    const float output = params().OutputVolume->getValue();
    params().OutputVolume->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (processor->savePresetFile (hushed).wasOk());
    params().OutputVolume->setValueNotifyingHost (output);

    auto& box = panel().presetBox;
    box.rebuildPresetList (false);
    box.addChangeListener (&panel());
    ASSERT_EQ (box.getNumPresets(), 2);

    prepare (1024);
    for (int i = 0; i < 20; ++i)
        processBlock (1024);

    const float before = processBlock (1024);
    ASSERT_GT (before, 0.05f);

    // the box lists "Hushed" first
    box.menuItemChosen (1);
    ASSERT_TRUE (pumpUntil ([this] { return params().OutputVolume->getValue() == 0.0f; }));
    EXPECT_EQ (processor->getCurrentPreset(), hushed.getFullPathName());
    EXPECT_LT (processBlock (1024, 512), before * 0.01f);

    box.menuItemChosen (2);
    ASSERT_TRUE (pumpUntil ([&] { return params().OutputVolume->getValue() == output; }));
    EXPECT_GT (processBlock (1024, 512), before * 0.5f);
}

//==============================================================================
TEST_F (ControlHandlers, TheNewsAreListedAndTheBadgeClearedOnceSeen)
{
    // a fresh cache with a newer version, read as the editor opens
    close();
    ASSERT_TRUE (newsCache().getParentDirectory().createDirectory());
    ASSERT_TRUE (newsCache().replaceWithText ("<PLUGIN_NEWS_UPDATE version=\"2.3.0\" tag=\"update notify\"/>"));
    processor = std::make_unique<Tarsel2>();
    open();
    auto& news = processor->getNotifications();
    ASSERT_TRUE (news.waitForCheckToEnd (5000));
    ASSERT_TRUE (news.hasNewNotifications());

    auto& window = panel().notificationWindow;
    auto& badge = panel().notificationBadge;
    badge.count = 1;

    panel().showNotifications();
    ASSERT_EQ (window.getNumEntries(), 1);
    const auto* entry = window.getList().getEntry (0);
    EXPECT_TRUE (entry->getText().getText().contains ("New Version Available: v.2.3.0"));
    EXPECT_EQ (entry->getIcon(), wendle::NotificationEntry::Icon::download);
    EXPECT_EQ (entry->getLink(), ProductInfo::accountLink);
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (badge.count, 0);
    EXPECT_EQ (badge.getWidth(), 11);
    EXPECT_EQ (badge.getHeight(), 16);
    EXPECT_FALSE (news.hasNewNotifications());

    // the switch turned off meanwhile: one entry says so, and nothing counts as seen
    badge.count = 1;
    ASSERT_TRUE (makerSettings().replaceWithText ("<MORVANE_GLOBAL_SETTINGS MV-pn1=\"0\"/>"));
    panel().showNotifications();
    ASSERT_EQ (window.getNumEntries(), 1);
    EXPECT_TRUE (window.getList().getEntry (0)->getText().getText().contains ("Notifications disabled"));
    EXPECT_FALSE (window.getList().getEntry (0)->hasLink());
    EXPECT_EQ (badge.count, 1);
}

TEST_F (ControlHandlers, WithoutNewsAPlaceholderIsListed)
{
    ASSERT_TRUE (processor->getNotifications().waitForCheckToEnd (5000));
    ASSERT_EQ (processor->getNotifications().getNumNotifications(), 0);

    panel().showNotifications();
    auto& window = panel().notificationWindow;
    ASSERT_EQ (window.getNumEntries(), 1);
    const auto* entry = window.getList().getEntry (0);
    EXPECT_TRUE (entry->getText().getText().contains ("No news today"));
    EXPECT_FALSE (entry->hasLink());
    EXPECT_EQ (entry->getIcon(), wendle::NotificationEntry::Icon::face);
    EXPECT_TRUE (opener.calls.empty());
}

TEST_F (ControlHandlers, TheLinksMenuOpensEachAddressThroughTheCheckedOpener)
{
    panel().buildLinksMenu();
    panel().showLinksMenu();
    ASSERT_EQ (menus.requests.size(), 1u);
    const auto& request = menus.requests[0];
    EXPECT_EQ (request.options.getTargetComponent(), &panel().linksButton);
    EXPECT_EQ (request.options.getStandardItemHeight(), 24);

    EXPECT_EQ (describeMenu (request.menu),
               "www.morvane.com\n"
               "-----\n"
               "Join our Discord server\n"
               "Follow us on Instagram\n"
               "Follow us on Bluesky\n"
               "Follow us on Facebook\n"
               "Watch us on Youtube");

    std::set<juce::String> addresses;

    for (const auto& row : menuRows (request.menu))
    {
        if (row.isSeparator)
            continue;

        EXPECT_TRUE (row.hasIcon) << row.text;
        const auto calls = opener.calls.size();
        ASSERT_TRUE (invokeMenuItem (request.menu, row.text)) << row.text;
        ASSERT_EQ (opener.calls.size(), calls + 1) << row.text << ": the opener takes it, and only it";
        EXPECT_EQ (opener.calls.back().kind, wendle::ExternalOpener::Kind::webLink);
        EXPECT_TRUE (opener.calls.back().argument.startsWith (ProductInfo::makerSite)) << opener.calls.back().argument;
        addresses.insert (opener.calls.back().argument);
    }

    EXPECT_EQ (addresses.size(), 6u);
    EXPECT_EQ (opener.calls.front().argument, ProductInfo::makerSite);

    // building the menu again after a rebuild gives the same six, not twelve
    panel().buildLinksMenu();
    EXPECT_EQ (menuRows (panel().linksMenu).size(), 7u);
}

//==============================================================================
TEST_F (ControlHandlers, TheOptionsMenuActsOnThisEditor)
{
    editor->setTopLeftPosition (30, 40);
    panel().showOptionsMenu();
    ASSERT_EQ (menus.requests.size(), 1u);
    EXPECT_EQ (menus.requests[0].options.getTargetComponent(), &panel().optionsButton);

    ASSERT_TRUE (invokeMenuItem (menus.requests[0].menu, "Window Size/125%"));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, 1250, 787));
    EXPECT_FLOAT_EQ (panel().getTransform().mat00, 1.25f);

    // a maker-wide switch, toggled twice from fresh menus, read back from the file
    for (const auto* expected : { "0", "1" })
    {
        ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (panel()), "Notifications"));
        const auto xml = juce::parseXML (makerSettings());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute (optionsmenu::notificationsKey), expected);
    }

    ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (panel()), "About"));
    EXPECT_TRUE (panel().aboutWindow.isVisible());

    ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (panel()), "Import Older Presets..."));
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].kind, Kind::chooseFolder);
    EXPECT_EQ (dialogs.requests[0].file, root.presetsFolder());

    // the web page goes through the checked opener too
    ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (panel()), "Visit Website"));
    ASSERT_EQ (opener.calls.size(), 1u);
    EXPECT_EQ (opener.calls[0].argument, ProductInfo::productPage);
}

TEST_F (ControlHandlers, SaveAndDeleteGoThroughTheDialogs)
{
    panel().savePresetDialog();
    ASSERT_EQ (dialogs.getNumOpenRequests(), 1);
    EXPECT_EQ (dialogs.requests[0].kind, Kind::saveFile);
    const auto saved = root.presetsFolder().getChildFile ("Slapback.mvp");
    ASSERT_TRUE (dialogs.answerOpenRequest ({ root.presetsFolder().getChildFile ("Slapback"), true }));
    pump (20);
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (panel().presetBox.getShownText(), "Slapback");
    EXPECT_EQ (processor->getCurrentPreset(), saved.getFullPathName());

    // "Cancel" keeps it, "OK" deletes it
    for (const bool ok : { false, true })
    {
        panel().confirmDeletePreset();
        ASSERT_EQ (dialogs.getNumOpenRequests(), 1);
        EXPECT_EQ (dialogs.requests.back().kind, Kind::okCancel);
        EXPECT_TRUE (dialogs.requests.back().message.contains ("Slapback"));
        ASSERT_TRUE (dialogs.answerOpenRequest ({ {}, ok }));
        pump (20);
        EXPECT_EQ (saved.existsAsFile(), ! ok);
    }
}

TEST_F (ControlHandlers, TheDeleteQuestionOutlivesTheEditor)
{
    panel().savePresetDialog();
    const auto saved = root.presetsFolder().getChildFile ("Slapback.mvp");
    ASSERT_TRUE (dialogs.answerOpenRequest ({ saved, true }));
    pump (20);
    ASSERT_TRUE (saved.existsAsFile());

    // the host closes the editor while the question is open, then the user says "OK"
    panel().confirmDeletePreset();
    ASSERT_EQ (dialogs.getNumOpenRequests(), 1);
    close();
    ASSERT_TRUE (dialogs.answerOpenRequest ({ {}, true }));
    pump (1200);
    EXPECT_TRUE (saved.existsAsFile());

    // and a new editor asks again
    open();
    panel().presetBox.selectPreset (saved.getFullPathName(), false, true);
    panel().confirmDeletePreset();
    ASSERT_TRUE (dialogs.answerOpenRequest ({ {}, true }));
    pump (20);
    EXPECT_FALSE (saved.existsAsFile());
}
