/*
 * Passes a widget's menu to whichever port is current. The shared show adds the owner's
 * look-and-feel and guards the callback, then the virtual open either displays the menu or queues
 * its answer. The installed port is a plain global without a lock.
 */
#include "ui/MenuPort.h"

namespace wendle
{
namespace
{
MenuPort* installedPort = nullptr;

class JuceMenuPort final : public MenuPort
{
protected:
    void open (const Request& request, std::function<void (int)> answer) override
    {
        // showMenuAsync copies what it needs: the menu may go once it returns.
        auto menu = request.menu;
        menu.setLookAndFeel (request.lookAndFeel);
        menu.showMenuAsync (request.options, std::move (answer));
    }
};
} // namespace

void MenuPort::show (juce::Component& owner, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                     std::function<void (int)> onResult)
{
    Request request { std::move (menu), options, &owner.getLookAndFeel() };

    // The safe pointer turns null if the owner is deleted while the menu is open, and the answer
    // is then dropped.
    open (request, [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), onResult] (int result) {
        if (safeOwner != nullptr && onResult)
            onResult (result);
    });
}

MenuPort& MenuPort::system()
{
    static JuceMenuPort port;
    return port;
}

MenuPort& MenuPort::current()
{
    return installedPort != nullptr ? *installedPort : system();
}

// Overrides nest by remembering the one before, so they must end in reverse order.
MenuPort::ScopedOverride::ScopedOverride (MenuPort& port) : previous (installedPort)
{
    installedPort = &port;
}

MenuPort::ScopedOverride::~ScopedOverride()
{
    installedPort = previous;
}

//==============================================================================
void RecordingMenuPort::open (const Request& request, std::function<void (int)> answer)
{
    requests.push_back (request);
    waiting.push_back (std::move (answer));
}

bool RecordingMenuPort::answerOpenRequest (int result)
{
    if (waiting.empty())
        return false;

    // Taken off the queue before the call, as the callback may open another menu and add to it.
    auto answer = std::move (waiting.front());
    waiting.pop_front();
    answer (result);
    return true;
}

} // namespace wendle
