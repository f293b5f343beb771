#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <vector>

namespace wendle
{

/** Where the widgets' own pop-up menus open: the lock menus and the selector
    box's item list. Every one of them goes through here, so that each draws
    with its widget's look-and-feel and opens inside the editor: JUCE asks the
    look-and-feel that is set on the menu where to put the menu, and a menu
    without one opens as a desktop window of its own in JUCE's stock style.

    The product shows JUCE's menus (current()); tests install a
    RecordingMenuPort, so that no real menu ever opens in them.

    Message thread.
*/
class MenuPort
{
public:
    virtual ~MenuPort() = default;

    /** What a menu is shown with. */
    struct Request
    {
        juce::PopupMenu menu;
        juce::PopupMenu::Options options;
        /** The owner's look-and-feel at the time of showing: the menu draws
            with it and it decides where the menu opens. Never null. */
        juce::LookAndFeel* lookAndFeel = nullptr;
    };

    /** Shows the menu for the owner with its look-and-feel. onResult gets the
        chosen item id (0 when the menu was dismissed) on the message thread,
        and only while the owner still exists. */
    void show (juce::Component& owner, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
               std::function<void (int result)> onResult);

    /** The port every widget uses: JUCE's menus, unless a test installed one. */
    static MenuPort& current();
    static MenuPort& system();

    /** Makes current() give the port while it lives (tests). */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (MenuPort& port);
        ~ScopedOverride();

    private:
        MenuPort* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };

protected:
    /** Shows the menu; answer may be called once, later, on the message thread. */
    virtual void open (const Request& request, std::function<void (int result)> answer) = 0;
};

/** Opens no menu: it records every request and keeps it open until a test
    answers it, as a user would by choosing an item or dismissing the menu. */
class RecordingMenuPort : public MenuPort
{
public:
    /** Every request made, in order. */
    std::vector<Request> requests;

    /** Answers the oldest request still open with the item id (0: dismissed);
        false when none is open. The answer arrives at once. */
    bool answerOpenRequest (int result);
    int getNumOpenRequests() const noexcept { return (int) waiting.size(); }

protected:
    void open (const Request& request, std::function<void (int result)> answer) override;

private:
    std::deque<std::function<void (int)>> waiting;
};

} // namespace wendle
