#pragma once

#include "effect/LegacyPresets.h"
#include "framework/SettingsStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class Tarsel2;
namespace wendle
{
class ComboboxSubmenu;
}

/** The preset dialogs of the editor: save the state as a preset file, delete
    the preset the box shows, and import a folder of older presets. Each asks
    through wendle::DialogPort::current() and answers later; an answer that
    arrives once the owner (the panel) or the preset box has gone is dropped.

    Message thread.
*/
namespace presetdialogs
{
inline constexpr const char* saveTitle = "Save Preset";
inline const juce::String presetPattern = juce::String ("*") + wendle::SettingsStore::presetExtension;
/** Between the presets folder and the proposed name: the presets folder itself. */
inline constexpr const char* savePathPiece = "/";
/** A current preset whose lower-cased path holds this is the maker's own:
    it is not offered for overwriting, its name is proposed in the presets
    folder instead. */
inline constexpr const char* saveExclusion = "factory";
inline constexpr const char* saveErrorTitle = "Could not save preset";
inline constexpr const char* replaceTitle = "Replace Preset";
inline constexpr const char* deleteTitle = "Delete Preset";
inline constexpr const char* deleteQuestion = "Are you sure you want to delete ";
inline constexpr const char* importTitle = "Choose a folder of old presets";
inline constexpr const char* importDoneTitle = "Import Finished";
inline constexpr const char* importDoneMessage = "You can find the presets in the Imported Presets folder";
inline constexpr const char* importBusyTitle = "Import Running";
inline constexpr const char* importBusyMessage = "An import is still running. When it has finished, import again.";

/** What the save dialog proposes for the preset shown (its full path, empty
    for none): the file itself when it exists and is not the maker's own,
    else its file name in the presets folder (the folder itself for none).
    A path written on another system is taken apart at either separator. */
juce::File proposedSaveFile (const juce::String& currentPresetPath, const juce::File& presetsFolder);

/** The chosen file as a preset file: ".mvp" added unless it has it. */
juce::File withPresetExtension (const juce::File& chosen);

/** The delete question for the preset shown: its name without the last
    extension, as the box shows it. */
juce::String deleteQuestionFor (const juce::String& currentPresetPath);

/** True when the file may be deleted as a preset: a ".mvp" file inside the
    presets folder (below it, at any depth) that carries the preset marker. */
bool isDeletablePreset (const juce::File& file, const juce::File& presetsFolder);

/** The closing message of an import, with what it did. */
juce::String importSummary (const LegacyImportResult& result);
} // namespace presetdialogs

/** One import of older presets at a time, on a thread of its own, so that the
    editor stays responsive while thousands of files are converted. The result
    comes back on the message thread, and only while the job exists: its
    destructor stops the import between two files and waits for the thread.
    Message thread. */
class PresetImportJob
{
public:
    PresetImportJob() = default;
    ~PresetImportJob();

    bool isRunning() const noexcept { return running; }

    /** Starts the import; false (and nothing done) while one is running. */
    bool start (const juce::File& source, const juce::File& destination, const juce::NormalisableRange<float>& tapeTypeRange,
                std::function<void (const LegacyImportResult&)> onFinished);

private:
    std::thread thread;
    std::atomic<bool> cancel { false };
    bool running = false;
    // Shared with the callback the thread posts; false once the job is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (PresetImportJob)
};

/** Asks where to save (proposedSaveFile) and has the processor write its state
    there. On success the box shows the file (the list read again first) and it
    becomes the current preset; a failed write is reported with its reason and
    changes nothing. A cancelled dialog does nothing. */
void savePresetWithDialog (juce::Component& owner, Tarsel2& processor, wendle::ComboboxSubmenu& presetBox);

/** Asks whether to delete the preset the box shows. "OK" deletes the very file
    the question named, when it still is a preset (isDeletablePreset), and has
    the box read its list again a second later. The current preset path stays. */
void deletePresetWithQuestion (juce::Component& owner, wendle::ComboboxSubmenu& presetBox);

/** Asks for a folder of older presets and has the job convert them into
    "Imported Presets" of the presets folder; when it has finished, the box
    reads its list again and a message says what was done. A cancelled dialog
    does nothing; a folder chosen while an import runs is not imported (a
    message says so). */
void importOlderPresetsWithDialog (juce::Component& owner, Tarsel2& processor, wendle::ComboboxSubmenu& presetBox,
                                   PresetImportJob& job);
