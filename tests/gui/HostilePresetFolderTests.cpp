// The presets folder and an import source as an untidy or hostile disk
// presents them: FIFOs and links to them named like presets, a folder, files
// over the cap or unreadable, names that are not UTF-8, a link to the root of
// the file system, a tree of 20,000 folders and an import of 20,000 presets.
// The preset box and the import never block, never walk without bound, never
// crash on a name, and keep the editor responsive.

#include "editor/PresetDialogs.h"
#include "effect/PresetFiles.h"
#include "effect/Tarsel2.h"
#include "framework/WendleParameterFloat.h"
#include "platform/DialogPort.h"
#include "platform/FileAccess.h"
#include "support/DocumentsRoot.h"
#include "gui/PresetPanelStandIn.h"
#include "support/GuiHarness.h"
#include "support/HostileFiles.h"
#include "ui/ComboboxSubmenu.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::Hostile;
using namespace testsupport;
using Kind = wendle::DialogPort::Request::Kind;

namespace
{
using Panel = PresetPanelStandIn;

// Bounds of time, for a build that runs several times slower under the sanitizers.
constexpr double slowdown = sanitizerSlowdown;

/** Writes bytes at a path given as the system's bytes (a name need not be UTF-8). */
bool writeRaw (const std::string& path, const std::string& bytes)
{
    // The path reaches the system byte for byte, so a name holding \xe9 is created exactly so. An
    // existing file is emptied first.
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    if (fd < 0)
        return false;

    // A short write counts as a failure too, so a test never goes on with half a preset.
    const bool ok = ::write (fd, bytes.data(), bytes.size()) == static_cast<ssize_t> (bytes.size());
    // The close stands first in the condition, so the descriptor is released even when the write
    // failed.
    return ::close (fd) == 0 && ok;
}

bool existsRaw (const std::string& path)
{
    struct stat info = {};
    // lstat looks at the name itself and not at what a link points to. A link with a missing
    // target still counts as existing, and a FIFO is never opened.
    return ::lstat (path.c_str(), &info) == 0;
}

std::string presetWithIntensity (float intensity)
{
    // std::to_string writes six decimals, so 0.25 becomes Intensity="0.250000".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tarsel2_SETTINGS Intensity=\"" + std::to_string (intensity)
           + "\"/>\r\n";
}

// The root, processor, panel and dialogs that the tests use come from the base fixture.
class HostilePresets : public PresetDialogFixture
{
public:
    std::string presetsPath() const { return presets().getFullPathName().toStdString(); }

    float intensity() { return processor.getParams().Intensity->getValue(); }

    /** Dates the folder an hour back, as a folder left alone for a while is. */
    static void settle (const juce::File& folder)
    {
        // Call this after the last entry is planted: creating or removing one sets the folder's
        // time to the present again.
        folder.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    }
};

/** The cases that run threads: the watchdog, or the import's own thread. */
class HostilePresetThreads : public HostilePresets
{
};
} // namespace

TEST_F (HostilePresetThreads, TheBoxListsOnlyRegularFilesAndNothingThereBlocks)
{
    ASSERT_TRUE (presets().createDirectory());

    // Each name ends like a preset's, so the extension cannot tell them apart and only the type,
    // size or access can.
    for (const auto& [kind, name] : { std::pair (Hostile::fifo, "Pipe.mvp"), std::pair (Hostile::linkToFifo, "Linked.mvp"),
                                      std::pair (Hostile::folder, "Folder.mvp"), std::pair (Hostile::unreadable, "Locked.mvp"),
                                      std::pair (Hostile::oversized, "Huge.mvp") })
        ASSERT_TRUE (plant (kind, presets().getChildFile (name))) << name;

    ASSERT_TRUE (writeRaw (presetsPath() + "/Dub.mvp", presetWithIntensity (0.25f)));
    // Differs from the 0.25 in Dub.mvp, so the check at the end can tell a loaded preset from one
    // that did nothing.
    processor.getParams().Intensity->setValueNotifyingHost (0.75f);

    // Opening a FIFO for reading waits until somebody writes to it, which would be forever here.
    // The time limit turns such a hang into a failed test.
    EXPECT_TRUE (endsWithin (3000, root.get(), [&] {
        panel->box.rebuildPresetList (false);

        // Each listed preset chosen and loaded as the panel loads it.
        for (int id = 1; id <= panel->box.getNumPresets(); ++id)
        {
            // Ids start at 1 and include the last one. Dub comes first, so the loads of Huge and
            // Locked after it would show if they changed the intensity.
            panel->box.selectIndex (id);
            processor.loadPresetFile (panel->box.getCurrentPresetName());
        }
    }));

    // Huge and Locked are regular files, so they are listed although loading them changes nothing.
    // The folder becomes a submenu in spite of its name, and the tick is on the preset chosen
    // last.
    EXPECT_EQ (describeMenu (panel->box.getMenu()),
               "Folder.mvp >\n"
               "Dub\n"
               "Huge\n"
               "Locked [x]\n"
               "-----\n"
               "Open presets folder")
        << "the FIFO and the link to one are no presets";

    // Only the real preset changed anything.
    EXPECT_FLOAT_EQ (intensity(), 0.25f);
}

TEST_F (HostilePresets, NamesThatAreNotUtf8AreShownReadablyAndTheirPresetsLoadAndDelete)
{
    // A folder of the presets tree, and the data folder above the whole tree.
    const std::string latin1Folder = "Caf\xe9";
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // the e of "es" would be read as part of the escape.
    const std::string dataRoot = root.get().getFullPathName().toStdString() + "/Donn\xe9"
                                                                              "es";

    // The first pass has the odd bytes only below the presets folder; the second has them in the
    // path above it as well.
    for (const bool wholeRoot : { false, true })
    {
        SCOPED_TRACE (wholeRoot ? "data folder" : "presets folder");

        if (wholeRoot)
        {
            ASSERT_EQ (::mkdir (dataRoot.c_str(), 0755), 0);
            // This setting outlives the loop, so the end of the test has to put the fixture's root
            // back.
            wendle::platform::setDocumentsRootForTesting (wendle::platform::fileFromNative (dataRoot));
        }

        // A new panel for each pass, made after the root is set, so that its box works in the
        // folder belonging to that root.
        panel = std::make_unique<Panel>();
        const auto presetsFolder = panel->box.getPresetsFolder();
        ASSERT_NE (presetsFolder, juce::File());
        const auto folder = wendle::platform::nativePathOf (presetsFolder) + "/" + latin1Folder;
        // mkdir makes one level only, so the presets folder must already exist at this point.
        ASSERT_EQ (::mkdir (folder.c_str(), 0755), 0);
        const auto preset = folder + "/Cr\xe8me.mvp";
        ASSERT_TRUE (writeRaw (preset, presetWithIntensity (0.4f)));

        panel->box.rebuildPresetList (false);
        // The single Latin-1 bytes \xe9 and \xe8 appear as é and è. The expected text goes through
        // fromUTF8 because these literals are not plain ASCII.
        EXPECT_EQ (describeMenu (panel->box.getMenu()),
                   juce::String::fromUTF8 ("Café >\n  Crème\n-----\nOpen presets folder"));

        // The folder takes no id of its own, so the preset inside it is number 1.
        panel->box.selectIndex (1);
        EXPECT_EQ (panel->box.getShownText(), juce::String::fromUTF8 ("Crème"));
        // Moved away from the file's 0.4, so that only a real load can bring that value back.
        processor.getParams().Intensity->setValueNotifyingHost (0.9f);
        processor.loadPresetFile (panel->box.getCurrentPresetName());
        EXPECT_FLOAT_EQ (intensity(), 0.4f);

        // The current preset goes into the host's state and comes back.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // Cleared in between, so the name compared below can only have come out of the saved
        // state.
        processor.setCurrentPreset ({});
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (processor.getCurrentPreset(), panel->box.getCurrentPresetName());

        // Delete, then OK: this used to overflow the stack.
        dialogs.script.push_back ({ {}, true });
        // Requests of the first pass are still in the list, so the number to wait for is counted
        // from what is there already.
        const auto asked = dialogs.requests.size() + 1;
        deletePresetWithQuestion (*panel, panel->box);
        EXPECT_EQ (awaitRequest (asked).message,
                   juce::String ("Are you sure you want to delete ") + juce::String::fromUTF8 ("Crème?"));
        // Gives the message loop time to act on the answer before the disk is looked at.
        pump (20);
        EXPECT_FALSE (existsRaw (preset));
        // Deleting the folder's only preset must leave the folder itself.
        EXPECT_TRUE (existsRaw (folder));
    }

    wendle::platform::setDocumentsRootForTesting (root.get());
}

TEST_F (HostilePresets, ALinkToTheRootIsCutShortAndSteppingDoesNotReadTheTreeAgain)
{
    ASSERT_TRUE (presets().createDirectory());

    for (const auto* name : { "A.mvp", "B.mvp", "C.mvp" })
        ASSERT_TRUE (writeRaw (presetsPath() + "/" + name, presetWithIntensity (0.5f)));

    ASSERT_TRUE (plant (Hostile::linkToRoot, presets().getChildFile ("Everything")));
    // With the folder dated an hour back, the file added at the end of the test gives it a clearly
    // different time, even where the file system keeps coarse times.
    settle (presets());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    panel->box.rebuildPresetList (false);
    const auto walkMs = juce::Time::getMillisecondCounterHiRes() - started;
    std::cout << "preset list with a link to /: " << juce::roundToInt (walkMs) << " ms\n";

    // A limit on the whole walk: the link leads to every file on the machine, so without a cut the
    // time would depend on the disk.
    EXPECT_LT (walkMs, 1500.0 * slowdown);
    EXPECT_TRUE (panel->box.isListCutShort());
    const auto rows = menuRows (panel->box.getMenu());
    const auto cutShort = std::find_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return r.text == wendle::ComboboxSubmenu::cutShortText; });
    // Must hold before the iterator is used in the two checks after it.
    ASSERT_NE (cutShort, rows.end());
    // The row is a notice at the top level of the menu, not something to choose.
    EXPECT_FALSE (cutShort->isEnabled);
    EXPECT_EQ (cutShort->depth, 0);

    // Stepping keeps the list: no click walks the tree again.
    panel->box.selectPreset (presets().getChildFile ("A.mvp").getFullPathName(), false, false);
    const auto firstId = panel->box.getCurrentIndex();
    double worstStepMs = 0.0;

    // Three steps forward and three back in turn, so the selection has to end where it began.
    for (int i = 0; i < 6; ++i)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes();
        i % 2 == 0 ? panel->box.selectNext() : panel->box.selectPrevious();
        // Keeps the slowest step and not the average, since a single walk among six quick steps
        // must fail the test.
        worstStepMs = juce::jmax (worstStepMs, juce::Time::getMillisecondCounterHiRes() - before);
    }

    EXPECT_EQ (panel->box.getCurrentIndex(), firstId);
    EXPECT_LT (worstStepMs, 100.0 * slowdown);

    // A change to the folder is seen at the next step.
    ASSERT_TRUE (writeRaw (presetsPath() + "/0 First.mvp", presetWithIntensity (0.5f)));
    // The new file is on disk by now, but the box still holds the old list. The next step has to
    // notice the change and read the folder again, which adds exactly one.
    const auto presetsBefore = panel->box.getNumPresets();
    panel->box.selectNext();
    EXPECT_EQ (panel->box.getNumPresets(), presetsBefore + 1);
}

TEST_F (HostilePresets, TwentyThousandEmptyFoldersListQuickly)
{
    ASSERT_TRUE (presets().createDirectory());

    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (::mkdir ((presetsPath() + "/Folder " + std::to_string (i)).c_str(), 0755), 0);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    panel->box.rebuildPresetList (false);
    const auto ms = juce::Time::getMillisecondCounterHiRes() - started;
    std::cout << "preset list of 20,000 empty folders: " << juce::roundToInt (ms) << " ms\n";

    EXPECT_LT (ms, 1000.0 * slowdown);
    // A wide but finite tree must be listed whole; being cut short is for a walk such as the one
    // through the link to the root.
    EXPECT_FALSE (panel->box.isListCutShort());
    // One row for each folder, although all are empty, and two more for the separator and "Open
    // presets folder".
    EXPECT_EQ (menuRows (panel->box.getMenu()).size(), size_t (20000 + 2));
}

TEST_F (HostilePresetThreads, AnImportReadsOnlyRegularFilesAndFollowsOnlyLinksThatStayInside)
{
    const auto source = root.get().getChildFile ("older");
    const auto inside = source.getChildFile ("Sub");
    ASSERT_TRUE (inside.createDirectory());
    // The older format has a root element of its own, TARSEL_SETTINGS, where the presets written
    // by presetWithIntensity have Tarsel2_SETTINGS.
    const auto older = std::string ("<TARSEL_SETTINGS Intensity=\"0.3\"/>");

    ASSERT_TRUE (writeRaw (source.getFullPathName().toStdString() + "/Plain.mvp", older));
    ASSERT_TRUE (writeRaw (inside.getFullPathName().toStdString() + "/Deep.mvp", older));
    const auto latin1 = source.getFullPathName().toStdString() + "/Caf\xe9";
    ASSERT_EQ (::mkdir (latin1.c_str(), 0755), 0);
    ASSERT_TRUE (writeRaw (latin1 + "/Cr\xe8me.mvp", older));

    for (const auto& [kind, name] : { std::pair (Hostile::fifo, "Pipe.mvp"), std::pair (Hostile::linkToFifo, "Linked.mvp"),
                                      std::pair (Hostile::folder, "Folder.mvp"), std::pair (Hostile::oversized, "Huge.mvp"),
                                      std::pair (Hostile::linkToRoot, "Everything") })
        ASSERT_TRUE (plant (kind, source.getChildFile (name))) << name;

    // A link to a preset elsewhere, and one to a folder within.
    const auto outside = root.get().getChildFile ("outside.mvp");
    ASSERT_TRUE (writeRaw (outside.getFullPathName().toStdString(), older));
    // The target is a good preset, so it can be left out only because it lies outside the chosen
    // folder.
    ASSERT_TRUE (outside.createSymbolicLink (source.getChildFile ("Outside.mvp"), false));
    // Sub can now be reached under two names, yet Deep.mvp must be imported only once.
    ASSERT_TRUE (inside.createSymbolicLink (source.getChildFile ("Again"), false));
    // Taken before the import, to show afterwards that it left the source's FIFO as it was.
    const auto fifoBefore = fingerprintOf (source.getChildFile ("Pipe.mvp"));

    dialogs.script.push_back ({ source, true });
    const auto started = juce::Time::getMillisecondCounterHiRes();

    EXPECT_TRUE (endsWithin (10000, root.get(), [&] {
        importOlderPresetsWithDialog (*panel, processor, panel->box, panel->importer);
        // Request 1 is the folder chooser and 2 the report. The three presets are Plain, Deep and
        // Crème. The wait of 9000 is shorter than the limit of 10000 around it, so a missing
        // report fails here first.
        EXPECT_EQ (awaitRequest (2, 9000).message,
                   "3 presets imported, 1 file skipped.\n\nYou can find the presets in the Imported Presets folder");
    }));

    std::cout << "import beside a link to /: " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - started) << " ms\n";

    const auto imported = presets().getChildFile ("Imported Presets").getFullPathName().toStdString();
    EXPECT_TRUE (existsRaw (imported + "/Plain.mvp"));
    // Either name will do, as the order in which a folder's entries are read is not fixed.
    EXPECT_TRUE (existsRaw (imported + "/Again/Deep.mvp") || existsRaw (imported + "/Sub/Deep.mvp"));
    EXPECT_TRUE (existsRaw (imported + "/Caf\xe9/Cr\xe8me.mvp")) << "the same bytes of the name";
    EXPECT_FALSE (existsRaw (imported + "/Outside.mvp"));
    EXPECT_FALSE (existsRaw (imported + "/Everything"));
    EXPECT_EQ (fingerprintOf (source.getChildFile ("Pipe.mvp")), fifoBefore);
}

TEST_F (HostilePresetThreads, AnImportOfTwentyThousandPresetsLeavesTheEditorResponsive)
{
    const auto source = root.get().getChildFile ("many");
    ASSERT_TRUE (source.createDirectory());
    const auto older = std::string ("<TARSEL_SETTINGS Intensity=\"0.3\" Mode=\"0.5\"/>");

    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE (writeRaw (source.getFullPathName().toStdString() + "/Preset " + std::to_string (i) + ".mvp", older));

    // The message loop's longest pause while the import runs.
    struct Heartbeat : juce::Timer
    {
        // The longest gap between two callbacks. With callbacks at 100, 110 and 400 ms it is 290,
        // so the timer's own interval is part of it.
        double last = juce::Time::getMillisecondCounterHiRes(), longest = 0.0;

        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            longest = juce::jmax (longest, now - last);
            last = now;
        }
    } heartbeat;

    dialogs.script.push_back ({ source, true });
    importOlderPresetsWithDialog (*panel, processor, panel->box, panel->importer);
    // The first folder has been asked for once this returns, which keeps the numbering of the
    // later requests fixed.
    awaitRequest (1);
    // Set again just before the start, or the time since the heartbeat was constructed would count
    // as a pause.
    heartbeat.last = juce::Time::getMillisecondCounterHiRes();
    heartbeat.startTimer (10);

    const auto started = juce::Time::getMillisecondCounterHiRes();

    // A second folder chosen meanwhile is not imported; the user is told why.
    dialogs.script.push_back ({ root.get(), true });
    // Has to come while the first import is still at work; the 20,000 files give it the time.
    importOlderPresetsWithDialog (*panel, processor, panel->box, panel->importer);
    // Requests 1 and 2 are the two folder choosers, 3 is this refusal and 4 the first import's
    // report, so the refusal does not wait for the import to end.
    EXPECT_EQ (awaitRequest (3, 60000).title, "Import Running");

    const auto done = awaitRequest (4, 60000);
    heartbeat.stopTimer();

    std::cout << "import of 20,000 presets: " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - started)
              << " ms, longest pause of the message loop " << juce::roundToInt (heartbeat.longest) << " ms\n";

    EXPECT_EQ (done.title, "Import Finished");
    // The list counts from 0, so index 2 is the third request, the refusal.
    EXPECT_EQ (dialogs.requests[2].message, presetdialogs::importBusyMessage);
    EXPECT_EQ (done.message, "20000 presets imported.\n\nYou can find the presets in the Imported Presets folder");
    EXPECT_LT (heartbeat.longest, 500.0 * slowdown) << "the list read afterwards included";
    // The box has read the folder again by itself, and the refused second choice added nothing to
    // it.
    EXPECT_EQ (panel->box.getNumPresets(), 20000);
}
