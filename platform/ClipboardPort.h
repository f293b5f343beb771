#pragma once

#include <juce_core/juce_core.h>

namespace wendle
{

/** Where the state's copy and paste go: the system clipboard in the product, an
    in-memory one in tests (a test must never read or clobber the user's clipboard). */
class ClipboardPort
{
public:
    virtual ~ClipboardPort() = default;

    virtual void copyText (const juce::String& text) = 0;
    virtual juce::String getText() = 0;

    /** The process-wide port onto the system clipboard. Message thread only. */
    static ClipboardPort& system();
};

/** A clipboard that lives in memory, for tests. */
class MemoryClipboardPort : public ClipboardPort
{
public:
    void copyText (const juce::String& newText) override { text = newText; }
    juce::String getText() override { return text; }

    juce::String text;
};

} // namespace wendle
