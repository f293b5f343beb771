#include "platform/DialogPort.h"
#include "support/GuiHarness.h"

#include <gtest/gtest.h>

using wendle::DialogPort;
using namespace testsupport;

TEST (DialogPort, AnswersArriveLaterAndOnlyWhileTheAskingComponentLives)
{
    wendle::ScriptedDialogPort dialogs;
    {
        const DialogPort::ScopedOverride installed (dialogs);
        auto& port = DialogPort::current();
        ASSERT_EQ (&port, &dialogs);

        auto owner = std::make_unique<juce::Component>();

        // A scripted answer comes through the message loop, as a real dialog's would.
        juce::File chosen;
        dialogs.script.push_back ({ juce::File ("/presets/Mine.mvp"), true });
        port.chooseSaveFile (*owner, "Save Preset", juce::File ("/presets/Init.mvp"), "*.mvp", [&] (const juce::File& f) { chosen = f; });
        EXPECT_EQ (chosen, juce::File()) << "never answered inside the call";
        EXPECT_TRUE (pumpUntil ([&] { return chosen != juce::File(); }));
        EXPECT_EQ (chosen, juce::File ("/presets/Mine.mvp"));

        ASSERT_EQ (dialogs.requests.size(), 1u);
        EXPECT_EQ (dialogs.requests[0].kind, DialogPort::Request::Kind::saveFile);
        EXPECT_EQ (dialogs.requests[0].title, "Save Preset");
        EXPECT_EQ (dialogs.requests[0].file, juce::File ("/presets/Init.mvp"));
        EXPECT_EQ (dialogs.requests[0].patterns, "*.mvp");

        // A cancelled chooser gives no file.
        bool folderAnswered = false;
        dialogs.script.push_back ({});
        port.chooseFolder (*owner, "Import", juce::File ("/presets"), [&] (const juce::File& f) {
            folderAnswered = true;
            EXPECT_EQ (f, juce::File());
        });
        EXPECT_TRUE (pumpUntil ([&] { return folderAnswered; }));

        // Without a scripted answer the question stays open; answered after its
        // component was deleted (the editor closed meanwhile), it calls nothing.
        int calls = 0;
        port.askOkCancel (*owner, "Delete Preset", "Delete Mine?", [&] (bool) { ++calls; });
        EXPECT_EQ (dialogs.getNumOpenRequests(), 1);
        EXPECT_EQ (dialogs.requests.back().message, "Delete Mine?");
        owner.reset();
        EXPECT_TRUE (dialogs.answerOpenRequest ({ {}, true }));
        EXPECT_EQ (calls, 0);

        // The same for an answer already on its way.
        owner = std::make_unique<juce::Component>();
        dialogs.script.push_back ({ {}, true });
        port.showMessage (*owner, "Import", "You can find the presets in the Imported Presets folder", [&] { ++calls; });
        owner.reset();
        pump (50);
        EXPECT_EQ (calls, 0);

        // And while it lives, the question's answer is passed on.
        owner = std::make_unique<juce::Component>();
        bool ok = false;
        port.askOkCancel (*owner, "Delete Preset", "Delete Mine?", [&] (bool answer) { ++calls; ok = answer; });
        EXPECT_TRUE (dialogs.answerOpenRequest ({ {}, true }));
        EXPECT_EQ (calls, 1);
        EXPECT_TRUE (ok);
        EXPECT_FALSE (dialogs.answerOpenRequest ({})) << "nothing left open";
    }

    EXPECT_EQ (&DialogPort::current(), &DialogPort::system());
}
