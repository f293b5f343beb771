// The GUI helpers themselves: other tests lean on them, so they must see what
// a user would cause.
#include "support/GuiHarness.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
// Stores each mouse event it is handed, in order of arrival, so that a test can compare the whole
// sequence. It serves both as the component under the pointer and as a listener on another one.
struct Recorder : juce::Component
{
    // Holds copies of the values, because the MouseEvent itself is good only for the length of the
    // callback.
    struct Event
    {
        juce::String kind;
        juce::Point<float> position;
        juce::ModifierKeys mods;
        int clicks;
    };

    void mouseDown (const juce::MouseEvent& e) override { record ("down", e); }
    void mouseUp (const juce::MouseEvent& e) override { record ("up", e); }
    void mouseDrag (const juce::MouseEvent& e) override { record ("drag", e); }
    // Moves and exits are not overridden, so a pointer that leaves the component adds nothing to
    // the list.
    void mouseEnter (const juce::MouseEvent& e) override { record ("enter", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { record ("double", e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        record ("wheel", e);
        // Keeps the last notch only; the event list has no place for the delta.
        wheelDeltaY = w.deltaY;
    }

    void record (const char* kind, const juce::MouseEvent& e) { events.push_back ({ kind, e.position, e.mods, e.getNumberOfClicks() }); }

    juce::StringArray kinds() const
    {
        juce::StringArray k;
        for (const auto& e : events)
            k.add (e.kind);
        return k;
    }

    std::vector<Event> events;
    float wheelDeltaY = 0.0f;
};

// Listens to a child from outside, as an editor listens to its resizer.
struct ListeningParent : juce::Component
{
    ListeningParent()
    {
        addAndMakeVisible (child);
        child.setBounds (20, 20, 40, 40);
        // With false the listener hears the child's own events, but not those of components nested
        // in it. It is never added to the parent, so listening is its only source of events.
        child.addMouseListener (&listener, false);
        setSize (100, 100);
    }

    Recorder child, listener;
};
} // namespace

TEST (GuiHarness, WindowDeliversThroughHitTestsAndListenersWithTheGivenKeys)
{
    ListeningParent parent;
    // Declared after the parent, so the window goes first and never outlives the component it
    // shows.
    DesktopWindow window (parent);

    const auto shiftRight = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier);
    window.click ({ 30.0f, 30.0f }, shiftRight);

    // Stops the test here if events are missing, since index 1 is read below.
    ASSERT_GE (parent.child.events.size(), 3u) << parent.child.kinds().joinIntoString (" ");
    EXPECT_EQ (parent.child.kinds().joinIntoString (" "), "enter down up");
    const auto& down = parent.child.events[1];
    // The child starts at (20, 20), so the window's (30, 30) is its (10, 10).
    EXPECT_EQ (down.position, juce::Point<float> (10.0f, 10.0f)); // the child's own coordinates
    EXPECT_TRUE (down.mods.isRightButtonDown());
    EXPECT_TRUE (down.mods.isShiftDown());
    EXPECT_EQ (parent.listener.kinds().joinIntoString (" "), "enter down up");

    window.doubleClick ({ 30.0f, 30.0f });
    // JUCE reports the double click after the second mouse up, which makes it the last entry.
    EXPECT_EQ (parent.child.events.back().kind, "double");
    EXPECT_EQ (parent.child.events.back().clicks, 2);

    // Drops the clicks recorded so far, so that the next comparison sees the drag alone.
    parent.child.events.clear();
    window.drag ({ 25.0f, 25.0f }, { 90.0f, 90.0f }); // leaves the child: still its drag
    EXPECT_EQ (parent.child.kinds().joinIntoString (" "), "down drag drag drag drag up");

    window.wheel ({ 30.0f, 30.0f }, 0.25f);
    EXPECT_EQ (parent.child.events.back().kind, "wheel");
    EXPECT_FLOAT_EQ (parent.child.wheelDeltaY, 0.25f);
}

TEST (GuiHarness, MenusReadAsDataWithTheirActions)
{
    int called = 0;
    juce::PopupMenu inner;
    // The two flags are enabled and ticked; the tick shows as [x] below.
    inner.addItem ("Host Playback", true, true, [&] { called = 1; });
    inner.addItem ("Host Reset", [&] { called = 2; });

    juce::PopupMenu menu;
    menu.addSectionHeader ("Options");
    menu.addSubMenu ("Clear Buffer", inner);
    menu.addSeparator();
    // The one item with an id of its own and no action, so it alone is described with a number.
    menu.addItem (7, "Paste", false);

    EXPECT_EQ (describeMenu (menu, true),
               "== Options ==\n"
               "Clear Buffer >\n"
               "  Host Playback [x]\n"
               "  Host Reset\n"
               "-----\n"
               "Paste (disabled) #7");

    // A slash steps down into a submenu. The value 2 proves that the second action ran and not its
    // neighbour's.
    EXPECT_TRUE (invokeMenuItem (menu, "Clear Buffer/Host Reset"));
    EXPECT_EQ (called, 2);
    EXPECT_FALSE (invokeMenuItem (menu, "Paste")) << "an item without an action answers through the result callback";
    EXPECT_FALSE (invokeMenuItem (menu, "Clear Buffer/Missing"));
    ASSERT_NE (findMenuItem (menu, "Paste"), nullptr);
    EXPECT_EQ (findMenuItem (menu, "Paste")->itemID, 7);
}

TEST (GuiHarness, PumpRunsTimersUntilTheirConditionHolds)
{
    bool fired = false;
    juce::Timer::callAfterDelay (30, [&] { fired = true; });
    // Nothing has run the message loop yet, so the timer cannot have fired, however slow the
    // machine.
    EXPECT_FALSE (fired);
    EXPECT_TRUE (pumpUntil ([&] { return fired; }, 2000));
    // A condition that never holds must end at the timeout and report false.
    EXPECT_FALSE (pumpUntil ([] { return false; }, 20));
}
