#include "editor/PresetDialogs.h"

#include "effect/LegacyPresets.h"
#include "effect/PresetFiles.h"
#include "effect/Tarsel2.h"
#include "framework/WendleParameterChoice.h"
#include "platform/DialogPort.h"
#include "platform/FileAccess.h"
#include "ui/ComboboxSubmenu.h"

namespace presetdialogs
{
namespace
{
juce::String counted (int count, const char* singular, const char* plural)
{
    return juce::String (count) + " " + (count == 1 ? singular : plural);
}
} // namespace

juce::File proposedSaveFile (const juce::String& currentPresetPath, const juce::File& presetsFolder)
{
    if (presetsFolder == juce::File())
        return {};

    const auto normalised = wendle::normalisePresetPath (currentPresetPath);
    const juce::String exclusion (saveExclusion);

    if (exclusion.isNotEmpty() && ! normalised.toLowerCase().contains (exclusion)
        && juce::File::isAbsolutePath (normalised)
        && wendle::platform::kindOf (juce::File (normalised)) == wendle::platform::FileKind::regularFile)
        return juce::File (normalised);

    return juce::File (presetsFolder.getFullPathName() + savePathPiece + wendle::presetFileNameOf (normalised));
}

juce::File withPresetExtension (const juce::File& chosen)
{
    if (chosen == juce::File() || wendle::platform::kindOf (chosen) == wendle::platform::FileKind::folder
        || chosen.hasFileExtension (PresetFiles::extension))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + PresetFiles::extension);
}

juce::String deleteQuestionFor (const juce::String& currentPresetPath)
{
    const auto name = currentPresetPath.isEmpty() ? juce::String() : wendle::presetItemName (currentPresetPath);
    return deleteQuestion + name + "?";
}

bool isDeletablePreset (const juce::File& file, const juce::File& presetsFolder)
{
    // Compared as the system's bytes: juce::File::isAChildOf can loop for ever
    // on a folder name that is not UTF-8.
    return presetsFolder != juce::File() && file != presetsFolder && wendle::platform::isSameOrBelow (file, presetsFolder)
           && file.hasFileExtension (PresetFiles::extension)
           && wendle::platform::kindOf (file) == wendle::platform::FileKind::regularFile && PresetFiles::hasMarker (file);
}

juce::String importSummary (const LegacyImportResult& result)
{
    juce::String text;

    if (result.sourceRefused)
    {
        text << "Nothing was imported: the chosen folder holds presets imported already.";
    }
    else if (result.imported.isEmpty() && result.skipped.isEmpty() && result.failed.isEmpty() && result.cutShort)
    {
        text << "Nothing was imported: the chosen folder holds too many files and folders to look through.";
    }
    else
    {
        text << counted (result.imported.size(), "preset", "presets") << " imported";

        if (! result.skipped.isEmpty())
            text << ", " << counted (result.skipped.size(), "file", "files") << " skipped";

        if (! result.failed.isEmpty())
            text << ", " << counted (result.failed.size(), "file", "files") << " could not be written";

        text << ".";

        if (result.cutShort)
            text << " The folder holds too many files and folders: the import stopped looking after the first.";
    }

    return text + "\n\n" + importDoneMessage;
}
} // namespace presetdialogs

//==============================================================================
namespace
{
using namespace presetdialogs;
using SafeBox = juce::Component::SafePointer<wendle::ComboboxSubmenu>;

void writePreset (juce::Component& owner, Tarsel2& processor, wendle::ComboboxSubmenu& presetBox, const juce::File& file)
{
    const auto result = processor.savePresetFile (file);

    if (result.failed())
    {
        wendle::DialogPort::current().showMessage (owner, saveErrorTitle, result.getErrorMessage());
        return;
    }

    presetBox.selectPreset (file.getFullPathName(), false, true);
    processor.setCurrentPreset (file.getFullPathName());
}
} // namespace

// The port calls back only while the owner exists; the owner (the panel)
// holds the box and outlives nothing the processor owns, so the callbacks may
// use the owner and the processor. The box is guarded on its own all the same.

void savePresetWithDialog (juce::Component& owner, Tarsel2& processor, wendle::ComboboxSubmenu& presetBox)
{
    const auto proposed = proposedSaveFile (presetBox.getCurrentPresetName(), presetBox.getPresetsFolder());

    wendle::DialogPort::current().chooseSaveFile (owner, saveTitle, proposed, presetPattern,
                                                  [&owner, &processor, box = SafeBox (&presetBox)] (const juce::File& chosen) {
        if (chosen.getFullPathName().isEmpty() || box == nullptr)
            return;

        // A chooser may hand back the system's bytes of a name that is not UTF-8.
        const auto file = withPresetExtension (wendle::platform::sanitisedFile (chosen));

        // The chooser asked about the name as typed; the name with the
        // extension added may be another preset's.
        if (file.getFileName() != chosen.getFileName() && wendle::platform::kindOf (file) != wendle::platform::FileKind::missing)
        {
            wendle::DialogPort::current().askOkCancel (owner, replaceTitle,
                                                       "A preset named " + wendle::presetItemName (file.getFullPathName())
                                                           + " exists already. Replace it?",
                                                       [&owner, &processor, box, file] (bool ok) {
                if (ok && box != nullptr)
                    writePreset (owner, processor, *box, file);
            });
            return;
        }

        writePreset (owner, processor, *box, file);
    });
}

void deletePresetWithQuestion (juce::Component& owner, wendle::ComboboxSubmenu& presetBox)
{
    // The file named in the question is the one deleted: the box may show
    // another preset by the time the answer comes.
    const auto path = presetBox.getCurrentPresetName();
    const auto presetsFolder = presetBox.getPresetsFolder();

    wendle::DialogPort::current().askOkCancel (owner, deleteTitle, deleteQuestionFor (path),
                                               [box = SafeBox (&presetBox), path, presetsFolder] (bool ok) {
        if (! ok || box == nullptr)
            return;

        const auto normalised = wendle::normalisePresetPath (path);

        if (juce::File::isAbsolutePath (normalised) && isDeletablePreset (juce::File (normalised), presetsFolder))
            wendle::platform::deleteRegularFile (juce::File (normalised));

        box->rebuildPresetList (true);
    });
}

void importOlderPresetsWithDialog (juce::Component& owner, Tarsel2& processor, wendle::ComboboxSubmenu& presetBox,
                                   PresetImportJob& job)
{
    const auto presetsFolder = presetBox.getPresetsFolder();

    wendle::DialogPort::current().chooseFolder (owner, importTitle, presetsFolder,
                                                [&owner, &processor, &job, box = SafeBox (&presetBox), presetsFolder] (const juce::File& chosen) {
        // A chooser may hand back the system's bytes of a name that is not UTF-8.
        const auto source = wendle::platform::sanitisedFile (chosen);

        if (wendle::platform::kindOf (source) != wendle::platform::FileKind::folder || box == nullptr)
            return;

        const auto finished = [&owner, box] (const LegacyImportResult& result) {
            if (box != nullptr)
                box->rebuildPresetList (false);

            wendle::DialogPort::current().showMessage (owner, importDoneTitle, importSummary (result));
        };

        if (presetsFolder == juce::File())
        {
            finished ({});
            return;
        }

        if (! job.start (source, presetsFolder.getChildFile (importedPresetsFolderName),
                         processor.getParams().TapeType->getNormalisableRange(), finished))
            wendle::DialogPort::current().showMessage (owner, importBusyTitle, importBusyMessage);
    });
}

//==============================================================================
PresetImportJob::~PresetImportJob()
{
    *alive = false;
    cancel = true;

    if (thread.joinable())
        thread.join();
}

bool PresetImportJob::start (const juce::File& source, const juce::File& destination,
                             const juce::NormalisableRange<float>& tapeTypeRange,
                             std::function<void (const LegacyImportResult&)> onFinished)
{
    if (running)
        return false;

    // The previous import has posted its result; its thread has ended or is ending.
    if (thread.joinable())
        thread.join();

    running = true;
    cancel = false;

    thread = std::thread ([this, source, destination, tapeTypeRange, onFinished = std::move (onFinished), alive = alive] {
        auto result = std::make_shared<LegacyImportResult> (importLegacyPresets (source, destination, tapeTypeRange, &cancel));

        // The job is alive as long as the flag says so; both are read and
        // written on the message thread only.
        juce::MessageManager::callAsync ([this, alive, result, onFinished] {
            if (! *alive)
                return;

            running = false;
            onFinished (*result);
        });
    });

    return true;
}
