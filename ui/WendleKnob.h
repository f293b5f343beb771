#pragma once

#include "ui/LockableWidget.h"
#include "ui/WendleLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace wendle
{

class WendleParameterChoice;

/** The framework's rotary control: a juce::Slider drawn from a vertical
    filmstrip (one frame per position), bound to one host parameter, with a
    value display (a label, a popup, a fading bubble or none), typed value
    entry in a bubble, a right-click menu for typed entry and locking, and a
    padlock while locked.

    The knob writes its parameter itself, and only inside change gestures:
    a drag, a double-click or alt-click, a wheel notch, a label entry, a typed
    value and setValueWithGesture each reach the host as begin, value(s), end.
    A slider listener (the main panel) hears of the changes but must not set
    the parameter again.

    Popups and bubbles are children of the popup host (setPopupStyle); a knob
    without a host shows none.

    Mouse buttons and keys are taken from each event. With the left-handed
    setting the two buttons swap meanings on mouse-down (pressButtons);
    juce::Slider always sees the event as it came.

    Message thread only.
*/
class WendleKnob : public juce::Slider,
                   public LockableWidget,
                   public juce::Label::Listener,
                   public juce::MultiTimer
{
public:
    class PopupDisplayComponent;
    class WendleBubbleKnob;
    class WendleBubbleEditValueKnob;

    static constexpr int bubbleBackgroundColourId = WendleLookAndFeel::knobBubbleBackgroundColourId;
    static constexpr int bubbleOutlineColourId = WendleLookAndFeel::knobBubbleOutlineColourId;

    /** Value displays (setPopupStyle). */
    // clang-format off
    enum DisplayStyle
    {
        labelDisplay = 0,    // name/value label under the knob
        popupDisplay = 1,    // speech-bubble popup beside the knob
        bubbleDisplay = 2,   // fading bubble under the knob
        noDisplay = 3,       // nothing, and the knob is disabled
        noTypedEntry = 4     // nothing, no typed entry; locking stays
    };
    // clang-format on

    /** Ids of the right-click menu. */
    enum MenuItemId
    {
        lockItem = 1,
        unlockItem = lockItem + unlockChoice,
        lockAllItem = lockItem + lockAllChoice,
        unlockAllItem = lockItem + unlockAllChoice,
        editValueItem = 8
    };

    explicit WendleKnob (const juce::String& name = {});
    ~WendleKnob() override;

    //==============================================================================
    // Configuration (the main panel and the head panels)

    /** Binds the parameter (null for a display-only knob such as a meter), sets
        the range 0..1 with the parameter's step, the value, the double-click
        and alt-click return to the default, the filmstrip and the bounds from
        the top-left corner (x, y). Unless the style is noDisplay, the knob
        becomes lockable with typed entry. */
    void setup (juce::AudioProcessorParameter* parameter, const juce::Image& filmstrip, int frameCount, int x, int y);
    void setFilmstrip (const juce::Image& image, int frameCount);
    /** Bounds from the frame size and the image scale, top-left at (x, y). */
    void layoutForFrame (int x, int y);
    /** Filmstrip pixels per component pixel (2 for the editor's bitmaps);
        also places the padlock 2 px inside the knob's top-left corner, in
        the knob's parent. */
    void setImageScale (int scale = 2);
    void setKnobRange (double minimum, double maximum, double interval);
    /** The value as juce::Slider::setValue would take it: on the knob's
        steps, within its range. */
    double snapToSteps (double value) const;
    /** host: the component that receives the popups and bubbles (the main
        panel); styles 1 and 2 show nothing without one. */
    void setPopupStyle (int style, juce::Component* host);
    void setPopupOffset (int x, int y);
    /** juce::BubbleComponent::BubblePlacement flags for the style-1 popup. */
    void setPopupPlacement (int placement);
    /** Opacity of every popup and bubble once faded in. */
    void setPopupAlpha (float alpha);
    void setEditValueEnabled (bool enabled);
    void setLeftHandedMouse (bool leftHanded);
    /** Locks or unlocks (lockable knobs only) and shows the padlock. */
    void setLocked (bool shouldBeLocked) override;
    /** A knob that is not lockable counts as locked and held out of the
        randomizer, shows no padlock and offers no lock menu (a head panel's
        rate knob). setup makes a knob lockable again. */
    void setLockable (bool canBeLocked);
    void addListeners (juce::Slider::Listener* sliderListener, juce::ActionListener* actionListener);

    //==============================================================================
    // Following and changing the parameter

    /** Takes the parameter's value unless the user is dragging (the panel's
        refresh tick, and after a state load). Sends nothing to the host. */
    void updateFromParameter();
    void updateValueText();
    /** Sets the parameter to the normalised value inside a change gesture, so
        that hosts that write automation record it, and shows it at once (the
        randomizer, typed entry). */
    void setValueWithGesture (float normalisedValue);
    /** Opens typed entry: the edit bubble with the parameter's text, all of it
        selected (shift-click, "Edit Value"). Nothing without a parameter or a
        popup host. */
    void openTypedEntry();

    juce::String getTextFromValue (double value) override;

    //==============================================================================
    // The menu, as data

    /** The right-click menu as it would open now (through wendle::MenuPort). */
    juce::PopupMenu buildMenu();
    /** What choosing the item does (0, a dismissed menu, does nothing). */
    void handleMenuResult (int itemId);

    //==============================================================================
    /** One wheel notch on a discrete parameter of numSteps steps (at least 2):
        the value moved by 1 / (numSteps - 1) up (deltaY > 0) or down,
        rounded to a whole step and wrapped around the range. */
    static double discreteWheelStep (double value, int numSteps, double minimum, double maximum,
                                     float deltaY, bool reversed) noexcept;

    /** The frame paint draws: the slider position, truncated, or the frame
        source's choice index; -1 without a filmstrip. */
    int getFrameIndex() const;

    //==============================================================================
    // State the main panel sets directly.
    /** The frame comes from frameSource's choice index, not from the slider (the mode selector). */
    bool useFrameSource = false;
    WendleParameterChoice* frameSource = nullptr;

    juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }
    int getDisplayStyle() const noexcept { return displayStyle; }
    int getImageScale() const noexcept { return imageScale; }
    int getFrameCount() const noexcept { return frameCount; }
    bool isEditValueEnabled() const noexcept { return editValueEnabled; }
    bool isLeftHandedMouse() const noexcept { return leftHandedMouse; }
    juce::Component* getPopupHost() const noexcept { return popupHost; }
    float getPopupAlpha() const noexcept { return popupAlpha; }
    PopupDisplayComponent* getPopup() const noexcept { return popup.get(); }
    WendleBubbleKnob* getBubble() const noexcept { return bubble.get(); }
    WendleBubbleEditValueKnob* getEditBubble() const noexcept { return editBubble.get(); }
    juce::Label& getValueLabel() noexcept { return valueLabel; }

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;

    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    void timerCallback (int timerId) override;

private:
    /** The value label under the knob, showing the parameter's name, listened to. */
    void showValueLabel();

    void openMenu();
    void returnToDefault();
    void showPopup();
    void showBubble (bool fadeInWhenBelowAlpha);
    void applyTypedText (const juce::String& text);
    juce::String typedEntryText() const;
    bool hasPopupHost() const noexcept { return popupHost != nullptr; }
    /** Sets the parameter: within the open gesture, or in one of its own. */
    void writeParameter (float normalisedValue);
    juce::Rectangle<int> boundsInHost() const;

    int imageScale = 1;
    bool dragging = false;
    bool editValueEnabled = false;
    int frameWidth = 0, frameHeight = 0;
    float labelOffset = 10.0f;
    bool leftHandedMouse = false;
    juce::Image filmstrip;
    int frameCount = 0;
    int lastFrame = 0;
    double rangeSpan = 1.0;
    int editingLabelWidth = 70;
    juce::String parameterName;
    juce::Label valueLabel;
    juce::Font labelFont;
    juce::AudioProcessorParameter* parameter = nullptr;
    int displayStyle = popupDisplay;
    float popupAlpha = 0.95f;
    int popupDistance = 10, popupArrowLength = 15;
    std::unique_ptr<PopupDisplayComponent> popup;
    std::unique_ptr<WendleBubbleKnob> bubble;
    std::unique_ptr<WendleBubbleEditValueKnob> editBubble;
    float popupOffsetX = 0.0f, popupOffsetY = 0.0f;
    juce::Component* popupHost = nullptr;
    int popupPlacement = 15;

    // The slider took this press (so its drag and release belong to it).
    bool sliderHasPress = false;
    // A change gesture of ours is open on the parameter.
    bool gestureOpen = false;
    int lastPaintedFrame = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleKnob)
};

} // namespace wendle
