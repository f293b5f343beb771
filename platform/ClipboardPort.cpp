/*
 * Hands copy and paste straight to JUCE's SystemClipboard through one stateless object, built on
 * the first call of system() and shared by later callers.
 */
#include "platform/ClipboardPort.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace wendle
{
namespace
{
class SystemClipboardPort final : public ClipboardPort
{
public:
    void copyText (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
    juce::String getText() override { return juce::SystemClipboard::getTextFromClipboard(); }
};
} // namespace

ClipboardPort& ClipboardPort::system()
{
    static SystemClipboardPort port;
    return port;
}

} // namespace wendle
