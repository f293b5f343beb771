// The bitmap button on the processor's own switch parameters: what a host
// records of its presses, what it draws, and its lock menu.
#include "effect/Tarsel2.h"
#include "support/GestureRecorder.h"
#include "support/GuiHarness.h"
#include "ui/MenuPort.h"
#include "ui/WendleButton.h"
#include "ui/WendleLookAndFeel.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

using wendle::WendleButton;
using namespace testsupport;

namespace
{
juce::Image png (const void* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}

// One opaque colour all over, so a single pixel read from a drawing tells which of a button's two
// images was used.
juce::Image solid (juce::Colour colour, int w = 40, int h = 40)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

struct Clicks : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++count; }
    int count = 0;
};

// Collects lock messages in order of arrival; as they may come after the menu's answer, the tests
// pump the message loop before they read them.
struct Messages : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { received.add (message); }
    juce::StringArray received;
};

// The second way to ask for the lock menu, next to the right button.
const juce::ModifierKeys ctrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

// Pressing and releasing are separate calls, so a test can look at the button while it is held.
// They go straight to the component's handlers, with no real mouse, and whatever the handler does
// at once is done when they return.
void press (juce::Component& c, juce::ModifierKeys mods = leftButton) { c.mouseDown (mouseEvent (c, { 5.0f, 5.0f }, mods)); }
void release (juce::Component& c, juce::ModifierKeys mods = leftButton) { c.mouseUp (mouseEvent (c, { 5.0f, 5.0f }, mods)); }

// A processor and a stand-in for its editor's panel, drawn with the
// processor's look-and-feel; menus are recorded, never opened.
class ButtonTest : public testing::Test
{
protected:
    ButtonTest()
    {
        // Set on the panel alone: a child without a look-and-feel of its own takes its parent's,
        // so each button added later draws with the processor's.
        panel.setLookAndFeel (&processor.getLookAndFeel());
        panel.setBounds (0, 0, 300, 200);
    }

    ~ButtonTest() override { panel.setLookAndFeel (nullptr); }

    /** A switch set up on the parameter as the main panel does it. */
    WendleButton& addSwitch (WendleButton& button, juce::AudioProcessorParameter& parameter, int x = 40, int y = 30)
    {
        // The button gets its parent before it is set up, because the padlock is placed in the
        // parent and would go into the button itself if there were none.
        panel.addAndMakeVisible (button);
        button.setup (&parameter, png (BinaryData::switch2_off_png, BinaryData::switch2_off_pngSize),
                      png (BinaryData::switch2_on_png, BinaryData::switch2_on_pngSize), x, y);
        // The bitmaps have twice the panel's resolution, so the button takes half their pixel
        // size.
        button.setImageScale (2);
        button.addListeners (&clicks, &messages);
        return button;
    }

    // Declared first, and so destroyed last: params refers into it and the panel uses its
    // look-and-feel.
    Tarsel2 processor;
    const tarsel2params::Pointers& params = processor.getParams();
    juce::Component panel;
    wendle::RecordingMenuPort menus;
    wendle::MenuPort::ScopedOverride useMenus { menus };
    Clicks clicks;
    Messages messages;
};
} // namespace

TEST_F (ButtonTest, SwitchShowsItsParameterAndTogglesOnThePress)
{
    WendleButton button;
    // Set before the button exists, so the state checked next can only come from setup() reading
    // the parameter.
    params.Sync->setValueNotifyingHost (1.0f);
    addSwitch (button, *params.Sync);

    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getTitle(), "Sync");
    EXPECT_TRUE (button.isLockable());
    EXPECT_FALSE (button.isLocked());

    params.Sync->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (button.getToggleState()) << "follows only when asked";
    button.updateFromParameter();
    EXPECT_FALSE (button.getToggleState());

    press (button);
    EXPECT_TRUE (button.getToggleState()) << "toggles as the button goes down";
    EXPECT_EQ (clicks.count, 1);
    // The press has done all the work; the release must neither toggle the switch back nor click a
    // second time.
    release (button);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks.count, 1);

    // False tells JUCE that the key was not used, so it can go on to the parent. A focused switch
    // thus never takes Return or Space from the host or the panel.
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (clicks.count, 1);
}

// A host records automation only inside gestures: the press and the release
// are one gesture each, whichever hand works the mouse.
TEST_F (ButtonTest, MomentaryPressAndReleaseAreTwoGesturesOnTheParameter)
{
    struct Case
    {
        const char* what;
        // Swaps the two buttons' roles: the right one then works the switch and the left one asks
        // for the lock menu.
        bool leftHanded;
        juce::ModifierKeys buttons;
    };

    for (const auto& c : { Case { "left button", false, leftButton },
                           Case { "left-handed, right button", true, rightButton } })
    {
        SCOPED_TRACE (c.what);
        // A new button for each case, so no held or pending state carries over. The recorder is
        // made after the setup and hears only the press and the release.
        WendleButton button;
        addSwitch (button, *params.TapeTouch);
        button.setMomentary();
        button.setLeftHandedMouse (c.leftHanded);
        GestureRecorder recorder (*params.TapeTouch);

        press (button, c.buttons);
        // Read without pumping: the whole first gesture, from begin to end, happens inside the
        // press.
        EXPECT_EQ (recorder.describe(), "begin 1.00 end");
        EXPECT_TRUE (button.getToggleState()) << "shows its down image while held";

        release (button, c.buttons);
        // Each gesture is three events: begin, value, end. The second one may come from the
        // message loop after the release, so this waits until six are there, and the description
        // then shows that there are no more.
        EXPECT_TRUE (pumpUntil ([&] { return recorder.getEvents().size() >= 6; }));
        EXPECT_EQ (recorder.describe(), "begin 1.00 end begin 0.00 end");
        EXPECT_TRUE (recorder.everyChangeIsInAGesture());
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (params.TapeTouch->getValue(), 0.0f);
        // In the left-handed case the right button must work the switch without opening the lock
        // menu as well.
        EXPECT_EQ (menus.requests.size(), 0u);
    }
}

// The editor may close between the release and its reset (the host closes
// it, or a preset rebuilds the panel): nothing may run on the gone button,
// and the switch must not stay engaged in the processor.
TEST_F (ButtonTest, MomentaryButtonGoneBeforeItsResetLeavesTheParameterOff)
{
    // Outlives the buttons made below, so it also hears what they send while being destroyed.
    GestureRecorder recorder (*params.DropOut);

    {
        auto button = std::make_unique<WendleButton>();
        addSwitch (*button, *params.DropOut);
        button->setMomentary();
        press (*button);
        // No message loop runs between this release and the end of the block, so the button is
        // destroyed with its reset still due.
        release (*button);
    }

    // Gives a callback left behind by the button the chance to run. It would either touch the
    // destroyed button or add events to the two gestures expected here.
    pump (50);
    EXPECT_EQ (recorder.describe(), "begin 1.00 end begin 0.00 end");
    EXPECT_EQ (params.DropOut->getValue(), 0.0f);

    recorder.clear();
    {
        auto held = std::make_unique<WendleButton>();
        addSwitch (*held, *params.DropOut);
        held->setMomentary();
        // Never released, so the "off" gesture must come from the destruction itself. The check
        // after the block does not pump, which means it has to be sent before the destructor
        // returns.
        press (*held);
    }

    EXPECT_EQ (recorder.describe(), "begin 1.00 end begin 0.00 end") << "closed while held";
}

TEST_F (ButtonTest, ActionButtonShowsItsDownImageUntilShortlyAfterTheRelease)
{
    WendleButton button;
    panel.addAndMakeVisible (button);
    button.setupWithListener (png (BinaryData::save_off_2x_png, BinaryData::save_off_2x_pngSize),
                              png (BinaryData::save_on_2x_png, BinaryData::save_on_2x_pngSize), 555, 47, &clicks);
    // Same images and same listener once more. If the listener were registered twice, the single
    // press below would count two clicks.
    button.setupWithListener (button.getNormalImage(), button.getDownImage(), 555, 47, &clicks); // a rebuild
    button.setImageScale (2);

    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (555, 47, 31, 25));
    EXPECT_FALSE (button.isLockable());

    press (button);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks.count, 1) << "fires on the press, and the listener was added once";

    // Taken before the release, so the measured time can be longer than the button's delay but not
    // shorter. Only a lower limit is checked, as a busy message loop may add to it.
    const auto released = juce::Time::getMillisecondCounterHiRes();
    release (button);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (pumpUntil ([&] { return ! button.getToggleState(); }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - released, 70.0);
    // Going back to the normal image is silent: the listener hears the press and nothing else.
    EXPECT_EQ (clicks.count, 1);
}

TEST_F (ButtonTest, WheelSetsTheStateBeyondTheDeadZone)
{
    struct Case
    {
        // Up and left turn the switch on, down and right turn it off. A movement of 0.01 is
        // ignored and one of 0.02 acts. When the axes disagree, "on" wins: { 0.02, 0.02 } is right
        // (off) and up (on) and ends on, and so does { -0.02, -0.02 }, left (on) and down (off).
        float dx, dy;
        bool before, after;
        // A click is heard only when the state really changes, so wheeling up on a switch that is
        // already on counts none.
        int clickCount;
    };

    // clang-format off
    const Case cases[] = {
        { 0.0f, 0.02f, false, true, 1 },     // up: on
        { 0.0f, 0.02f, true, true, 0 },      // already on: nothing heard
        { -0.02f, 0.0f, false, true, 1 },    // left: on
        { 0.0f, -0.02f, true, false, 1 },    // down: off
        { 0.02f, 0.0f, true, false, 1 },     // right: off
        { 0.01f, 0.01f, true, true, 0 },     // within the dead zone
        { -0.01f, -0.01f, false, false, 0 },
        { 0.02f, 0.02f, false, true, 1 },    // up wins over right
        { -0.02f, -0.02f, false, true, 1 },  // left wins over down
    };
    // clang-format on

    WendleButton button;
    addSwitch (button, *params.Stereo);
    button.setLocked (true); // the lock does not matter

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        // Sets the starting state silently; a notification here could be counted as a click of the
        // row under test.
        button.setToggleState (c.before, juce::dontSendNotification);
        clicks.count = 0;
        // The helper takes the vertical movement first and the horizontal one last, the reverse of
        // the order in Case.
        wheel (button, { 5.0f, 5.0f }, c.dy, {}, c.dx);
        EXPECT_EQ (button.getToggleState(), c.after);
        EXPECT_EQ (clicks.count, c.clickCount);
    }
}

TEST_F (ButtonTest, ImageScaleDividesTheImageSizeAndPlacesThePadlock)
{
    struct Case
    {
        // The divisor is what is asked for and expected is the scale really used; width and height
        // follow from the latter.
        int divisor, expected, width, height;
    };

    // Scales 1 to 3 are accepted and anything else, zero and negatives included, becomes 1, so the
    // size is never divided by zero. 100 / 3 is cut to 33. The return to 100 after it shows that
    // each size is worked out from the image and not from the button's current size.
    const Case cases[] = { { 1, 1, 100, 100 }, { 2, 2, 50, 50 }, { 3, 3, 33, 33 }, { 0, 1, 100, 100 }, { 4, 1, 100, 100 }, { -2, 1, 100, 100 } };

    WendleButton inPanel, alone;
    panel.addAndMakeVisible (inPanel);
    inPanel.setup (params.HQ, solid (juce::Colours::red, 100, 100), solid (juce::Colours::green, 100, 100), 60, 40);
    alone.setup (params.HQ, solid (juce::Colours::red, 100, 100), solid (juce::Colours::green, 100, 100), 60, 40);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.divisor);
        EXPECT_EQ (WendleButton::imageScaleFor (c.divisor), c.expected);
        inPanel.setImageScale (c.divisor);
        EXPECT_EQ (inPanel.getImageScale(), c.expected);
        EXPECT_EQ (inPanel.getBounds(), juce::Rectangle<int> (60, 40, c.width, c.height));
    }

    // The padlock sits in the panel 2 px inside the corner, or in the button
    // itself while it has no parent.
    EXPECT_EQ (inPanel.getLockIcon().getParentComponent(), &panel);
    // The button's corner (60, 40) plus 2 each way, in the panel's coordinates. The padlock stays
    // 13 x 13 whatever the image scale.
    EXPECT_EQ (inPanel.getLockIcon().getBounds(), juce::Rectangle<int> (62, 42, 13, 13));
    alone.setImageScale (2);
    EXPECT_EQ (alone.getLockIcon().getParentComponent(), &alone);
    // Here the coordinates are the button's own, so only the 2 px inset is left.
    EXPECT_EQ (alone.getLockIcon().getBounds(), juce::Rectangle<int> (2, 2, 13, 13));
    EXPECT_FALSE (inPanel.getLockIcon().isVisible());

    // The panel's real bitmaps at scale 2: half their pixel size, rounded down.
    WendleButton push;
    push.setup (params.TapeTouch, png (BinaryData::button_off_png, BinaryData::button_off_pngSize),
                png (BinaryData::button_on_png, BinaryData::button_on_pngSize), 763, 457);
    push.setImageScale (2);
    EXPECT_EQ (push.getBounds(), juce::Rectangle<int> (763, 457, 34, 33));
}

// The down image exactly while toggled on: never JUCE's hover or pressed
// choice, so switching a switch off shows it off at once.
TEST_F (ButtonTest, DrawsTheDownImageExactlyWhileToggledOn)
{
    WendleButton button;
    panel.addAndMakeVisible (button);
    button.setup (params.MonoSum, solid (juce::Colours::red), solid (juce::Colours::lime), 10, 10);
    button.addListeners (&clicks, nullptr);

    // Draws the button anew on each call and reads the middle of its 40 x 40 image, so the colour
    // belongs to the state at that moment.
    const auto centre = [&button] { return render (button).getPixelAt (20, 20); };

    EXPECT_EQ (centre(), juce::Colours::red);
    // JUCE's Button keeps mouseEnter() protected while Component has it public. Calling through
    // the base still runs the button's own handler.
    static_cast<juce::Component&> (button).mouseEnter (mouseEvent (button, { 5.0f, 5.0f }, {}));
    EXPECT_EQ (centre(), juce::Colours::red) << "hovering changes nothing";

    press (button);
    EXPECT_EQ (centre(), juce::Colours::lime);
    release (button);
    EXPECT_EQ (centre(), juce::Colours::lime);

    press (button); // turns it off, and it is held down
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (centre(), juce::Colours::red);
    release (button);

    // Fully opaque is 0xFF, so the limit of 0x60 asks for well under half the normal strength.
    button.setEnabled (false);
    EXPECT_LT (centre().getAlpha(), 0x60) << "a disabled button is drawn faint";
}

TEST_F (ButtonTest, LockMenuOpensInsideThePanelAndItsChoicesReachTheListener)
{
    WendleButton button;
    addSwitch (button, *params.Send, 47, 80);

    // A right press, a ctrl press and a left-handed user's left press all ask
    // for the menu, and none of them works the switch.
    struct Ask
    {
        bool leftHanded;
        juce::ModifierKeys mods;
    };

    for (const auto& ask : { Ask { false, rightButton }, Ask { false, ctrlLeft }, Ask { true, leftButton } })
    {
        button.setLeftHandedMouse (ask.leftHanded);
        const auto before = button.getToggleState();
        // Sent by hand rather than through press(), as the menu's position is checked below
        // against this very point.
        button.mouseDown (mouseEvent (button, { 6.0f, 4.0f }, ask.mods));
        button.mouseUp (mouseEvent (button, { 6.0f, 4.0f }, ask.mods));
        EXPECT_EQ (button.getToggleState(), before);
    }

    // One request for each way of asking, all still unanswered at this point.
    ASSERT_EQ (menus.requests.size(), 3u);
    EXPECT_EQ (clicks.count, 0);

    // The first request, from the plain right press.
    const auto& request = menus.requests.front();
    auto& laf = processor.getLookAndFeel();
    EXPECT_EQ (request.lookAndFeel, static_cast<juce::LookAndFeel*> (&laf))
        << "without the look-and-feel set on it, the menu opens as a desktop window in JUCE's stock style";
    EXPECT_EQ (laf.getParentComponentForMenuOptions (request.options), &panel) << "opens inside the panel";
    EXPECT_EQ (request.options.getTargetComponent(), &button);
    // The button's place (47, 80) plus the press at (6, 4), as an area without size.
    EXPECT_EQ (request.options.getTargetScreenArea(), juce::Rectangle<int> (53, 84, 0, 0)) << "at the mouse";
    EXPECT_EQ (request.options.getStandardItemHeight(), 24);
    EXPECT_EQ (describeMenu (request.menu, true), "Lock #1\n-----\nLock All #3\nUnlock All #4");
    EXPECT_TRUE (menuRows (request.menu).front().hasIcon);

    // Each choice, answered as the user would; dismissing sends nothing.
    struct Choice
    {
        int result;
        bool lockedAfter;
        const char* message;
    };

    // Each row starts from the lock state the last one left. The two "All" choices only send their
    // message: "Unlock All" leaves this button locked. Lock and Unlock share one message, so a
    // listener must ask the button which of them it was.
    const Choice choices[] = { { 0, false, nullptr },
                               { WendleButton::lockId, true, "LockParameterUpdate" },
                               { WendleButton::lockAllId, true, "LockParameterAll" },
                               { WendleButton::unlockAllId, true, "unLockParameterAll" },
                               { WendleButton::unlockId, false, "LockParameterUpdate" } };

    // The loop above ended left-handed, when a right press would work the switch instead of
    // opening the menu.
    button.setLeftHandedMouse (false);
    // Closes the three menus left open above. Otherwise the count of one open request, checked for
    // each choice below, could not hold.
    ASSERT_TRUE (menus.answerOpenRequest (0) && menus.answerOpenRequest (0) && menus.answerOpenRequest (0));

    for (const auto& choice : choices)
    {
        SCOPED_TRACE (choice.result);
        messages.received.clear();
        press (button, rightButton);
        ASSERT_EQ (menus.getNumOpenRequests(), 1);
        // Read before the answer, which may change it; the menu's first entry was chosen by this
        // earlier state.
        const bool wasLocked = button.isLocked();
        EXPECT_EQ (describeMenu (menus.requests.back().menu).upToFirstOccurrenceOf ("\n", false, false),
                   wasLocked ? "Unlock" : "Lock");
        menus.answerOpenRequest (choice.result);

        if (choice.message != nullptr)
            EXPECT_TRUE (pumpUntil ([&] { return ! messages.received.isEmpty(); }));
        else
            pump (30);

        EXPECT_EQ (messages.received.joinIntoString (" "), choice.message != nullptr ? choice.message : "");
        EXPECT_EQ (button.isLocked(), choice.lockedAfter);
        EXPECT_EQ (button.getLockIcon().isVisible(), choice.lockedAfter);
    }

    // "Lock" shows the padlock 2 px inside the button's corner, above it.
    button.handleLockMenuResult (WendleButton::lockId);
    // Compared with the button's own position because both are children of the panel. For the same
    // reason the padlock needs a higher child index than the button, or the button would be drawn
    // over it.
    EXPECT_EQ (button.getLockIcon().getBounds().getPosition(), button.getPosition() + juce::Point<int> (2, 2));
    EXPECT_GT (panel.getIndexOfChildComponent (&button.getLockIcon()), panel.getIndexOfChildComponent (&button));
    EXPECT_GT (maximumAlpha (render (panel), button.getLockIcon().getBounds()), 200);
}

// Bypass: not lockable, so it counts as locked (presets and the randomizer
// leave it alone), never shows a padlock and ignores right presses.
TEST_F (ButtonTest, NotLockableCountsAsLockedAndIgnoresTheLockPress)
{
    WendleButton bypass;
    addSwitch (bypass, *params.Bypass, 927, 50);
    // Has to follow addSwitch(), since setting a button up on a parameter makes it lockable.
    bypass.setLockable (false);

    EXPECT_TRUE (bypass.isLocked());
    bypass.setLocked (false);
    EXPECT_TRUE (bypass.isLocked());

    // Being shown brings back the padlock of a locked button, and this one counts as locked, so
    // whether it is lockable has to be looked at as well.
    bypass.setVisible (false);
    bypass.setVisible (true);
    EXPECT_FALSE (bypass.getLockIcon().isVisible());

    const auto before = bypass.getToggleState();
    GestureRecorder recorder (*params.Bypass);
    press (bypass, rightButton);
    release (bypass, rightButton);
    press (bypass, ctrlLeft);
    release (bypass, ctrlLeft);
    // Lets late events arrive, so that the empty lists checked next mean that nothing was sent and
    // not that it is still on its way.
    pump (30);
    EXPECT_EQ (bypass.getToggleState(), before);
    EXPECT_EQ (clicks.count, 0);
    EXPECT_TRUE (menus.requests.empty());
    EXPECT_TRUE (recorder.getEvents().empty());
    // Asks for the menu directly, past the check made on a press: even so it gets no entries.
    bypass.showLockMenu();
    EXPECT_EQ (bypass.getLockMenu().getNumItems(), 0);

    // An action button is not lockable either.
    WendleButton options;
    panel.addAndMakeVisible (options);
    // The listener may be null. A right press then neither works the button nor opens a menu.
    options.setupWithListener (solid (juce::Colours::grey), solid (juce::Colours::white), 897, 50, nullptr);
    press (options, rightButton);
    EXPECT_FALSE (options.getToggleState());
    EXPECT_TRUE (menus.requests.empty());

    // A lockable button shows its padlock again when shown again.
    WendleButton hq;
    addSwitch (hq, *params.HQ);
    // The padlock is the panel's child, not the button's, so JUCE does not hide it along with the
    // button. The button has to pass on each change of its visibility, and bring the padlock back
    // only while locked.
    hq.setLocked (true);
    hq.setVisible (false);
    EXPECT_FALSE (hq.getLockIcon().isVisible());
    hq.setVisible (true);
    EXPECT_TRUE (hq.getLockIcon().isVisible());
}

// Each of the panel's four switch pairs, off and on, as the
// panel shows them (image scale 2), at half, normal and double size.
TEST_F (ButtonTest, SwitchPairsOffAndOnAtImageScaleTwo)
{
    struct Pair
    {
        const char* name;
        const char* off;
        int offSize;
        const char* on;
        int onSize;
        // Null for the square key, which is drawn here without a parameter.
        juce::AudioProcessorParameter* parameter;
    };

    // clang-format off
    const Pair pairs[] = {
        { "lever (switch2)", BinaryData::switch2_off_png, BinaryData::switch2_off_pngSize, BinaryData::switch2_on_png,
          BinaryData::switch2_on_pngSize, params.Send },
        { "slide (switch1)", BinaryData::switch1_off_png, BinaryData::switch1_off_pngSize, BinaryData::switch1_on_png,
          BinaryData::switch1_on_pngSize, params.ReverbDecay },
        { "push (button)", BinaryData::button_off_png, BinaryData::button_off_pngSize, BinaryData::button_on_png,
          BinaryData::button_on_pngSize, params.TapeTouch },
        { "square key (oversample)", BinaryData::oversample_off_png, BinaryData::oversample_off_pngSize,
          BinaryData::oversample_on_png, BinaryData::oversample_on_pngSize, nullptr },
    };
    // clang-format on

    // The panel's middle band, where these switches sit.
    const auto background = png (BinaryData::bg_2_png, BinaryData::bg_2_pngSize)
                                .getClippedImage ({ 80, 720, 160, 180 });

    Sheet sheet;

    // One row of the sheet for each scale, holding four pairs, each off and then on: eight
    // pictures.
    for (const float scale : { 0.5f, 1.0f, 2.0f })
    {
        for (const auto& pair : pairs)
        {
            for (const bool on : { false, true })
            {
                juce::ImageComponent backdrop;
                // The 160 x 180 clip is squeezed into 80 x 90, half its size like the buttons'
                // bitmaps, so the drawing at double scale shows both at full resolution.
                backdrop.setImage (background, juce::RectanglePlacement::stretchToFit);
                backdrop.setBounds (0, 0, 80, 90);

                WendleButton button;
                backdrop.addAndMakeVisible (button);
                button.setup (pair.parameter, png (pair.off, pair.offSize), png (pair.on, pair.onSize), 0, 0);
                button.setImageScale (2);
                // Comes after the image scale, because centring uses the button's current size.
                // (40, 45) is the middle of the backdrop.
                button.setCentrePosition (40, 45);
                // Set after setup(), which takes the state from the parameter and would overwrite
                // it.
                button.setToggleState (on, juce::dontSendNotification);

                const auto image = render (backdrop, scale);
                sheet.add (juce::String (pair.name) + (on ? " on " : " off ") + juce::String (scale) + "x", image);

                // Neither check depends on the drawing scale, so once per pair and state is
                // enough.
                if (scale == 1.0f)
                {
                    const auto bitmap = png (on ? pair.on : pair.off, on ? pair.onSize : pair.offSize);
                    EXPECT_EQ (button.getWidth(), bitmap.getWidth() / 2) << pair.name;
                    // Drawn without the backdrop, so what is found is the button's own. A blank or
                    // missing image would fail here although its size might be right.
                    EXPECT_GT (inkBounds (render (button)).getWidth(), button.getWidth() / 2) << pair.name;
                }
            }
        }

        sheet.newRow();
    }

    keepImage (sheet.render(), "switches");
}
