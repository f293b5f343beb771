#pragma once

#include "ui/LockableWidget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace wendle
{

/** The framework's bitmap button: a normal image, and a down image shown
    while it is toggled on.

    Three press styles:
    - a parameter switch (setup) toggles on mouse down; the owner's button
      listener sets the parameter;
    - an action button (setupWithListener) does not toggle: it shows its down
      image from the press until 80 ms after the release;
    - a momentary switch (setup, then setMomentary) sets its parameter to 1.0
      on the press and back to 0.0 after the release, each in a gesture of its
      own.

    A lockable button offers a lock menu on a right or ctrl press (swapped
    with the left button for left-handed users) whose choices reach the
    action listener as "LockParameterUpdate", "LockParameterAll" and
    "unLockParameterAll". A button that is not lockable counts as locked, so
    the editor keeps its parameter out of presets and the randomizer, and a
    right press on it does nothing.

    Modifier keys and buttons come from the events, never from the global
    state. Keys never operate the button.

    Message thread only.
*/
class WendleButton : public juce::ImageButton,
                     public LockableWidget,
                     private juce::Timer
{
public:
    WendleButton();
    ~WendleButton() override;

    //==============================================================================
    // Configuration

    /** A parameter switch at (x, y): toggles on mouse down, sized to the
        normal image, shown at the current image scale. With a parameter it
        becomes lockable and shows the parameter's state (setLockable(false)
        after it for a switch that must stay out of presets, like Bypass). */
    void setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& normal,
                const juce::Image& down, int x, int y);

    /** An action button at (x, y) without a parameter: fires on mouse down,
        does not toggle, is not lockable; the listener (may be null) is added
        once. Shown at its image's full size until setImageScale. */
    void setupWithListener (const juce::Image& normal, const juce::Image& down, int x, int y,
                            juce::Button::Listener* listener);

    /** The two images at the opacity (callers pass 1.0); resizes the button to
        the normal image, and the images follow the button's size later. */
    void setImages (const juce::Image& normal, const juce::Image& down, float opacity);

    /** Shows the images at 1 / divisor of their size: 1, 2 or 3 (any other
        value counts as 1). Also (re)places the padlock 2 px inside the
        button's top-left corner, in the button's parent when it has one. */
    void setImageScale (int divisor);
    int getImageScale() const noexcept { return imageScale; }

    /** The divisor that setImageScale uses for the value asked for. */
    static int imageScaleFor (int divisor) noexcept;

    /** False: the lock menu is not offered and the button counts as locked,
        its padlock hidden. */
    void setLockable (bool shouldBeLockable);

    /** Locks or unlocks a lockable button (padlock shown while locked); a
        button that is not lockable stays locked. */
    void setLocked (bool shouldBeLocked) override;

    /** Swaps the left and right mouse buttons on press (the global
        left-handed setting). */
    void setLeftHandedMouse (bool shouldSwapButtons) noexcept { leftHanded = shouldSwapButtons; }

    /** Press sets the parameter to 1.0, release back to 0.0. */
    void setMomentary() noexcept { momentary = true; }
    bool isMomentary() const noexcept { return momentary; }

    /** Adds either when not null (the button listener only once). */
    void addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener);

    juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }

    //==============================================================================
    /** Toggle state = parameter value > 0.5, without notification. */
    void updateFromParameter();

    //==============================================================================
    // The lock menu

    /** Lock menu item ids. */
    enum LockMenuId
    {
        lockId = 1,
        unlockId = lockId + unlockChoice,
        lockAllId = lockId + lockAllChoice,
        unlockAllId = lockId + unlockAllChoice
    };

    /** Rebuilds the lock menu for the current state: "Lock" (open padlock)
        or "Unlock" (closed padlock), a separator, "Lock All", "Unlock All";
        empty when not lockable. */
    void showLockMenu();
    const juce::PopupMenu& getLockMenu() const noexcept { return lockMenu; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress&) override;

protected:
    /** Draws the down image while toggled on, else the normal image: never
        JUCE's hover image, and a press alone does not change it. */
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void timerCallback() override;
    void openLockMenu (juce::Point<int> screenPosition);
    void setMomentaryValue (float value);
    void showLockIcon (bool shouldShow);

    int imageScale = 1;
    int baseWidth = 1, baseHeight = 1;
    bool momentary = false;
    juce::PopupMenu lockMenu;
    bool leftHanded = false;
    juce::AudioProcessorParameter* parameter = nullptr;
    float imageOpacity = 1.0f;

    // Whether the press now held operates the button (rather than asking for
    // the lock menu): its release then ends what the press began, whatever
    // the buttons and keys of the release event say.
    bool pressOperates = false;
    // A momentary press set the parameter to 1.0 and its reset to 0.0 has
    // not run yet.
    bool momentaryHeld = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleButton)
};

} // namespace wendle
