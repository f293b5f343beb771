#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace wendle
{

/** The mouse buttons as a press means them. With leftHanded a right press
    counts as a left one, otherwise a left press as a right one; keys stay.
    Without leftHanded the buttons are returned as they came. */
juce::ModifierKeys pressButtons (juce::ModifierKeys mods, bool leftHanded) noexcept;

/** What the knob, the image button and the combo box share as carriers of
    their parameter's lock: the lock state and its query, the padlock, and
    the lock menu with what its four items do.

    The items are numbered from the widget's first lock-menu id: Lock, Unlock,
    Lock All, Unlock All. Their choices reach the action listeners (the
    panel) as lockmessages::update (after the widget changed its own lock),
    lockAll and unlockAll.

    Each widget decides itself what locking means for it (setLocked) and
    where its padlock goes. Message thread only.
*/
class LockableWidget : public juce::ActionBroadcaster
{
public:
    /** Places of the lock items after the widget's first lock-menu id. */
    enum LockChoice
    {
        lockChoice = 0,
        unlockChoice = 1,
        lockAllChoice = 2,
        unlockAllChoice = 3
    };

    virtual ~LockableWidget() = default;

    bool isLocked() const noexcept { return locked; }
    bool isLockable() const noexcept { return lockable; }

    /** Locks or unlocks the widget as far as it can be, showing the padlock. */
    virtual void setLocked (bool shouldBeLocked) = 0;

    /** What choosing one of the lock items does; any other id does nothing. */
    void handleLockMenuResult (int itemId);

    /** The padlock (13 x 13), for the owner's layout and for tests. */
    const juce::ImageComponent& getLockIcon() const noexcept { return lockIcon; }

protected:
    explicit LockableWidget (int firstLockMenuId);

    /** "Lock" with the open padlock or, while locked, "Unlock" with the closed
        one; a separator; "Lock All"; "Unlock All". */
    juce::PopupMenu buildLockItems (std::unique_ptr<juce::Drawable> closedIcon,
                                    std::unique_ptr<juce::Drawable> openIcon) const;
    /** The same with the padlock drawings inked in the colour. */
    juce::PopupMenu buildLockItems (juce::Colour iconInk) const;

    /** The padlock 2 px inside the widget's top-left corner: in the widget's
        parent when it has one (so that it is not clipped by the widget's
        drawing), otherwise in the widget. */
    void placeLockIcon (juce::Component& widget);

    bool locked = false;
    bool lockable = false;
    juce::ImageComponent lockIcon;

private:
    const int firstLockMenuId;
};

} // namespace wendle
