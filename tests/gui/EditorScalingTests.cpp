// The editor frame: its size rule, the scale it keeps in the processor, the
// delayed settings save and the corner's double-click reset.

#include "editor/Tarsel2Editor.h"
#include "editor/Tarsel2PluginWindow.h"
#include "effect/Tarsel2.h"
#include "support/DocumentsRoot.h"
#include "support/GuiHarness.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
class EditorScaling : public testing::Test
{
public:
    testsupport::ScopedDocumentsRoot root;
    std::unique_ptr<Tarsel2> processor = std::make_unique<Tarsel2>();

    std::unique_ptr<Tarsel2Editor> open()
    {
        return std::unique_ptr<Tarsel2Editor> (dynamic_cast<Tarsel2Editor*> (processor->createEditorIfNeeded()));
    }

    void close (std::unique_ptr<Tarsel2Editor>& editor)
    {
        processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::File settingsFile() const { return root.settingsFolder().getChildFile ("Tarsel2.mvs"); }

    /** "WindowSize" of the saved settings file, or -1 when none was saved. */
    double savedScale() const
    {
        const auto xml = juce::parseXML (settingsFile());
        return xml != nullptr ? xml->getDoubleAttribute ("WindowSize", -1.0) : -1.0;
    }

    float panelScale (const Tarsel2Editor& editor) const
    {
        return editor.getWindow()->getTransform().mat00;
    }
};
} // namespace

TEST_F (EditorScaling, OpensAtTheStoredScale)
{
    struct Case
    {
        double stored;
        int width, height;
    };
    const Case cases[] { { 1.0, 1000, 630 }, { 1.25, 1250, 787 }, { 0.5, 500, 315 }, { 2.0, 2000, 1260 }, { 0.75, 750, 472 } };

    for (const auto& c : cases)
    {
        processor->setGuiScale (c.stored);
        auto editor = open();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), c.width) << c.stored;
        EXPECT_EQ (editor->getHeight(), c.height) << c.stored;
        EXPECT_FLOAT_EQ (panelScale (*editor), (float) c.stored) << c.stored;
        EXPECT_EQ (editor->getWindow()->getBounds(), juce::Rectangle<int> (0, 0, 1000, 630));
        close (editor);
    }
}

TEST_F (EditorScaling, TheWidthSetsTheScaleWithinItsRange)
{
    auto editor = open();
    struct Case
    {
        int width, height;
        double scale;
    };
    // A host may set any size; the width alone decides, within 0.5 ... 2.
    const Case cases[] { { 1600, 1008, 1.6 }, { 400, 252, 0.5 }, { 2400, 1512, 2.0 }, { 1000, 400, 1.0 }, { 1250, 787, 1.25 } };

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        EXPECT_DOUBLE_EQ (processor->getGuiScale(), c.scale) << c.width;
        EXPECT_FLOAT_EQ (panelScale (*editor), (float) c.scale) << c.width;
    }

    close (editor);
}

TEST_F (EditorScaling, HostResizesKeepTheAspectAndTheLimits)
{
    // What the format wrappers ask of the editor's constrainer when a host
    // drags the window (VST3 checkSizeConstraint, CLAP adjust_size, VST 2).
    auto editor = open();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (editor->isResizable());

    struct Case
    {
        int width, height;
        int wantWidth, wantHeight;
    };
    const Case cases[] { { 1600, 1008, 1600, 1008 }, { 1600, 600, 1600, 1008 }, { 300, 200, 500, 315 }, { 4000, 2520, 2000, 1260 } };

    for (const auto& c : cases)
    {
        juce::Rectangle<int> bounds (c.width, c.height);
        constrainer->checkBounds (bounds, editor->getBounds(), { 0, 0, 8000, 8000 }, false, false, true, true);
        EXPECT_NEAR (bounds.getWidth(), c.wantWidth, 1) << c.width << " x " << c.height;
        EXPECT_NEAR (bounds.getHeight(), c.wantHeight, 1) << c.width << " x " << c.height;
    }

    close (editor);
}

TEST_F (EditorScaling, ABurstOfResizesIsSavedOnceAfterTheFirst)
{
    auto editor = open();
    // The editor's save timer, driven here by hand: its base class is private,
    // which a C-style cast looks past. Nothing below runs the message loop, so
    // the timer never fires by itself.
    auto& saveTimer = (juce::Timer&) *editor;
    ASSERT_TRUE (saveTimer.isTimerRunning()) << "opening asks for a save";
    EXPECT_EQ (saveTimer.getTimerInterval(), Tarsel2Editor::saveDelayMs);

    // An interval no resize uses marks the pending save: a resize that
    // postponed it (started the countdown again) would put its own back.
    constexpr int marked = 60 * 60 * 1000;
    saveTimer.startTimer (marked);
    settingsFile().deleteFile();
    const auto saves = [this] { return settingsFile().existsAsFile() ? 1 : 0; };

    for (int i = 0; i < 5; ++i)
    {
        editor->setSize (1000 + 100 * (i + 1), 630 + 63 * (i + 1));
        EXPECT_EQ (saveTimer.getTimerInterval(), marked) << "resize " << i << " postponed the save";
        EXPECT_EQ (saves(), 0) << "resize " << i << " saved at once";
    }

    // The one save, with the burst's last scale; then nothing is pending, and
    // closing saves nothing more.
    saveTimer.timerCallback();
    EXPECT_EQ (saves(), 1);
    EXPECT_DOUBLE_EQ (savedScale(), 1.5);
    EXPECT_FALSE (saveTimer.isTimerRunning());
    settingsFile().deleteFile();

    // A later resize starts a burst of its own, with a save of its own.
    editor->setSize (1250, 787);
    ASSERT_TRUE (saveTimer.isTimerRunning());
    EXPECT_EQ (saveTimer.getTimerInterval(), Tarsel2Editor::saveDelayMs);
    EXPECT_EQ (saves(), 0);
    saveTimer.timerCallback();
    EXPECT_EQ (saves(), 1);
    EXPECT_DOUBLE_EQ (savedScale(), 1.25);
    settingsFile().deleteFile();

    close (editor);
    EXPECT_EQ (saves(), 0) << "closing saved again what was saved";
}

TEST_F (EditorScaling, ClosingRightAfterAResizeStillSaves)
{
    auto editor = open();
    editor->setSize (1250, 787);
    close (editor);
    EXPECT_DOUBLE_EQ (savedScale(), 1.25);
}

TEST_F (EditorScaling, DoubleClickOnTheCornerResetsTo100Percent)
{
    processor->setGuiScale (1.5);
    auto editor = open();
    ASSERT_NE (editor->resizableCorner, nullptr);

    {
        DesktopWindow window (*editor);
        const auto corner = editor->resizableCorner->getBounds().getCentre().toFloat();

        // a single click on the corner, and a double click elsewhere, change nothing
        window.click (corner);
        window.doubleClick ({ 400.0f, 300.0f });
        pump (150);
        EXPECT_EQ (editor->getWidth(), 1500);

        window.doubleClick (corner);
        EXPECT_EQ (editor->getWidth(), 1000);
        EXPECT_EQ (editor->getHeight(), 630);
        EXPECT_FLOAT_EQ (panelScale (*editor), 1.0f);

        // saved 100 ms later with 1.0, the size applied once more at that moment
        editor->setSize (1200, 756);
        ASSERT_TRUE (pumpUntil ([this] { return savedScale() > 0.0; }, 1000));
        EXPECT_DOUBLE_EQ (savedScale(), 1.0);
        EXPECT_EQ (editor->getWidth(), 1000);
    }

    close (editor);
}
