// The preset dialogs through the scripted dialog port: what the save dialog
// proposes, what a save, a delete and an import do with the answers, and that
// an answer arriving after the editor closed touches nothing.

#include "editor/PresetDialogs.h"
#include "effect/LegacyPresets.h"
#include "effect/PresetFiles.h"
#include "effect/Tarsel2.h"
#include "framework/XmlIntake.h"
#include "platform/DialogPort.h"
#include "support/DocumentsRoot.h"
#include "gui/PresetPanelStandIn.h"
#include "support/GuiHarness.h"
#include "ui/ComboboxSubmenu.h"

#include <gtest/gtest.h>

using namespace testsupport;
using Kind = wendle::DialogPort::Request::Kind;

namespace
{
using Panel = PresetPanelStandIn;

// The tests share the processor, the panel and the scripted dialogs that come from the base
// fixture. An answer pushed onto dialogs.script before a call is given to the dialog that call
// opens. With nothing scripted, a request stays open until answerOpenRequest is called.
class PresetDialogs : public PresetDialogFixture
{
public:
    /** A preset written by the product, with Intensity at the value. */
    juce::File writePreset (const juce::String& relativePath, float intensity)
    {
        // The value is the normalised one, from 0 to 1. It stays set on the live processor after
        // the file is written, so a test that needs a different live value has to set it again.
        processor.getParams().Intensity->setValueNotifyingHost (intensity);
        const auto file = presets().getChildFile (relativePath);
        // The relative path may name folders such as "Mine/Deep" that nothing here creates, so the
        // save has to make them itself.
        EXPECT_TRUE (processor.savePresetFile (file).wasOk());
        return file;
    }

    /** The scripted answer of the last request, delivered: the loop runs once more. */
    void settle() { pump (20); }

    /** The file reads back as a preset: marker, intake, and the Intensity it holds. */
    float intensityOf (const juce::File& file)
    {
        // These are EXPECT checks because an ASSERT returns without a value, which a function
        // returning float does not allow.
        EXPECT_TRUE (PresetFiles::hasMarker (file)) << file.getFullPathName();
        EXPECT_NE (wendle::XmlIntake::parseFile (file, wendle::XmlIntake::stateLimit), nullptr);
        // Zeroed first so that the value returned must come from the file. After a save at 0.3 the
        // live parameter still holds 0.3, and a load that did nothing would otherwise pass. The
        // call leaves the processor with the loaded settings, so read the file after any check on
        // the live ones.
        processor.getParams().Intensity->setValueNotifyingHost (0.0f);
        processor.loadPresetFile (file);
        return processor.getParams().Intensity->getValue();
    }
};

/** The cases that import: the import converts on a thread of its own. */
class PresetDialogThreads : public PresetDialogs
{
};
} // namespace

// A preset under a folder whose name contains "factory", in any letter case, is proposed by its
// file name directly in the presets folder. Accepting the proposal therefore never writes over the
// factory file. Other existing presets are proposed where they are, even outside the presets
// folder.
TEST_F (PresetDialogs, TheSaveDialogProposesTheCurrentPresetUnlessItIsTheMakersOwn)
{
    const auto dub = writePreset ("Dub.mvp", 0.5f);
    const auto imported = writePreset ("Imported Presets/Old Tape.mvp", 0.5f);
    const auto factory = writePreset ("Factory/Long Spring.mvp", 0.5f);
    const auto shouting = writePreset ("My FACTORY Picks/Bright.mvp", 0.5f);
    // Lies beside the presets folder, not in it, and is really written: an existing file keeps its
    // own place in the proposal, while a missing one falls back to the presets folder.
    const auto elsewhere = root.get().getChildFile ("elsewhere/Take.mvp");
    ASSERT_TRUE (processor.savePresetFile (elsewhere).wasOk());

    // The current preset is text, not a file, because it can be empty, a bare name or a path with
    // the other separator. From "C:\\Users\\someone\\Presets\\Dub 2.mvp" just the last part, "Dub
    // 2.mvp", is kept and put in the presets folder. "Init" is proposed without an extension.
    struct Case
    {
        juce::String current;
        juce::File proposed;
    };

    // clang-format off
    const Case cases[] {
        { {}, presets() },                          // nothing shown: the presets folder, no name
        { dub.getFullPathName(), dub },             // an own preset: offered for overwriting
        { imported.getFullPathName(), imported },
        { elsewhere.getFullPathName(), elsewhere },
        { factory.getFullPathName(), presets().getChildFile ("Long Spring.mvp") },
        { shouting.getFullPathName(), presets().getChildFile ("Bright.mvp") },
        { presets().getChildFile ("Gone.mvp").getFullPathName(), presets().getChildFile ("Gone.mvp") },
        { "C:\\Users\\someone\\Presets\\Dub 2.mvp", presets().getChildFile ("Dub 2.mvp") },
        { "Init", presets().getChildFile ("Init") },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (presetdialogs::proposedSaveFile (c.current, presets()).getFullPathName(), c.proposed.getFullPathName())
            << c.current;

    // and the dialog is asked with it, for preset files
    panel->box.selectPreset (factory.getFullPathName(), false, true);
    // No answer is scripted here, so nothing is saved and the test looks only at what was asked.
    savePresetWithDialog (*panel, processor, panel->box);
    // The argument is the number of requests made since the test began, counted from 1, and the
    // request returned is the one with that number.
    const auto request = awaitRequest (1);
    EXPECT_EQ (request.kind, Kind::saveFile);
    EXPECT_EQ (request.title, "Save Preset");
    EXPECT_EQ (request.patterns, "*.mvp");
    EXPECT_EQ (request.file, presets().getChildFile ("Long Spring.mvp"));
}

TEST_F (PresetDialogs, SavingWritesThePresetShowsItAndMakesItCurrent)
{
    processor.getParams().Intensity->setValueNotifyingHost (0.3f);

    // the name typed without its extension gets it
    dialogs.script.push_back ({ presets().getChildFile ("Dub Echo"), true });
    savePresetWithDialog (*panel, processor, panel->box);
    awaitRequest (1);
    // The request being recorded does not mean its answer has been handled. The loop has to run
    // again before the file and the box can be checked.
    settle();

    const auto saved = presets().getChildFile ("Dub Echo.mvp");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (presets().getChildFile ("Dub Echo").exists());
    EXPECT_EQ (panel->box.getCurrentPresetName(), saved.getFullPathName());
    EXPECT_EQ (panel->box.getShownText(), "Dub Echo");
    // List items count from 1. Zero would mean that the name is shown without being found in the
    // list, so this proves the list was read again after the save.
    EXPECT_GT (panel->box.getCurrentIndex(), 0);
    EXPECT_EQ (processor.getCurrentPreset(), saved.getFullPathName());
    EXPECT_FLOAT_EQ (intensityOf (saved), 0.3f);

    // the next save offers the preset itself; a cancelled dialog changes nothing
    const auto before = saved.loadFileAsString();
    // The live value now differs from the 0.3 in the file. If the cancelled dialog wrote anything,
    // the text would no longer equal the copy taken above.
    processor.getParams().Intensity->setValueNotifyingHost (0.8f);
    dialogs.script.push_back ({ juce::File(), true });
    savePresetWithDialog (*panel, processor, panel->box);
    EXPECT_EQ (awaitRequest (2).file, saved);
    settle();
    EXPECT_EQ (saved.loadFileAsString(), before);

    // the name typed again without extension is another preset's: asked first
    for (const bool replace : { false, true })
    {
        // Each pass makes two requests, the save dialog and then the question. On the first pass n
        // is 2, so the dialog is request 3 and the question is request 4.
        const auto n = dialogs.requests.size();
        // Answers are taken in the order they were pushed: the first goes to the save dialog, the
        // second to the question about replacing.
        dialogs.script.push_back ({ presets().getChildFile ("Dub Echo"), true });
        dialogs.script.push_back ({ {}, replace });
        savePresetWithDialog (*panel, processor, panel->box);
        const auto question = awaitRequest (n + 2);
        EXPECT_EQ (question.kind, Kind::okCancel);
        EXPECT_TRUE (question.message.contains ("Dub Echo")) << question.message;
        settle();
        // One comparison covers both passes. Declined, the file must still equal the old text;
        // confirmed, it must differ, because the live Intensity is 0.8 and the old text holds 0.3.
        EXPECT_EQ (saved.loadFileAsString() == before, ! replace);
    }

    EXPECT_FLOAT_EQ (intensityOf (saved), 0.8f);
}

TEST_F (PresetDialogs, AFailedSaveIsReportedAndChangesNothing)
{
    const auto dub = writePreset ("Dub.mvp", 0.5f);
    panel->box.selectPreset (dub.getFullPathName(), false, true);
    // Box and processor both start on a known preset, so a failed save that moved either of them
    // would show in the last two checks.
    processor.setCurrentPreset (dub.getFullPathName());

    // a folder cannot be made where a file stands
    const auto blocker = root.get().getChildFile ("a file");
    // A plain file takes the place of the parent folder, so the save fails on the disk itself and
    // needs no simulated error.
    blocker.replaceWithText ("not a folder");
    dialogs.script.push_back ({ blocker.getChildFile ("Lost.mvp"), true });
    savePresetWithDialog (*panel, processor, panel->box);

    // Request 1 was the save dialog; the error report is request 2.
    const auto message = awaitRequest (2);
    EXPECT_EQ (message.kind, Kind::message);
    EXPECT_EQ (message.title, "Could not save preset");
    EXPECT_TRUE (message.message.contains (blocker.getChildFile ("Lost.mvp").getFullPathName())) << message.message;
    EXPECT_EQ (panel->box.getCurrentPresetName(), dub.getFullPathName());
    EXPECT_EQ (processor.getCurrentPreset(), dub.getFullPathName());
}

TEST_F (PresetDialogs, DeletingRemovesThePresetTheQuestionNamed)
{
    const auto take = writePreset ("Take 2.final.mvp", 0.5f);
    const auto other = writePreset ("Other.mvp", 0.5f);
    processor.setCurrentPreset (take.getFullPathName());

    // cancelled: nothing goes
    panel->box.selectPreset (take.getFullPathName(), false, true);
    dialogs.script.push_back ({ {}, false });
    deletePresetWithQuestion (*panel, panel->box);
    const auto question = awaitRequest (1);
    EXPECT_EQ (question.kind, Kind::okCancel);
    EXPECT_EQ (question.title, "Delete Preset");
    EXPECT_EQ (question.message, "Are you sure you want to delete Take 2.final?");
    settle();
    EXPECT_TRUE (take.existsAsFile());

    // the box moves on while the question is open: the named file goes, not the one shown
    deletePresetWithQuestion (*panel, panel->box);
    // This question has no scripted answer, so it stays open while the box is moved to another
    // preset.
    awaitRequest (2);
    panel->box.selectPreset (other.getFullPathName(), false, true);
    // The answer is handled inside this call, which is why the file can be checked on the next
    // line without running the loop.
    ASSERT_TRUE (dialogs.answerOpenRequest ({ {}, true }));
    EXPECT_FALSE (take.exists());
    EXPECT_TRUE (other.existsAsFile());
    // Deleting the file leaves the processor's record of its current preset as it was.
    EXPECT_EQ (processor.getCurrentPreset(), take.getFullPathName());

    // the list is read again a second later
    EXPECT_EQ (panel->box.getCurrentIndex(), -1);
    // Until the delayed reading, the list still holds both old entries while nothing is current,
    // so the deleted preset cannot be picked up again through the current item.
    EXPECT_EQ (panel->box.getNumPresets(), 2);
    EXPECT_TRUE (pumpUntil ([&] { return panel->box.getNumPresets() == 1; }, 3000));

    // a file that is no preset any more by the time of the answer stays
    panel->box.selectPreset (other.getFullPathName(), false, true);
    deletePresetWithQuestion (*panel, panel->box);
    awaitRequest (3);
    // Name and place stay the same and only the contents change, so the file is spared only if it
    // is examined when the answer arrives, not when the question is asked.
    other.replaceWithText ("my notes, saved over the preset by hand");
    ASSERT_TRUE (dialogs.answerOpenRequest ({ {}, true }));
    EXPECT_TRUE (other.existsAsFile());

    // with nothing shown the question names nothing, and "OK" deletes nothing
    panel->box.selectPreset ({}, false, true);
    ASSERT_EQ (panel->box.getCurrentPresetName(), juce::String());
    deletePresetWithQuestion (*panel, panel->box);
    EXPECT_EQ (awaitRequest (4).message, "Are you sure you want to delete ?");
    // With no file named there is no single path to check, so all files and folders below the
    // presets folder are counted before and after.
    const auto left = presets().findChildFiles (juce::File::findFilesAndDirectories, true).size();
    ASSERT_TRUE (dialogs.answerOpenRequest ({ {}, true }));
    EXPECT_EQ (presets().findChildFiles (juce::File::findFilesAndDirectories, true).size(), left);
}

// Each refused file breaks a different condition: being inside the presets folder, having the
// extension, carrying the marker, being a file, existing.
TEST_F (PresetDialogs, OnlyPresetFilesInThePresetsFolderAreDeleted)
{
    const auto inside = writePreset ("Dub.mvp", 0.5f);
    const auto deeper = writePreset ("Mine/Deep/Dub.mvp", 0.5f);
    const auto outside = root.get().getChildFile ("Dub.mvp");
    ASSERT_TRUE (processor.savePresetFile (outside).wasOk());
    const auto notes = presets().getChildFile ("Notes.txt");
    // A byte-for-byte copy of a valid preset, so the extension alone is what rules it out.
    ASSERT_TRUE (inside.copyFileTo (notes));
    const auto unmarked = presets().getChildFile ("Unmarked.mvp");
    unmarked.replaceWithText ("<?xml version=\"1.0\"?>\n<Other/>");
    const auto folder = presets().getChildFile ("Folder.mvp");
    folder.createDirectory();

    struct Case
    {
        juce::File file;
        bool deletable;
    };

    // clang-format off
    const Case cases[] {
        { inside, true }, { deeper, true }, { outside, false }, { notes, false }, { unmarked, false },
        { folder, false }, { presets().getChildFile ("Missing.mvp"), false }, { presets(), false },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (presetdialogs::isDeletablePreset (c.file, presets()), c.deletable) << c.file.getFullPathName();

    // With an empty presets folder path nothing counts as inside it, so even a real preset is
    // refused.
    EXPECT_FALSE (presetdialogs::isDeletablePreset (inside, juce::File()));
}

TEST_F (PresetDialogThreads, AnAnswerAfterTheEditorClosedTouchesNothing)
{
    const auto dub = writePreset ("Dub.mvp", 0.5f);
    const auto older = root.get().getChildFile ("older");
    older.createDirectory();
    older.getChildFile ("Old.mvp").replaceWithText ("<TARSEL_SETTINGS Intensity=\"0.4\"/>");

    using Open = std::function<void (Panel&)>;
    // clang-format off
    const std::pair<const char*, Open> dialogsOpened[] {
        { "delete", [] (Panel& p) { deletePresetWithQuestion (p, p.box); } },
        { "save", [this] (Panel& p) { savePresetWithDialog (p, processor, p.box); } },
        { "import", [this] (Panel& p) { importOlderPresetsWithDialog (p, processor, p.box, p.importer); } },
    };
    // clang-format on

    for (const auto& [name, open] : dialogsOpened)
    {
        // Each dialog gets a new panel, since the previous pass destroyed its own. That is why the
        // openers take the panel as an argument instead of capturing one.
        panel = std::make_unique<Panel>();
        panel->box.selectPreset (dub.getFullPathName(), false, true);
        open (*panel);
        ASSERT_EQ (dialogs.getNumOpenRequests(), 1) << name;

        // the host closes the editor, then the user answers
        panel.reset();
        // Each answer is one that would have an effect with the editor open: a new file to write,
        // a folder holding an old preset, or a plain OK for the delete.
        const auto chosen = juce::String (name) == "save"     ? presets().getChildFile ("New.mvp")
                            : juce::String (name) == "import" ? older
                                                              : juce::File();
        // The answer is still delivered and the call returns true; it is the handler that must
        // notice the panel has gone.
        ASSERT_TRUE (dialogs.answerOpenRequest ({ chosen, true }));
        // Gives work started by a late answer, such as an import, a chance to show itself before
        // the checks.
        pump (20);

        EXPECT_TRUE (dub.existsAsFile()) << name;
        EXPECT_FALSE (presets().getChildFile ("New.mvp").exists()) << name;
        EXPECT_FALSE (presets().getChildFile ("Imported Presets").getChildFile ("Old.mvp").exists()) << name;
        EXPECT_EQ (dialogs.getNumOpenRequests(), 0) << name << ": nothing further is asked";
    }
}

TEST_F (PresetDialogThreads, ImportConvertsTheChosenTreeAndSaysWhatItDid)
{
    const auto older = root.get().getChildFile ("older presets");
    older.createDirectory();
    older.getChildFile ("Slapback.mvp").replaceWithText ("<TARSEL_SETTINGS Intensity=\"0.4\" Mode=\"0.5\"/>");
    // create() also makes the missing parent folder, which replaceWithText needs to find in place.
    // "Space/Broken.mvp" can do without it because "Space" exists by then.
    older.getChildFile ("Dub/Deep Dub.mvp").create();
    older.getChildFile ("Dub/Deep Dub.mvp").replaceWithText ("<TARSEL_SETTINGS Intensity=\"0.6\"/>");
    older.getChildFile ("Space/Wide.mvp").create();
    older.getChildFile ("Space/Wide.mvp").replaceWithText ("<TARSEL_SETTINGS Intensity=\"0.7\"/>");
    older.getChildFile ("Space/Broken.mvp").replaceWithText ("not xml at all");
    // Its contents would convert, but the extension is wrong. It is passed over without being
    // counted: the one skipped file in the report is "Broken.mvp".
    older.getChildFile ("Space/readme.txt").replaceWithText ("<TARSEL_SETTINGS/>");
    const auto imported = presets().getChildFile ("Imported Presets");

    panel->box.rebuildPresetList (false);
    ASSERT_EQ (panel->box.getNumPresets(), 0);

    dialogs.script.push_back ({ older, true });
    importOlderPresetsWithDialog (*panel, processor, panel->box, panel->importer);
    const auto chooser = awaitRequest (1);
    EXPECT_EQ (chooser.kind, Kind::chooseFolder);
    EXPECT_EQ (chooser.title, "Choose a folder of old presets");
    EXPECT_EQ (chooser.file, presets());

    // The report arrives once the conversion thread has finished, so waiting for request 2 also
    // waits for the files checked below.
    const auto done = awaitRequest (2);
    EXPECT_EQ (done.kind, Kind::message);
    EXPECT_EQ (done.title, "Import Finished");
    EXPECT_EQ (done.message, "3 presets imported, 1 file skipped.\n\nYou can find the presets in the Imported Presets folder");

    EXPECT_FLOAT_EQ (intensityOf (imported.getChildFile ("Slapback.mvp")), 0.4f);
    // The sub-folders of the chosen folder are kept under the import folder.
    EXPECT_FLOAT_EQ (intensityOf (imported.getChildFile ("Dub/Deep Dub.mvp")), 0.6f);
    EXPECT_FLOAT_EQ (intensityOf (imported.getChildFile ("Space/Wide.mvp")), 0.7f);
    EXPECT_FALSE (imported.getChildFile ("Space/Broken.mvp").exists());
    EXPECT_FALSE (imported.getChildFile ("Space/readme.txt").exists());
    // the box lists them at once
    EXPECT_EQ (panel->box.getNumPresets(), 3);

    // the same folder again replaces the converted presets with what it holds now
    older.getChildFile ("Slapback.mvp").replaceWithText ("<TARSEL_SETTINGS Intensity=\"0.9\"/>");
    dialogs.script.push_back ({ older, true });
    importOlderPresetsWithDialog (*panel, processor, panel->box, panel->importer);
    // The same counts as the first time: files already converted are replaced and counted as
    // imported, not skipped or written under new names.
    EXPECT_EQ (awaitRequest (4).message, done.message);
    EXPECT_FLOAT_EQ (intensityOf (imported.getChildFile ("Slapback.mvp")), 0.9f);
    EXPECT_EQ (panel->box.getNumPresets(), 3);

    // our own output is not imported again; a cancelled chooser says nothing
    dialogs.script.push_back ({ imported, true });
    dialogs.script.push_back ({ juce::File(), true });
    importOlderPresetsWithDialog (*panel, processor, panel->box, panel->importer);
    EXPECT_TRUE (awaitRequest (6).message.startsWith ("Nothing was imported"));
    importOlderPresetsWithDialog (*panel, processor, panel->box, panel->importer);
    awaitRequest (7);
    settle();
    // Request 7 is the cancelled chooser. Settling first gives a report time to appear, so a count
    // still at 7 shows that none followed.
    EXPECT_EQ (dialogs.requests.size(), 7u);
    EXPECT_EQ (panel->box.getNumPresets(), 3);
}

TEST (PresetDialogTexts, TheDeleteQuestionNamesThePresetWithoutItsLastExtension)
{
    // clang-format off
    const std::pair<const char*, const char*> cases[] {
        { "/p/Take 2.final.mvp", "Are you sure you want to delete Take 2.final?" },
        { "/p/Dub", "Are you sure you want to delete Dub?" },
        { "C:\\Presets\\Sub\\Warm.mvp", "Are you sure you want to delete Warm?" },
        { "", "Are you sure you want to delete ?" },
    };
    // clang-format on

    for (const auto& [path, question] : cases)
        EXPECT_EQ (presetdialogs::deleteQuestionFor (path), question) << path;

    // The extension is matched without letter case, so ".MVP" is kept as typed. ".final" is not a
    // preset extension, so "Take 2.final" becomes "Take 2.final.mvp" and does not lose its last
    // part.
    const std::pair<const char*, const char*> extensions[] {
        { "/p/Dub", "/p/Dub.mvp" },
        { "/p/Dub.mvp", "/p/Dub.mvp" },
        { "/p/Dub.MVP", "/p/Dub.MVP" },
        { "/p/Take 2.final", "/p/Take 2.final.mvp" },
    };

    // Only the path text is worked on; none of these files has to exist.
    for (const auto& [chosen, file] : extensions)
        EXPECT_EQ (presetdialogs::withPresetExtension (juce::File (chosen)).getFullPathName(), file) << chosen;
}
