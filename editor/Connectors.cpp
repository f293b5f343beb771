/*
 * Paints two small fixed shapes from plain fills; each component is cached as an image, so a
 * changed look shows only after repaint().
 */
#include "editor/Connectors.h"

Separator::Separator()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

Separator::~Separator() = default;

void Separator::setEngraved()
{
    engraved = true;
    repaint();
}

void Separator::paint (juce::Graphics& g)
{
    if (engraved)
    {
        // Whole pixel columns, so the groove stays crisp at every scale.
        g.setColour (juce::Colour (0xFF000000));
        g.fillRect (0, 0, 1, getHeight());
        g.setColour (juce::Colour (0xFF313135));
        g.fillRect (1, 0, 1, getHeight());
        // Leaving here keeps the bar's fill from covering the groove.
        return;
    }

    g.setColour (juce::Colour (0xFF101010));
    g.fillRect (getLocalBounds());
}

void Separator::resized()
{
    repaint();
}

Arrow::Arrow()
{
    setBufferedToImage (true);
}

Arrow::~Arrow() = default;

void Arrow::paint (juce::Graphics& g)
{
    // Integer division drops any half pixel: a height of 9 gives y = 4, and a width of 20 puts the
    // tip at x = 14.
    const float y = static_cast<float> (getHeight() / 2);
    juce::Path arrow;
    arrow.addArrow ({ 1.0f, y, static_cast<float> (getWidth() - 6), y }, 1.0f, 5.0f, 4.0f);
    g.setColour (juce::Colour (0xFF030303));
    g.fillPath (arrow);
}
