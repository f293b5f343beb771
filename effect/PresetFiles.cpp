/*
 * Decides whether a file is a preset and where a typed name may be saved. For loading, the file is
 * read into memory once, its opening bytes are tested as hexadecimal text, and the same bytes then
 * go to the XML intake, so test and parse cannot see different contents. No state is kept between
 * calls.
 */
#include "effect/PresetFiles.h"

#include "framework/XmlIntake.h"
#include "platform/FileAccess.h"

#include <cstdint>
#include <sstream>

juce::String PresetFiles::hexTextOf (const void* data, size_t numBytes)
{
    std::ostringstream text;
    text << std::hex;

    const auto* bytes = static_cast<const unsigned char*> (data);

    // A negative int streams as its 32-bit two's complement: ffffffe2 for 0xE2.
    for (size_t i = 0; i < numBytes; ++i)
        text << static_cast<int> (static_cast<std::int8_t> (bytes[i]));

    return text.str();
}

bool PresetFiles::hasMarker (const juce::File& file)
{
    juce::MemoryBlock head;

    if (! wendle::platform::readStartOfRegularFile (file, markerWindow, head))
        return false;

    return hasMarker (head.getData(), head.getSize());
}

bool PresetFiles::hasMarker (const void* data, size_t numBytes)
{
    // The bytes 3C 54 61 72 become "3c546172", which contains the marker.
    return numBytes > 0 && hexTextOf (data, juce::jmin (numBytes, markerWindow)).contains (marker);
}

bool PresetFiles::readState (const juce::File& file, std::unique_ptr<juce::XmlElement>& state)
{
    // Cleared before any early return, so a reused pointer cannot keep the previous preset after a
    // failure.
    state.reset();
    juce::MemoryBlock content;

    if (wendle::platform::readRegularFile (file, wendle::XmlIntake::stateLimit, content) != wendle::platform::ReadStatus::ok
        || ! hasMarker (content.getData(), content.getSize()))
        return false;

    state = wendle::XmlIntake::parse (content.getData(), content.getSize(), wendle::XmlIntake::stateLimit);
    return true;
}

juce::File PresetFiles::fileForName (const juce::File& folder, const juce::String& name)
{
    // An unsuitable name is refused, not repaired: "a/b" is not silently saved as "ab".
    if (name.isEmpty() || name != name.trim() || name.startsWithChar ('.')
        || name.contains ("..") || name.containsAnyOf ("/\\")
        || juce::File::createLegalFileName (name) != name)
        return {};

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return {};

    // "Lead.MVP" stays as typed; "Lead.v2" becomes "Lead.v2.mvp".
    const auto fileName = name.endsWithIgnoreCase (extension) ? name : name + extension;
    const auto file = folder.getChildFile (fileName);

    return file != folder && wendle::platform::isSameOrBelow (file, folder) ? file : juce::File();
}
