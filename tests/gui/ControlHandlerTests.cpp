// What the panel's widgets do, through a real processor and its editor: the
// knock on the case, parameter changes and their gestures, the oversampling
// button, the locks, the randomizer, a preset chosen in the box, the news,
// the links menu, the options menu's requests and the preset dialogs.

#include "editor/OptionsMenu.h"
#include "editor/Tarsel2Editor.h"
#include "editor/Tarsel2PluginWindow.h"
#include "effect/Tarsel2.h"
#include "framework/WendleParameterChoice.h"
#include "platform/DialogPort.h"
#include "platform/ExternalOpener.h"
#include "support/DocumentsRoot.h"
#include "support/GestureRecorder.h"
#include "support/GuiHarness.h"
#include "ui/KnobPopups.h"
#include "ui/MenuPort.h"

#include <ProductInfo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <thread>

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
    void TearDown() override
    {
        close();
        // The recorded menus hold the processor's look-and-feel, which goes with it.
        menus.requests.clear();
    }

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

    struct Case
    {
        float x, y;
        bool knocks;
    };
    // clang-format off
    const Case cases[] {
        { 25, 315, true }, { 975, 315, true }, { 26, 315, false }, { 974, 315, false },
        { 500, 25, true }, { 500, 605, true }, { 500, 26, false }, { 500, 604, false },
        { 0, 0, true }, { 0, 629, true }, { 999, 100, true }, { 500, 315, false },
    };
    // clang-format on

    // through the window, as the system delivers them: the panel must be what a
    // click at the edge reaches
    DesktopWindow window (*editor);

    for (const auto& c : cases)
    {
        p.tolexTrigger = false;
        p.tolexPosition = 123.0;
        const int before = p.tolexSampleIndex;
        window.click ({ c.x, c.y });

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

    // with the sound switched off a knock changes nothing, but it still ends a
    // typed entry, a moment later
    p.tolexSound = false;
    p.tolexTrigger = false;
    p.tolexVariation = 0.25;
    auto& knob = panel().intensityKnob;
    knob.openTypedEntry();
    auto* bubble = knob.getEditBubble();
    ASSERT_NE (bubble, nullptr);
    ASSERT_TRUE (bubble->isVisible());
    bubble->getEditor().setText ("77", false);

    click (panel(), { 10, 300 });
    EXPECT_FALSE (p.tolexTrigger.load());
    EXPECT_EQ (p.tolexSampleIndex.load(), 1);
    EXPECT_EQ (p.tolexVariation.load(), 0.25);
    EXPECT_EQ (p.tolexPosition.load(), 0.0);

    EXPECT_TRUE (bubble->isTimerRunning());
    EXPECT_TRUE (pumpUntil ([bubble] { return ! bubble->isVisible(); }, 1000));
    EXPECT_NEAR (params().Intensity->getValue(), 0.3f, 1.0e-6f) << "closing applies nothing";
}

TEST_F (ControlHandlers, AKnockIsHeardFromTheNextBlock)
{
    // no noise bed and no input: only the knock can sound
    params().Noise->setValueNotifyingHost (0.0f);
    prepare();

    const auto silentBlock = [this] {
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
        return block.getMagnitude (0, 512);
    };

    const auto loudestOf = [&] (int blocks) {
        float loudest = 0.0f;
        for (int i = 0; i < blocks; ++i)
            loudest = std::max (loudest, silentBlock());
        return loudest;
    };

    // what the tape makes of nothing, then the same time after a knock
    loudestOf (40);
    const float bed = loudestOf (8);
    click (panel(), { 10, 300 });
    const float knock = loudestOf (8);

    EXPECT_GT (knock, 0.05f) << "bed " << bed;
    EXPECT_GT (knock, 10.0f * bed) << "bed " << bed;
}

TEST_F (ControlHandlers, ModePositionsAndSwitchLabelsSetTheirValuesInAGesture)
{
    DesktopWindow window (*editor);
    const auto centreOf = [] (const juce::Component& c) { return c.getBounds().getCentre().toFloat(); };

    // Neighbouring labels' boxes overlap (the words sit centred in boxes wider
    // than they are): every part of each word must reach its own label.
    const auto wordCentre = [this] (WendleLabel& label) {
        const auto word = label.getClickableArea() + label.getPosition();

        for (const auto x : { word.getX(), word.getCentreX(), word.getRight() - 1 })
            EXPECT_EQ (panel().getComponentAt (x, word.getCentreY()), &label) << label.getText() << " at x " << x;

        return word.getCentre().toFloat();
    };

    // the twelve positions around the selector, each from another one
    GestureRecorder mode (*params().Mode);

    for (int n = 0; n < 12; ++n)
    {
        panel().selectModeChoice ((n + 6) % 12);
        mode.clear();
        window.click (centreOf (panel().modeClickAreas[(size_t) n]));
        EXPECT_EQ (params().Mode->getIndex(), n);
        EXPECT_EQ (mode.getEvents().size(), 3u) << mode.describe();
        EXPECT_TRUE (mode.everyChangeIsInAGesture()) << mode.describe();
    }

    // every label that names a switch state sets that state
    size_t slot = 0;

    for (const auto& group : Tarsel2PluginWindow::stateLabelGroups)
    {
        auto& parameter = *params().byIndex[(size_t) group.parameterIndex];
        GestureRecorder recorder (parameter);

        for (int k = 0; k < group.numLabels; ++k)
        {
            auto* label = panel().stateLabels[slot++];
            ASSERT_NE (label, nullptr);
            const auto where = parameter.getName (40) + " / " + label->getText();

            parameter.setValueNotifyingHost (k == 0 ? 1.0f : 0.0f);
            recorder.clear();
            window.click (wordCentre (*label));
            EXPECT_EQ (juce::roundToInt (parameter.getValue() * (float) (group.numLabels - 1)), k) << where;
            EXPECT_EQ (recorder.getEvents().size(), 3u) << where << ": " << recorder.describe();
            EXPECT_TRUE (recorder.everyChangeIsInAGesture()) << where << ": " << recorder.describe();
        }
    }

    // a click that sets the value the parameter has is still a gesture for the host
    params().ReverbType->setValueNotifyingHost (1.0f);
    GestureRecorder reverbType (*params().ReverbType);
    auto* bright = std::find_if (panel().stateLabels.begin(), panel().stateLabels.end(),
                                 [] (auto* l) { return l != nullptr && l->getText() == "BRIGHT"; });
    ASSERT_NE (bright, panel().stateLabels.end());
    window.click (wordCentre (**bright));
    EXPECT_EQ (reverbType.describe(), "begin 1.00 end");
}

TEST_F (ControlHandlers, TheOversamplingButtonComesBackAtTheFactorLastUsed)
{
    prepare();
    GestureRecorder oversample (*params().Oversample);

    auto pressAndPlay = [this] {
        click (panel().squareButton, { 5, 5 });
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
    panel().oversamplingBox.setSelectedId (wendle::WendleBox::itemIdForIndex (2.0f), juce::sendNotificationSync);
    ASSERT_EQ (params().Oversample->getCurrentValueAsText(), "4X");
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
    ASSERT_EQ (box.getNumPresets(), 2);
    // no refresh tick helps: the widgets must follow at once
    panel().stopTimer (Tarsel2PluginWindow::refreshTimer);

    prepare (1024);
    for (int i = 0; i < 20; ++i)
        processBlock (1024);

    const float before = processBlock (1024);
    ASSERT_GT (before, 0.05f);

    // the box lists "Hushed" first
    box.menuItemChosen (1);
    ASSERT_TRUE (pumpUntil ([this] { return params().OutputVolume->getValue() == 0.0f; }));
    EXPECT_EQ (processor->getCurrentPreset(), hushed.getFullPathName());
    EXPECT_EQ (panel().outputKnob.getValue(), 0.0);
    EXPECT_LT (processBlock (1024, 512), before * 0.01f);

    box.menuItemChosen (2);
    ASSERT_TRUE (pumpUntil ([&] { return params().OutputVolume->getValue() == output; }));
    EXPECT_GT (processBlock (1024, 512), before * 0.5f);
}

//==============================================================================
// The news service fetches on a thread of its own (ThreadSanitizer runs these).
using ControlHandlerNewsThreads = ControlHandlers;

TEST_F (ControlHandlerNewsThreads, TheNewsAreListedAndTheBadgeClearedOnceSeen)
{
    // a fresh cache with a newer version, read when the instance's check starts
    close();
    ASSERT_TRUE (newsCache().getParentDirectory().createDirectory());
    ASSERT_TRUE (newsCache().replaceWithText ("<PLUGIN_NEWS_UPDATE version=\"2.3.0\" tag=\"update notify\"/>"));
    processor = std::make_unique<Tarsel2>();
    auto& news = processor->getNotifications();
    processor->startNewsCheck();
    ASSERT_TRUE (news.waitForCheckToEnd (5000));
    ASSERT_TRUE (news.hasNewNotifications());

    open();
    auto& window = panel().notificationWindow;
    auto& badge = panel().notificationBadge;
    EXPECT_EQ (badge.count, 1);
    keepImage (render (*editor), "badge");

    // the bell, clicked
    click (panel().notificationsButton, { 5, 5 });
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
    ASSERT_TRUE (pumpUntil ([&] { return window.getAlpha() >= 1.0f; }));
    keepImage (render (*editor), "list");

    // seen: the next editor shows no badge
    close();
    open();
    EXPECT_EQ (panel().notificationBadge.count, 0);
    auto& window2 = panel().notificationWindow;
    auto& badge2 = panel().notificationBadge;

    // news that arrive while the editor is open are marked by the next tick
    processor->getNotifications().parseCache();
    ASSERT_TRUE (news.hasNewNotifications());
    panel().refresh();
    EXPECT_EQ (badge2.count, 1);

    // the switch turned off meanwhile: one entry says so, and nothing counts as seen
    ASSERT_TRUE (root.writeMakerSettings ("MV-pn1=\"0\""));
    panel().showNotifications();
    ASSERT_EQ (window2.getNumEntries(), 1);
    EXPECT_TRUE (window2.getList().getEntry (0)->getText().getText().contains ("Notifications disabled"));
    EXPECT_FALSE (window2.getList().getEntry (0)->hasLink());
    EXPECT_TRUE (window2.isVisible());
    EXPECT_EQ (badge2.count, 1);
    EXPECT_TRUE (news.hasNewNotifications());
    ASSERT_TRUE (pumpUntil ([&] { return window2.getAlpha() >= 1.0f; }));
    keepImage (render (*editor), "switched-off");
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

    ASSERT_TRUE (pumpUntil ([&] { return window.getAlpha() >= 1.0f; }));
    for (const float scale : { 0.5f, 1.0f, 2.0f })
        keepImage (render (panel(), scale), "placeholder-" + juce::String (scale));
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

    for (const float scale : { 1.0f, 2.0f })
        keepImage (drawMenuLevel (processor->getLookAndFeel(), request.menu, scale, 24), "links-" + juce::String (scale, 0) + "x");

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

    // left-handed use reaches every knob and switch; the heads keep the
    // setting they were built with
    ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (panel()), "Left-Handed Mouse"));
    ASSERT_FALSE (panel().knobs.isEmpty());
    for (auto* knob : panel().knobs)
        EXPECT_TRUE (knob->isLeftHandedMouse()) << knob->getParameter()->getName (40);
    for (auto& head : panel().heads)
    {
        EXPECT_FALSE (head.leftHanded);
        EXPECT_FALSE (head.knob.isLeftHandedMouse());
    }
    // a head's rate still turns with a plain drag
    auto& headKnob = panel().heads[0].knob;
    const float headRate = params().RepeatRateHead1->getValue();
    const auto middle = headKnob.getLocalBounds().getCentre().toFloat();
    drag (headKnob, middle, middle.translated (0.0f, -60.0f));
    EXPECT_NE (params().RepeatRateHead1->getValue(), headRate);
    // a right press on a switch now operates it, as a left press did
    auto& hq = panel().hqButton;
    ASSERT_FALSE (hq.getToggleState());
    click (hq, { 5, 5 }, rightButton);
    EXPECT_EQ (params().HQ->getValue(), 1.0f);
    ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (panel()), "Left-Handed Mouse"));
    EXPECT_FALSE (panel().inputKnob.isLeftHandedMouse());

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

//==============================================================================
TEST_F (ControlHandlers, TheTopBarButtonsReachTheirHandlers)
{
    DesktopWindow window (*editor);
    const auto at = [] (const juce::Component& c) { return c.getBounds().getCentre().toFloat(); };
    const auto randomized = [this] { return params().Intensity->getValue() != 0.3f || params().Noise->getValue() != 0.1f; };

    window.click ({ 100, 60 }); // the logo and the name
    ASSERT_EQ (menus.requests.size(), 1u);
    EXPECT_EQ (menus.requests.back().options.getTargetComponent(), &panel().linksButton);

    window.click (at (panel().optionsButton));
    ASSERT_EQ (menus.requests.size(), 2u);
    EXPECT_EQ (menus.requests.back().options.getTargetComponent(), &panel().optionsButton);

    window.click (at (panel().saveButton));
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests.back().kind, Kind::saveFile);
    dialogs.answerOpenRequest ({});

    window.click (at (panel().deleteButton));
    ASSERT_EQ (dialogs.requests.size(), 2u);
    EXPECT_EQ (dialogs.requests.back().kind, Kind::okCancel);
    dialogs.answerOpenRequest ({});

    window.click (at (panel().notificationsButton));
    EXPECT_TRUE (panel().notificationWindow.isVisible());
    ASSERT_TRUE (pumpUntil ([this] { return panel().notificationWindow.getAlpha() >= 1.0f; }));
    window.click ({ 300, 300 }); // outside the list: it closes
    ASSERT_TRUE (pumpUntil ([this] { return ! panel().notificationWindow.isVisible(); }));

    ASSERT_FALSE (randomized());
    panel().random.setSeed (1);
    window.click (at (panel().randomButton));
    EXPECT_TRUE (randomized());

    // Bypass goes through the switch listener, in a gesture
    GestureRecorder bypass (*params().Bypass);
    window.click (at (panel().bypassButton));
    EXPECT_EQ (bypass.describe(), "begin 0.00 end");
}

TEST_F (ControlHandlers, TheRandomizerKeepsToItsRulesThroughThePanel)
{
    auto& p = panel();
    p.intensityKnob.setLocked (true);
    p.echoVolumeKnob.setLocked (true);
    p.syncButton.setLocked (true);
    params().Bypass->setValueNotifyingHost (1.0f);
    params().Oversample->setValueNotifyingHost (params().Oversample->convertTo0to1 (2.0f));

    // what the host sees of every parameter
    std::vector<std::unique_ptr<GestureRecorder>> recorders;
    for (auto* parameter : processor->getParameters())
        recorders.push_back (std::make_unique<GestureRecorder> (*parameter));

    const juce::StringArray untouched { "Intensity", "EchoVolume", "Sync", "Bypass", "Oversample", "TapeTouch", "DropOut" };
    std::map<juce::String, float> before;
    for (auto* parameter : processor->getParameters())
        before[dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID()] = parameter->getValue();

    const auto isHundredth = [] (float v) { return std::abs (v * 100.0f - std::round (v * 100.0f)) < 1.0e-3f; };
    constexpr int runs = 1000;
    int mixFull = 0;
    std::set<int> modes;

    for (int run = 0; run < runs; ++run)
    {
        p.random.setSeed (5000 + run);
        p.randomize();

        for (auto* knob : p.knobs)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (knob->getParameter());
            const auto id = parameter->getParameterID();
            const float v = parameter->getValue();
            const auto where = id + " in run " + juce::String (run);

            // the knob shows its new value at once (a choice's knob steps by its own interval)
            if (dynamic_cast<wendle::WendleParameterChoice*> (parameter) == nullptr)
            {
                ASSERT_NEAR (knob->getValue(), (double) v, 1.0e-6) << where;
            }

            if (untouched.contains (id) || ! knob->isLockable())
            {
                ASSERT_EQ (v, before[id]) << where;
            }
            else if (id == "Mode")
                modes.insert (params().Mode->getIndex());
            else if (id == "Mix")
                mixFull += v == 1.0f ? 1 : 0;
            else if (id != "TapeType")
            {
                ASSERT_TRUE (isHundredth (v) && v < 1.0f) << where << ": " << v;
            }
        }

        for (auto* parameter : processor->getParameters())
            if (const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID(); untouched.contains (id))
            {
                ASSERT_EQ (parameter->getValue(), before[id]) << id << " in run " << run;
            }
    }

    EXPECT_NEAR (mixFull / (double) runs, 0.75, 0.05);
    EXPECT_EQ (modes.size(), 12u);

    for (const auto& r : recorders)
        EXPECT_TRUE (r->everyChangeIsInAGesture()) << r->describe().substring (0, 200);
}

// With Sync on the global rate knob steps through the twenty divisions and
// Tape Type through its three positions: the randomizer's values land on those
// steps, as the knobs' own setValue would put them, and every head that plays
// shows the division its echo plays.
TEST_F (ControlHandlers, TheRandomizerKeepsToTheKnobsStepsWithSyncOn)
{
    auto& p = panel();
    params().Sync->setValueNotifyingHost (1.0f);
    p.timerCallback (Tarsel2PluginWindow::refreshTimer);
    ASSERT_DOUBLE_EQ (p.repeatRateKnob.getInterval(), 1.0 / 19.0);

    GestureRecorder tapeSent (*params().TapeType);
    const std::array<wendle::WendleParameterFloat*, 3> rates { params().RepeatRateHead1, params().RepeatRateHead2, params().RepeatRateHead3 };

    const auto played = [] (float v) {
        const int i = tarsel2params::divisionAtOrBelow (v);
        return i >= 0 ? juce::String (tarsel2params::tempoDivisions[(size_t) i].text) : juce::String ("none");
    };

    int runsWithSync = 0, headsChecked = 0;

    // Sync locked on for half the runs; in the others the die may switch it
    // either way, and the rate keeps to the steps the knob has once it is set.
    for (int run = 0; run < 400; ++run)
    {
        const auto where = "run " + juce::String (run);
        p.syncButton.setLocked (run < 200);
        p.random.setSeed (9000 + run);
        p.randomize();
        p.timerCallback (Tarsel2PluginWindow::refreshTimer);

        for (const auto& e : tapeSent.getEvents())
            if (e.kind == GestureRecorder::Event::value)
            {
                ASSERT_TRUE (e.newValue == 0.0f || e.newValue == 0.501f || e.newValue == 1.0f) << where << ": " << e.newValue;
            }

        tapeSent.clear();
        ASSERT_EQ (juce::roundToInt (p.tapeTypeKnob.getValue() * 2.0), params().TapeType->getIndex()) << where;

        if (params().Sync->getValue() < 0.5f)
            continue;

        ++runsWithSync;
        const float rate = params().RepeatRateGlobal->getValue();
        ASSERT_NEAR (rate * 19.0, std::round (rate * 19.0), 1.0e-5) << where << ": " << rate;
        ASSERT_NEAR (p.repeatRateKnob.getValue(), (double) rate, 1.0e-6) << where;

        for (size_t h = 0; h < rates.size(); ++h)
        {
            const auto shown = rates[h]->getCurrentValueAsText();

            if (shown == "- - -") // the Mode leaves this head silent
                continue;

            ++headsChecked;
            ASSERT_EQ (shown, played (rates[h]->getValue())) << where << ", head " << (int) h + 1;
            ASSERT_EQ (p.heads[h].noteText, shown) << where << ", head " << (int) h + 1;
        }
    }

    EXPECT_GT (runsWithSync, 250);
    EXPECT_GT (headsChecked, 200);
}

TEST_F (ControlHandlers, LockMessagesLockKnobsAndSwitchesButNotTheBox)
{
    auto& p = panel();
    const auto lockedCount = [&p] {
        int n = 0;
        for (auto* k : p.knobs)
            n += k->isLocked() && k->isLockable() ? 1 : 0;
        for (auto* b : p.buttons)
            n += b->isLocked() && b->isLockable() ? 1 : 0;
        return n;
    };

    int lockableCount = 0;
    for (auto* k : p.knobs)
        lockableCount += k->isLockable() ? 1 : 0;
    for (auto* b : p.buttons)
        lockableCount += b->isLockable() ? 1 : 0;
    ASSERT_GT (lockableCount, 30);

    // "Lock All" from the box's own lock menu
    p.oversamplingBox.handleLockMenuResult (wendle::WendleBox::lockAllId);
    ASSERT_TRUE (pumpUntil ([&] { return lockedCount() == lockableCount; }));
    EXPECT_FALSE (p.oversamplingBox.isLocked());
    EXPECT_FALSE (p.oversamplingBox.getLockIcon().isVisible());
    EXPECT_TRUE (p.intensityKnob.getLockIcon().isVisible());
    auto stored = processor->getLockedParameters();
    EXPECT_TRUE (stored.contains ("Intensity"));
    EXPECT_TRUE (stored.contains ("Sync"));
    EXPECT_FALSE (stored.contains ("Oversample"));

    // "Unlock All" from a knob's menu; Bypass stays out of it all
    p.mixKnob.handleMenuResult (wendle::WendleKnob::unlockAllItem);
    ASSERT_TRUE (pumpUntil ([&] { return lockedCount() == 0; }));
    EXPECT_TRUE (p.bypassButton.isLocked());
    EXPECT_FALSE (processor->getLockedParameters().contains ("Intensity"));

    // one knob's "Lock": the list follows the widgets
    p.noiseKnob.handleMenuResult (wendle::WendleKnob::lockItem);
    ASSERT_TRUE (pumpUntil ([&] { return processor->getLockedParameters().contains ("Noise"); }));
    EXPECT_EQ (lockedCount(), 1);

    // other messages change nothing
    p.actionListenerCallback ("LockRandomAll");
    EXPECT_EQ (lockedCount(), 1);
}

// A host restores its snapshot while the editor is open (an undo, a project
// snapshot): the panel follows the processor's lock list and current preset on
// its next tick, the randomizer keeps off what the snapshot locked, and a lock
// click changes only its own name in the list.
TEST_F (ControlHandlers, LocksAndPresetRestoredWhileTheEditorIsOpenAreFollowed)
{
    auto& p = panel();
    DesktopWindow window (*editor);
    const auto die = p.randomButton.getBounds().getCentre().toFloat();
    p.timerCallback (Tarsel2PluginWindow::lockPassTimer); // opened a while ago

    const auto snapshotPreset = root.presetsFolder().getChildFile ("Snapshot.mvp");
    const auto otherPreset = root.presetsFolder().getChildFile ("Another.mvp");
    ASSERT_TRUE (processor->savePresetFile (otherPreset).wasOk());
    ASSERT_TRUE (processor->savePresetFile (snapshotPreset).wasOk());

    const auto restore = [this] (const juce::String& locks, const juce::File& preset) {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        xml->setAttribute ("ParameterLock", locks);
        xml->setAttribute ("Preset", preset.getFullPathName());
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
        processor->setStateInformation (state.getData(), (int) state.getSize());
    };

    const auto savedLockList = [this] {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        return xml != nullptr ? xml->getStringAttribute ("ParameterLock") : juce::String ("no state");
    };

    restore ("Intensity", snapshotPreset);
    p.timerCallback (Tarsel2PluginWindow::refreshTimer);
    EXPECT_TRUE (p.intensityKnob.isLocked());
    EXPECT_TRUE (p.intensityKnob.getLockIcon().isVisible());
    EXPECT_EQ (p.presetBox.getShownText(), "Snapshot");
    EXPECT_EQ (p.presetBox.getCurrentPresetName(), snapshotPreset.getFullPathName());

    const float intensity = params().Intensity->getValue();

    for (int throwOfTheDie = 0; throwOfTheDie < 5; ++throwOfTheDie)
    {
        const float noise = params().Noise->getValue();
        p.random.setSeed (300 + throwOfTheDie);
        window.click (die);
        EXPECT_NE (params().Noise->getValue(), noise) << "throw " << throwOfTheDie;
        EXPECT_EQ (params().Intensity->getValue(), intensity) << "throw " << throwOfTheDie;
    }

    // Wow / Flutter locked from its own menu: the restored name stays
    p.wowFlutterKnob.handleMenuResult (wendle::WendleKnob::lockItem);
    ASSERT_TRUE (pumpUntil ([this] { return processor->getLockedParameters().contains ("Wow Flutter"); }));
    EXPECT_EQ (savedLockList(), "Intensity|Wow Flutter|Bypass");

    // a snapshot that unlocks Intensity: the padlock goes, the die moves it again
    restore ("Wow Flutter", otherPreset);
    p.timerCallback (Tarsel2PluginWindow::refreshTimer);
    EXPECT_FALSE (p.intensityKnob.isLocked());
    EXPECT_FALSE (p.intensityKnob.getLockIcon().isVisible());
    EXPECT_TRUE (p.wowFlutterKnob.isLocked());
    EXPECT_EQ (p.presetBox.getShownText(), "Another");

    p.random.setSeed (400);
    window.click (die);
    EXPECT_NE (params().Intensity->getValue(), intensity);

    // "Unlock All" takes every knob's and switch's name out, Bypass stays
    p.mixKnob.handleMenuResult (wendle::WendleKnob::unlockAllItem);
    ASSERT_TRUE (pumpUntil ([&p] { return ! p.wowFlutterKnob.isLocked(); }));
    EXPECT_EQ (savedLockList(), "Bypass");
}

// Before the first pass has shown the stored locks, a lock click keeps the
// names of the stored list, which the pass then shows.
TEST_F (ControlHandlers, ALockClickBeforeTheFirstPassKeepsTheStoredLocks)
{
    close();
    processor->setLockedParametersText ("Intensity|Bypass");
    open();
    auto& p = panel();
    ASSERT_TRUE (p.isTimerRunning (Tarsel2PluginWindow::lockPassTimer));

    p.wowFlutterKnob.handleMenuResult (wendle::WendleKnob::lockItem);
    ASSERT_TRUE (pumpUntil ([this] { return processor->getLockedParameters().contains ("Wow Flutter"); }));
    EXPECT_EQ (processor->getLockedParametersText(), "Intensity|Bypass|Wow Flutter");
    EXPECT_FALSE (p.intensityKnob.isLocked()) << "the pass shows it, a second after the build";

    p.timerCallback (Tarsel2PluginWindow::lockPassTimer);
    EXPECT_TRUE (p.intensityKnob.isLocked());
    EXPECT_TRUE (p.wowFlutterKnob.isLocked());
}

//==============================================================================
TEST (ControlHandlerThreads, TheButtonAndTheKnockMeetTheAudioThreadThroughAtomics)
{
    // The square button reads the choice the audio thread applied and the
    // choice it left; a knock hands the audio thread a sound to play. Both
    // while blocks run on another thread (ThreadSanitizer reads this test).
    ScopedDocumentsRoot root;
    Tarsel2 processor;
    std::unique_ptr<Tarsel2Editor> editor (dynamic_cast<Tarsel2Editor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    auto& panel = *editor->getWindow();
    panel.stopTimer (Tarsel2PluginWindow::refreshTimer);
    processor.prepareToPlay (48000.0, 64);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        while (running.load())
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1, std::memory_order_relaxed);
        }
    });

    // Relaxed on purpose: the count must not order the audio thread's writes
    // before the editor's reads, or it would hide a race from the sanitizer.
    const auto waitForBlocks = [&] (int n) {
        const int seen = blocks.load (std::memory_order_relaxed);
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (blocks.load (std::memory_order_relaxed) < seen + n && juce::Time::getMillisecondCounter() < end)
            std::this_thread::yield();
    };

    // off, 8X, off, 8X ...: each press sees what the blocks made of the last
    juce::StringArray choices;

    for (int i = 0; i < 40; ++i)
    {
        panel.toggleOversampling();
        click (panel, { 10.0f, 300.0f });
        choices.addIfNotAlreadyThere (processor.getParams().Oversample->getCurrentValueAsText());
        waitForBlocks (2);
        EXPECT_EQ (processor.getOversamplingIndex(), processor.getParams().Oversample->getIndex()) << "press " << i;
    }

    running.store (false);
    audio.join();

    EXPECT_EQ (choices.joinIntoString (" "), "8X OFF");
    EXPECT_EQ (processor.getPreviousOversamplingIndex(), 3);
    processor.editorBeingDeleted (editor.get());
}
