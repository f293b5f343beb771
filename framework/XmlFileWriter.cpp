#include "framework/XmlFileWriter.h"

namespace wendle
{

bool writeXmlToFile (const juce::XmlElement& element, const juce::File& target)
{
    return writeTextToFile (element.toString (juce::XmlElement::TextFormat()), target);
}

bool writeTextToFile (const juce::String& text, const juce::File& target, int temporaryFileOptions)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    const auto numBytes = text.getNumBytesAsUTF8();

    juce::TemporaryFile temp (target, temporaryFileOptions);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (text.toRawUTF8(), numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // The stream's last flush does not report a short write; the size does.
    if (temp.getFile().getSize() != static_cast<juce::int64> (numBytes))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

} // namespace wendle
