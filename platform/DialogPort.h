#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <vector>

namespace wendle
{

/** The editor's dialogs: a file to save, a folder to choose, an OK/Cancel
    question and a message. All are asynchronous; each callback runs on the
    message thread after the dialog closed, and only while the component that
    asked still exists, so closing the editor with a dialog open is safe.
    The product uses JUCE's choosers and alert windows (current()); tests
    install a ScriptedDialogPort, so that no real dialog ever opens in them.

    Message thread.
*/
class DialogPort
{
public:
    virtual ~DialogPort() = default;

    /** The chosen file or folder; juce::File() when the dialog was cancelled. */
    using FileCallback = std::function<void (const juce::File&)>;

    /** patterns: wildcards such as "*.mvp". The chooser asks before it overwrites. */
    void chooseSaveFile (juce::Component& owner, const juce::String& title, const juce::File& proposed,
                         const juce::String& patterns, FileCallback onChosen);
    void chooseFolder (juce::Component& owner, const juce::String& title, const juce::File& initialFolder,
                       FileCallback onChosen);
    /** The question shows a question icon and the buttons "OK" and "Cancel". */
    void askOkCancel (juce::Component& owner, const juce::String& title, const juce::String& question,
                      std::function<void (bool ok)> onAnswer);
    /** A message without icon, with one "OK" button. */
    void showMessage (juce::Component& owner, const juce::String& title, const juce::String& message,
                      std::function<void()> onClosed = {});

    struct Request
    {
        enum class Kind
        {
            saveFile,
            chooseFolder,
            okCancel,
            message
        };

        Kind kind;
        juce::String title;
        juce::String message; // the question or the message
        juce::File file;      // the proposed file or the initial folder
        juce::String patterns;
    };

    /** What a dialog gave back: the file for the choosers, ok for the question. */
    struct Answer
    {
        juce::File file;
        bool ok = false;
    };

    /** The port every caller uses: JUCE's dialogs, unless a test installed one. */
    static DialogPort& current();
    static DialogPort& system();

    /** Makes current() give the port while it lives (tests). */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (DialogPort& port);
        ~ScopedOverride();

    private:
        DialogPort* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };

protected:
    /** Shows the dialog; answer may be called once, later, from the message
        thread. It does nothing when the asking component is gone. */
    virtual void open (const Request& request, std::function<void (const Answer&)> answer) = 0;

private:
    void guardedOpen (juce::Component& owner, const Request& request, std::function<void (const Answer&)> onAnswer);
};

/** Opens no dialog: it records every request and answers from a script. */
class ScriptedDialogPort : public DialogPort
{
public:
    /** Answers for the next requests, in order, each delivered asynchronously
        as a real dialog's would be. A request that finds the script empty
        stays open until answerOpenRequest. */
    std::deque<Answer> script;

    /** Every request made, in order. */
    std::vector<Request> requests;

    /** Answers the oldest request still open; false when none is open. */
    bool answerOpenRequest (const Answer& answer);
    int getNumOpenRequests() const noexcept { return (int) waiting.size(); }

protected:
    void open (const Request& request, std::function<void (const Answer&)> answer) override;

private:
    std::deque<std::function<void (const Answer&)>> waiting;
};

} // namespace wendle
