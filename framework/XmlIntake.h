#pragma once

#include "platform/FileAccess.h"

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
    from a file source; bytes that are not UTF-8 (a path written by an older
    tool in Latin-1) come out as the file access layer carries such bytes, so
    no string from a document can trip JUCE's string routines. Every function gives null for a refused or broken
    document and never throws. Callable from any thread.
*/
class XmlIntake
{
public:
    /** Caps in bytes of UTF-8: the state element is about 2 KB. The maker-wide
        settings file is shared by every product of the maker, each adding its
        own keys, so its cap leaves room for tens of thousands of them. */
    static constexpr size_t stateLimit = 256 * 1024;
    static constexpr size_t settingsLimit = 1024 * 1024;
    /** Our own documents are one level deep; news replies a few more. */
    static constexpr int maximumDepth = 32;

    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, size_t maximumBytes);
    static std::unique_ptr<juce::XmlElement> parse (const void* utf8, size_t numBytes, size_t maximumBytes);

    /** Reads the file only when it is a regular file no larger than the cap
        (opened without waiting: a FIFO there is never read). status, when
        given, says whether the file could be read at all. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, size_t maximumBytes,
                                                        platform::ReadStatus* status = nullptr);

    /** The form juce::AudioProcessor::copyXmlToBinary stores (magic number,
        length, UTF-8 text), read without handing the text to JUCE unchecked. */
    static std::unique_ptr<juce::XmlElement> parseBinary (const void* data, size_t numBytes, size_t maximumBytes);

    /** The screening alone: true when the text may go to JUCE's parser. */
    static bool isAcceptable (const char* utf8, size_t numBytes, size_t maximumBytes) noexcept;
};

} // namespace wendle
