#pragma once

#include <juce_core/juce_core.h>

namespace wendle
{

/** Writes the element as a document in JUCE's default text form (declaration
    line, no document type, wrap at 60, "\r\n") through a temporary file beside
    the target, which replaces the target only when every byte reached the disk.

    juce::XmlElement::writeTo on a file does use a temporary file, but its final
    flush drops the result of a short write: on a full disk (or past a file-size
    limit) it reports success and replaces the old file with a cut-off one; and
    it replaces a link with a plain file. So every settings and preset file goes
    through here (platform::replaceFileContent): a link is written through, and
    a target that is not a regular file, or could not be read, is never
    replaced. Gives false and leaves the previous file untouched on any failure.
*/
bool writeXmlToFile (const juce::XmlElement& element, const juce::File& target);

/** Writes the text as UTF-8, as it stands, the same safe way (the temporary
    file hidden when asked). Gives false and leaves the previous file untouched
    on any failure.
*/
bool writeTextToFile (const juce::String& text, const juce::File& target, bool hiddenTemporary = false);

} // namespace wendle
