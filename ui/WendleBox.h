#pragma once

#include "ui/LockableWidget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace wendle
{

/** The framework's combo box for a choice parameter (item id = choice index
    + 1). It can show one bitmap per item over the whole box instead of the
    item's text, follows its parameter without fighting the user (not while
    its popup is open, nor for 100 ms after a click and 50 ms after the popup
    closed), and offers the parameter-lock menu of the other widgets in a
    sub-menu "Parameter", whose choices reach the action listener as
    "LockParameterUpdate", "LockParameterAll" and "unLockParameterAll".

    A choice made in the popup or with the wheel reaches the combo-box
    listeners, which set the parameter (getNormalisedSelection) in a gesture.
    The item popup and the lock menu open through MenuPort.

    Message thread only.
*/
class WendleBox : public juce::ComboBox,
                  public LockableWidget,
                  public juce::MultiTimer
{
public:
    WendleBox();
    ~WendleBox() override;

    //==============================================================================
    // Configuration, in the order the owner calls it

    /** Adds the item when the text is not empty and the id not 0; appends
        the image when it is valid. Images are matched to items by position. */
    void addItemWithImage (const juce::String& text, int itemId, const juce::Image& image);

    /** Removes every item and image, without notification. */
    void clearItemsAndImages();

    /** Binds the box to the choice parameter at the bounds: centred text, the
        wheel on, the parameter's selection shown, lockable; with item images
        the selected item's bitmap covers the box. */
    void setup (juce::RangedAudioParameter* parameterToUse, int x, int y, int width, int height);

    /** Adds either when not null (each only once). */
    void addListeners (juce::ComboBox::Listener* boxListener, juce::ActionListener* actionListener);

    /** The padlock at the box's top-left corner (0, 0, 13, 13). */
    void placeLockIcon();

    /** Takes the nearest ancestor's look-and-feel (or JUCE's default) as the
        box's own, for the box and its menus. */
    void inheritLookAndFeel();

    /** Every left click opens the popup (the box has no step arrows and no
        click zones that step through the items). */
    void configureClickZones();

    /** Locks or unlocks a lockable box (and keeps it from the randomizer);
        the padlock shows while locked. */
    void setLocked (bool shouldBeLocked) override;

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    //==============================================================================
    /** Shows the parameter's choice, unless the user is choosing: nothing
        while timer 1 or 2 runs or the popup is open. */
    void updateFromParameter();

    /** The selected item as the parameter's normalised value (0 without a
        parameter). */
    float getNormalisedSelection() const;

    /** The item id for a choice index: the index rounded to the nearest whole
        number, ties to even (2.5 gives 2), plus 1. A non-finite index counts
        as 0. */
    static int itemIdForIndex (float index) noexcept;

    //==============================================================================
    // The lock menu

    enum LockMenuId
    {
        lockId = 5,
        unlockId = lockId + unlockChoice,
        lockAllId = lockId + lockAllChoice,
        unlockAllId = lockId + unlockAllChoice
    };

    /** Timer ids: 1 runs from a click that opens the popup until the popup has
        closed, 2 for 50 ms after that. */
    enum TimerId
    {
        clickTimerId = 1,
        afterPopupTimerId = 2
    };

    /** Rebuilds the lock menu: a sub-menu "Parameter" with "Lock" (open
        padlock) or "Unlock" (closed padlock), a separator, "Lock All" and
        "Unlock All"; empty when not lockable. */
    void showLockMenu();
    const juce::PopupMenu& getLockMenu() const noexcept { return lockMenu; }

    //==============================================================================
    const juce::Array<juce::Image>& getItemImages() const noexcept { return itemImages; }
    bool showsItemImages() const noexcept { return showItemImages; }
    /** The bitmap over the box (the selected item's; none when it has none). */
    const juce::ImageComponent& getItemImageView() const noexcept { return itemImageView; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    juce::MouseCursor getMouseCursor() override;
    void resized() override;
    void showPopup() override;
    void timerCallback (int timerId) override;

private:
    void openLockMenu (juce::Point<int> screenPosition);
    void showSelectedItemImage();
    juce::Label* findTextLabel() const;

    juce::Image lockedIconImage, unlockedIconImage;
    juce::PopupMenu lockMenu;
    juce::Array<juce::Image> itemImages;
    juce::ImageComponent itemImageView;
    bool showItemImages = false;
    int lastAppliedId = -1;
    juce::RangedAudioParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleBox)
};

} // namespace wendle
