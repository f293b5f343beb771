#pragma once

#include "framework/SettingsStore.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The preset file format's helpers: the marker test on a file's first bytes,
    the safe mapping of a typed name into the presets folder, and the limits.

    A preset is accepted only when the hexadecimal text of its first bytes holds
    the marker. Each byte is written as a signed 8-bit value in lowercase hex,
    without leading zeros or separators (0x3C gives 3c, 0x0A gives a, 0xE2 gives
    ffffffe2).
*/
class PresetFiles
{
public:
    /** The hexadecimal text of "Tar", the start of the root tag "Tarsel2_SETTINGS"
        that every preset we write carries within its first hundred bytes. */
    static constexpr const char* marker = "546172";
    static constexpr size_t markerWindow = 4096;
    static constexpr const char* extension = wendle::SettingsStore::presetExtension;
    static constexpr const char* initialPresetName = wendle::SettingsStore::initialPresetName;

    static juce::String hexTextOf (const void* data, size_t numBytes);

    /** Reads at most markerWindow bytes from the start of the file; false when
        none could be read or the marker is not in their text. */
    static bool hasMarker (const juce::File& file);
    /** The same test on bytes already read (the first markerWindow count). */
    static bool hasMarker (const void* data, size_t numBytes);

    /** Reads a preset file once: false, and nothing read, when it is no
        regular file within the state cap or its first bytes lack the marker;
        otherwise true, with state the document as the XML intake takes it
        (null when it is not XML). */
    static bool readState (const juce::File& file, std::unique_ptr<juce::XmlElement>& state);

    /** The file for a name the user typed, inside the folder: ".mvp" is added
        when missing. Gives an empty juce::File when the name could leave the
        folder or is no plain file name (separators, "..", characters a file name
        cannot hold, control characters, a leading dot). */
    static juce::File fileForName (const juce::File& folder, const juce::String& name);
};
