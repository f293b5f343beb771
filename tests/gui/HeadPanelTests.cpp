// The head panels on the processor's own head rates: the division menu as
// data and what choosing from it records, a head without a rate, and the rate
// knob, which writes its parameter once per change and shows no popups.

#include "editor/Head.h"
#include "effect/Tarsel2.h"
#include "support/DocumentsRoot.h"
#include "support/GestureRecorder.h"
#include "support/GuiHarness.h"
#include "ui/MenuPort.h"
#include "ui/WendleFonts.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
class HeadPanel : public testing::Test
{
public:
    HeadPanel()
    {
        processor.skipNewsCheck();
        host.setBounds (0, 0, 200, 100);
        host.addAndMakeVisible (head);
        head.setBounds (20, 30, 58, 22);
        head.setFont (wendle::fonts::head());
        head.setup (rate());
    }

    juce::AudioProcessorParameter* rate() const { return processor.getParams().RepeatRateHead1; }

    void syncOn (bool on)
    {
        processor.getParams().Sync->setValueNotifyingHost (on ? 1.0f : 0.0f);
        head.syncOn = on;
        head.setValue (rate()->getValue());
    }

    ScopedDocumentsRoot root;
    wendle::RecordingMenuPort menus;
    wendle::MenuPort::ScopedOverride menuOverride { menus };
    Tarsel2 processor;
    juce::Component host;
    Head head;
};
} // namespace

TEST_F (HeadPanel, TheDivisionMenuSetsItsDivisionAndTicksTheOneShown)
{
    processor.setHeadEnabledForTexts (0, true);
    syncOn (true);
    GestureRecorder recorder (*rate());

    click (head, { 29.0f, 11.0f });
    ASSERT_EQ (menus.requests.size(), 1u);
    const auto rows = menuRows (menus.requests[0].menu);
    ASSERT_EQ (rows.size(), 20u);
    EXPECT_EQ (rows.front().text, "2 BARS");
    EXPECT_EQ (rows[7].text, "1/4");
    EXPECT_EQ (rows[7].itemId, 8);
    EXPECT_EQ (rows.back().text, "1/64");
    EXPECT_EQ (menus.requests[0].options.getMinimumWidth(), 58);
    EXPECT_EQ (menus.requests[0].options.getStandardItemHeight(), 22);
    EXPECT_EQ (menus.requests[0].options.getTargetComponent(), &head);

    ASSERT_TRUE (menus.answerOpenRequest (8));
    EXPECT_EQ (recorder.describe(), "begin 0.37 end");
    EXPECT_FLOAT_EQ (rate()->getValue(), 7.0f / 19.0f);

    // The next refresh shows it, and the menu ticks it alone.
    head.setValue (rate()->getValue());
    EXPECT_EQ (head.getNoteText(), "1/4");
    head.rebuildSyncMenu();

    for (const auto& row : menuRows (head.getSyncMenu()))
        EXPECT_EQ (row.isTicked, row.text == "1/4") << row.text;

    // The ends of the table, and a dismissed menu.
    recorder.clear();
    click (head, { 29.0f, 11.0f });
    ASSERT_TRUE (menus.answerOpenRequest (0));
    EXPECT_EQ (recorder.describe(), "");

    for (const auto& [id, value] : { std::pair { 1, 0.0f }, std::pair { 20, 1.0f } })
    {
        head.chooseDivision (id);
        EXPECT_FLOAT_EQ (rate()->getValue(), value) << id;
    }

    keepImage (render (host, 2.0f), "division");
}

TEST_F (HeadPanel, AHeadWithoutARateOpensNothing)
{
    processor.setHeadEnabledForTexts (0, false);
    syncOn (true);
    EXPECT_EQ (head.getNoteText(), "- - -");
    EXPECT_FALSE (head.knob.isEnabled());

    click (head, { 29.0f, 11.0f });
    EXPECT_TRUE (menus.requests.empty()) << "also with Sync on";

    // With sync off a click opens nothing either: the knob sets the rate.
    processor.setHeadEnabledForTexts (0, true);
    syncOn (false);
    EXPECT_TRUE (head.knob.isEnabled());
    EXPECT_NE (head.getNoteText(), "- - -");
    click (head, { 29.0f, 11.0f });
    EXPECT_TRUE (menus.requests.empty());
}

TEST_F (HeadPanel, TheRateKnobWritesOncePerChangeAndShowsNoPopup)
{
    processor.setHeadEnabledForTexts (0, true);
    syncOn (false);
    GestureRecorder recorder (*rate());
    const int children = host.getNumChildComponents();

    EXPECT_FALSE (head.knob.isLockable());
    EXPECT_TRUE (head.knob.isLocked());
    EXPECT_EQ (head.knob.getBounds(), juce::Rectangle<int> (0, 0, 53, 22));
    EXPECT_EQ (head.knob.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));

    // A wheel notch: one value inside one gesture, not a second copy from the
    // head's listener.
    wheel (head.knob, { 20.0f, 10.0f }, 0.5f);
    pump (50);
    EXPECT_TRUE (recorder.everyChangeIsInAGesture()) << recorder.describe();
    EXPECT_EQ (std::count_if (recorder.getEvents().begin(), recorder.getEvents().end(),
                              [] (const auto& e) { return e.kind == GestureRecorder::Event::begin; }),
               1)
        << recorder.describe();
    EXPECT_EQ (std::count_if (recorder.getEvents().begin(), recorder.getEvents().end(),
                              [] (const auto& e) { return e.kind == GestureRecorder::Event::value; }),
               1)
        << recorder.describe();

    // A drag: one gesture around its values.
    recorder.clear();
    drag (head.knob, { 20.0f, 12.0f }, { 20.0f, 2.0f });
    pump (50);
    EXPECT_TRUE (recorder.everyChangeIsInAGesture()) << recorder.describe();
    EXPECT_EQ (recorder.getEvents().front().kind, GestureRecorder::Event::begin);
    EXPECT_EQ (std::count_if (recorder.getEvents().begin(), recorder.getEvents().end(),
                              [] (const auto& e) { return e.kind == GestureRecorder::Event::begin; }),
               1)
        << recorder.describe();

    // No bubble, no popup, no menu anywhere: the head has no popup host.
    click (head.knob, { 20.0f, 10.0f });
    pump (400);
    EXPECT_EQ (head.knob.getPopup(), nullptr);
    EXPECT_EQ (head.knob.getBubble(), nullptr);
    EXPECT_EQ (head.getNumChildComponents(), 1);
    EXPECT_EQ (host.getNumChildComponents(), children);
    EXPECT_TRUE (menus.requests.empty());
}
