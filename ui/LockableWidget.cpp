/*
 * Carries out the lock menu and places the padlock for widgets that can be locked. A menu built by
 * buildLockItems numbers its items from firstLockMenuId, and handleLockMenuResult subtracts the
 * same id to find the choice, so both must run on the same widget. The lock state itself changes
 * through the virtual setLocked.
 */
#include "ui/LockableWidget.h"

#include "ui/Drawables.h"
#include "ui/LockMessages.h"

#include <BinaryData.h>

namespace wendle
{

juce::ModifierKeys pressButtons (juce::ModifierKeys mods, bool leftHanded) noexcept
{
    if (! leftHanded)
        return mods;

    const int flags = mods.getRawFlags();
    constexpr int left = juce::ModifierKeys::leftButtonModifier;
    constexpr int right = juce::ModifierKeys::rightButtonModifier;

    // A right press with Shift becomes a left press with Shift. With both buttons down this branch
    // wins, and the result is a left press alone.
    if (mods.isRightButtonDown())
        return juce::ModifierKeys ((flags & ~right) | left);

    if (mods.isLeftButtonDown())
        return juce::ModifierKeys ((flags & ~left) | right);

    return mods;
}

//==============================================================================
LockableWidget::LockableWidget (int firstId) : firstLockMenuId (firstId)
{
    lockIcon.setImage (juce::ImageFileFormat::loadFrom (BinaryData::lock_png, static_cast<size_t> (BinaryData::lock_pngSize)),
                       juce::RectanglePlacement::centred);
    lockIcon.setInterceptsMouseClicks (false, false);
    lockIcon.setVisible (false);
}

// Takes over both drawings; the one for the current state moves into the menu and the other is
// freed on return.
juce::PopupMenu LockableWidget::buildLockItems (std::unique_ptr<juce::Drawable> closedIcon,
                                                std::unique_ptr<juce::Drawable> openIcon) const
{
    juce::PopupMenu menu;

    if (locked)
        menu.addItem (firstLockMenuId + unlockChoice, "Unlock", true, false, std::move (closedIcon));
    else
        menu.addItem (firstLockMenuId + lockChoice, "Lock", true, false, std::move (openIcon));

    menu.addSeparator();
    menu.addItem (firstLockMenuId + lockAllChoice, "Lock All", true, false);
    menu.addItem (firstLockMenuId + unlockAllChoice, "Unlock All", true, false);
    return menu;
}

juce::PopupMenu LockableWidget::buildLockItems (juce::Colour iconInk) const
{
    return buildLockItems (inkedDrawable (BinaryData::locksolid_svg, BinaryData::locksolid_svgSize, iconInk),
                           inkedDrawable (BinaryData::unlocksolid_svg, BinaryData::unlocksolid_svgSize, iconInk));
}

void LockableWidget::handleLockMenuResult (int itemId)
{
    // With a first id of 100, result 101 gives 1, Unlock. The first id must be above zero, since a
    // dismissed menu reports 0, which would otherwise match Lock.
    switch (itemId - firstLockMenuId)
    {
        case lockChoice:
            setLocked (true);
            sendActionMessage (lockmessages::update);
            break;

        case unlockChoice:
            setLocked (false);
            sendActionMessage (lockmessages::update);
            break;

        case lockAllChoice:
            sendActionMessage (lockmessages::lockAll);
            break;

        case unlockAllChoice:
            sendActionMessage (lockmessages::unlockAll);
            break;

        default:
            break;
    }
}

void LockableWidget::placeLockIcon (juce::Component& widget)
{
    if (auto* parent = widget.getParentComponent())
    {
        // Adding this way leaves the icon's visibility as it was. A widget at (30, 40) puts it at
        // (32, 42) in the parent, so the icon must be placed again when the widget moves.
        parent->addChildComponent (lockIcon);
        lockIcon.setBounds (widget.getX() + 2, widget.getY() + 2, 13, 13);
    }
    else
    {
        widget.addChildComponent (lockIcon);
        lockIcon.setBounds (2, 2, 13, 13);
    }
}

} // namespace wendle
