// Presets of the previous generation, converted to the current state element.

#include "effect/LegacyPresets.h"

#include "effect/PresetFiles.h"
#include "effect/Tarsel2.h"
#include "effect/Tarsel2Parameters.h"
#include "framework/FolderTree.h"
#include "framework/XmlFileWriter.h"
#include "framework/XmlIntake.h"
#include "ui/ComboboxSubmenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace
{
/** Attributes whose names and value forms did not change, in the order they
    are written. */
// clang-format off
constexpr std::array<const char*, 36> copiedAsText {
    "RepeatRateGlobal", "RepeatRateHead1", "RepeatRateHead2", "RepeatRateHead3", "Sync",
    "Intensity", "EchoVolume", "WowFlutter", "TapeType", "PreEmphasis",
    "Bass", "Treble", "ReverbVolume", "Noise", "NoiseEnvelope",
    "InputVolume", "OutputVolume", "WetOnly", "Send", "Bypass",
    "VolumeHead1", "VolumeHead2", "VolumeHead3", "PanHead1", "PanHead2",
    "PanHead3", "LowCut", "HiCut", "RateBallistic", "VariableSpeed",
    "Stereo", "StereoDelay", "NoiseTone", "MeterGain", "HQ",
    "ReverbType",
};
// clang-format on

/** The older name and the current one of each attribute that was renamed. */
// clang-format off
constexpr std::array<std::pair<const char*, const char*>, 5> renamed {{
    { "Decay",    "ReverbDecay" },
    { "Ducking",  "Drops" },
    { "Mono",     "MonoSum" },
    { "EQreverb", "EQtoReverb" },
    { "Limiter",  "SoftClip" },
}};
// clang-format on

/** The older Mode was a normalised float over the twelve modes. */
juce::String modeTextFor (double older)
{
    const auto scaled = static_cast<float> (older) * 11.0f;

    const auto& modes = tarsel2params::modeChoices;

    // A value beyond the table (or not a number) is the first mode; checked
    // before the cast, which would be undefined for such a value. Negative
    // values all land there too.
    if (! std::isfinite (scaled) || scaled < 0.0f || scaled >= static_cast<float> (modes.size()))
        return modes[0];

    return modes[static_cast<size_t> (scaled)];
}

juce::String tapeTypeTextFor (double older, const juce::NormalisableRange<float>& range)
{
    auto value = static_cast<float> (older);
    value = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;

    const auto index = juce::roundToInt (range.snapToLegalValue (range.convertFrom0to1 (value)));
    const auto& choices = tarsel2params::tapeTypeChoices;

    return index >= 0 && index < static_cast<int> (std::size (choices)) ? choices[index] : choices[0];
}

juce::String oversampleTextFor (int older)
{
    // The older value was the factor itself.
    constexpr std::array<int, 5> factors { 1, 2, 4, 8, 16 };

    for (size_t i = 0; i < factors.size(); ++i)
        if (factors[i] == older)
            return tarsel2params::oversampleChoices[i];

    return tarsel2params::oversampleChoices[0];
}
} // namespace

std::unique_ptr<juce::XmlElement> convertLegacyPreset (const juce::XmlElement& older,
                                                       const juce::NormalisableRange<float>& tapeTypeRange)
{
    auto converted = std::make_unique<juce::XmlElement> (Tarsel2::getStateTag());

    // setAttribute keeps an attribute's first place when it is set again, so a
    // converted Tape Type stands where its copied text stood.
    for (const auto* id : copiedAsText)
        if (older.hasAttribute (id))
            converted->setAttribute (id, older.getStringAttribute (id));

    if (older.hasAttribute ("Mode"))
        converted->setAttribute ("Mode", modeTextFor (older.getDoubleAttribute ("Mode", 0.0)));

    if (older.hasAttribute ("TapeType"))
        converted->setAttribute ("TapeType", tapeTypeTextFor (older.getDoubleAttribute ("TapeType", 0.0), tapeTypeRange));

    if (older.hasAttribute ("Oversample"))
        converted->setAttribute ("Oversample", oversampleTextFor (older.getIntAttribute ("Oversample", 1)));

    if (older.hasAttribute ("PreAmp"))
        converted->setAttribute ("PreAmp", older.getDoubleAttribute ("PreAmp", 0.0) > 0.5 ? 1.0 : 0.0);

    // Only the older names count: a current name in an older file is not the
    // older version's and is dropped.
    for (const auto& [olderName, currentName] : renamed)
        if (older.hasAttribute (olderName))
            converted->setAttribute (currentName, older.getDoubleAttribute (olderName, 0.0));

    // The older version had neither.
    converted->setAttribute ("TapeTouch", "0.0");
    converted->setAttribute ("DropOut", "0.0");

    return converted;
}

//==============================================================================
namespace
{
/** Deeper than the preset box lists, an imported preset could not be chosen. */
constexpr int maximumSourceDepth = wendle::ComboboxSubmenu::maximumFolderDepth - 1;
/** Bounds of the walk through the source: a folder of a hundred thousand
    presets is imported whole; a walk that would go on longer stops. */
constexpr int maximumImportEntries = 250000;
constexpr int maximumImportMs = 60000;

struct FoundPreset
{
    juce::File file;
    juce::String relativePath;
};

struct Walk
{
    juce::File source;      // real path
    juce::File destination; // real path, when it exists
    wendle::FolderVisits visits { maximumSourceDepth };
    wendle::platform::WalkBudget budget { maximumImportEntries, maximumImportMs };
    const std::atomic<bool>* cancel = nullptr;

    bool stopped() const { return budget.isSpent() || (cancel != nullptr && cancel->load()); }

    /** Inside the source by its real path: a link that leads elsewhere (to the
        root of the disk, say) is not followed. */
    bool staysInside (const juce::File& file) const
    {
        const auto real = wendle::platform::realPathOf (file);
        return real != juce::File() && wendle::platform::isSameOrBelow (real, source)
               && ! (destination != juce::File() && wendle::platform::isSameOrBelow (real, destination));
    }
};

void collectPresets (const juce::File& folder, const juce::String& relativeFolder, Walk& walk, int depth,
                     juce::Array<FoundPreset>& found)
{
    const auto children = wendle::listFolderChildren (folder, PresetFiles::extension, walk.budget);

    for (const auto& file : children.files)
        // A link to a file inside the destination is our own output again.
        if (! file.link || walk.staysInside (file.file))
            found.add ({ file.file, relativeFolder + file.name });

    for (const auto& subFolder : children.folders)
    {
        if (walk.stopped())
            return;

        if ((! subFolder.link || walk.staysInside (subFolder.file)) && walk.visits.enter (subFolder.file, depth + 1))
            collectPresets (subFolder.file, relativeFolder + subFolder.name + juce::File::getSeparatorString(), walk,
                            depth + 1, found);
    }
}

juce::File nearestExistingFolder (juce::File folder)
{
    while (wendle::platform::kindOf (folder) == wendle::platform::FileKind::missing
           && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    return folder;
}

bool readsBackAsPreset (const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> state;
    return PresetFiles::readState (file, state) && state != nullptr;
}
} // namespace

juce::File legacyImportTarget (const juce::File& destination, const juce::String& relativePath)
{
    if (relativePath.isEmpty() || juce::File::isAbsolutePath (relativePath))
        return {};

    juce::StringArray parts;
    parts.addTokens (relativePath, "/\\", {});

    if (parts.contains ("..") || parts.contains (".") || parts.contains ({}))
        return {};

    const auto target = destination.getChildFile (relativePath);
    return target != destination && wendle::platform::isSameOrBelow (target, destination) ? target : juce::File();
}

LegacyImportResult importLegacyPresets (const juce::File& source, const juce::File& destination,
                                        const juce::NormalisableRange<float>& tapeTypeRange,
                                        const std::atomic<bool>* cancel)
{
    using wendle::platform::FileKind;
    LegacyImportResult result;

    if (wendle::platform::kindOf (source) != FileKind::folder || destination.getFullPathName().isEmpty())
        return result;

    wendle::platform::createFolders (destination);

    // Importing the destination (or a folder in it) would only convert our own
    // output again, one folder deeper.
    if (wendle::platform::kindOf (destination) != FileKind::folder || wendle::isSameOrInside (source, destination))
    {
        result.sourceRefused = true;
        return result;
    }

    // The whole list is made before anything is written, and the destination
    // counts as walked already, so no converted file is found again.
    Walk walk;
    walk.source = wendle::platform::realPathOf (source);
    walk.destination = wendle::platform::realPathOf (destination);
    walk.cancel = cancel;
    walk.visits.enter (destination, 0);
    walk.visits.enter (source, 0);

    juce::Array<FoundPreset> found;
    collectPresets (source, {}, walk, 0, found);
    result.cutShort = walk.budget.isSpent();

    for (const auto& preset : found)
    {
        if (cancel != nullptr && cancel->load())
        {
            result.cancelled = true;
            break;
        }

        const auto target = legacyImportTarget (destination, preset.relativePath);
        const auto older = target != juce::File() ? wendle::XmlIntake::parseFile (preset.file, wendle::XmlIntake::stateLimit)
                                                  : nullptr;

        if (older == nullptr)
        {
            result.skipped.add (preset.file);
            continue;
        }

        // A folder of the destination may be a link that leads out of it:
        // the folders are made only below one that is really inside.
        const auto folder = target.getParentDirectory();

        if (! wendle::isSameOrInside (nearestExistingFolder (folder), walk.destination)
            || ! wendle::platform::createFolders (folder))
        {
            result.skipped.add (preset.file);
            continue;
        }

        const auto converted = convertLegacyPreset (*older, tapeTypeRange);

        if (wendle::writeXmlToFile (*converted, target) && readsBackAsPreset (target))
            result.imported.add (target);
        else
            result.failed.add (preset.file);
    }

    return result;
}
