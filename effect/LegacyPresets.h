#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** Presets of the effect's previous generation: the same ".mvp" files, with a
    few other attribute names and value forms.

    convertLegacyPreset turns one older preset element into a state element of
    the current form: 36 attributes copied as they stand, Mode, Tape Type,
    Oversample and PreAmp converted, five attributes renamed, Tape Touch and
    Drop Out off. It writes no "Version" and no "Mix"; whatever it leaves out
    loads as the parameter's default, and Bypass, though copied, is never
    applied from a preset.

    importLegacyPresets converts every older preset below a folder into the
    "Imported Presets" folder, keeping the sub-folders and file names.

    No state of their own: callable from any thread.
*/

/** The converted element; tapeTypeRange: the Tape Type parameter's range
    (normalised value to choice index). The older element's tag is not looked at. */
std::unique_ptr<juce::XmlElement> convertLegacyPreset (const juce::XmlElement& older,
                                                       const juce::NormalisableRange<float>& tapeTypeRange);

struct LegacyImportResult
{
    /** The converted files, written and read back as presets. */
    juce::Array<juce::File> imported;
    /** Files left alone: not XML, too large, refused by the XML intake, or
        placed where the destination would be left. */
    juce::Array<juce::File> skipped;
    /** Converted files that could not be written (the earlier file, if any, stays). */
    juce::Array<juce::File> failed;
    /** The source is the destination or lies inside it: nothing was imported. */
    bool sourceRefused = false;
    /** The walk through the source reached its bounds: what it found was imported. */
    bool cutShort = false;
    /** Stopped on request before every file was converted. */
    bool cancelled = false;
};

/** The name of the folder, directly inside the presets folder, that receives
    the converted presets. */
inline constexpr const char* importedPresetsFolderName = "Imported Presets";

/** Converts every "*.mvp" file below source (sub-folders included, each real
    folder once) to destination's file at the same relative path, replacing a
    file from an earlier import. Only regular files are read, and links are
    followed only where they stay inside source. The walk is bounded (entries
    and time: see cutShort). The list is made before the first file is written,
    and leaves out the destination wherever it lies (the chooser starts in the
    presets folder, which holds it). Nothing outside destination is ever
    written. destination is created when missing. cancel, when given and set,
    stops the import between two files. Any one thread. */
LegacyImportResult importLegacyPresets (const juce::File& source, const juce::File& destination,
                                        const juce::NormalisableRange<float>& tapeTypeRange,
                                        const std::atomic<bool>* cancel = nullptr);

/** The file for a path relative to the destination; juce::File() when the
    path is absolute or would lead out of the destination. */
juce::File legacyImportTarget (const juce::File& destination, const juce::String& relativePath);
