/*
 * Turns an XML element into text and hands text as UTF-8 bytes to the platform layer, so both
 * kinds of write share one replacing routine.
 */
#include "framework/XmlFileWriter.h"

#include "platform/FileAccess.h"

namespace wendle
{

bool writeXmlToFile (const juce::XmlElement& element, const juce::File& target)
{
    return writeTextToFile (element.toString (juce::XmlElement::TextFormat()), target);
}

bool writeTextToFile (const juce::String& text, const juce::File& target, bool hiddenTemporary)
{
    if (target.getFullPathName().isEmpty())
        return false;

    return platform::replaceFileContent (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), hiddenTemporary);
}

} // namespace wendle
