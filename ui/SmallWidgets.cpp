/*
 * Draws and handles the small parts of the editor: a clickable label, a bare click area, a loading
 * cover, a box with a lip and a count badge. The label and the click area act on mouse down
 * through onClick, and both do nothing while it is unset. The other three only paint, from their
 * current size and a few members; the loading cover also changes its dots from a timer callback.
 */
#include "ui/SmallWidgets.h"

#include <cmath>

#include "ui/WendleFonts.h"

WendleLabel::WendleLabel (const juce::String& name, const juce::String& labelText)
    : juce::Label (name, labelText)
{
}

WendleLabel::~WendleLabel() = default;

// Narrows the click target from the whole label to its text, placed by the same justification as
// the label. hitTest relies on it.
juce::Rectangle<int> WendleLabel::getClickableArea() const
{
    const auto space = getBorderSize().subtractedFrom (getLocalBounds());
    // Rounded up so that a fraction of a pixel is not lost: text 40.3 px wide counts as 41, plus
    // clickMargin on both sides.
    const auto textWidth = juce::roundToInt (std::ceil (getFont().getStringWidthFloat (getText()))) + 2 * clickMargin;
    const auto text = juce::Rectangle<int> (juce::jmin (textWidth, getWidth()), getHeight());

    // The border limits the area sideways only; vertically it takes the full height. The
    // intersection cuts off what a wide text would push past the label's edges.
    return getJustificationType().appliedToRectangle (text, space.withY (0).withHeight (getHeight())).getIntersection (getLocalBounds());
}

bool WendleLabel::hitTest (int x, int y)
{
    if (! onClick)
        return juce::Label::hitTest (x, y);

    // A point beside the text counts as a miss, so the click goes to whatever lies behind the
    // label.
    return getClickableArea().contains (x, y);
}

void WendleLabel::mouseEnter (const juce::MouseEvent&)
{
    if (onClick)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void WendleLabel::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

namespace wendle
{

//==============================================================================
ClickArea::ClickArea()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ClickArea::~ClickArea() = default;

void ClickArea::mouseEnter (const juce::MouseEvent&)
{
    if (onClick)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ClickArea::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void ClickArea::mouseDrag (const juce::MouseEvent&) {}

void ClickArea::paint (juce::Graphics& g)
{
    if (highlighted)
        g.fillAll (juce::Colour (0xFF800080).withAlpha (0.2f));
}

//==============================================================================
LoadingOverlay::LoadingOverlay()
{
    setAlwaysOnTop (true);
}

LoadingOverlay::~LoadingOverlay()
{
    stopTimer();
}

void LoadingOverlay::timerCallback()
{
    dots += ".";

    // The fourth dot empties the string, so the cycle is four ticks long: one, two, three, none.
    if (dots.length() > 3)
        dots.clear();

    repaint();
}

void LoadingOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (juce::Colour (0xFFC9C9C9).withAlpha (0.55f));

    g.setFont (fonts::regular (50.0f));
    g.setColour (juce::Colour (0xFF202020).brighter (0.15f));

    // The word ends and the dots begin 50 px right of the centre, so the word
    // stays put while the dots grow.
    g.drawText (loadingWord, juce::Rectangle<int> (0, h / 2 - 25, w / 2 + 50, 50), juce::Justification::centredRight, true);
    // With w = 600 the word's box ends at x = 350 and the dots start there.
    g.drawText (dots, juce::Rectangle<int> (w / 2 + 50, h / 2 - 25, w / 2, 50), juce::Justification::centredLeft, true);

    const float dashes[] = { 12.0f, 12.0f };
    // The 5 px stroke is centred on this 7 px inset, so it covers 4.5 to 9.5 px from each edge.
    const float l = 7.0f, t = 7.0f, r = static_cast<float> (w - 7), b = static_cast<float> (h - 7);

    for (const auto& edge : { juce::Line<float> (l, t, r, t), juce::Line<float> (r, t, r, b),
                              juce::Line<float> (r, b, l, b), juce::Line<float> (l, b, l, t) })
        g.drawDashedLine (edge, dashes, 2, 5.0f);
}

//==============================================================================
WendleTopBox::WendleTopBox() = default;
WendleTopBox::~WendleTopBox() = default;

void WendleTopBox::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto r = static_cast<float> (cornerRadius);

    g.setColour (fillColour);
    g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, r);

    // The lip is one pixel taller than the outline drawn over it, so it
    // shows as an edge under the box only.
    g.setColour (lipColour);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, r, 1.0f);

    // Drawn last to cover the lip's top edge: at h = 30 the outline ends at y = 28 and the lip at
    // 29.
    g.setColour (outlineColour);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, r, 1.0f);
}

//==============================================================================
WendleTopNotificationAmount::WendleTopNotificationAmount() = default;
WendleTopNotificationAmount::~WendleTopNotificationAmount() = default;

void WendleTopNotificationAmount::paint (juce::Graphics& g)
{
    if (count <= 0)
        return;

    const int w = getWidth();
    const int h = getHeight();

    g.setColour (badgeColour);
    // Clamped at zero because a badge under 2 px wide or high, as before its first layout, would
    // give a negative size.
    g.fillRoundedRectangle (1.0f, 1.0f, static_cast<float> (juce::jmax (w - 2, 0)), static_cast<float> (juce::jmax (h - 2, 0)),
                            static_cast<float> (cornerRadius));

    g.setFont (fonts::regular (12.0f));
    g.setColour (textColour);
    g.drawText (juce::String (count), juce::Rectangle<int> (2, 2, juce::jmax (w - 4, 0), juce::jmax (h - 4, 0)),
                juce::Justification::centred, true);
}

} // namespace wendle
