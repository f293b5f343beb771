/*
 * Turns presses into toggles, parameter gestures or a lock menu, depending on how the button was
 * set up. mouseDown decides once whether a press operates the button and leaves the answer in
 * pressOperates for mouseUp, which ends an action press with a timer and a momentary one with a
 * deferred reset. The toggle state picks the image, so it also serves as the pressed look of
 * buttons that switch nothing. A listener may delete the button, so mouseDown and the deferred
 * reset check a SafePointer before going on.
 */
#include "ui/WendleButton.h"

#include "framework/ParameterGesture.h"
#include "ui/MenuPort.h"

namespace wendle
{
namespace
{
constexpr int releaseHoldMs = 80;
} // namespace

WendleButton::WendleButton() : LockableWidget (lockId)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

WendleButton::~WendleButton()
{
    stopTimer();

    // Closed between the release and its reset (or while held): the switch
    // must not stay engaged in the processor, which outlives its editor.
    if (momentaryHeld)
        setMomentaryValue (0.0f);
}

//==============================================================================
void WendleButton::setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& normal,
                          const juce::Image& down, int x, int y)
{
    // Only the position lasts; the size is replaced from the image below.
    setBounds (x, y, 50, 50);
    setImages (normal, down, 1.0f);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);

    parameter = parameterToUse;

    if (parameter != nullptr)
    {
        lockable = true;
        // Without notification, or the listener would write the value just read back to the
        // parameter.
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
        setTitle (parameter->getName (50));
    }

    // Comes after setImages, because it divides the base size stored there.
    setImageScale (imageScale);
}

void WendleButton::setupWithListener (const juce::Image& normal, const juce::Image& down, int x, int y,
                                      juce::Button::Listener* listener)
{
    setBounds (x, y, 50, 50);
    setImages (normal, down, 1.0f);

    if (listener != nullptr)
        addListener (listener); // a listener already registered is not added again

    setClickingTogglesState (false);
    setTriggeredOnMouseDown (true);
}

void WendleButton::setImages (const juce::Image& normal, const juce::Image& down, float opacity)
{
    imageOpacity = opacity;
    // The first flag resizes the button to the normal image. The final 0.0 is the alpha threshold
    // for clicks: transparent pixels count as part of the button too.
    juce::ImageButton::setImages (true, true, true,
                                  normal, opacity, {},
                                  {}, opacity, {},
                                  down, opacity, {},
                                  0.0f);

    // Kept unscaled, so that repeated calls of setImageScale divide the full size and not an
    // already reduced one.
    baseWidth = normal.isValid() ? normal.getWidth() : 0;
    baseHeight = normal.isValid() ? normal.getHeight() : 0;
}

int WendleButton::imageScaleFor (int divisor) noexcept
{
    return divisor >= 1 && divisor <= 3 ? divisor : 1;
}

void WendleButton::setImageScale (int divisor)
{
    imageScale = imageScaleFor (divisor);
    // Whole-number division: a 75 px wide image at divisor 2 gives a 37 px wide button.
    setBounds (getX(), getY(), baseWidth / imageScale, baseHeight / imageScale);
    placeLockIcon (*this);
}

void WendleButton::setLockable (bool shouldBeLockable)
{
    lockable = shouldBeLockable;

    if (! lockable)
    {
        locked = true;
        lockIcon.setVisible (false);
    }
}

void WendleButton::setLocked (bool shouldBeLocked)
{
    if (! lockable)
    {
        locked = true;
        return;
    }

    locked = shouldBeLocked;
    showLockIcon (locked);
}

void WendleButton::showLockIcon (bool shouldShow)
{
    // Only a lockable button shows its padlock: one that merely counts as
    // locked (Bypass) never does, however often it is hidden and shown.
    lockIcon.setVisible (shouldShow && lockable && isVisible());

    // Raised above its siblings, which could otherwise cover it; false leaves the keyboard focus
    // where it is.
    if (lockIcon.isVisible())
        lockIcon.toFront (false);
}

void WendleButton::addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener)
{
    if (buttonListener != nullptr)
        addListener (buttonListener);

    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void WendleButton::updateFromParameter()
{
    if (parameter != nullptr)
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
}

//==============================================================================
void WendleButton::showLockMenu()
{
    lockMenu = lockable ? buildLockItems (findColour (juce::Label::textColourId)) : juce::PopupMenu();
}

void WendleButton::openLockMenu (juce::Point<int> screenPosition)
{
    showLockMenu();

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea ({ screenPosition.x, screenPosition.y, 0, 0 })
                             .withStandardItemHeight (24);

    // The port sets this button's look-and-feel on the menu, which then opens
    // inside the editor; it calls back only while the button exists.
    MenuPort::current().show (*this, lockMenu, options, [this] (int result) {
        if (result != 0)
            handleLockMenuResult (result);
    });
}

void WendleButton::setMomentaryValue (float value)
{
    // Recorded before the gesture, so that if the button is destroyed during it, the destructor
    // still resets the switch. Without a parameter it stays false.
    momentaryHeld = parameter != nullptr && value > 0.5f;

    if (parameter != nullptr)
        setWithGesture (*parameter, value);
}

void WendleButton::mouseDown (const juce::MouseEvent& e)
{
    const auto mods = pressButtons (e.mods, leftHanded);
    // Judged after the left-handed swap, and kept because the release event may report other
    // buttons or keys.
    pressOperates = ! (mods.isRightButtonDown() || mods.isCtrlDown());

    if (! pressOperates)
    {
        // Not passed on: a button that is not lockable ignores the press.
        if (lockable)
            openLockMenu (e.getScreenPosition());

        return;
    }

    // An action button is toggled on only for its down image, so nobody is notified; the click
    // itself comes from the base call.
    if (! getClickingTogglesState())
        setToggleState (true, juce::dontSendNotification);

    if (momentary)
    {
        setToggleState (true, juce::dontSendNotification);
        // Set before the base call fires the click, so listeners already find the parameter at
        // 1.0.
        setMomentaryValue (1.0f);
    }

    const juce::Component::SafePointer<WendleButton> alive (this);
    juce::ImageButton::mouseDown (e);

    // The base toggles a momentary switch back off as it fires; it shows its
    // down image for as long as it is held.
    if (alive != nullptr && momentary)
        setToggleState (true, juce::dontSendNotification);
}

void WendleButton::mouseUp (const juce::MouseEvent& e)
{
    if (pressOperates)
    {
        if (! getClickingTogglesState())
            startTimer (releaseHoldMs);

        if (momentary)
        {
            // Deferred until this mouseUp, base call included, has returned. The button may be
            // gone by then, hence the SafePointer.
            juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<WendleButton> (this)] {
                if (safeThis == nullptr)
                    return;

                safeThis->setToggleState (false, juce::sendNotification);

                // The notification above can delete the button; in that case the destructor has
                // already done this reset, as momentaryHeld was still true.
                if (safeThis != nullptr)
                    safeThis->setMomentaryValue (0.0f);
            });
        }
    }

    pressOperates = false;
    juce::ImageButton::mouseUp (e);
}

// A positive deltaY or negative deltaX switches on, the opposite switches off, and movements
// within 0.01 are ignored. If the axes disagree, on wins. setToggleState notifies only on a
// change, so further steps the same way are silent.
void WendleButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY > 0.01f || wheel.deltaX < -0.01f)
        setToggleState (true, juce::sendNotification);
    else if (wheel.deltaY < -0.01f || wheel.deltaX > 0.01f)
        setToggleState (false, juce::sendNotification);
}

void WendleButton::timerCallback()
{
    // Ends the down image of an action button. Silent, because the click was already reported on
    // the press.
    setToggleState (false, juce::dontSendNotification);
    stopTimer();
}

// The padlock sits in the button's parent, so it does not disappear with the button and has to
// follow it here.
void WendleButton::visibilityChanged()
{
    showLockIcon (locked);
}

// Replaces the base handling, where the return key clicks the button; false lets the key travel on
// to the parent.
bool WendleButton::keyPressed (const juce::KeyPress&)
{
    return false;
}

void WendleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto image = getToggleState() ? getDownImage() : getNormalImage();

    if (! image.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;

    // Fits the image inside the button with its proportions kept: 40 x 20 in a 20 x 20 button is
    // drawn at 20 x 10, 5 px from the top.
    const auto area = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .appliedTo (image.getBounds().toFloat(), getLocalBounds().toFloat());

    g.setOpacity (isEnabled() ? imageOpacity : imageOpacity * 0.3f);
    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}

} // namespace wendle
