// The filmstrip knob on the processor's real parameters: what a host records
// of every way a knob changes its parameter, the wheel on discrete
// parameters, the frame it draws, the left-handed buttons, the lock menu and
// its messages, and the popups (none without a host).

#include "effect/Tarsel2.h"
#include "support/GestureRecorder.h"
#include "support/GuiHarness.h"
#include "ui/KnobPopups.h"
#include "ui/MenuPort.h"
#include "ui/WendleKnob.h"
#include "ui/WendleLookAndFeel.h"

#include <gtest/gtest.h>

using namespace testsupport;
using wendle::WendleKnob;

namespace
{
struct MessageLog : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

/** A filmstrip whose frame k is filled with the colour (k, 200, 255 - k), so
    that a rendered pixel tells which frame was drawn. */
juce::Image codedFilmstrip (int frames, int frameSize)
{
    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * frames, true);
    juce::Graphics g (strip);

    for (int k = 0; k < frames; ++k)
    {
        g.setColour (juce::Colour ((juce::uint8) k, (juce::uint8) 200, (juce::uint8) (255 - k)));
        g.fillRect (0, k * frameSize, frameSize, frameSize);
    }

    return strip;
}

class KnobTest : public testing::Test
{
public:
    KnobTest()
    {
        host.setLookAndFeel (&processor.getLookAndFeel());
        host.setBounds (0, 0, 300, 200);
        host.addAndMakeVisible (knob);
    }

    ~KnobTest() override
    {
        host.setLookAndFeel (nullptr);
    }

protected:
    /** The knob as the main panel sets it up: a bubble in the host, image scale 2. */
    void setUpKnob (juce::AudioProcessorParameter* p, int frames = 129, int style = WendleKnob::bubbleDisplay)
    {
        knob.setup (p, codedFilmstrip (frames, 80), frames, 40, 30);
        knob.setPopupStyle (style, &host);
        knob.setImageScale (2);
    }

    const tarsel2params::Pointers& params() const { return processor.getParams(); }

public:
    juce::Point<float> centre() const { return knob.getLocalBounds().getCentre().toFloat(); }

    Tarsel2 processor;
    juce::Component host;
    // Menus are recorded, never opened.
    wendle::RecordingMenuPort menus;
    wendle::MenuPort::ScopedOverride menuOverride { menus };
    WendleKnob knob;

    int menusShown() const { return (int) menus.requests.size(); }
};
} // namespace

//==============================================================================
// One notch steps a discrete parameter by one choice and wraps at both ends;
// a float falls to the slider's own wheel. Every notch is a gesture.
TEST_F (KnobTest, WheelStepsDiscreteParametersByOneAndWraps)
{
    struct Case
    {
        const char* parameter;
        int start;
        float deltaY;
        bool reversed;
        int expected;
    };

    std::vector<Case> cases;

    for (int i = 0; i < 12; ++i)
    {
        cases.push_back ({ "Mode", i, 0.2f, false, (i + 1) % 12 });
        cases.push_back ({ "Mode", i, -0.2f, false, (i + 11) % 12 });
    }

    // clang-format off
    const Case others[] = {
        { "Mode", 11, -0.2f, true, 0 },   // reversed: down means up
        { "TapeType", 0, 0.2f, false, 1 },
        { "TapeType", 1, 0.2f, false, 2 },
        { "TapeType", 2, 0.2f, false, 0 },
        { "TapeType", 0, -0.2f, false, 2 },
        { "TapeType", 2, -0.2f, false, 1 },
        { "TapeType", 1, -0.2f, false, 0 },
        { "Sync", 0, 0.2f, false, 1 },
        { "Sync", 1, 0.2f, false, 0 },
        { "Sync", 0, -0.2f, false, 1 },
        { "Sync", 1, -0.2f, false, 0 },
    };
    // clang-format on
    cases.insert (cases.end(), std::begin (others), std::end (others));

    const auto find = [this] (const juce::String& name) -> juce::RangedAudioParameter* {
        if (name == "Mode") return params().Mode;
        if (name == "TapeType") return params().TapeType;
        if (name == "Sync") return params().Sync;
        return nullptr;
    };

    for (const auto& c : cases)
    {
        auto* p = find (c.parameter);
        ASSERT_NE (p, nullptr);
        const int last = p->getNumSteps() - 1;
        setUpKnob (p);
        EXPECT_DOUBLE_EQ (knob.getInterval(), 1.0 / p->getNumSteps()) << c.parameter;

        p->setValueNotifyingHost ((float) c.start / (float) last);
        knob.updateFromParameter();
        GestureRecorder recorder (*p);

        juce::MouseWheelDetails details {};
        details.deltaY = c.deltaY;
        details.isReversed = c.reversed;
        knob.mouseWheelMove (mouseEvent (knob, centre(), {}, 0), details);

        const auto label = juce::String (c.parameter) + " from " + juce::String (c.start) + " by " + juce::String (c.deltaY);
        EXPECT_EQ (juce::roundToInt (p->getValue() * (float) last), c.expected) << label;
        ASSERT_EQ (recorder.getEvents().size(), 3u) << label << ": " << recorder.describe();
        EXPECT_TRUE (recorder.everyChangeIsInAGesture()) << label;
    }

    // A float: the slider's own wheel, also in a gesture.
    auto* intensity = params().Intensity;
    setUpKnob (intensity);
    intensity->setValueNotifyingHost (0.5f);
    knob.updateFromParameter();
    GestureRecorder recorder (*intensity);
    wheel (knob, centre(), 0.2f);
    EXPECT_GT (intensity->getValue(), 0.51f);
    EXPECT_LT (intensity->getValue(), 0.6f);
    EXPECT_TRUE (recorder.everyChangeIsInAGesture());
    EXPECT_FALSE (recorder.getEvents().empty());
}

// Whatever moves the knob, the host sees it inside a change gesture on the
// real parameter, and the knob shows the result.
TEST_F (KnobTest, EveryChangeReachesTheHostInsideAGesture)
{
    auto* p = params().Intensity;
    const float defaultValue = p->getDefaultValue();

    struct Case
    {
        const char* action;
        std::function<void (KnobTest&)> act;
        float expected; // < 0: only "larger than the start"
        const char* pattern;
    };

    // clang-format off
    const Case cases[] = {
        { "drag up 50 px", [] (KnobTest& t) { drag (t.knob, t.centre(), t.centre() - juce::Point<float> (0.0f, 50.0f)); },
          0.7f, nullptr },
        { "double-click", [] (KnobTest& t) { click (t.knob, t.centre(), leftButton, 2); }, defaultValue, nullptr },
        { "alt-click", [] (KnobTest& t)
          {
              click (t.knob, t.centre(), leftButton.withFlags (juce::ModifierKeys::altModifier));
          },
          defaultValue, "begin 0.30 end" },
        { "wheel", [] (KnobTest& t) { wheel (t.knob, t.centre(), 0.2f); }, -1.0f, nullptr },
        { "randomizer", [] (KnobTest& t) { t.knob.setValueWithGesture (0.81f); }, 0.81f, "begin 0.81 end" },
        { "typed value", [p] (KnobTest& t)
          {
              t.knob.openTypedEntry();
              auto* bubble = t.knob.getEditBubble();
              ASSERT_NE (bubble, nullptr);
              bubble->getEditor().setText (p->getText (0.25f, 12));
              bubble->textEditorReturnKeyPressed (bubble->getEditor());
          },
          0.25f, "begin 0.25 end" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        setUpKnob (p);
        p->setValueNotifyingHost (0.5f);
        knob.updateFromParameter();
        GestureRecorder recorder (*p);

        c.act (*this);

        if (c.expected < 0.0f)
            EXPECT_GT (p->getValue(), 0.5f) << c.action;
        else
            EXPECT_NEAR (p->getValue(), c.expected, 0.002f) << c.action;

        EXPECT_TRUE (recorder.everyChangeIsInAGesture()) << c.action << ": " << recorder.describe();
        EXPECT_GE (recorder.getEvents().size(), 3u) << c.action << ": " << recorder.describe();

        if (c.pattern != nullptr)
        {
            EXPECT_EQ (recorder.describe(), c.pattern) << c.action;
        }

        EXPECT_NEAR (knob.getValue(), p->getValue(), 1.0e-6) << c.action << ": the knob shows it";
    }

    // The typed entry keeps its bubble open with the value's own text, selected.
    auto* bubble = knob.getEditBubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getEditor().getText(), p->getText (p->getValue(), 12));
    EXPECT_TRUE (bubble->isVisible());
}

// Typed text the parameter cannot read gives whatever its text rule makes of
// it (a choice: the first); the bubble then shows that value's text.
TEST_F (KnobTest, UnreadableTypedTextTakesTheParametersOwnReading)
{
    auto* mode = params().Mode;
    setUpKnob (mode, 12);
    mode->setValueNotifyingHost (7.0f / 11.0f);
    knob.updateFromParameter();

    knob.openTypedEntry();
    auto& editor = knob.getEditBubble()->getEditor();
    EXPECT_EQ (editor.getText(), mode->getText (7.0f / 11.0f, 12));
    editor.setText ("no such mode");
    knob.getEditBubble()->textEditorReturnKeyPressed (editor);

    EXPECT_EQ (mode->getIndex(), 0);
    EXPECT_EQ (editor.getText(), mode->getChoices()[0]);
}

//==============================================================================
// The frame drawn: truncated position (the top of the range is the last
// frame, just below it the one before), or the frame source's choice index.
TEST_F (KnobTest, FrameIndexAtTheEndsAndOneBelow)
{
    struct Case
    {
        int frames;
        double value;
        int frame;
    };

    // clang-format off
    const Case cases[] = {
        { 129, 0.0, 0 },
        { 129, 1.0 / 128.0, 1 },
        { 129, 1.0 / 128.0 - 1.0e-6, 0 },
        { 129, 0.5, 64 },
        { 129, 1.0 - 1.0e-6, 127 },
        { 129, 1.0, 128 },
        { 3, 0.501, 1 },
        { 3, 1.0, 2 },
    };
    // clang-format on

    auto* p = params().Intensity;

    for (const auto& c : cases)
    {
        setUpKnob (p, c.frames);
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.getFrameIndex(), c.frame) << c.frames << " frames at " << c.value;

        // What paint draws is that frame.
        const auto image = render (knob);
        EXPECT_EQ (image.getPixelAt (20, 20).getRed(), c.frame) << c.frames << " frames at " << c.value;
    }

    // The mode selector: the choice index, whatever the slider says.
    setUpKnob (params().Mode, 12);
    knob.frameSource = params().Mode;
    knob.useFrameSource = true;
    knob.setValue (0.0, juce::dontSendNotification);

    for (const int index : { 0, 5, 11 })
    {
        params().Mode->setValueNotifyingHost ((float) index / 11.0f);
        EXPECT_EQ (knob.getFrameIndex(), index);
        EXPECT_EQ (render (knob).getPixelAt (20, 20).getRed(), index);
    }

    knob.setFilmstrip ({}, 12);
    EXPECT_EQ (knob.getFrameIndex(), -1);
    EXPECT_EQ (maximumAlpha (render (knob)), 0) << "no filmstrip, nothing drawn";
}

//==============================================================================
// The left-handed swap that the knobs and the switches share is a pure rule
// on the event's buttons; keys pass.
TEST (PressButtons, LeftHandedSwapExchangesTheMouseButtonsOnly)
{
    using MK = juce::ModifierKeys;
    struct Case
    {
        int mods;
        bool leftHanded;
        int expected;
    };

    // clang-format off
    const Case cases[] = {
        { MK::leftButtonModifier, false, MK::leftButtonModifier },
        { MK::rightButtonModifier, false, MK::rightButtonModifier },
        { MK::leftButtonModifier, true, MK::rightButtonModifier },
        { MK::rightButtonModifier, true, MK::leftButtonModifier },
        { MK::leftButtonModifier | MK::rightButtonModifier, true, MK::leftButtonModifier },
        { MK::leftButtonModifier | MK::shiftModifier, true, MK::rightButtonModifier | MK::shiftModifier },
        { MK::leftButtonModifier | MK::ctrlModifier, true, MK::rightButtonModifier | MK::ctrlModifier },
        { MK::rightButtonModifier | MK::altModifier, true, MK::leftButtonModifier | MK::altModifier },
        { MK::middleButtonModifier, true, MK::middleButtonModifier },
        { 0, true, 0 },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (wendle::pressButtons (MK (c.mods), c.leftHanded).getRawFlags(), c.expected)
            << c.mods << (c.leftHanded ? " left-handed" : "");
}

// With the left-handed setting a left press opens the menu and a right-button
// drag turns the knob; the menu opens in the editor's look-and-feel.
TEST_F (KnobTest, LeftHandedButtonsAndTheMenusLookAndFeel)
{
    auto* p = params().Intensity;
    setUpKnob (p);

    click (knob, centre(), rightButton);
    EXPECT_EQ (menusShown(), 1);
    EXPECT_EQ (menus.requests.back().lookAndFeel, static_cast<juce::LookAndFeel*> (&processor.getLookAndFeel()));
    menus.answerOpenRequest (0);

    knob.setLeftHandedMouse (true);
    p->setValueNotifyingHost (0.4f);
    knob.updateFromParameter();
    drag (knob, centre(), centre() - juce::Point<float> (0.0f, 25.0f), rightButton);
    EXPECT_NEAR (p->getValue(), 0.5f, 0.002f) << "a right drag turns a left-handed knob";
    EXPECT_EQ (menusShown(), 1);

    GestureRecorder recorder (*p);
    drag (knob, centre(), centre() - juce::Point<float> (0.0f, 25.0f), leftButton);
    EXPECT_EQ (menusShown(), 2) << "a left press opens the menu";
    EXPECT_NEAR (p->getValue(), 0.5f, 0.002f) << "and the drag after it does not turn the knob";
    EXPECT_TRUE (recorder.getEvents().empty()) << recorder.describe();
}

// The menu as data, what each item does, and the messages it sends (on the
// message thread); a dismissed menu does nothing.
TEST_F (KnobTest, LockMenuItemsLockAndSendTheirMessages)
{
    setUpKnob (params().Intensity);
    MessageLog log;
    knob.addListeners (nullptr, &log);

    EXPECT_EQ (describeMenu (knob.buildMenu(), true),
               "Edit Value #8\n-----\nParameter Lock >\n  Lock #1\n  -----\n  Lock All #3\n  Unlock All #4");
    const auto rows = menuRows (knob.buildMenu());
    EXPECT_TRUE (rows[3].hasIcon) << "the lock item shows its padlock";

    struct Case
    {
        int id;
        bool lockedAfter;
        const char* message;
    };

    // clang-format off
    const Case cases[] = {
        { WendleKnob::lockItem, true, "LockParameterUpdate" },
        { WendleKnob::unlockItem, false, "LockParameterUpdate" },
        { WendleKnob::lockAllItem, false, "LockParameterAll" },
        { WendleKnob::unlockAllItem, false, "unLockParameterAll" },
        { 0, false, nullptr },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        log.messages.clear();
        click (knob, centre(), rightButton);
        ASSERT_EQ (menus.getNumOpenRequests(), 1);
        const auto shownMenu = describeMenu (menus.requests.back().menu, true);
        menus.answerOpenRequest (c.id);

        EXPECT_EQ (knob.isLocked(), c.lockedAfter) << c.id;
        EXPECT_EQ (knob.getLockIcon().isVisible(), c.lockedAfter) << c.id;

        if (c.message != nullptr)
        {
            EXPECT_TRUE (log.messages.isEmpty()) << "delivered later, on the message thread";
            ASSERT_TRUE (pumpUntil ([&] { return ! log.messages.isEmpty(); }));
            EXPECT_EQ (log.messages.joinIntoString (","), c.message);
        }
        else
        {
            pump (50);
            EXPECT_TRUE (log.messages.isEmpty());
        }

        if (c.id == WendleKnob::lockItem)
        {
            // The padlock sits in the parent, 2 px inside the knob's corner, and
            // the menu now offers "Unlock".
            EXPECT_EQ (knob.getLockIcon().getParentComponent(), &host);
            EXPECT_EQ (knob.getLockIcon().getBounds(), juce::Rectangle<int> (42, 32, 13, 13));
            EXPECT_TRUE (shownMenu.contains ("Lock #1"));
            EXPECT_EQ (describeMenu (knob.buildMenu(), true).fromFirstOccurrenceOf ("Parameter Lock >\n", false, false),
                       "  Unlock #2\n  -----\n  Lock All #3\n  Unlock All #4");
        }
    }
}

// Which knobs have a menu at all: none without a parameter, none on a knob
// that is not lockable (a head panel's), no typed entry in style 4.
TEST_F (KnobTest, MenuAndLockingFollowTheKnobsConfiguration)
{
    // No parameter: no menu, and a right drag does not turn it.
    knob.setup (nullptr, codedFilmstrip (50, 40), 50, 10, 10);
    knob.setPopupStyle (WendleKnob::bubbleDisplay, &host);
    drag (knob, { 10.0f, 10.0f }, { 10.0f, -40.0f }, rightButton);
    EXPECT_EQ (menusShown(), 0);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    EXPECT_EQ (knob.getTextFromValue (0.3), "na");

    // A head panel's knob: not lockable, counting as locked, no padlock, no menu.
    setUpKnob (params().RepeatRateHead1);
    knob.setPopupStyle (WendleKnob::popupDisplay, nullptr);
    knob.setEditValueEnabled (false);
    knob.setLockable (false);
    EXPECT_TRUE (knob.isLocked());
    knob.setLocked (false);
    EXPECT_TRUE (knob.isLocked()) << "locking does not apply to it";
    knob.setVisible (false);
    knob.setVisible (true);
    EXPECT_FALSE (knob.getLockIcon().isVisible());
    click (knob, centre(), rightButton);
    EXPECT_EQ (menusShown(), 0);

    // Style 4: locking but no typed entry, until a setup turns it on again.
    setUpKnob (params().TapeType, 3);
    knob.setPopupStyle (WendleKnob::noTypedEntry, &host);
    EXPECT_EQ (describeMenu (knob.buildMenu()).upToFirstOccurrenceOf ("\n", false, false), "Parameter Lock >");
    click (knob, centre(), leftButton.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (knob.getEditBubble(), nullptr);
    knob.setup (params().TapeType, codedFilmstrip (3, 80), 3, 40, 30);
    EXPECT_TRUE (knob.isEditValueEnabled());

    // Style 3: disabled, no menu, does not turn.
    auto* p = params().Intensity;
    knob.setPopupStyle (WendleKnob::noDisplay, &host);
    knob.setup (p, codedFilmstrip (129, 80), 129, 40, 30);
    const float before = p->getValue();
    drag (knob, centre(), centre() - juce::Point<float> (0.0f, 50.0f));
    click (knob, centre(), rightButton);
    wheel (knob, centre(), 0.2f);
    EXPECT_FALSE (knob.isEnabled());
    EXPECT_EQ (menusShown(), 0);
    EXPECT_EQ (p->getValue(), before);
}

//==============================================================================
// A knob without a popup host (the head panels') shows nothing and survives
// every gesture; with a host, the popup goes 500 ms after the mouse lets go.
TEST_F (KnobTest, PopupsOnlyWithAHost)
{
    auto* p = params().RepeatRateHead1;

    for (const int style : { (int) WendleKnob::popupDisplay, (int) WendleKnob::bubbleDisplay })
    {
        knob.setup (p, codedFilmstrip (129, 53), 129, 0, 0);
        knob.setPopupStyle (style, nullptr);
        knob.setImageScale (2);
        const int children = host.getNumChildComponents();

        drag (knob, centre(), centre() - juce::Point<float> (0.0f, 20.0f));
        wheel (knob, centre(), 0.2f);
        click (knob, centre(), leftButton, 2);
        click (knob, centre(), leftButton.withFlags (juce::ModifierKeys::shiftModifier));
        knob.handleMenuResult (WendleKnob::editValueItem);
        pump (50);

        EXPECT_EQ (knob.getPopup(), nullptr) << style;
        EXPECT_EQ (knob.getBubble(), nullptr) << style;
        EXPECT_EQ (knob.getEditBubble(), nullptr) << style;
        EXPECT_EQ (host.getNumChildComponents(), children) << style;
        EXPECT_FALSE (describeMenu (knob.buildMenu()).contains ("Edit Value")) << "nowhere to show it";
    }

    // With a host: the style-1 popup appears on the press, shows the value,
    // and deletes itself half a second after the release.
    DesktopWindow window (host);
    setUpKnob (p, 129, WendleKnob::popupDisplay);
    knob.mouseDown (mouseEvent (knob, centre()));
    auto* popup = knob.getPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getParentComponent(), &host);
    EXPECT_EQ (popup->getText(), knob.getTextFromValue (knob.getValue()));
    knob.mouseUp (mouseEvent (knob, centre()));
    EXPECT_NE (knob.getPopup(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return knob.getPopup() == nullptr; }, 2000));
}

// The bubble: one on screen through repeated notches, fading out 600 ms after
// the last; fading in only from fully transparent.
TEST_F (KnobTest, WheelNotchesKeepOneBubbleThatFadesAfterTheLast)
{
    DesktopWindow window (host);
    auto* p = params().Intensity;
    setUpKnob (p);

    for (int notch = 0; notch < 5; ++notch)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = 0.2f;
        knob.mouseWheelMove (mouseEvent (knob, centre(), {}, 0), details);
        pump (150);
        ASSERT_NE (knob.getBubble(), nullptr);
        EXPECT_TRUE (knob.getBubble()->isVisible()) << notch;
    }

    auto* bubble = knob.getBubble();
    EXPECT_EQ (bubble->getText(), knob.getTextFromValue (knob.getValue()));
    EXPECT_EQ (bubble->getParentComponent(), &host);
    EXPECT_EQ (host.getNumChildComponents(), 3) << "knob, padlock and one bubble";

    // The last notch started the close timer; the bubble goes within it.
    EXPECT_TRUE (bubble->isTimerRunning());
    EXPECT_TRUE (pumpUntil ([&] { return ! bubble->isVisible(); }, 1500));
    EXPECT_TRUE (pumpUntil ([&] { return bubble->getAlpha() == 0.0f; }, 1500)) << "the fade ends transparent";

    // The next press fades it in again.
    knob.mouseDown (mouseEvent (knob, centre()));
    EXPECT_TRUE (bubble->isVisible());
    // (A component keeps its opacity in 1/255 steps.)
    EXPECT_TRUE (pumpUntil ([&] { return bubble->getAlpha() > knob.getPopupAlpha() - 0.01f; }, 1500));
    knob.mouseUp (mouseEvent (knob, centre()));
}

// The typed-entry bubble: at least 50 px wide and centred under a narrow knob;
// Escape and a lost focus close it without applying anything.
TEST_F (KnobTest, EditBubbleGeometryAndClosingWithoutApplying)
{
    DesktopWindow window (host);
    auto* p = params().Intensity;
    knob.setup (p, codedFilmstrip (129, 80), 129, 60, 30);
    knob.setPopupStyle (WendleKnob::bubbleDisplay, &host);
    knob.setPopupOffset (0, -5);
    knob.setImageScale (2);
    ASSERT_EQ (knob.getBounds(), juce::Rectangle<int> (60, 30, 40, 40));

    p->setValueNotifyingHost (0.5f);
    knob.updateFromParameter();

    for (const bool escape : { true, false })
    {
        click (knob, centre(), leftButton.withFlags (juce::ModifierKeys::shiftModifier));
        auto* bubble = knob.getEditBubble();
        ASSERT_NE (bubble, nullptr);
        EXPECT_EQ (bubble->getBounds(), juce::Rectangle<int> (55, 70, 50, 28));
        EXPECT_TRUE (bubble->isVisible());

        bubble->getEditor().setText (p->getText (0.9f, 12));

        if (escape)
            bubble->textEditorEscapeKeyPressed (bubble->getEditor());
        else
            bubble->textEditorFocusLost (bubble->getEditor());

        const auto start = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (pumpUntil ([&] { return ! bubble->isVisible(); }, 2000));
        const auto took = juce::Time::getMillisecondCounter() - start;
        EXPECT_GE (took, escape ? 200u : 450u);
        EXPECT_FLOAT_EQ (p->getValue(), 0.5f) << (escape ? "escape" : "focus lost") << " applies nothing";
        pumpUntil ([&] { return bubble->getAlpha() == 0.0f; }, 1000);
    }

    // Asked for again while it still fades out, typed entry opens at once.
    auto* bubble = knob.getEditBubble();
    knob.handleMenuResult (WendleKnob::editValueItem);
    ASSERT_TRUE (pumpUntil ([&] { return bubble->getAlpha() > 0.9f; }, 2000));
    bubble->textEditorEscapeKeyPressed (bubble->getEditor());
    ASSERT_TRUE (pumpUntil ([&] { return ! bubble->isVisible(); }, 2000));
    ASSERT_GT (bubble->getAlpha(), 0.0f) << "still fading";
    knob.handleMenuResult (WendleKnob::editValueItem);
    EXPECT_TRUE (bubble->isVisible());
}
