#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace wendle
{

/** The one door through which untrusted XML enters the program: host state,
    clipboard text, preset files, settings files and news replies.

    JUCE's parser expands document-type entities (a document of a hundred bytes
    with nested entities exhausts memory), resolves external entities on file
    sources and recurses once per nesting level. So before JUCE sees a text, the
    intake refuses it when it is larger than the caller's cap, holds a document
    type, an entity or any other markup declaration, holds a NUL byte, or nests
    deeper than a small limit. What passes is parsed from memory only, never
    from a file source. Every function gives null for a refused or broken
    document and never throws. Callable from any thread.
*/
class XmlIntake
{
public:
    /** Caps in bytes of UTF-8: the state element is about 2 KB, settings files far less. */
    static constexpr size_t stateLimit = 256 * 1024;
    static constexpr size_t settingsLimit = 64 * 1024;
    /** Our own documents are one level deep; news replies a few more. */
    static constexpr int maximumDepth = 32;

    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, size_t maximumBytes);
    static std::unique_ptr<juce::XmlElement> parse (const void* utf8, size_t numBytes, size_t maximumBytes);

    /** Reads the file only when it is no larger than the cap. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, size_t maximumBytes);

    /** The form juce::AudioProcessor::copyXmlToBinary stores (magic number,
        length, UTF-8 text), read without handing the text to JUCE unchecked. */
    static std::unique_ptr<juce::XmlElement> parseBinary (const void* data, size_t numBytes, size_t maximumBytes);

    /** The screening alone: true when the text may go to JUCE's parser. */
    static bool isAcceptable (const char* utf8, size_t numBytes, size_t maximumBytes) noexcept;
};

} // namespace wendle
