// Each deliverable's editor, opened in a host window through the format's own
// GUI path and closed again, under a real (virtual) X server.

#include "support/DocumentsRoot.h"
#include "support/Plugins.h"
#include "tools/host/ClapPluginInstance.h"

#include <X11/Xlib.h>

using testsupport::Format;

namespace
{
// JUCE installs no X error handler in a program that is not a JUCE application;
// without one, the first harmless error (a BadAtom while the plug-in's window
// is embedded) would end the test program.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

class FormatEditor : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display; the suite runs this in a virtual X server (EditorsUnderXvfb)";

        XSetErrorHandler (ignoreXError);
    }

    testsupport::ScopedDocumentsRoot documents;
};
} // namespace

TEST_P (FormatEditor, OpensInAHostWindowResizesAndCloses)
{
    auto hosted = testsupport::load (GetParam());
    ASSERT_NE (hosted, nullptr);

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (hosted->instance().createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 50);
        EXPECT_GT (editor->getHeight(), 50);

        juce::DocumentWindow window ("Host", juce::Colours::black, 0, true);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        window.toFront (false);
        pump (400);

        EXPECT_NE (window.getPeer(), nullptr);

        // TARSEL2_SCREENSHOT_DIR=folder keeps a picture of the screen for a person
        // to look at (the plug-in's window is a native child, which only an X
        // screenshot shows).
        if (const auto folder = juce::SystemStats::getEnvironmentVariable ("TARSEL2_SCREENSHOT_DIR", {}); folder.isNotEmpty() && round == 0)
        {
            juce::ChildProcess shot;
            if (shot.start (juce::StringArray { "import", "-window", "root",
                                                juce::File (folder).getChildFile (juce::String (testsupport::nameOf (GetParam())) + ".png").getFullPathName() }))
                shot.waitForProcessToFinish (10000);
        }

        if (auto* clap = dynamic_cast<tarsel2host::ClapPluginInstance*> (&hosted->instance()))
        {
            EXPECT_TRUE (clap->isEditorAttached());

            // the host's size reaches the plug-in's own editor when it can resize
            if (clap->getGuiExtension()->can_resize (&clap->getClapPlugin()))
            {
                editor->setSize (editor->getWidth() + 40, editor->getHeight() + 30);
                pump (100);
                uint32_t w = 0, h = 0;
                ASSERT_TRUE (clap->getGuiExtension()->get_size (&clap->getClapPlugin(), &w, &h));
                EXPECT_EQ ((int) w, editor->getWidth());
                EXPECT_EQ ((int) h, editor->getHeight());
            }
        }
        else if (editor->isResizable())
        {
            const int width = editor->getWidth() + 40;
            editor->setSize (width, editor->getHeight() + 30);
            pump (100);
            EXPECT_EQ (editor->getWidth(), width);
        }

        // audio keeps running while the editor is open
        auto audio = juce::AudioBuffer<float> (2, 2048);
        audio.clear();
        hosted->process (audio);

        window.setVisible (false);
        window.clearContentComponent();
        editor.reset();
        pump (100);
    }
}

INSTANTIATE_TEST_SUITE_P (Deliverables, FormatEditor, testing::Values (Format::vst3, Format::vst2, Format::clap),
                          [] (const auto& info) { return std::string (testsupport::nameOf (info.param)); });
