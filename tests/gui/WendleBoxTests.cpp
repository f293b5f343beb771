// The selector box on the processor's Oversample choice, set up as the main
// panel sets it up: its item bitmaps, how it follows the parameter without
// fighting the user, its popup and its lock menu.
#include "effect/Tarsel2.h"
#include "support/GestureRecorder.h"
#include "support/GuiHarness.h"
#include "ui/MenuPort.h"
#include "ui/WendleBox.h"
#include "ui/WendleButton.h"
#include "ui/WendleLookAndFeel.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <limits>

using wendle::WendleBox;
using namespace testsupport;

namespace
{
// Decodes the embedded bytes afresh on each call. JUCE compares images by their shared pixel data,
// not by their pixels, so two decodes of one bitmap are unequal; a test that checks identity must
// keep the image it handed over, as the fixture does in images.
juce::Image png (const void* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}

// Keeps messages in order of arrival. They may come some time after the menu's answer, so the
// tests clear the list before answering and pump the message loop before reading it.
struct Messages : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { received.add (message); }
    juce::StringArray received;
};

// Stands in for the main panel's handler: a choice made in the box goes to
// the parameter inside a gesture.
struct ChoiceToParameter : juce::ComboBox::Listener
{
    explicit ChoiceToParameter (WendleBox& b) : box (b) {}

    // The counter goes up last, so a test that has waited for changes to reach 1 knows that the
    // value is set and the gesture closed.
    void comboBoxChanged (juce::ComboBox*) override
    {
        // The parameter comes from the box and is used unchecked, so setup() must have given the
        // box one before any change can be heard.
        auto* parameter = box.getParameter();
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (box.getNormalisedSelection());
        parameter->endChangeGesture();
        ++changes;
    }

    WendleBox& box;
    int changes = 0;
};

// Member order matters here. The processor comes first because oversample refers into it and the
// components use its look-and-feel, so it has to be destroyed last. The menu override follows the
// port it refers to, and the box is destroyed before the panel that holds it.
class BoxTest : public testing::Test
{
protected:
    BoxTest()
    {
        panel.setLookAndFeel (&processor.getLookAndFeel());
        // Large enough to hold the box at its real place: it reaches 50 + 79 = 129 across and 461
        // + 25 = 486 down.
        panel.setBounds (0, 0, 200, 520);
        panel.addAndMakeVisible (box);

        // clang-format off
        const std::pair<const char*, int> bitmaps[] = {
            { BinaryData::oversample_1_png, BinaryData::oversample_1_pngSize },
            { BinaryData::oversample_2_png, BinaryData::oversample_2_pngSize },
            { BinaryData::oversample_3_png, BinaryData::oversample_3_pngSize },
            { BinaryData::oversample_4_png, BinaryData::oversample_4_pngSize },
            { BinaryData::oversample_5_png, BinaryData::oversample_5_pngSize },
        };
        // clang-format on

        for (const auto& [data, size] : bitmaps)
            images.add (png (data, size));

        // As the main panel builds it.
        box.clearItemsAndImages();
        // Item ids are the choice index plus one, because a combo box uses id 0 for "nothing
        // selected". The separator has neither id nor bitmap, so bitmaps pair with items and not
        // with menu rows: "2X" is the third row but has images[1].
        box.addItemWithImage ("OFF", 1, images[0]);
        box.addSeparator();
        box.addItemWithImage ("2X", 2, images[1]);
        box.addItemWithImage ("4X", 3, images[2]);
        box.addItemWithImage ("8X", 4, images[3]);
        box.addItemWithImage ("16X", 5, images[4]);
        box.setup (&oversample, 50, 461, 79, 25);
        box.addListeners (&toParameter, &messages);
        box.placeLockIcon();
        box.configureClickZones();
        box.inheritLookAndFeel();
    }

    ~BoxTest() override
    {
        // Both components let go of the processor's look-and-feel before any member is destroyed,
        // since JUCE expects none to be in use when it is deleted.
        box.setLookAndFeel (nullptr);
        panel.setLookAndFeel (nullptr);
    }

    // Moves only the parameter, and outside any gesture. The tests then call updateFromParameter()
    // themselves, in place of the panel's regular refresh.
    void setChoice (int index)
    {
        oversample.setValueNotifyingHost (oversample.getNormalisableRange().convertTo0to1 (static_cast<float> (index)));
    }

    Tarsel2 processor;
    wendle::WendleParameterChoice& oversample = *processor.getParams().Oversample;
    juce::Component panel;
    WendleBox box;
    juce::Array<juce::Image> images;
    wendle::RecordingMenuPort menus;
    // Menus asked for while the fixture lives land in the recording port, where a test reads and
    // answers them; no window opens.
    wendle::MenuPort::ScopedOverride useMenus { menus };
    ChoiceToParameter toParameter { box };
    Messages messages;
};
} // namespace

TEST (WendleBox, ChoiceIndexRoundsToTheNearestItemWithTiesToEven)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The id is the rounded index plus one. 1.5 and 2.5 both round to 2 and give id 3, while 3.5
    // rounds to 4 and gives id 5; rounding halves up would turn 0.5 into id 2. 2.9999998 stands
    // for a float that falls just short of its index and must not be cut down to 2. Not-a-number
    // falls back to the first item.
    const std::pair<float, int> cases[] = { { 0.0f, 1 }, { 0.4f, 1 }, { 0.5f, 1 }, { 0.6f, 2 }, { 1.5f, 3 }, { 2.5f, 3 }, { 3.5f, 5 }, { 4.49f, 5 }, { 2.9999998f, 4 }, { -0.5f, 1 }, { nan, 1 } };

    for (const auto& [index, id] : cases)
        EXPECT_EQ (WendleBox::itemIdForIndex (index), id) << index;
}

// The box showing each of its five bitmaps, at half, normal
// and double size, on the panel's background.
TEST_F (BoxTest, ShowsTheBitmapOfTheParametersChoice)
{
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (50, 461, 79, 25));
    // Separators are not counted, so six added rows make five items.
    EXPECT_EQ (box.getNumItems(), 5);
    EXPECT_TRUE (box.showsItemImages());
    EXPECT_EQ (box.getItemImageView().getBounds(), box.getLocalBounds());

    // The panel's background from (30, 440), the box at its own place on it.
    juce::ImageComponent backdrop;
    // The background bitmap has twice the panel's resolution: (30, 440) with size 110 x 55 is
    // found at (60, 880) with size 220 x 110.
    backdrop.setImage (png (BinaryData::bg_2_png, BinaryData::bg_2_pngSize).getClippedImage ({ 60, 880, 220, 110 }),
                       juce::RectanglePlacement::stretchToFit);
    backdrop.setBounds (0, 0, 110, 55);
    // A component has one parent, so this takes the box out of the fixture's panel. The backdrop
    // is destroyed at the end of the test, before the box, and JUCE detaches its children then.
    backdrop.addAndMakeVisible (box);
    box.setTopLeftPosition (50 - 30, 461 - 440);

    // The square key that sits on the box's right end.
    wendle::WendleButton key;
    backdrop.addAndMakeVisible (key);
    // Has no parameter, as it is here only for the picture. Its left edge is at 76 and the box
    // spans 20 to 99, so it covers the box's right end.
    key.setup (nullptr, png (BinaryData::oversample_off_png, BinaryData::oversample_off_pngSize),
               png (BinaryData::oversample_on_png, BinaryData::oversample_on_pngSize), 106 - 30, 461 - 440);
    key.setImageScale (2);

    Sheet sheet;
    const char* texts[] = { "OFF", "2X", "4X", "8X", "16X" };

    for (int index = 0; index < 5; ++index)
    {
        SCOPED_TRACE (index);
        setChoice (index);
        box.updateFromParameter();
        EXPECT_EQ (box.getSelectedId(), index + 1);
        EXPECT_EQ (box.getText(), texts[index]);
        // Holds only if the box shows the very image it was given, not a copy with equal pixels.
        EXPECT_EQ (box.getItemImageView().getImage(), images[index]);
        EXPECT_EQ (box.getNormalisedSelection(), oversample.getValue());

        // The bitmap fills the box; no text shows through it.
        const auto drawn = render (box);
        const auto bitmap = images[index].rescaled (79, 25, juce::Graphics::highResamplingQuality);
        // Counts pixels whose brightness is off by more than 0.2. The limit is 79 * 25 / 50 = 39,
        // about two percent, which leaves room for differences in resampling along edges but not
        // for text drawn over the bitmap.
        int differing = 0;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 79; ++x)
                differing += std::abs (drawn.getPixelAt (x, y).getBrightness() - bitmap.getPixelAt (x, y).getBrightness()) > 0.2f;
        EXPECT_LT (differing, 79 * 25 / 50);

        // The three scales only feed the kept sheet, one row per choice; nothing is asserted on
        // them.
        for (const float scale : { 0.5f, 1.0f, 2.0f })
            sheet.add (juce::String (texts[index]) + " " + juce::String (scale) + "x", render (backdrop, scale));

        sheet.newRow();
    }

    keepImage (sheet.render(), "items");
}

TEST_F (BoxTest, ImagesFollowItemsByPositionEvenWhenAnItemIsSkipped)
{
    WendleBox other;
    const auto image = images[0];
    other.addItemWithImage ("A", 1, image);
    other.addItemWithImage ("", 2, image);          // no item, but its bitmap
    other.addItemWithImage ("C", 0, image);         // no item, but its bitmap
    other.addItemWithImage ("D", 4, juce::Image()); // an item without one
    // Items and bitmaps are counted apart. "A" and "D" became items, while "A", the empty text and
    // id 0 left bitmaps, so position 1 now pairs item "D" with the bitmap given for the empty
    // text.
    EXPECT_EQ (other.getNumItems(), 2);
    EXPECT_EQ (other.getItemImages().size(), 3);

    other.clearItemsAndImages();
    EXPECT_EQ (other.getNumItems(), 0);
    EXPECT_TRUE (other.getItemImages().isEmpty());

    // A selection past the bitmaps shows none.
    other.addItemWithImage ("A", 1, image);
    other.addItemWithImage ("B", 2, juce::Image());
    other.setup (&oversample, 0, 0, 79, 25);
    // Choice 1 selects id 2, whose bitmap would be at position 1, but the list holds just one. The
    // view must then be empty rather than keep an earlier image.
    setChoice (1);
    other.updateFromParameter();
    EXPECT_EQ (other.getSelectedId(), 2);
    EXPECT_FALSE (other.getItemImageView().getImage().isValid());
}

// The panel refreshes every box from its parameter each 55 ms: while the user
// is choosing (the popup is open, or just after a click) that must not undo
// the choice, and once done the box follows again.
TEST_F (BoxTest, DoesNotFollowTheParameterWhileTheUserChooses)
{
    setChoice (0);
    box.updateFromParameter();

    // The press alone asks for the popup, but the request arrives through the message loop, hence
    // the wait below. The assertion ends the test if none comes, since the later steps need a
    // popup to answer.
    box.mouseDown (mouseEvent (box, { 40.0f, 12.0f }));
    box.mouseUp (mouseEvent (box, { 40.0f, 12.0f }));
    EXPECT_TRUE (box.isTimerRunning (WendleBox::clickTimerId));
    ASSERT_TRUE (pumpUntil ([&] { return menus.getNumOpenRequests() == 1; }));
    EXPECT_TRUE (box.isPopupActive());

    // From here the parameter is at id 4 while the box shows id 1, so a refresh that gets through
    // at the wrong time shows up as a 4.
    setChoice (3);
    box.updateFromParameter();
    EXPECT_EQ (box.getSelectedId(), 1) << "just after the click";

    pump (250); // timer 1 ticks meanwhile and keeps running
    EXPECT_TRUE (box.isTimerRunning (WendleBox::clickTimerId));
    box.updateFromParameter();
    EXPECT_EQ (box.getSelectedId(), 1) << "while the popup is open";

    menus.answerOpenRequest (0); // dismissed
    // Closing the popup is not enough to release the box: the click timer still runs and holds it.
    EXPECT_FALSE (box.isPopupActive());
    box.updateFromParameter();
    EXPECT_EQ (box.getSelectedId(), 1) << "right after the popup closed";

    // The timers' next ticks, called here rather than waited for.
    box.timerCallback (WendleBox::clickTimerId);
    // Release takes two stages. With the popup closed, the click timer's tick stops it and starts
    // the second timer, and the box holds until that one has ticked too. The ticks must therefore
    // be given in this order.
    EXPECT_FALSE (box.isTimerRunning (WendleBox::clickTimerId));
    EXPECT_TRUE (box.isTimerRunning (WendleBox::afterPopupTimerId));
    box.updateFromParameter();
    EXPECT_EQ (box.getSelectedId(), 1) << "50 ms more";

    box.timerCallback (WendleBox::afterPopupTimerId);
    EXPECT_FALSE (box.isTimerRunning (WendleBox::afterPopupTimerId));
    box.updateFromParameter();
    // The change made during the hold is not lost: the refresh reads the parameter's present
    // value, index 3, and so arrives at id 4.
    EXPECT_EQ (box.getSelectedId(), 4) << "once the user is done";
    EXPECT_EQ (box.getItemImageView().getImage(), images[3]);

    // A popup opened from the keyboard holds the box too, with no click.
    box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return menus.getNumOpenRequests() == 1; }));
    // Without a click no timer is involved, so the open popup alone holds the box, and the first
    // refresh after the answer follows the parameter again.
    EXPECT_FALSE (box.isTimerRunning (WendleBox::clickTimerId));
    setChoice (1);
    box.updateFromParameter();
    EXPECT_EQ (box.getSelectedId(), 4);
    menus.answerOpenRequest (0);
    box.updateFromParameter();
    EXPECT_EQ (box.getSelectedId(), 2);
}

TEST_F (BoxTest, ChoiceInThePopupOrByWheelReachesTheParameterInAGesture)
{
    // Comes before the recorder is made, because setChoice() changes the parameter outside a
    // gesture and would fail the checks below.
    setChoice (0);
    box.updateFromParameter();
    GestureRecorder recorder (oversample);

    box.mouseDown (mouseEvent (box, { 40.0f, 12.0f }));
    ASSERT_TRUE (pumpUntil ([&] { return menus.getNumOpenRequests() == 1; }));

    const auto& request = menus.requests.back();
    EXPECT_EQ (describeMenu (request.menu, true), "OFF [x] #1\n-----\n2X #2\n4X #3\n8X #4\n16X #5");
    EXPECT_EQ (request.lookAndFeel, static_cast<juce::LookAndFeel*> (&processor.getLookAndFeel()));
    EXPECT_EQ (request.options.getTargetComponent(), &box);
    // The look-and-feel picks the parent from the menu's options; getting the panel here means the
    // popup opens inside it and not as a desktop window.
    EXPECT_EQ (processor.getLookAndFeel().getParentComponentForMenuOptions (request.options), &panel);

    // Answers are item ids: 3 is "4X", which is parameter index 2 and images[2].
    menus.answerOpenRequest (3);
    ASSERT_TRUE (pumpUntil ([&] { return toParameter.changes == 1; }));
    EXPECT_EQ (oversample.getCurrentValueAsText(), "4X");
    EXPECT_EQ (oversample.getIndex(), 2);
    EXPECT_EQ (box.getItemImageView().getImage(), images[2]);
    EXPECT_TRUE (recorder.everyChangeIsInAGesture());

    // The wheel: up to the previous item, down to the next; the bitmap follows.
    struct Step
    {
        float deltaY;
        int id;
        const char* text;
    };

    // (JUCE adds up deltaY x 5 and steps once per whole unit.)
    for (const auto& step : { Step { 0.3f, 2, "2X" }, Step { -0.5f, 3, "4X" }, Step { -2.0f, 5, "16X" } })
    {
        SCOPED_TRACE (step.text);
        wheel (box, { 40.0f, 12.0f }, step.deltaY);
        EXPECT_EQ (box.getSelectedId(), step.id);
        EXPECT_EQ (box.getItemImageView().getImage(), images[step.id - 1]);
        // The box and its bitmap change within the wheel call, but its listener hears of it
        // through the message loop, so the parameter is read only after pumping.
        pump (20);
        EXPECT_EQ (oversample.getCurrentValueAsText(), step.text);
    }

    EXPECT_TRUE (recorder.everyChangeIsInAGesture());
}

TEST_F (BoxTest, LockMenuLocksTheBoxAndTellsThePanel)
{
    // A box that was never set up is not lockable: a right press does nothing.
    WendleBox loose;
    panel.addAndMakeVisible (loose);
    loose.mouseDown (mouseEvent (loose, { 2.0f, 2.0f }, rightButton));
    EXPECT_TRUE (menus.requests.empty());
    EXPECT_FALSE (loose.isPopupActive());

    box.mouseDown (mouseEvent (box, { 10.0f, 5.0f }, rightButton));
    // Unlike the item popup, the lock menu is requested within the press itself, so no pumping is
    // needed.
    ASSERT_EQ (menus.getNumOpenRequests(), 1);
    EXPECT_FALSE (box.isPopupActive()) << "the item popup stays closed";
    const auto& request = menus.requests.back();
    EXPECT_EQ (request.lookAndFeel, static_cast<juce::LookAndFeel*> (&processor.getLookAndFeel()));
    // The press at (10, 5) in a box at (50, 461). The panel is on no desktop and has no parent, so
    // its own corner counts as the screen's origin.
    EXPECT_EQ (request.options.getTargetScreenArea(), juce::Rectangle<int> (60, 466, 0, 0));
    // Lock has id 5, as the "16X" item does, so an answer has a meaning only for the menu that is
    // open.
    EXPECT_EQ (describeMenu (request.menu, true), "Parameter >\n  Lock #5\n  -----\n  Lock All #7\n  Unlock All #8");
    EXPECT_TRUE (findMenuItem (request.menu, "Parameter/Lock")->image != nullptr);

    struct Choice
    {
        int result;
        bool lockedAfter;
        const char* message;
    };

    // Rows build on each other: each starts with the lock state the previous one left. "Unlock
    // All" leaves this box locked, so it only sends its message. Lock and Unlock send the same
    // text, so a listener cannot tell them apart by the message alone.
    const Choice choices[] = { { 0, false, "" },
                               { WendleBox::lockId, true, "LockParameterUpdate" },
                               { WendleBox::lockAllId, true, "LockParameterAll" },
                               { WendleBox::unlockAllId, true, "unLockParameterAll" },
                               { WendleBox::unlockId, false, "LockParameterUpdate" } };

    for (size_t i = 0; i < std::size (choices); ++i)
    {
        const auto& choice = choices[i];
        SCOPED_TRACE (choice.result);

        // The first row answers the menu still open from the right press above; later rows open
        // theirs with ctrl and the left button, which covers both ways of asking.
        if (i > 0)
            box.mouseDown (mouseEvent (box, { 10.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));

        ASSERT_EQ (menus.getNumOpenRequests(), 1);
        EXPECT_NE (findMenuItem (menus.requests.back().menu, box.isLocked() ? "Parameter/Unlock" : "Parameter/Lock"), nullptr);
        // Must come before the answer, or the previous row's message would end the wait at once.
        messages.received.clear();
        menus.answerOpenRequest (choice.result);

        // A message that is expected ends the wait when it arrives. Its absence can only be shown
        // by giving a stray one 30 ms to turn up.
        if (*choice.message != 0)
            EXPECT_TRUE (pumpUntil ([&] { return ! messages.received.isEmpty(); }));
        else
            pump (30);

        EXPECT_EQ (messages.received.joinIntoString (" "), choice.message);
        EXPECT_EQ (box.isLocked(), choice.lockedAfter);
        EXPECT_EQ (box.getLockIcon().isVisible(), choice.lockedAfter);
    }

    // The padlock sits on the box's top-left corner, over the bitmap.
    box.setLocked (true);
    EXPECT_EQ (box.getLockIcon().getParentComponent(), &box);
    EXPECT_EQ (box.getLockIcon().getBounds(), juce::Rectangle<int> (0, 0, 13, 13));
    // The last child is drawn on top. The bitmap's view fills the whole box, so a padlock further
    // back would be hidden.
    EXPECT_EQ (box.getIndexOfChildComponent (&box.getLockIcon()), box.getNumChildComponents() - 1);
    EXPECT_GT (maximumAlpha (render (box), { 0, 0, 13, 13 }), 200);
    keepImage (render (box, 2.0f), "locked");
}

// The lock menus of the box and of the button, locked and
// not, drawn by the processor's look-and-feel as the menu window draws them.
TEST_F (BoxTest, LockMenusAsTheyAreDrawn)
{
    auto& laf = processor.getLookAndFeel();

    const auto drawMenu = [&laf] (const juce::PopupMenu& menu, float scale) {
        // Points at the items inside the menu, so the menu must stay alive and unchanged until the
        // drawing is done. The iterator stays on one level and does not enter submenus.
        std::vector<const juce::PopupMenu::Item*> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back (&it.getItem());

        const int width = 150;
        // Two pixels of border above and below plus the rows: three entries and a separator give 4
        // + 3 * 24 + 9 = 85.
        int height = 4;
        for (const auto* item : items)
            height += item->isSeparator ? 9 : 24;

        return draw (
            width, height, [&] (juce::Graphics& g) {
                laf.drawPopupMenuBackground (g, width, height);
                int y = 2;

                for (const auto* item : items)
                {
                    const int h = item->isSeparator ? 9 : 24;
                    // Restores the origin after each row. setOrigin() is relative to the current
                    // origin, so without this the offsets would add up: the second row would start
                    // at 2 + 26 = 28 instead of 26.
                    juce::Graphics::ScopedSaveState state (g);
                    g.setOrigin (2, y);
                    laf.drawPopupMenuItem (g, { 0, 0, width - 4, h }, item->isSeparator, item->isEnabled, false, item->isTicked,
                                           item->subMenu != nullptr, item->text, item->shortcutKeyDescription, item->image.get(),
                                           nullptr);
                    y += h;
                }
            },
            scale);
    };

    wendle::WendleButton button;
    panel.addAndMakeVisible (button);
    button.setup (processor.getParams().Send, png (BinaryData::switch2_off_png, BinaryData::switch2_off_pngSize),
                  png (BinaryData::switch2_on_png, BinaryData::switch2_on_pngSize), 47, 380);

    Sheet sheet;

    for (const bool locked : { false, true })
    {
        // The state has to be set before the menus are built, since their first entry is Lock or
        // Unlock according to it.
        box.setLocked (locked);
        button.setLocked (locked);
        box.showLockMenu();
        button.showLockMenu();
        // The box keeps its entries one level down, the button at the top level; taking the
        // submenu makes the two drawings comparable. It is fetched again on each pass because the
        // menu is rebuilt.
        const auto& parameterMenu = *findMenuItem (box.getLockMenu(), "Parameter")->subMenu;

        for (const float scale : { 1.0f, 2.0f })
        {
            const auto boxMenu = drawMenu (parameterMenu, scale);
            const auto buttonMenu = drawMenu (button.getLockMenu(), scale);
            sheet.add (juce::String ("box ") + (locked ? "locked " : "unlocked ") + juce::String (scale) + "x", boxMenu)
                .add (juce::String ("button ") + (locked ? "locked " : "unlocked ") + juce::String (scale) + "x", buttonMenu);

            // Each first item shows its padlock in the left square, 10 to 14 px tall.
            for (const auto* image : { &boxMenu, &buttonMenu })
            {
                // The clip stays inside the first row, which runs from y = 2 to 26, so nothing
                // from the rows below can count as the icon. Clip and limits grow with the scale:
                // at 2x the icon must be 20 to 30 pixels tall.
                const auto icon = inkBounds (image->getClippedImage (juce::Rectangle<int> (4, 3, 22, 22) * scale),
                                             juce::Colour (0xFFD2D2D2), 60);
                EXPECT_GE (icon.getHeight(), 10 * scale);
                EXPECT_LE (icon.getHeight(), 15 * scale);
            }
        }

        sheet.newRow();
    }

    keepImage (sheet.render(), "lock-menus");
}
