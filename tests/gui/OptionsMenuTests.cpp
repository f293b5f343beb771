// The options menu as data: its items and ticks from the stored options, and
// what each action stores, saves and asks of the panel.

#include "editor/OptionsMenu.h"
#include "editor/Tarsel2Editor.h"
#include "editor/Tarsel2PluginWindow.h"
#include "effect/Tarsel2.h"
#include "framework/SettingsStore.h"
#include "platform/ClipboardPort.h"
#include "platform/ExternalOpener.h"
#include "support/DocumentsRoot.h"
#include "support/GuiHarness.h"
#include "ui/MenuPort.h"
#include "ui/WendleLookAndFeel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testsupport;

namespace
{
/** The panel's side of the menu, recording what the menu asks of it. Like
    the panel, it is the component the menu belongs to. */
class RecordingHost : public juce::Component,
                      public OptionsMenuHost
{
public:
    // Keeps a reference to the processor, not a copy, so the processor has to outlive the host.
    // The tests declare the processor first, and locals are destroyed in reverse order.
    explicit RecordingHost (Tarsel2& p) : processor (p)
    {
        // The colours that findColour returns for this component come from the processor's
        // look-and-feel. The gear test depends on it when it compares the icon with the host's
        // text colour.
        setLookAndFeel (&processor.getLookAndFeel());
        setSize (1000, 630);
    }

    // JUCE does not own a look-and-feel set on a component, and asserts in debug builds if one is
    // deleted while still in use. Clearing it here ends that use before the processor can go.
    ~RecordingHost() override { setLookAndFeel (nullptr); }

    Tarsel2& getOptionsProcessor() override { return processor; }
    wendle::SettingsStore& getOptionsSettings() override { return settings; }
    juce::Component& getOptionsComponent() override { return *this; }

    void importOlderPresets() override { calls.add ("import"); }
    void rebuildImages() override { calls.add ("rebuild"); }
    void showAbout() override { calls.add ("about"); }
    // Recorded as a word and a state, "left-handed on" for example. The maker-wide test builds the
    // same text from its case's call and the expected tick.
    void applyLeftHandedMouse (bool on) override { calls.add (juce::String ("left-handed ") + (on ? "on" : "off")); }
    void applyAcceleratedDrawing (bool on) override { calls.add (juce::String ("accelerated ") + (on ? "on" : "off")); }

    // Records the size asked for and, if a test has supplied an editor, resizes that editor while
    // keeping its top left corner. With no editor the request is recorded and nothing else
    // happens.
    void setEditorBounds (int width, int height) override
    {
        calls.add ("bounds " + juce::String (width) + " x " + juce::String (height));

        if (editor != nullptr)
            editor->setBounds (editor->getX(), editor->getY(), width, height);
    }

    Tarsel2& processor;
    wendle::SettingsStore settings { "Tarsel 2", "Morvane" };
    // Not owned. Null unless a test sets it, and the test that does so keeps the editor in its own
    // unique_ptr.
    juce::Component* editor = nullptr;
    // What the menu asked for, in order. Tests join it with "; " to compare a whole sequence at
    // once, and clear it before a step whose calls they want to see alone.
    juce::StringArray calls;
};

// googletest builds a new fixture for each test, so the documents root is in place before the test
// body creates a processor or a store, and is torn down after the body's locals have gone.
class OptionsMenu : public testing::Test
{
public:
    ScopedDocumentsRoot root;

    // Holds this plug-in's own options, such as ClearStart, Brightness and WindowSize, as
    // attributes of the root element.
    juce::File pluginFile() const { return root.settingsFolder().getChildFile ("Tarsel2.mvs"); }
    // Holds the switches shared by the maker's plug-ins, the MV- keys, next to whatever keys other
    // plug-ins save there.
    juce::File makerFile() const { return root.settingsFolder().getChildFile ("Morvane.mvs"); }

    /** Settings files as a user's machine may hold them, before a processor reads them. */
    void writeSettings (const juce::String& pluginAttributes, const juce::String& makerAttributes = {})
    {
        // Replacing a file's text does not create its folder, so the folder has to exist first.
        // Creating one that is already there does no harm.
        root.settingsFolder().createDirectory();
        // The attributes are pasted in as they stand, so they must be valid XML attribute text. An
        // empty string gives an element without attributes, which leaves every option at its
        // default. Earlier content is replaced, so nothing carries over from a previous case.
        pluginFile().replaceWithText ("<Tarsel2_GLOBAL_SETTINGS " + pluginAttributes + "/>");
        root.writeMakerSettings (makerAttributes);
    }

    // Gives null if the file is missing or is not valid XML.
    static std::unique_ptr<juce::XmlElement> read (const juce::File& file) { return juce::parseXML (file); }
};

/** The path of every ticked item ("Window Size/100%"), in menu order. */
juce::String tickedPaths (const juce::PopupMenu& menu)
{
    // The parents list holds the names of the sub-menus that lead to the current row, one for each
    // level of depth.
    juce::StringArray ticked, parents;

    for (const auto& row : menuRows (menu))
    {
        // Cuts the path back to the row's own level. After "Image Adjustments" and "Brightness",
        // the row "Contrast" has depth 1, so "Brightness" is dropped and "Image Adjustments"
        // stays. JUCE clips a range that runs past the end, so the full size will do as the count.
        parents.removeRange (row.depth, parents.size());

        if (row.isSeparator)
            continue;

        // A top-level item gets its bare name; the slash is added only where there is a parent in
        // front of it.
        if (row.isTicked)
            ticked.add ((parents.isEmpty() ? juce::String() : parents.joinIntoString ("/") + "/") + row.text);

        // Added after the tick has been looked at; otherwise a ticked sub-menu would be listed
        // with its own name twice in its path.
        if (row.hasSubMenu)
            parents.add (row.text);
    }

    return ticked.joinIntoString (", ");
}

/** The paths of every item that has an action. */
juce::StringArray actionPaths (const juce::PopupMenu& menu)
{
    juce::StringArray paths, parents;

    for (const auto& row : menuRows (menu))
    {
        parents.removeRange (row.depth, parents.size());

        // A row that opens a sub-menu counts as a level of the path and not as an item, even if it
        // carried an action itself.
        if (row.hasSubMenu)
            parents.add (row.text);
        else if (row.hasAction)
            paths.add ((parents.isEmpty() ? juce::String() : parents.joinIntoString ("/") + "/") + row.text);
    }

    return paths;
}


// The form in which describeMenu writes a menu: ">" marks a sub-menu, "[x]" a tick, dashes a
// separator, and each level is indented by two spaces. It is compared as one string, so any change
// of wording, order or default tick must be made here too. The last line has no line break after
// it.
const char* const defaultMenu = R"(Audio Options >
  Clear Buffer >
    Off
    Host Playback [x]
    Host Reset
  -----
  Oversample >
    Echo
    PreAmp
    Echo + Preamp [x]
  -----
  Case Knock Sound [x]
-----
Import Older Presets...
Clipboard >
  Copy to Clipboard
  Paste from Clipboard
-----
Notifications [x]
Left-Handed Mouse
-----
OpenGL Rendering
Image Adjustments >
  Brightness >
    -30%
    -25%
    -20%
    -15%
    -10%
    -5%
    0% [x]
    +5%
    +10%
    +15%
    +20%
    +25%
    +30%
  Contrast >
    -30%
    -25%
    -20%
    -15%
    -10%
    -5%
    0% [x]
    +5%
    +10%
    +15%
    +20%
    +25%
    +30%
  -----
  Reset
Window Size >
  75%
  100% [x]
  125%
-----
Visit Website
About)";
} // namespace

// No settings file is written beforehand, so every tick seen here comes from the defaults in the
// code.
TEST_F (OptionsMenu, AFreshInstallationShowsEveryItemWithTheDefaultTicks)
{
    Tarsel2 processor;
    RecordingHost host (processor);
    const auto menu = buildOptionsMenu (host);

    EXPECT_EQ (describeMenu (menu), defaultMenu);

    // every item acts through its own action, none through an id
    for (const auto& row : menuRows (menu))
        if (! row.isSeparator && ! row.hasSubMenu)
        {
            // A JUCE menu reports a chosen item by its positive id or runs the item's action. A
            // positive id here would mean that some caller still had to interpret the menu's
            // result.
            EXPECT_TRUE (row.hasAction && row.itemId <= 0 && row.isEnabled) << row.text;
        }

    // the audio options carry the gear, drawn in the panel's text colour
    const auto* audio = findMenuItem (menu, optionsmenu::audioOptions);
    ASSERT_NE (audio, nullptr);
    ASSERT_NE (audio->image, nullptr);
    const auto gear = draw (32, 26, [&] (juce::Graphics& g) { audio->image->drawWithin (g, { 0, 0, 32, 26 }, juce::RectanglePlacement::centred, 1.0f); });
    const auto colour = host.findColour (juce::Label::textColourId);
    // First makes sure that something was drawn at all; on an empty image the colour check that
    // follows would pass without testing anything.
    EXPECT_GT (countPixels (gear, [] (juce::Colour c) { return c.getAlpha() > 250; }), 100);
    // Pixels on the antialiased edges are left out by the alpha limit, and both colours are made
    // opaque before comparing, so a pixel with alpha 251 still counts as the text colour.
    EXPECT_EQ (countPixels (gear, [&] (juce::Colour c) { return c.getAlpha() > 250 && c.withAlpha (1.0f) != colour.withAlpha (1.0f); }), 0);

    auto& laf = processor.getLookAndFeel();
    // Keeps pictures of five menu levels at each scale to look at; nothing in this loop is checked
    // by an expectation.
    for (const float scale : { 1.0f, 2.0f })
    {
        Sheet sheet;
        sheet.add ("options", drawMenuLevel (laf, menu, scale))
            .add ("audio", drawMenuLevel (laf, *audio->subMenu, scale))
            .add ("image", drawMenuLevel (laf, *findMenuItem (menu, optionsmenu::image)->subMenu, scale))
            .add ("brightness", drawMenuLevel (laf, *findMenuItem (menu, "Image Adjustments/Brightness")->subMenu, scale))
            .add ("window size", drawMenuLevel (laf, *findMenuItem (menu, optionsmenu::windowSize)->subMenu, scale));
        keepImage (sheet.render(), "menus-" + juce::String (scale, 0) + "x");
    }
}

// Each case writes both files and then starts a new processor, so the ticks are those of an
// instance that found these options stored.
TEST_F (OptionsMenu, TicksFollowTheStoredOptions)
{
    struct Case
    {
        const char* plugin;
        const char* maker;
        // All ticked paths in menu order, compared as a whole: a tick too many fails just as a
        // missing one does.
        juce::String ticked;
    };

    // clang-format off
    const Case cases[] {
        { "", "", "Audio Options/Clear Buffer/Host Playback, Audio Options/Oversample/Echo + Preamp, Audio Options/Case Knock Sound, Notifications, Image Adjustments/Brightness/0%, Image Adjustments/Contrast/0%, Window Size/100%" },
        // both clearing options on: both ticked, "Off" not
        { "ClearStart=\"1\" ClearReset=\"1\" OversampleDestination=\"0\" TolexSound=\"0\"", "",
          "Audio Options/Clear Buffer/Host Playback, Audio Options/Clear Buffer/Host Reset, Audio Options/Oversample/Echo, Notifications, Image Adjustments/Brightness/0%, Image Adjustments/Contrast/0%, Window Size/100%" },
        // a destination no item names ticks none
        { "ClearStart=\"0\" ClearReset=\"0\" OversampleDestination=\"7\"", "",
          "Audio Options/Clear Buffer/Off, Audio Options/Case Knock Sound, Notifications, Image Adjustments/Brightness/0%, Image Adjustments/Contrast/0%, Window Size/100%" },
        // -0.5 is no step; a step read from the file ticks as its float
        { "OversampleDestination=\"1\" Brightness=\"-0.5\" Contrast=\"0.25\"", "",
          "Audio Options/Clear Buffer/Host Playback, Audio Options/Oversample/PreAmp, Audio Options/Case Knock Sound, Notifications, Image Adjustments/Contrast/+25%, Window Size/100%" },
        // a value next to a step is no step
        { "Brightness=\"0.1001\" Contrast=\"-0.05\"", "",
          "Audio Options/Clear Buffer/Host Playback, Audio Options/Oversample/Echo + Preamp, Audio Options/Case Knock Sound, Notifications, Image Adjustments/Contrast/-5%, Window Size/100%" },
        // the maker-wide switches
        { "", "MV-pn1=\"0\" MV-LHMouse=\"1\" MV-AccelerateGUI=\"1\"",
          "Audio Options/Clear Buffer/Host Playback, Audio Options/Oversample/Echo + Preamp, Audio Options/Case Knock Sound, Left-Handed Mouse, OpenGL Rendering, Image Adjustments/Brightness/0%, Image Adjustments/Contrast/0%, Window Size/100%" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // Has to come before the processor is constructed, since the processor takes up the stored
        // options when it starts.
        writeSettings (c.plugin, c.maker);
        Tarsel2 processor;
        RecordingHost host (processor);
        EXPECT_EQ (tickedPaths (buildOptionsMenu (host)), c.ticked) << c.plugin << c.maker;
    }

    // the window size by the ranges of its items
    const std::pair<double, const char*> scales[] { { 0.99, "100%" }, { 0.98, "75%" }, { 1.01, "100%" }, { 1.02, "125%" }, { 0.5, "75%" }, { 3.0, "125%" }, { 0.75, "75%" }, { 1.25, "125%" } };

    // Unlike brightness and contrast, where a value between two steps ticks nothing, every scale
    // tried here ticks one size. The pairs close in on the limits: 0.98 still counts as 75% and
    // 0.99 as 100%, 1.01 as 100% and 1.02 as 125%.
    for (const auto& [scale, size] : scales)
    {
        writeSettings ("WindowSize=\"" + juce::String (scale) + "\"");
        Tarsel2 processor;
        RecordingHost host (processor);
        const auto ticked = tickedPaths (buildOptionsMenu (host));
        // The window sizes are the last items that can be ticked, so the expected one must end the
        // list. The leading comma is there because the default ticks always come before it.
        EXPECT_TRUE (ticked.endsWith (juce::String (", Window Size/") + size)) << scale << ": " << ticked;
        // If the first and the last occurrence are at the same place there is just one, so no
        // second size is ticked.
        EXPECT_EQ (ticked.indexOf ("Window Size"), ticked.lastIndexOf ("Window Size")) << scale;
    }
}

// The cases run in order on one processor and build on each other: the contrast case expects the
// brightness of 0.1 that the case before it stored. Moving or removing a case can change what
// later ones should expect.
TEST_F (OptionsMenu, EveryOptionIsStoredAndSavedAtOnce)
{
    // Starts from a brightness that is no step of the menu, so the first brightness case has to
    // replace a value that no item stands for.
    writeSettings ("Brightness=\"-0.5\"");
    Tarsel2 processor;
    RecordingHost host (processor);

    struct Case
    {
        const char* path;
        // Attributes expected in the plug-in's file after the action. Keys that are not listed are
        // not looked at.
        std::vector<std::pair<const char*, double>> saved;
        const char* call; // what the panel is asked to do, if anything
    };

    // clang-format off
    const Case cases[] {
        { "Audio Options/Clear Buffer/Host Reset", { { "ClearStart", 0 }, { "ClearReset", 1 } }, nullptr },
        { "Audio Options/Clear Buffer/Off", { { "ClearStart", 0 }, { "ClearReset", 0 } }, nullptr },
        { "Audio Options/Clear Buffer/Host Playback", { { "ClearStart", 1 }, { "ClearReset", 0 } }, nullptr },
        { "Audio Options/Oversample/PreAmp", { { "OversampleDestination", 1 } }, nullptr },
        { "Audio Options/Case Knock Sound", { { "TolexSound", 0 } }, nullptr },
        { "Image Adjustments/Brightness/+10%", { { "Brightness", 0.1 }, { "Contrast", 0 } }, "rebuild" },
        { "Image Adjustments/Contrast/-30%", { { "Brightness", 0.1 }, { "Contrast", -0.3 } }, "rebuild" },
        { "Image Adjustments/Reset", { { "Brightness", 0 }, { "Contrast", 0 } }, "rebuild" },
        { "Window Size/75%", { { "WindowSize", 0.75 } }, "bounds 750 x 472" },
        { "Window Size/125%", { { "WindowSize", 1.25 } }, "bounds 1250 x 787" },
        { "Window Size/100%", { { "WindowSize", 1.0 } }, "bounds 1000 x 630" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        host.calls.clear();
        ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (host), c.path)) << c.path;

        const auto saved = read (pluginFile());
        ASSERT_NE (saved, nullptr) << c.path;

        // Compared as floats, because a step such as 0.1 kept as a float need not read back as the
        // same double. The fallback of -99 makes a missing key fail even where the expected value
        // is 0.
        for (const auto& [key, value] : c.saved)
            EXPECT_EQ ((float) saved->getDoubleAttribute (key, -99.0), (float) value) << c.path << ": " << key;

        // A null call means that the panel must not be asked for anything. In the window sizes the
        // half pixel is dropped: 630 x 0.75 = 472.5 gives 472, and 630 x 1.25 = 787.5 gives 787.
        EXPECT_EQ (host.calls.joinIntoString ("; "), c.call != nullptr ? c.call : "") << c.path;

        // the next menu shows the choice (Reset ticks the two 0% steps)
        const auto ticked = tickedPaths (buildOptionsMenu (host));
        if (juce::String (c.path) == "Image Adjustments/Reset")
        {
            EXPECT_TRUE (ticked.contains ("Brightness/0%") && ticked.contains ("Contrast/0%")) << ticked;
        }
        else if (! juce::String (c.path).endsWith ("Case Knock Sound"))
        {
            // The knock sound is left out because its case switches the option off, so its item
            // loses the tick.
            EXPECT_TRUE (ticked.contains (c.path)) << c.path << ": " << ticked;
        }
    }

    // what was saved is what the next instance starts with
    Tarsel2 next;
    // The last choice in each group counts: Host Playback for clearing, PreAmp (1) for the
    // destination, the knock sound off, and both image values back at 0 after Reset.
    EXPECT_TRUE (next.clearStart.load());
    EXPECT_FALSE (next.clearReset.load());
    EXPECT_EQ (next.oversampleDestination.load(), 1);
    EXPECT_FALSE (next.tolexSound.load());
    EXPECT_EQ (next.getBrightness(), 0.0f);
    EXPECT_EQ (next.getContrast(), 0.0f);
}

TEST_F (OptionsMenu, MakerWideSwitchesToggleIntoTheSharedFile)
{
    struct Case
    {
        const char* item;
        const char* key;
        // The tick expected while the key is still absent from the file, which is the default.
        bool initially;
        const char* call; // the panel's call, followed by "on" or "off"
    };

    // clang-format off
    const Case cases[] {
        { optionsmenu::notifications, "MV-pn1", true, nullptr },
        { optionsmenu::leftHandedMouse, "MV-LHMouse", false, "left-handed" },
        { optionsmenu::acceleratedDrawing, "MV-AccelerateGUI", false, "accelerated" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // Leaves the switch itself out, so its default applies, and puts in a key that the menu
        // knows nothing about, to show that saving keeps it.
        writeSettings ({}, "Another=\"5\"");
        Tarsel2 processor;
        RecordingHost host (processor);

        // the maker's other plug-in saves a key after this store last read the file
        wendle::SettingsStore other ("Other", "Morvane");
        // The state the next menu should show. It is turned over after each action, so after two
        // passes the switch is back where it began.
        bool shown = c.initially;

        // from a freshly built menu each time, the switch goes over and back
        for (int i = 0; i < 2; ++i)
        {
            const auto menu = buildOptionsMenu (host);
            const auto* item = findMenuItem (menu, c.item);
            ASSERT_NE (item, nullptr);
            EXPECT_EQ (item->isTicked, shown) << c.key << " pass " << i;

            // The other store reads the file again before adding its key, so in the second pass it
            // starts from the switch as the first pass left it.
            other.loadGlobal();
            other.setGlobalInt ("OtherPlugIn", i);
            other.saveGlobal();

            host.calls.clear();
            // The item is a pointer into the menu built above, so that menu has to stay alive
            // until the action has run.
            item->action();
            shown = ! shown;

            const auto saved = read (makerFile());
            ASSERT_NE (saved, nullptr);
            EXPECT_EQ (saved->getStringAttribute (c.key), shown ? "1" : "0") << c.key << " pass " << i;
            // The value is 0 in the first pass and 1 in the second. With -1 as the fallback, a
            // lost key cannot be taken for the 0.
            EXPECT_EQ (saved->getIntAttribute ("OtherPlugIn", -1), i) << "another plug-in's key was lost";
            EXPECT_EQ (saved->getIntAttribute ("Another", -1), 5);

            if (c.call != nullptr)
                EXPECT_EQ (host.calls.joinIntoString ("; "), juce::String (c.call) + (shown ? " on" : " off"));
            else
                EXPECT_TRUE (host.calls.isEmpty());
        }

        // the notifications item writes the opposite of what its menu showed:
        // a menu left open and chosen twice sets the switch off twice
        if (juce::String (c.key) == "MV-pn1")
        {
            const auto stale = buildOptionsMenu (host);
            const auto* item = findMenuItem (stale, c.item);
            // The two passes above have brought the switch back to on, which this check needs: an
            // item that simply toggled would write 0 and then 1, while this one must write 0 both
            // times.
            ASSERT_TRUE (item->isTicked);
            item->action();
            item->action();
            EXPECT_EQ (read (makerFile())->getStringAttribute (c.key), "0");
        }
    }

    // the processor keeps the left-handed switch for the widgets that come later
    writeSettings ({}, "MV-LHMouse=\"1\"");
    Tarsel2 processor;
    EXPECT_TRUE (processor.isLeftHandedMouse());
}

TEST_F (OptionsMenu, TheLargestSizeGivesTheEditor1250By787)
{
    Tarsel2 processor;
    // The caller owns the editor that JUCE creates, hence the unique_ptr. The cast gives null if
    // it is of another type, and the next line stops the test then.
    std::unique_ptr<Tarsel2Editor> editor (dynamic_cast<Tarsel2Editor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    // A position away from the origin shows that resizing leaves the top left corner where it was.
    editor->setTopLeftPosition (30, 40);

    RecordingHost host (processor);
    // From here on the size the menu asks for reaches a real editor instead of only being
    // recorded.
    host.editor = editor.get();

    ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (host), "Window Size/125%"));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, 1250, 787));
    // The scale stays exactly 1.25 although the height was cut to 787, which would give about
    // 1.249 if the scale were worked out from it. Both 1.25 and 0.75 are exact in binary, so the
    // value in the file can be compared without a tolerance.
    EXPECT_DOUBLE_EQ (processor.getGuiScale(), 1.25);
    EXPECT_FLOAT_EQ (editor->getWindow()->getTransform().mat00, 1.25f);
    EXPECT_EQ (read (pluginFile())->getDoubleAttribute ("WindowSize"), 1.25);

    ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (host), "Window Size/75%"));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, 750, 472));
    EXPECT_DOUBLE_EQ (processor.getGuiScale(), 0.75);

    // A JUCE processor remembers its active editor and has to be told before that editor is
    // deleted. The unique_ptr deletes it at the end of the test, ahead of the processor.
    processor.editorBeingDeleted (editor.get());
}

// Choosing a destination only leaves a request. The test follows it from the menu, through the
// flag, to the block that applies it and clears the flag.
TEST_F (OptionsMenu, TheDestinationReachesTheNextBlock)
{
    Tarsel2 processor;
    RecordingHost host (processor);
    processor.prepareToPlay (48000.0, 256);
    auto* oversample = processor.getParams().Oversample;
    // The parameter takes values from 0 to 1, so the index of the choice is converted first.
    oversample->setValueNotifyingHost (oversample->convertTo0to1 (2.0f)); // 4X

    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    // The buffer is processed in place, so it is cleared each time; otherwise one block's output
    // would be the input of the next.
    const auto processBlock = [&] {
        audio.clear();
        processor.processBlock (audio, midi);
    };

    // One block has to run before the factor chosen above shows in the processor. The default
    // destination, 2, then covers both stages.
    processBlock();
    ASSERT_EQ (processor.getOversamplingFactor(), 4);
    ASSERT_TRUE (processor.isEchoOversampled() && processor.isPreAmpOversampled());

    struct Case
    {
        const char* item;
        int destination;
        bool echo, preAmp;
    };

    // Each destination differs from the one before it, starting from the default 2 and going 0, 1,
    // 2, 0, so every case is a real change.
    const Case cases[] { { "Echo", 0, true, false }, { "PreAmp", 1, false, true }, { "Echo + Preamp", 2, true, true }, { "Echo", 0, true, false } };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (host), juce::String ("Audio Options/Oversample/") + c.item));
        EXPECT_EQ (processor.oversampleDestination.load(), c.destination);
        EXPECT_TRUE (processor.oversamplingChanged.load()) << c.item << ": no block would apply it";

        processBlock();
        EXPECT_FALSE (processor.oversamplingChanged.load());
        EXPECT_EQ (processor.isEchoOversampled(), c.echo) << c.item;
        EXPECT_EQ (processor.isPreAmpOversampled(), c.preAmp) << c.item;
        // Destination 0 is a valid value, so the fallback for a missing attribute is -1.
        EXPECT_EQ (read (pluginFile())->getIntAttribute ("OversampleDestination", -1), c.destination);
    }
}

TEST_F (OptionsMenu, CommandsReachTheirTargets)
{
    Tarsel2 processor;
    wendle::MemoryClipboardPort clipboard;
    processor.setClipboardPort (&clipboard);
    wendle::RecordingExternalOpener opener;
    wendle::ExternalOpener::ScopedOverride openerOverride (opener);
    RecordingHost host (processor);

    auto* intensity = processor.getParams().Intensity;
    intensity->setValueNotifyingHost (0.25f);
    ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (host), "Clipboard/Copy to Clipboard"));
    // The closing quote is left out on purpose, so that further decimals after 0.25 are accepted.
    EXPECT_TRUE (clipboard.text.contains ("Intensity=\"0.25")) << clipboard.text;

    // Moves the parameter away from the copied value, so that only a paste that works can bring
    // 0.25 back.
    intensity->setValueNotifyingHost (0.75f);
    ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (host), "Clipboard/Paste from Clipboard"));
    EXPECT_FLOAT_EQ (intensity->getValue(), 0.25f);

    for (const auto* item : { optionsmenu::importPresets, optionsmenu::about, optionsmenu::webPage })
        ASSERT_TRUE (invokeMenuItem (buildOptionsMenu (host), item)) << item;

    // Three items were chosen but the host hears of two: the web page goes to the external opener
    // instead, which must have received exactly one call.
    EXPECT_EQ (host.calls.joinIntoString ("; "), "import; about");
    ASSERT_EQ (opener.calls.size(), 1u);
    EXPECT_EQ (opener.calls[0].kind, wendle::ExternalOpener::Kind::webLink);
    EXPECT_EQ (opener.calls[0].argument, optionsmenu::webPageAddress());
    EXPECT_TRUE (optionsmenu::webPageAddress().startsWith ("https://"));

    // shown under the button, in its look-and-feel, through the menu port
    wendle::RecordingMenuPort menus;
    // While this override is in place, the request to show a menu is recorded in menus, where the
    // test can look at its target, look-and-feel and content.
    wendle::MenuPort::ScopedOverride menuOverride (menus);
    juce::TextButton button ("Options");
    host.addAndMakeVisible (button);
    showOptionsMenu (host, button);
    ASSERT_EQ (menus.requests.size(), 1u);
    EXPECT_EQ (menus.requests[0].lookAndFeel, &processor.getLookAndFeel());
    EXPECT_EQ (menus.requests[0].options.getTargetComponent(), &button);
    EXPECT_EQ (describeMenu (menus.requests[0].menu), defaultMenu);
    // Answers with 0, the result a JUCE menu gives when it is dismissed without a choice.
    menus.answerOpenRequest (0);

    // The clipboard port was declared after the processor and so is destroyed before it. The
    // pointer is taken back here so that the processor does not keep one to a port that has gone.
    processor.setClipboardPort (nullptr);
}

TEST_F (OptionsMenu, ActionsOfAClosedPanelDoNothing)
{
    // JUCE calls an item's action after the menu has closed, from the message
    // loop: the editor may have been closed in between.
    Tarsel2 processor;
    wendle::RecordingExternalOpener opener;
    wendle::ExternalOpener::ScopedOverride openerOverride (opener);
    // Held by a unique_ptr so that the host can be destroyed while the menu built from it lives
    // on.
    auto host = std::make_unique<RecordingHost> (processor);
    const auto menu = buildOptionsMenu (*host);
    const auto paths = actionPaths (menu);
    // The number makes sure that the walk found every item: 7 audio options, 1 import, 2
    // clipboard, 3 switches, 26 steps and 1 reset for the image, 3 window sizes, website and
    // about. Adding an item to the menu changes it.
    ASSERT_EQ (paths.size(), 45);
    // A file that does not exist reads as an empty string, so the comparison at the end also
    // notices if an action writes a file that was not there.
    const auto before = pluginFile().loadFileAsString();
    const auto makerBefore = makerFile().loadFileAsString();

    host.reset();

    // Each item must still be found and its action run; the checks below then show that the run
    // changed nothing.
    for (const auto& path : paths)
        EXPECT_TRUE (invokeMenuItem (menu, path)) << path;

    EXPECT_TRUE (opener.calls.empty());
    // Still the default of 2, although the Echo and PreAmp items were among those run.
    EXPECT_EQ (processor.oversampleDestination.load(), 2);
    EXPECT_FALSE (processor.oversamplingChanged.load());
    EXPECT_EQ (processor.getGuiScale(), 1.0);
    EXPECT_EQ (pluginFile().loadFileAsString(), before);
    EXPECT_EQ (makerFile().loadFileAsString(), makerBefore);
}

//==============================================================================
TEST (OptionsMenuThreads, TheAudioThreadTakesEveryOptionTheMenuStores)
{
    // The menu writes on the message thread what the audio thread reads in
    // its blocks: the destination with its change request, and the clearing
    // options. Every destination stored must be the one the chain applies.
    ScopedDocumentsRoot root;
    Tarsel2 processor;
    RecordingHost host (processor);
    processor.prepareToPlay (48000.0, 64);
    auto* oversample = processor.getParams().Oversample;
    oversample->setValueNotifyingHost (oversample->convertTo0to1 (1.0f)); // 2X

    std::atomic<bool> running { true };
    // A handshake between the threads: this one sets pauseWanted, the audio thread answers with
    // paused once it is between two blocks. The processor's state can then be read while no block
    // is running.
    std::atomic<bool> pauseWanted { false };
    std::atomic<bool> paused { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        while (running.load())
        {
            if (pauseWanted.load (std::memory_order_acquire))
            {
                paused.store (true, std::memory_order_release);
                // Also watches running, so that a stop during a pause ends the thread instead of
                // leaving it waiting.
                while (pauseWanted.load (std::memory_order_acquire) && running.load())
                    std::this_thread::yield();
                // Taken back before any further block is counted. The next pass waits for new
                // blocks before it asks for a pause, so it cannot mistake this pause's answer for
                // its own.
                paused.store (false, std::memory_order_release);
                continue;
            }

            buffer.clear();
            processor.processBlock (buffer, midi);
            // Counted after the block has finished. The release pairs with the acquire in the
            // waiting thread, which then sees what the block wrote.
            blocks.fetch_add (1, std::memory_order_release);
        }
    });

    const char* const destinations[] { "Echo", "PreAmp", "Echo + Preamp" };
    const char* const clearing[] { "Off", "Host Playback", "Host Reset" };
    // Gives up after five seconds, so a request that is not taken fails the test instead of
    // hanging it. The condition is evaluated once more at the end, and that result is what the
    // caller gets.
    const auto waitFor = [] (const std::function<bool()>& condition) {
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            std::this_thread::yield();
        return condition();
    };

    // The destination changes with every pass and the clearing option with every third, so nine
    // passes cover all pairs. Pass 7, for instance, takes PreAmp (7 % 3 = 1) and Host Reset (7 / 3
    // = 2).
    for (int i = 0; i < 60; ++i)
    {
        const int destination = i % 3;
        const auto menu = buildOptionsMenu (host);
        ASSERT_TRUE (invokeMenuItem (menu, juce::String ("Audio Options/Oversample/") + destinations[destination]));
        ASSERT_TRUE (invokeMenuItem (menu, juce::String ("Audio Options/Clear Buffer/") + clearing[(i / 3) % 3]));

        // the request taken, then a whole block after it
        ASSERT_TRUE (waitFor ([&] { return ! processor.oversamplingChanged.load(); }));
        // The block that took the request may still be running when the count is read. With seen
        // at 10 the wait lasts until 12, so the second of the two blocks began after the request
        // had been taken.
        const int seen = blocks.load (std::memory_order_acquire);
        ASSERT_TRUE (waitFor ([&] { return blocks.load (std::memory_order_acquire) > seen + 1; }));

        pauseWanted.store (true, std::memory_order_release);
        ASSERT_TRUE (waitFor ([&] { return paused.load (std::memory_order_acquire); }));
        // Destination 0 is the echo alone, 1 the preamp alone and 2 both, so each stage is left
        // out by just one value.
        EXPECT_EQ (processor.isEchoOversampled(), destination != 1) << "pass " << i;
        EXPECT_EQ (processor.isPreAmpOversampled(), destination != 0) << "pass " << i;
        pauseWanted.store (false, std::memory_order_release);
    }

    running.store (false);
    // The thread uses the processor and the flags by reference, so it has to end before they go
    // out of scope.
    audio.join();
}
