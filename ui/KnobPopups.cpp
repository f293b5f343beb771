/*
 * Sizes, places, draws and fades the value displays of a knob. Text comes first: setText measures
 * or takes it and gives the display its bounds, and fadeIn or close then work on those bounds. The
 * two rounded bubbles share the shape and fade helpers, which read the bubble's own visibility and
 * alpha as their state: hidden with alpha zero means gone and ready to fade in. A timer in each
 * class does the delayed closing, which deletes the plain popup but merely hides the bubbles.
 * Font, colours and offsets come from the owning knob, so a display must not outlive it.
 */
#include "ui/KnobPopups.h"

#include "ui/WendleFonts.h"

#include <cmath>

namespace wendle
{
namespace
{
constexpr int fadeMs = 300;

// The look-and-feel's popup font in the product's own face: a plain
// juce::Font would resolve to the system's.
juce::Font popupFontFor (WendleKnob& owner)
{
    return fonts::like (owner.getLookAndFeel().getSliderPopupFont (owner));
}

int textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounded up, so that 31.2 px of text gives 32 and the last glyph is not short of room.
    return (int) std::ceil (font.getStringWidthFloat (text));
}

void paintBubbleShape (juce::Graphics& g, const juce::Component& bubble, const WendleKnob& owner)
{
    // Inset by 1 px all round: the outline is centred on this edge and reaches half a pixel past
    // it, which the component's bounds would otherwise clip.
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, (float) bubble.getWidth() - 2.0f, (float) bubble.getHeight() - 2.0f);
    g.setColour (owner.findColour (WendleKnob::bubbleBackgroundColourId));
    g.fillRoundedRectangle (area, 7.0f);
    g.setColour (owner.findColour (WendleKnob::bubbleOutlineColourId));
    g.drawRoundedRectangle (area, 7.0f, 1.0f);
}

// Both bubbles fade out the same way: a snapshot fades while the bubble
// itself is hidden at once. A bubble that is hidden already is on its way out
// (or out), and starting again would only restart the fade.
void startFadeOut (juce::Component& bubble, juce::ComponentAnimator& animator)
{
    if (bubble.isVisible() && bubble.getAlpha() > 0.0f)
    {
        // The snapshot is a component placed in the bubble's parent, so it needs one. A bubble
        // that is not on the screen has no fade to show and drops to alpha zero at once.
        if (bubble.isShowing() && bubble.getParentComponent() != nullptr)
            animator.animateComponent (&bubble, bubble.getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);
        else
            bubble.setAlpha (0.0f);
    }
    else if (! animator.isAnimating (&bubble))
    {
        bubble.setAlpha (0.0f);
    }

    // Hiding comes last, because the checks above and the snapshot need the bubble still visible.
    bubble.setVisible (false);
}

void startFadeIn (juce::Component& bubble, juce::ComponentAnimator& animator, float alpha)
{
    // While a snapshot fades, the hidden bubble keeps its old alpha; the animator sets it to zero
    // at the end. A call during that time therefore does nothing, unless the caller has ended the
    // fade first.
    if (bubble.getAlpha() == 0.0f)
    {
        bubble.setVisible (true);
        animator.animateComponent (&bubble, bubble.getBounds(), alpha, fadeMs, false, 1.0, 1.0);
    }
}
} // namespace

//==============================================================================
WendleKnob::PopupDisplayComponent::PopupDisplayComponent (WendleKnob& ownerKnob, float alphaToUse)
    : owner (ownerKnob), font (popupFontFor (ownerKnob)), alpha (alphaToUse)
{
    setAlwaysOnTop (true);
    setAllowedPlacement (owner.getLookAndFeel().getSliderPopupPlacement (owner));
    setLookAndFeel (&owner.getLookAndFeel());
    // This popup has no animator, so it starts at its final alpha, unlike the two bubbles below.
    setAlpha (alpha);
}

WendleKnob::PopupDisplayComponent::~PopupDisplayComponent()
{
    setLookAndFeel (nullptr);
}

void WendleKnob::PopupDisplayComponent::setText (const juce::String& newText)
{
    // Stored before setPosition, which calls getContentSize to measure it. The explicit repaint
    // covers a new text of equal width, where the bounds stay the same.
    text = newText;
    setPosition (&owner, owner.popupDistance, owner.popupArrowLength);
    repaint();
}

void WendleKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
    // With text 31.2 px wide in a font 15 px high, this gives 32 + 18 = 50 by 24.
    width = textWidth (font, text) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void WendleKnob::PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

void WendleKnob::PopupDisplayComponent::timerCallback()
{
    stopTimer();
    // Deletes this popup; nothing of it is touched afterwards.
    owner.popup.reset();
}

//==============================================================================
WendleKnob::WendleBubbleKnob::WendleBubbleKnob (WendleKnob& ownerKnob, float alphaToUse)
    : owner (ownerKnob), font (popupFontFor (ownerKnob)), alpha (alphaToUse)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&owner.getLookAndFeel());
    setInterceptsMouseClicks (false, false);
    // Hidden at alpha zero is the state from which startFadeIn will start.
    setAlpha (0.0f);
    setVisible (false);
}

WendleKnob::WendleBubbleKnob::~WendleBubbleKnob()
{
    // False leaves the bubble as it stands instead of jumping to the fade's end; a snapshot still
    // in the parent goes with the animation.
    animator.cancelAllAnimations (false);
    setLookAndFeel (nullptr);
}

void WendleKnob::WendleBubbleKnob::setText (const juce::String& newText)
{
    // A fade ends by setting the bounds it began with, so one still running would undo the new
    // bounds below. Ending a fade-out here also brings alpha to zero, which lets the next fadeIn
    // start.
    animator.cancelAnimation (this, true);
    text = newText;

    const int w = textWidth (font, text) + 20;
    const int h = 3 + (int) (font.getHeight() * 1.6f);
    const auto knob = owner.boundsInHost();
    // With no offset, a knob at x 100 and 40 px wide and a w of 51 give 100 + (-11 / 2) = 95, as
    // integer division drops the fraction.
    const int x = knob.getX() + (knob.getWidth() - w) / 2 + (int) owner.popupOffsetX;
    const int y = knob.getY() + knob.getHeight() + 5 + (int) owner.popupOffsetY;

    setBounds (x, y, w + 1, h);
    repaint();
}

void WendleKnob::WendleBubbleKnob::fadeIn()
{
    // A close still pending from before would hide the bubble again shortly after it came up.
    stopTimer();
    startFadeIn (*this, animator, alpha);
}

void WendleKnob::WendleBubbleKnob::close()
{
    // JUCE timers repeat until stopped, and the timer callback ends up here, so this makes the
    // delay fire once.
    stopTimer();
    startFadeOut (*this, animator);
}

void WendleKnob::WendleBubbleKnob::paint (juce::Graphics& g)
{
    paintBubbleShape (g, *this, owner);
    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, 0, 0, getWidth(), getHeight(), juce::Justification::centred, 1);
}

//==============================================================================
WendleKnob::WendleBubbleEditValueKnob::WendleBubbleEditValueKnob (WendleKnob& ownerKnob, float alphaToUse)
    : owner (ownerKnob), alpha (alphaToUse)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&owner.getLookAndFeel());
    setAlpha (0.0f);
    setVisible (false);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (editor);
    editor.setJustification (juce::Justification::centred);
    editor.setText ("0", false);
    editor.addListener (this);
    editor.setWantsKeyboardFocus (true);
    editor.setFont (fonts::regular (14.0f));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xFF202020));
    // The bubble draws the ground and the frame; the editor only its text.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
}

WendleKnob::WendleBubbleEditValueKnob::~WendleBubbleEditValueKnob()
{
    animator.cancelAllAnimations (false);
    // Detached before the members are destroyed, so that the editor no longer reports to this
    // bubble.
    editor.removeListener (this);
    setLookAndFeel (nullptr);
}

void WendleKnob::WendleBubbleEditValueKnob::setText (const juce::String& newText)
{
    const auto knob = owner.boundsInHost();
    const int w = juce::jmax (knob.getWidth(), 50);
    // With no offset, a 40 px knob at x 100 gets a 50 px bubble at 100 - 5 = 95; a knob of 50 px
    // or more gets its own width and x.
    const int x = knob.getX() + (int) owner.popupOffsetX - (w - knob.getWidth()) / 2;
    const int y = knob.getY() + 5 + (int) owner.popupOffsetY + knob.getHeight();

    setBounds (x, y, w, 28);
    editor.setText (newText, false);
    repaint();
}

void WendleKnob::WendleBubbleEditValueKnob::resized()
{
    editor.setBounds (0, -2, getWidth(), getHeight());
}

void WendleKnob::WendleBubbleEditValueKnob::fadeIn()
{
    stopTimer();

    // Asked for again while it fades out: the fade ends at once, so that
    // typed entry opens now rather than not at all.
    if (! isVisible() && animator.isAnimating (this))
        animator.cancelAnimation (this, true);

    startFadeIn (*this, animator, alpha);
}

void WendleKnob::WendleBubbleEditValueKnob::grabFocus()
{
    // With everything selected, the first character typed replaces the old value.
    editor.selectAll();

    // Only what is on the screen can take the keyboard.
    if (editor.isShowing())
        editor.grabKeyboardFocus();
}

void WendleKnob::WendleBubbleEditValueKnob::close()
{
    stopTimer();
    startFadeOut (*this, animator);
}

void WendleKnob::WendleBubbleEditValueKnob::paint (juce::Graphics& g)
{
    paintBubbleShape (g, *this, owner);
}

void WendleKnob::WendleBubbleEditValueKnob::timerCallback()
{
    close();
    stopTimer();
}

void WendleKnob::WendleBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Applied first and then read back, so the editor shows the knob's own text for its value
    // rather than what was typed. No timer starts here, which keeps the bubble open.
    owner.applyTypedText (editor.getText());
    editor.setText (owner.typedEntryText(), false);
    grabFocus();
}

void WendleKnob::WendleBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    startTimer (250);
}

void WendleKnob::WendleBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
{
    // Starting a running timer sets it anew: focus lost 100 ms after Escape closes the bubble 500
    // ms after the loss. A fadeIn within the delay stops the timer and so keeps the bubble.
    startTimer (500);
}

} // namespace wendle
