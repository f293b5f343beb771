/*
 * Draws a rotary slider from filmstrip frames and keeps it in step with one host parameter. User
 * input goes through juce::Slider, whose startedDragging, valueChanged and stoppedDragging
 * callbacks turn it into parameter writes inside a change gesture. The way back is
 * updateFromParameter, which sets the slider without notification, so nothing is written again.
 * Two flags link the mouse handlers: dragging holds off updates from the parameter, and
 * sliderHasPress marks a press that was passed on to the slider. setup lays the knob out for the
 * current display style, so labelDisplay has to be chosen before it.
 */
#include "ui/WendleKnob.h"

#include "framework/ParameterGesture.h"
#include "framework/WendleParameterChoice.h"
#include "ui/KnobPopups.h"
#include "ui/MenuPort.h"
#include "ui/WendleFonts.h"


#include <cmath>

namespace wendle
{
namespace
{
// Timer 0 follows the value in the style-0 label while the mouse is over.
constexpr int labelTimerId = 0;

} // namespace

//==============================================================================
WendleKnob::WendleKnob (const juce::String& name)
    : juce::Slider (name),
      LockableWidget (lockItem),
      valueLabel ({}, {}),
      labelFont (fonts::regular (14.0f))
{
}

WendleKnob::~WendleKnob()
{
    // A knob that goes in the middle of a drag still closes the host's gesture.
    if (gestureOpen && parameter != nullptr)
        parameter->endChangeGesture();

    gestureOpen = false;
    // These were built with a reference to this knob, so they go first, while all its members
    // still exist.
    popup.reset();
    bubble.reset();
    editBubble.reset();
    valueLabel.removeListener (this);
    valueLabel.setLookAndFeel (nullptr);

    stopTimer (labelTimerId);
}

//==============================================================================
void WendleKnob::setup (juce::AudioProcessorParameter* p, const juce::Image& image, int numFrames, int x, int y)
{
    if (p != nullptr)
    {
        // showValueLabel, reached through setFilmstrip below, displays the stored name, so it has
        // to be set before that call.
        parameter = p;
        parameterName = p->getName (50);
    }

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    if (p != nullptr)
    {
        // 1 / numSteps, not 1 / (numSteps - 1): a continuous parameter's huge
        // step count leaves it practically continuous.
        setKnobRange (0.0, 1.0, 1.0 / (double) juce::jmax (1, p->getNumSteps()));
        // No notification here: the value came from the parameter, and a notified change would go
        // back to it through valueChanged as a gesture.
        setValue (p->getValue(), juce::dontSendNotification);
        updateValueText();
        setDoubleClickReturnValue (true, p->getDefaultValue(), juce::ModifierKeys::altModifier);

        // This turns typed entry on for every style but noDisplay, so setPopupStyle with
        // noTypedEntry has to follow setup to keep it off.
        if (displayStyle != noDisplay)
            lockable = editValueEnabled = true;

        setTitle (p->getName (50));
    }
    else
    {
        setKnobRange (0.0, 1.0, 0.001);
        setValue (0.5, juce::dontSendNotification);
        setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
    }

    setFilmstrip (image, numFrames);
    // layoutForFrame adds this offset to the frame height, so it must be settled before the call
    // below.
    labelOffset = displayStyle == labelDisplay ? 10.0f : 0.0f;
    layoutForFrame (x, y);
}

void WendleKnob::setFilmstrip (const juce::Image& image, int numFrames)
{
    filmstrip = image;

    if (image.isValid())
    {
        // A frame count below 1 shows the whole image as one frame.
        frameCount = juce::jmax (1, numFrames);
        lastFrame = frameCount - 1;
        // Frames are stacked vertically and equally high: an 80 x 6400 image with 64 frames gives
        // frames of 80 x 100 and a last index of 63. A remainder of the division is left undrawn
        // at the bottom.
        frameHeight = image.getHeight() / frameCount;
        frameWidth = image.getWidth();
    }
    else
    {
        // A count of zero makes getFrameIndex return -1 and paint draw nothing. The frame size of
        // an earlier image stays, and with it the size layoutForFrame computes.
        frameCount = 0;
        lastFrame = 0;
    }

    if (displayStyle != labelDisplay)
    {
        valueLabel.setVisible (false);
    }
    else
    {
        showValueLabel();
    }

    repaint();
}

void WendleKnob::showValueLabel()
{
    addAndMakeVisible (valueLabel);
    valueLabel.setFont (labelFont);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setText (parameterName, juce::dontSendNotification);
    // A single click does not edit, a double-click does, and losing the focus keeps the typed text
    // instead of discarding it.
    valueLabel.setEditable (false, true, false);
    valueLabel.addListener (this);
    // The knob also hears the label's mouse events, so its handlers can get events whose
    // eventComponent is the label; mouseDoubleClick checks for that.
    valueLabel.addMouseListener (this, true);
}

void WendleKnob::layoutForFrame (int x, int y)
{
    if (displayStyle != labelDisplay)
    {
        setBounds (x, y, juce::roundToInt ((double) frameWidth / imageScale), juce::roundToInt ((double) frameHeight / imageScale));
        return;
    }

    // Leaves room for the 16 px label under the frame. With an 80 x 100 frame, scale 2 and offset
    // 10 the knob is 40 wide and (10 + 100) / 2 + 16 = 71 high; the label starts at (100 + 6) / 2
    // = 53 and ends at 69.
    setBounds (x, y, frameWidth / imageScale, (int) ((labelOffset + (float) frameHeight) / (float) imageScale + 16.0f));
    valueLabel.setBounds (0, (frameHeight + 6) / imageScale, getWidth(), 16);
}

void WendleKnob::setImageScale (int scale)
{
    // The scale is a divisor in the layout, in paint and in the label placement, so it is kept at
    // 1 or more.
    imageScale = juce::jmax (1, scale);
    layoutForFrame (getX(), getY());
    // The padlock is placed from the knob's bounds, so this comes after the layout has set them.
    placeLockIcon (*this);
    lockIcon.setAlwaysOnTop (true);
}

void WendleKnob::setKnobRange (double minimum, double maximum, double interval)
{
    setRange (minimum, maximum, interval);
    // getFrameIndex divides by this stored span. A range set directly with setRange would leave it
    // stale, and a zero span has no valid position, so maximum must differ from minimum.
    rangeSpan = maximum - minimum;
}

double WendleKnob::snapToSteps (double value) const
{
    // The slider's own rule: its range snaps with the interval, no skew involved.
    return juce::NormalisableRange<double> (getMinimum(), getMaximum(), getInterval()).snapToLegalValue (value);
}

void WendleKnob::setPopupStyle (int style, juce::Component* host)
{
    displayStyle = style;

    switch (style)
    {
        case labelDisplay:
            showValueLabel();
            valueLabel.setBounds (0, (int) ((float) frameHeight + labelOffset), getWidth(), 16);
            break;

        case popupDisplay:
            valueLabel.setVisible (false);
            // The host is held as a plain pointer and not owned, so it has to outlive its use by
            // this knob.
            popupHost = host;
            popupDistance = 10;
            popupArrowLength = 15;
            break;

        case bubbleDisplay:
            valueLabel.setVisible (false);
            popupHost = host;
            popupDistance = 10;
            popupArrowLength = -1;
            break;

        case noDisplay:
            valueLabel.setVisible (false);
            popupHost = nullptr;
            setEnabled (false);
            break;

        case noTypedEntry:
            popupHost = nullptr;
            editValueEnabled = false;
            break;

        default:
            break;
    }
}

void WendleKnob::setPopupOffset (int x, int y)
{
    popupOffsetX = (float) x;
    popupOffsetY = (float) y;
}

void WendleKnob::setPopupPlacement (int placement) { popupPlacement = placement; }
void WendleKnob::setPopupAlpha (float alpha) { popupAlpha = alpha; }
void WendleKnob::setEditValueEnabled (bool enabled) { editValueEnabled = enabled; }
void WendleKnob::setLeftHandedMouse (bool leftHanded) { leftHandedMouse = leftHanded; }

void WendleKnob::setLocked (bool shouldBeLocked)
{
    // A knob that is not lockable keeps its present state here, so the locked state given by
    // setLockable (false) survives a later setLocked (false).
    if (lockable)
        locked = shouldBeLocked;

    lockIcon.setVisible (lockable && shouldBeLocked);
}

void WendleKnob::setLockable (bool canBeLocked)
{
    lockable = canBeLocked;
    // Making a knob lockable also unlocks it; a lock that should hold has to be set again
    // afterwards.
    locked = ! canBeLocked;
    lockIcon.setVisible (false);
}

void WendleKnob::addListeners (juce::Slider::Listener* sliderListener, juce::ActionListener* actionListener)
{
    if (sliderListener != nullptr)
        addListener (sliderListener);

    if (actionListener != nullptr)
        addActionListener (actionListener);
}

//==============================================================================
void WendleKnob::updateFromParameter()
{
    // During a press the user's value wins: taking the parameter's value now could pull the knob
    // away from under the mouse.
    if (parameter == nullptr || dragging)
        return;

    const auto value = (double) parameter->getValue();

    if (getValue() != value)
    {
        setValue (value, juce::dontSendNotification);
        updateValueText();
    }

    // With a frame source the picture can change while the slider value stays the same, so the
    // wanted frame is compared with the one paint last recorded.
    if (useFrameSource && getFrameIndex() != lastPaintedFrame)
        repaint();
}

void WendleKnob::updateValueText()
{
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void WendleKnob::setValueWithGesture (float normalisedValue)
{
    if (parameter == nullptr)
    {
        setValue (normalisedValue, juce::dontSendNotification);
        return;
    }

    // The parameter is written first and then read back, so the slider follows what the parameter
    // really holds. The silent setValue keeps valueChanged from writing a second time.
    writeParameter (normalisedValue);
    setValue (parameter->getValue(), juce::dontSendNotification);
    updateValueText();
    repaint();
}

juce::String WendleKnob::typedEntryText() const
{
    // Up to 12 characters are asked for here, against 4 in getTextFromValue, so the text offered
    // for editing can be more precise than the one displayed.
    return parameter != nullptr ? parameter->getText (parameter->getValue(), 12) : juce::String();
}

void WendleKnob::applyTypedText (const juce::String& text)
{
    if (parameter != nullptr)
        setValueWithGesture (parameter->getValueForText (text));
}

void WendleKnob::openTypedEntry()
{
    // Typed entry needs a parameter to parse for, and a host to show the bubble in.
    if (parameter == nullptr || ! hasPopupHost())
        return;

    if (editBubble == nullptr)
    {
        editBubble = std::make_unique<WendleBubbleEditValueKnob> (*this, popupAlpha);
        popupHost->addChildComponent (*editBubble);
        editBubble->setText (typedEntryText());
        editBubble->fadeIn();
    }
    else
    {
        // The bubble is reused, and the value may have moved since it was last open, so its text
        // is taken afresh.
        editBubble->setText (typedEntryText());

        if (editBubble->getAlpha() <= popupAlpha)
            editBubble->fadeIn();
    }

    editBubble->grabFocus();
}

juce::String WendleKnob::getTextFromValue (double value)
{
    return parameter != nullptr ? parameter->getText ((float) value, 4) : juce::String ("na");
}

//==============================================================================
juce::PopupMenu WendleKnob::buildMenu()
{
    juce::PopupMenu menu;

    // The same conditions as in openTypedEntry, plus the setting, so the item is offered only when
    // choosing it can open the bubble.
    if (editValueEnabled && parameter != nullptr && hasPopupHost())
    {
        menu.addItem (editValueItem, "Edit Value");

        if (lockable)
            menu.addSeparator();
    }

    if (lockable)
        menu.addSubMenu ("Parameter Lock", buildLockItems (findColour (juce::Label::textColourId)));

    return menu;
}

void WendleKnob::handleMenuResult (int itemId)
{
    // Every other id goes to the lock handling, whose ids start at lockItem, the base handed to
    // LockableWidget in the constructor.
    if (itemId == editValueItem)
        openTypedEntry();
    else
        handleLockMenuResult (itemId);
}

void WendleKnob::openMenu()
{
    if (! (editValueEnabled || lockable))
        return;

    auto menu = buildMenu();

    // The menu can be empty although the first test passed: typed entry may be enabled on a knob
    // that has no parameter or no popup host and is not lockable.
    if (menu.getNumItems() == 0)
        return;

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMousePosition()
                             .withStandardItemHeight (24);

    // The port gives the menu this knob's look-and-feel (else it would open as
    // a desktop window in JUCE's stock style) and answers only while the knob
    // exists; 0 is a dismissed menu.
    MenuPort::current().show (*this, std::move (menu), options, [this] (int id) {
        if (id != 0)
            handleMenuResult (id);
    });
}

//==============================================================================
double WendleKnob::discreteWheelStep (double value, int numSteps, double minimum, double maximum,
                                      float deltaY, bool reversed) noexcept
{
    // Steps lie on 0..1, and numSteps must be at least 2 or this divides by zero; mouseWheelMove
    // checks it. Five steps give 0.25, four intervals between five values.
    const double step = 1.0 / (double) (numSteps - 1);
    double delta = deltaY > 0.0f ? step : -step;

    if (reversed)
        delta = -delta;

    // Rounding brings an off-step value back onto the grid: with a step of 0.25, 0.6 moved up is
    // 0.85 / 0.25 = 3.4, rounded to 3, so 0.75.
    auto next = std::round ((value + delta) / step) * step;

    // Past an end the value wraps to the other one: with five steps, up from 1.0 gives 1.25 and
    // lands on the minimum, and down from 0.0 lands on the maximum.
    if (next > maximum)
        next = minimum;
    else if (next < minimum)
        next = maximum;

    return next;
}

int WendleKnob::getFrameIndex() const
{
    if (! filmstrip.isValid() || frameCount == 0)
        return -1;

    // The choice index is limited to the strip, so a source with more choices than frames shows
    // the last frame for the surplus.
    if (useFrameSource && frameSource != nullptr)
        return juce::jlimit (0, lastFrame, frameSource->getIndex());

    // The cast truncates, so the last frame appears only at the very top of the range: with 64
    // frames, 0.5 * 63 = 31.5 shows frame 31, and 0.99 * 63 = 62.37 shows frame 62.
    const auto position = (getValue() - getMinimum()) / rangeSpan;
    return juce::jlimit (0, lastFrame, (int) (position * lastFrame));
}

//==============================================================================
juce::Rectangle<int> WendleKnob::boundsInHost() const
{
    // getBounds is already in the parent's coordinates, so it serves as it is when the parent is
    // the host; a host elsewhere in the component tree needs the conversion below.
    if (popupHost == nullptr || popupHost == getParentComponent())
        return getBounds();

    return popupHost->getLocalArea (this, getLocalBounds());
}

void WendleKnob::showPopup()
{
    if (! hasPopupHost())
        return;

    // Made on first use. The placement is passed on only here, so a later setPopupPlacement does
    // not reach an existing popup through this method.
    if (popup == nullptr)
    {
        popup = std::make_unique<PopupDisplayComponent> (*this, popupAlpha);
        popup->setAllowedPlacement (popupPlacement);
        popupHost->addAndMakeVisible (*popup);
    }

    popup->setVisible (true);
    popup->setText (getTextFromValue (getValue()));
}

void WendleKnob::showBubble (bool fadeInWhenBelowAlpha)
{
    if (! hasPopupHost())
        return;

    if (bubble == nullptr)
    {
        bubble = std::make_unique<WendleBubbleKnob> (*this, popupAlpha);
        popupHost->addChildComponent (*bubble);
        bubble->setText (getTextFromValue (getValue()));
        bubble->fadeIn();
        return;
    }

    bubble->setText (getTextFromValue (getValue()));

    // The caller chooses whether a bubble that has begun to fade is brought back or just gets the
    // new text.
    if (fadeInWhenBelowAlpha && bubble->getAlpha() < popupAlpha)
        bubble->fadeIn();
}

void WendleKnob::returnToDefault()
{
    if (! isEnabled() || ! isDoubleClickReturnEnabled())
        return;

    // The scoped object calls startedDragging now and stoppedDragging when it goes out of scope,
    // so the synchronous setValue between them writes the parameter inside one gesture. An
    // asynchronous notification could reach listeners after the gesture had ended.
    const juce::Slider::ScopedDragNotification drag (*this);
    setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
}

//==============================================================================
void WendleKnob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);

    if (displayStyle == labelDisplay)
        startTimer (labelTimerId, 200);
}

void WendleKnob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    // The timer is restarted, not stopped: timerCallback decides at the next tick whether the
    // mouse is really gone or has only moved onto the label.
    if (displayStyle == labelDisplay && ! valueLabel.isBeingEdited())
        startTimer (labelTimerId, 450);
    else if (displayStyle == popupDisplay && popup != nullptr)
        popup->startTimer (500);
    else if (displayStyle == bubbleDisplay && bubble != nullptr)
        bubble->startTimer (500);
}

void WendleKnob::mouseDown (const juce::MouseEvent& e)
{
    // Set before the early returns below, so updateFromParameter pauses for any press, even one
    // the slider never gets; mouseUp clears it.
    dragging = true;
    sliderHasPress = false;

    // A disabled knob neither turns nor opens its menu.
    if (! isEnabled())
        return;

    const auto mods = pressButtons (e.mods, leftHandedMouse);

    // The order of these tests decides mixed presses: alt wins over shift, and shift over the
    // right button. With typed entry disabled a shift press goes on to the tests below and can
    // become an ordinary drag.
    if (mods.isAltDown())
    {
        returnToDefault();
        return;
    }

    if (mods.isShiftDown() && editValueEnabled)
    {
        openTypedEntry();
        return;
    }

    if (mods.isRightButtonDown())
    {
        openMenu();
        return;
    }

    if (editValueEnabled && editBubble != nullptr)
        editBubble->startTimer (displayStyle == bubbleDisplay ? 250 : 150);

    if (displayStyle == popupDisplay)
        showPopup();
    else if (displayStyle == bubbleDisplay)
        showBubble (true);

    // Set only on the path that reaches the slider, so mouseDrag and mouseUp hand on just the
    // events that belong to a press it has seen.
    sliderHasPress = true;
    juce::Slider::mouseDown (e);
}

void WendleKnob::mouseDrag (const juce::MouseEvent& e)
{
    dragging = true;

    // Only a press the slider took is its drag: after an alt-click, a
    // typed-entry click or a menu click the slider's gesture never began.
    if (isEnabled() && sliderHasPress)
        juce::Slider::mouseDrag (e);

    // This runs after the slider has handled the drag, so the label, popup or bubble shows the new
    // value.
    switch (displayStyle)
    {
        case labelDisplay:
            updateValueText();
            break;

        case popupDisplay:
            showPopup();
            break;

        case bubbleDisplay:
            if (! e.mods.isShiftDown())
            {
                if (editValueEnabled && editBubble != nullptr)
                    editBubble->startTimer (150);

                showBubble (true);
            }
            break;

        default:
            break;
    }

    if (editValueEnabled && editBubble != nullptr)
        editBubble->close();
}

void WendleKnob::mouseUp (const juce::MouseEvent& e)
{
    dragging = false;

    if (displayStyle == popupDisplay && popup != nullptr)
        popup->startTimer (500);
    else if (displayStyle == bubbleDisplay && bubble != nullptr)
        bubble->startTimer (500);

    // The slider's release handling leads to stoppedDragging, which closes the host's gesture, so
    // a press the slider took must also get its release.
    if (sliderHasPress)
        juce::Slider::mouseUp (e);

    sliderHasPress = false;
}

void WendleKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double-click on the value label arrives here too, but it starts editing there and must not
    // reset the knob to its default.
    if (e.eventComponent == this && isEnabled())
        juce::Slider::mouseDoubleClick (e);

    if (displayStyle == bubbleDisplay && bubble != nullptr)
    {
        bubble->setText (getTextFromValue (getValue()));

        if (bubble->getAlpha() < popupAlpha)
            bubble->fadeIn();

        bubble->startTimer (600);
    }
}

void WendleKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (displayStyle == labelDisplay)
        updateValueText();

    // A discrete parameter moves one whole step per notch, whatever the size of the scroll, and
    // wraps around; everything else keeps the slider's own wheel handling.
    if (parameter != nullptr && parameter->isDiscrete() && parameter->getNumSteps() >= 2)
    {
        // A purely sideways scroll carries no direction for the steps.
        if (isEnabled() && wheel.deltaY != 0.0f)
        {
            const auto next = discreteWheelStep (getValue(), parameter->getNumSteps(), getMinimum(), getMaximum(),
                                                 wheel.deltaY, wheel.isReversed);
            // Opens and closes a gesture around this single notch, as returnToDefault does.
            const juce::Slider::ScopedDragNotification drag (*this);
            setValue (next, juce::sendNotificationSync);
        }

        updateValueText();
    }
    else
    {
        juce::Slider::mouseWheelMove (e, wheel);
    }

    if (displayStyle == popupDisplay && hasPopupHost())
    {
        // Remembered before showPopup, which creates a popup that does not exist yet; the timer
        // below is started only for one that was already there.
        const bool existed = popup != nullptr;
        showPopup();

        if (existed)
            popup->startTimer (500);
    }
    else if (displayStyle == bubbleDisplay && hasPopupHost())
    {
        if (editValueEnabled && editBubble != nullptr)
            editBubble->startTimer (150);

        const bool existed = bubble != nullptr;
        showBubble (true);

        if (existed)
            bubble->startTimer (600);
    }
}

void WendleKnob::visibilityChanged()
{
    // The padlock sits in the knob's parent, not in the knob, so hiding the knob does not hide it
    // and it has to follow here.
    lockIcon.setVisible (isVisible() && locked && lockable);
}

void WendleKnob::lookAndFeelChanged()
{
    // The slider builds no text box or buttons here; only the drawing changes.
    repaint();
}

void WendleKnob::paint (juce::Graphics& g)
{
    const int frame = getFrameIndex();
    // Recorded before the early returns, -1 included, so updateFromParameter does not ask for the
    // same repaint at every call.
    lastPaintedFrame = frame;

    if (frame < 0)
        return;

    const int w = frameWidth / imageScale;
    const int h = frameHeight / imageScale;

    if (! g.clipRegionIntersects ({ 0, 0, w, h }))
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The source rectangle is one frame of the strip: with frames 100 high, frame 31 starts at y =
    // 3100. It is scaled down to the component size by imageScale.
    g.drawImage (filmstrip, 0, 0, w, h, 0, frameHeight * frame, frameWidth, frameHeight);
}

//==============================================================================
void WendleKnob::startedDragging()
{
    // The flag keeps begin and end paired: a second start while a gesture is open is ignored. It
    // is set before the call, so a write made in response to beginChangeGesture already counts as
    // inside the gesture.
    if (parameter != nullptr && ! gestureOpen)
    {
        gestureOpen = true;
        parameter->beginChangeGesture();
    }
}

void WendleKnob::stoppedDragging()
{
    if (parameter != nullptr && gestureOpen)
    {
        gestureOpen = false;
        parameter->endChangeGesture();
    }
}

void WendleKnob::valueChanged()
{
    if (parameter == nullptr)
        return;

    // A change that came without a drag (a label entry) is a gesture of its own.
    writeParameter ((float) getValue());
}

void WendleKnob::writeParameter (float normalisedValue)
{
    // Callers must have checked that there is a parameter, since it is dereferenced here. Inside
    // an open gesture only the value is sent; a second begin would nest gestures in the host.
    if (gestureOpen)
        parameter->setValueNotifyingHost (normalisedValue);
    else
        setWithGesture (*parameter, normalisedValue);
}

//==============================================================================
void WendleKnob::labelTextChanged (juce::Label* label)
{
    if (label != &valueLabel)
        return;

    // The parameter turns the typed text into a normalised value; without one, any entry sets 0.
    // The notified setValue leads to valueChanged, which does the write.
    const double value = parameter != nullptr ? (double) parameter->getValueForText (valueLabel.getText()) : 0.0;
    setValue (value, juce::sendNotificationAsync);
    updateValueText();
}

void WendleKnob::editorShown (juce::Label* label, juce::TextEditor&)
{
    // The editor gets a fixed width centred under the frame: in a knob 100 wide, 50 - 35 = 15, so
    // it spans 15 to 85.
    if (label == &valueLabel)
        valueLabel.setBounds (getWidth() / 2 - editingLabelWidth / 2, (frameHeight + 6) / imageScale, editingLabelWidth, 16);
}

void WendleKnob::editorHidden (juce::Label* label, juce::TextEditor&)
{
    if (label != &valueLabel)
        return;

    // Back to the knob's full width, as in layoutForFrame. The short timer then refreshes the text
    // soon, if the mouse is still over the knob or label.
    valueLabel.setBounds (0, (frameHeight + 6) / imageScale, getWidth(), 16);
    startTimer (labelTimerId, 50);
}

void WendleKnob::timerCallback (int timerId)
{
    if (timerId != labelTimerId)
        return;

    // Setting the text of a label that is being edited would throw away what the user is typing,
    // so the timer stops; editorHidden starts it again.
    if (valueLabel.isBeingEdited())
    {
        stopTimer (labelTimerId);
        return;
    }

    // The label is asked separately because the mouse over a child does not count as over the knob
    // here. Once it has left both, the timer ends itself.
    if (! (isMouseOverOrDragging() || valueLabel.isMouseOver()))
    {
        stopTimer (labelTimerId);
        return;
    }

    updateValueText();
}

} // namespace wendle
