#include "editor/Tarsel2PluginWindow.h"

#include "editor/Tarsel2Editor.h"
#include "effect/Tarsel2.h"

Tarsel2PluginWindow::Tarsel2PluginWindow (Tarsel2& p, Tarsel2Editor& e)
    : processor (p), editor (e)
{
    setSize (width, height);
    setOpaque (true);
}

Tarsel2PluginWindow::~Tarsel2PluginWindow() = default;

void Tarsel2PluginWindow::paintGround (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (0xFF2C2C2D));
    g.fillRect (area);
}

void Tarsel2PluginWindow::paint (juce::Graphics& g)
{
    paintGround (g, getLocalBounds());
}
