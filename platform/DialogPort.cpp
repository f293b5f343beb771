/*
 * Sends dialog requests down one path: the public methods pack their arguments into a Request and
 * wrap the typed callback, guardedOpen ties the answer to the life of the asking component, and
 * the virtual open shows the dialog. The reply comes back the same way, as an Answer from which
 * each wrapper passes on just the part its caller needs. current() picks the port through a global
 * pointer that ScopedOverride swaps and restores. The scripted port stands in for the dialogs with
 * a queue of prepared answers.
 */
#include "platform/DialogPort.h"

namespace wendle
{
namespace
{
// Null while no override lives, which makes current() fall back to system(). The pointer owns
// nothing, so an installed port must outlive its ScopedOverride.
DialogPort* installedPort = nullptr;

class JuceDialogPort final : public DialogPort
{
protected:
    void open (const Request& request, std::function<void (const Answer&)> answer) override
    {
        switch (request.kind)
        {
            case Request::Kind::saveFile:
                launchChooser (request,
                               juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting,
                               std::move (answer));
                break;

            case Request::Kind::chooseFolder:
                launchChooser (request,
                               juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                               std::move (answer));
                break;

            // JUCE passes 1 for OK and 0 for Cancel, hence the comparison; the answer's file stays
            // empty.
            case Request::Kind::okCancel:
                // No associated component: the alert keeps a plain pointer to
                // it, which would dangle if the editor closed first.
                juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, request.title, request.message,
                                                    {}, {}, nullptr,
                                                    juce::ModalCallbackFunction::create ([answer] (int result) { answer ({ {}, result == 1 }); }));
                break;

            case Request::Kind::message:
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, request.title, request.message, "OK",
                                                        nullptr,
                                                        juce::ModalCallbackFunction::create ([answer] (int) { answer ({ {}, true }); }));
                break;
        }
    }

private:
    // The chooser keeps itself alive through its own callback until it has
    // answered, whatever happens to the editor meanwhile; it is let go after
    // the callback has returned.
    static void launchChooser (const Request& request, int flags, std::function<void (const Answer&)> answer)
    {
        auto chooser = std::make_shared<juce::FileChooser> (request.title, request.file, request.patterns);
        chooser->launchAsync (flags, [chooser, answer] (const juce::FileChooser& done) {
            // A cancelled chooser also ends up here, with juce::File() as its result and ok still
            // true, so the file alone tells the two apart.
            answer ({ done.getResult(), true });
            // The empty lambda does no work but holds a reference, so the count cannot reach zero
            // before the message loop has run and dropped it.
            juce::MessageManager::callAsync ([chooser] {});
        });
    }
};
} // namespace

// The request is a temporary of the calling method and is gone once open returns; an
// implementation that needs it later must copy it.
void DialogPort::guardedOpen (juce::Component& owner, const Request& request, std::function<void (const Answer&)> onAnswer)
{
    // The SafePointer turns null when the component is deleted, so a late answer is dropped before
    // it reaches a callback that may use the component.
    open (request, [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), onAnswer] (const Answer& answer) {
        if (safeOwner != nullptr && onAnswer)
            onAnswer (answer);
    });
}

void DialogPort::chooseSaveFile (juce::Component& owner, const juce::String& title, const juce::File& proposed,
                                 const juce::String& patterns, FileCallback onChosen)
{
    guardedOpen (owner, { Request::Kind::saveFile, title, {}, proposed, patterns },
                 [onChosen] (const Answer& answer) { if (onChosen) onChosen (answer.file); });
}

void DialogPort::chooseFolder (juce::Component& owner, const juce::String& title, const juce::File& initialFolder,
                               FileCallback onChosen)
{
    guardedOpen (owner, { Request::Kind::chooseFolder, title, {}, initialFolder, {} },
                 [onChosen] (const Answer& answer) { if (onChosen) onChosen (answer.file); });
}

void DialogPort::askOkCancel (juce::Component& owner, const juce::String& title, const juce::String& question,
                              std::function<void (bool)> onAnswer)
{
    guardedOpen (owner, { Request::Kind::okCancel, title, question, {}, {} },
                 [onAnswer] (const Answer& answer) { if (onAnswer) onAnswer (answer.ok); });
}

void DialogPort::showMessage (juce::Component& owner, const juce::String& title, const juce::String& message,
                              std::function<void()> onClosed)
{
    guardedOpen (owner, { Request::Kind::message, title, message, {}, {} },
                 [onClosed] (const Answer&) { if (onClosed) onClosed(); });
}

DialogPort& DialogPort::current()
{
    return installedPort != nullptr ? *installedPort : system();
}

DialogPort& DialogPort::system()
{
    static JuceDialogPort port;
    return port;
}

DialogPort::ScopedOverride::ScopedOverride (DialogPort& port)
    : previous (installedPort)
{
    // The initialiser has already saved the old pointer, so overrides nest: with B installed over
    // A, the end of B brings A back. They must end in the reverse order of their creation.
    installedPort = &port;
}

DialogPort::ScopedOverride::~ScopedOverride()
{
    installedPort = previous;
}

//==============================================================================
void ScriptedDialogPort::open (const Request& request, std::function<void (const Answer&)> answer)
{
    requests.push_back (request);

    if (script.empty())
    {
        waiting.push_back (std::move (answer));
        return;
    }

    // The answer is copied into the lambda before pop_front destroys it. Posting it means that the
    // callback runs after the asking call has returned.
    juce::MessageManager::callAsync ([answer = std::move (answer), given = script.front()] { answer (given); });
    script.pop_front();
}

bool ScriptedDialogPort::answerOpenRequest (const Answer& answer)
{
    if (waiting.empty())
        return false;

    // The callback leaves the queue before it runs, because it may ask for another dialog and so
    // add to the same queue.
    auto next = std::move (waiting.front());
    waiting.pop_front();
    next (answer);
    return true;
}

} // namespace wendle
