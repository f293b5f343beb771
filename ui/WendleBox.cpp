/*
 * Keeps a combo box and one choice parameter in step without letting a refresh overwrite a choice
 * in progress. updateFromParameter pulls the parameter into the selection; choices from the popup
 * or the wheel go out through the combo-box listeners, and getNormalisedSelection gives the value
 * to set. Two timers and the popup state hold the pull back around a click. Images must be added
 * before setup, which decides there whether bitmaps replace the text. A right or ctrl press leads
 * to the lock menu instead.
 */
#include "ui/WendleBox.h"

#include "framework/WendleParameterChoice.h"
#include "ui/MenuPort.h"

#include <BinaryData.h>

#include <cmath>

namespace wendle
{
namespace
{
// The click timer repeats at this interval while the popup stays open, so it also polls for the
// popup's closing.
constexpr int clickHoldMs = 100;
constexpr int afterPopupHoldMs = 50;

// A 64 px image goes to 32, then 16 in the loop, and from 16 to 13 in the last step. Data that
// cannot be decoded gives an invalid image, which both steps skip.
juce::Image menuIcon (const void* png, int size)
{
    auto image = juce::ImageFileFormat::loadFrom (png, static_cast<size_t> (size));

    // Halved step by step, then to 13 x 13: one bilinear step from 64 px
    // would skip most of the source pixels and close the open shackle's gap.
    while (image.isValid() && image.getWidth() >= 26 && image.getHeight() >= 26)
        image = image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::mediumResamplingQuality);

    if (image.isValid() && (image.getWidth() != 13 || image.getHeight() != 13))
        image = image.rescaled (13, 13, juce::Graphics::mediumResamplingQuality);

    return image;
}
} // namespace

WendleBox::WendleBox() : juce::ComboBox (juce::String()), LockableWidget (lockId)
{
    lockedIconImage = menuIcon (BinaryData::lock_png, BinaryData::lock_pngSize);
    unlockedIconImage = menuIcon (BinaryData::unlock_png, BinaryData::unlock_pngSize);

    // Added without being shown; setLocked makes it visible.
    addChildComponent (lockIcon);
    lockIcon.setBounds (2, 2, 13, 13);
    lockIcon.setAlwaysOnTop (true);
}

WendleBox::~WendleBox()
{
    // Stopped first, so that no tick arrives while the members are being destroyed.
    stopTimer (clickTimerId);
    stopTimer (afterPopupTimerId);
}

//==============================================================================
void WendleBox::addItemWithImage (const juce::String& text, int itemId, const juce::Image& image)
{
    // ComboBox uses id 0 for "nothing selected", so no item may carry it.
    if (text.isNotEmpty() && itemId != 0)
        addItem (text, itemId);

    // Appended even when the item was not: images follow items by position.
    if (image.isValid())
        itemImages.add (image);
}

void WendleBox::clearItemsAndImages()
{
    itemImages.clear();
    clear (juce::dontSendNotification);
}

void WendleBox::setup (juce::RangedAudioParameter* parameterToUse, int x, int y, int width, int height)
{
    parameter = parameterToUse;
    // On a first setup showItemImages is still false, so this resize lays out the text label
    // through the base class.
    setBounds (x, y, width, height);
    setJustificationType (juce::Justification::centred);
    setScrollWheelEnabled (true);
    // The items must be in the list by now, or there is nothing for the parameter's id to select.
    updateFromParameter();
    lockable = true;

    if (! itemImages.isEmpty())
    {
        showItemImages = true;
        addAndMakeVisible (itemImageView);
        itemImageView.setBounds (0, 0, width, height);
        // The bitmap covers the whole box, so clicks have to fall through it to reach mouseDown.
        itemImageView.setInterceptsMouseClicks (false, false);
        itemImageView.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        showSelectedItemImage();

        // The bitmap shows the item: its text would only peep through where
        // the bitmap is transparent.
        if (auto* textLabel = findTextLabel())
            textLabel->setBounds ({});
    }

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void WendleBox::addListeners (juce::ComboBox::Listener* boxListener, juce::ActionListener* actionListener)
{
    if (boxListener != nullptr)
        addListener (boxListener); // a listener already registered is not added again

    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void WendleBox::placeLockIcon()
{
    lockIcon.setBounds (0, 0, 13, 13);
}

void WendleBox::inheritLookAndFeel()
{
    auto* parent = getParentComponent();
    auto& wanted = parent != nullptr ? parent->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();

    // A box that already resolves to the wanted object is left alone, which spares it and its
    // children the look-and-feel callbacks.
    if (&getLookAndFeel() != &wanted)
        setLookAndFeel (&wanted);
}

void WendleBox::configureClickZones()
{
    // Without step arrows every left click opens the popup, whatever the
    // click zones: the box has neither, so there is nothing to switch.
}

void WendleBox::setLocked (bool shouldBeLocked)
{
    // A call on a box that is not lockable is dropped, not remembered for later.
    if (! lockable)
        return;

    locked = shouldBeLocked;
    lockIcon.setVisible (shouldBeLocked);
}

//==============================================================================
int WendleBox::itemIdForIndex (float index) noexcept
{
    // Converting NaN or an infinity to int would be undefined.
    if (! std::isfinite (index))
        return 1;

    // A finite float can still lie far outside the range of int; the clamp keeps the cast and the
    // + 1 defined.
    const double x = juce::jlimit (-1.0e6, 1.0e6, static_cast<double> (index));
    double whole = std::round (x); // halves away from zero...

    // For 2.5, round gives 3, but 2 * round (1.25) gives 2, so the id is 3; 3.5 gives 2 * round
    // (1.75) = 4, id 5. A fraction of 0.5 is exact in binary, so the comparison needs no
    // tolerance.
    if (std::abs (x - std::trunc (x)) == 0.5)
        whole = 2.0 * std::round (x / 2.0); // ...but ties go to the even neighbour

    return static_cast<int> (whole) + 1;
}

void WendleBox::updateFromParameter()
{
    // During these holds the user's choice may not have reached the parameter yet, and pulling its
    // value could put the old item back.
    if (parameter == nullptr || isTimerRunning (clickTimerId) || isTimerRunning (afterPopupTimerId) || isPopupActive())
        return;

    const auto& range = parameter->getNormalisableRange();
    const int id = itemIdForIndex (range.convertFrom0to1 (parameter->getValue()));

    // lastAppliedId is written only below, so an item the user picked passes this test once when
    // the parameter confirms it.
    if (getSelectedId() == id && lastAppliedId == id)
        return;

    lastAppliedId = id;
    setSelectedId (id, juce::dontSendNotification);

    if (showItemImages)
        showSelectedItemImage();

    repaint();
}

float WendleBox::getNormalisedSelection() const
{
    if (parameter == nullptr)
        return 0.0f;

    // Undoes the + 1 of itemIdForIndex: id 3 goes in as index 2.
    return normalisedIndex (*parameter, getSelectedId() - 1);
}

// juce::Array returns a default, invalid image for an index out of range, -1 included, so no check
// is needed.
void WendleBox::showSelectedItemImage()
{
    // An index without a bitmap (or no selection) shows none.
    itemImageView.setImage (itemImages[getSelectedItemIndex()], juce::RectanglePlacement::centred);
}

//==============================================================================
void WendleBox::showLockMenu()
{
    lockMenu.clear();

    // Each rebuild hands over new drawables, because the unique_ptrs give up ownership; the member
    // images stay for the next one.
    if (lockable)
        lockMenu.addSubMenu ("Parameter", buildLockItems (std::make_unique<juce::DrawableImage> (lockedIconImage),
                                                          std::make_unique<juce::DrawableImage> (unlockedIconImage)));
}

void WendleBox::openLockMenu (juce::Point<int> screenPosition)
{
    showLockMenu();

    // The empty target area places the menu at the pointer instead of along the box.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea ({ screenPosition.x, screenPosition.y, 0, 0 });

    MenuPort::current().show (*this, lockMenu, options, [this] (int result) {
        if (result != 0)
            handleLockMenuResult (result);
    });
}

//==============================================================================
void WendleBox::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        if (lockable)
            openLockMenu (e.getScreenPosition());

        return;
    }

    // Started before the base call, so that the hold already covers the time until the popup
    // opens.
    startTimer (clickTimerId, clickHoldMs);
    juce::ComboBox::mouseDown (e);
}

void WendleBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The base may change the selection here without going through updateFromParameter, so the
    // bitmap has to be refreshed afterwards.
    juce::ComboBox::mouseWheelMove (e, wheel);

    if (showItemImages)
        showSelectedItemImage();
}

juce::MouseCursor WendleBox::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

// With bitmaps the base is skipped, as it would give the text label its bounds back, which setup
// has emptied.
void WendleBox::resized()
{
    if (showItemImages)
        itemImageView.setBounds (getLocalBounds());
    else
        juce::ComboBox::resized();
}

void WendleBox::showPopup()
{
    // JUCE's own popup, opened through the menu port.
    auto menu = *getRootMenu();

    if (menu.getNumItems() > 0)
    {
        const auto selectedId = getSelectedId();

        // Sub-menus are searched too. The ticks go on the local copy, not on the box's own menu.
        for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
            if (auto& item = items.getItem(); item.itemID != 0)
                item.isTicked = item.itemID == selectedId;
    }
    else
    {
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
    }

    auto& laf = getLookAndFeel();
    auto options = juce::PopupMenu::Options().withTargetComponent (this);

    if (auto* textLabel = findTextLabel())
        options = laf.getOptionsForComboBoxPopupMenu (*this, *textLabel);

    MenuPort::current().show (*this, menu, options, [this] (int result) {
        // Needed after a dismissal (result 0) as well: until it runs, isPopupActive stays true and
        // the click timer keeps the parameter out.
        hidePopup();

        // Notifies, unlike updateFromParameter, since this is how the listeners learn of the
        // choice.
        if (result != 0)
            setSelectedId (result);

        // The chosen item's bitmap at once, not only when the parameter
        // comes back at the next refresh after the hold.
        if (showItemImages)
            showSelectedItemImage();
    });
}

// ComboBox does not expose its label, so the first juce::Label among the children is taken.
juce::Label* WendleBox::findTextLabel() const
{
    for (auto* child : getChildren())
        if (auto* textLabel = dynamic_cast<juce::Label*> (child))
            return textLabel;

    return nullptr;
}

// If a popup closes 430 ms after the click, the tick at 500 ms finds it closed and starts the
// second timer, and updates resume at about 550 ms.
void WendleBox::timerCallback (int timerId)
{
    if (timerId == clickTimerId)
    {
        if (isPopupActive())
            return; // fires again after 100 ms

        startTimer (afterPopupTimerId, afterPopupHoldMs);
        stopTimer (clickTimerId);
    }
    else if (timerId == afterPopupTimerId)
    {
        stopTimer (afterPopupTimerId);
    }
}

} // namespace wendle
