/*
 * Screens XML bytes and gives them to JUCE's parser only once they pass. The string, file and
 * binary entrances each find their bytes and length, then meet in the pointer version of parse,
 * which calls isAcceptable and then parseScreened. A refusal along the way and a failed parse both
 * come back as null; parseFile can also report through its status whether the file itself could be
 * read.
 */
#include "framework/XmlIntake.h"

#include <cstring>
#include <string_view>

namespace wendle
{
namespace
{
// Same tag as juce::AudioProcessor::copyXmlToBinary writes.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;

std::unique_ptr<juce::XmlElement> parseScreened (const char* utf8, size_t numBytes)
{
    try
    {
        juce::XmlDocument document (platform::stringFromNativeBytes (utf8, numBytes));
        return document.getDocumentElement();
    }
    catch (...)
    {
        // Only allocation can throw here; a host must not see it.
        return {};
    }
}
} // namespace

// Scans for '<' in one pass without matching tag names, so badly formed XML can pass here and is
// left to the parser.
bool XmlIntake::isAcceptable (const char* utf8, size_t numBytes, size_t maximumBytes) noexcept
{
    if (utf8 == nullptr || numBytes > maximumBytes)
        return false;

    const std::string_view text (utf8, numBytes);

    if (text.find ('\0') != std::string_view::npos)
        return false;

    const auto startsAt = [&text] (size_t pos, std::string_view what) {
        return text.compare (pos, what.size(), what) == 0;
    };

    int depth = 0;
    size_t i = 0;

    while ((i = text.find ('<', i)) != std::string_view::npos)
    {
        std::string_view closing;

        // The order matters: comments and CDATA sections also begin with "<!" and would otherwise
        // be refused.
        if (startsAt (i, "<!--"))
            closing = "-->";
        else if (startsAt (i, "<![CDATA["))
            closing = "]]>";
        else if (startsAt (i, "<!"))
            return false; // a document type, an entity or another declaration
        else if (startsAt (i, "<?"))
            closing = "?>";

        if (! closing.empty())
        {
            const auto end = text.find (closing, i + 2);

            if (end == std::string_view::npos)
                return false;

            // Jumps past the whole section, so a '<' inside a comment or CDATA is not counted as a
            // tag.
            i = end + closing.size();
            continue;
        }

        const bool isEndTag = startsAt (i, "</");

        // The tag runs to the first '>' outside quotes; a quote left open refuses.
        size_t j = i + 1;
        char quote = 0;

        for (; j < text.size(); ++j)
        {
            const char c = text[j];

            // Only the mark that opened a value closes it, so the apostrophe and the '>' in "it's
            // > 5" do not end the tag.
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                break;
            }
        }

        if (j >= text.size())
            return false;

        // Self-closing tags leave the depth alone: an element holding one takes the depth to 1,
        // keeps it there and returns it to 0. With maximumDepth at 32, a 33rd open level is
        // refused.
        if (isEndTag)
            --depth;
        else if (text[j - 1] != '/' && ++depth > maximumDepth)
            return false;

        i = j + 1;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> XmlIntake::parse (const void* utf8, size_t numBytes, size_t maximumBytes)
{
    const auto* text = static_cast<const char*> (utf8);

    if (! isAcceptable (text, numBytes, maximumBytes))
        return {};

    return parseScreened (text, numBytes);
}

std::unique_ptr<juce::XmlElement> XmlIntake::parse (const juce::String& text, size_t maximumBytes)
{
    const auto numBytes = text.getNumBytesAsUTF8();

    if (numBytes > maximumBytes)
        return {};

    return parse (text.toRawUTF8(), numBytes, maximumBytes);
}

std::unique_ptr<juce::XmlElement> XmlIntake::parseFile (const juce::File& file, size_t maximumBytes,
                                                        platform::ReadStatus* status)
{
    juce::MemoryBlock content;
    const auto read = platform::readRegularFile (file, maximumBytes, content);

    // Set before the refusals below, so null with ok means the file was read but its document was
    // not accepted.
    if (status != nullptr)
        *status = read;

    if (read != platform::ReadStatus::ok)
        return {};

    return parse (content.getData(), content.getSize(), maximumBytes);
}

std::unique_ptr<juce::XmlElement> XmlIntake::parseBinary (const void* data, size_t numBytes, size_t maximumBytes)
{
    // The size test comes before the read, so both header words are present and numBytes - 8 below
    // cannot wrap.
    if (data == nullptr || numBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};

    const auto storedLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto* text = static_cast<const char*> (data) + 8;

    // A truncated blob holds less text than its header claims: take what is there,
    // up to the terminating zero that copyXmlToBinary writes.
    const auto available = juce::jmin (static_cast<size_t> (storedLength), numBytes - 8);

    // The cap applies to the bytes present: a 108-byte blob claiming 500 has 100 available.
    if (storedLength == 0 || available > maximumBytes)
        return {};

    const auto* end = static_cast<const char*> (std::memchr (text, 0, available));
    return parse (text, end != nullptr ? static_cast<size_t> (end - text) : available, maximumBytes);
}

} // namespace wendle
