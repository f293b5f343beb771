/*
 * Draws one text in a rounded frame and fades it in and out; a press dismisses it. fadeOut uses
 * alpha and visibility together to tell a shown bubble from one whose fade-in has barely begun.
 */
#include "ui/WendleBubble.h"

namespace wendle
{

WendleBubble::WendleBubble()
{
    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);
}

WendleBubble::~WendleBubble() = default;

void WendleBubble::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void WendleBubble::setFont (const juce::Font& newFont)
{
    if (font != newFont)
    {
        font = newFont;
        repaint();
    }
}

void WendleBubble::fadeIn()
{
    animator.fadeIn (this, fadeMs);
    sendChangeMessage();
}

void WendleBubble::fadeOut()
{
    if (getAlpha() > 0.0f)
    {
        // The true asks for a proxy: a snapshot fades in the bubble's place, so the bubble itself
        // can be hidden straight away. Off screen there is nothing to fade.
        if (isShowing())
            animator.animateComponent (this, getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);

        setVisible (false);
    }
    else if (isVisible())
    {
        // Caught in the first moment of its fade-in: nothing shows yet, so
        // nothing fades; the fade-in must not bring it back.
        animator.cancelAnimation (this, false);
        setVisible (false);
    }

    sendChangeMessage();
}

void WendleBubble::mouseDown (const juce::MouseEvent&)
{
    fadeOut();
}

void WendleBubble::paint (juce::Graphics& g)
{
    // The half-pixel inset keeps the whole 1 px outline inside the bounds.
    const auto frame = getLocalBounds().toFloat().reduced (0.5f);

    g.setColour (findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (frame, 4.0f);
    g.setColour (findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (frame, 4.0f, 1.0f);

    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1, 0.0f);
}

} // namespace wendle
