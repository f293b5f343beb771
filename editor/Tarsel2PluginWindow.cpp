#include "editor/Tarsel2PluginWindow.h"

#include "editor/Tarsel2Editor.h"
#include "effect/Tarsel2.h"

#include <ProductInfo.h>

Tarsel2PluginWindow::Tarsel2PluginWindow (Tarsel2& p, Tarsel2Editor& e)
    : presetBox (ProductInfo::productName, ProductInfo::companyName),
      settings (ProductInfo::productName, ProductInfo::companyName),
      processor (p), editor (e)
{
    labelColourState.fill (-1);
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

void Tarsel2PluginWindow::timerCallback (int) {}
void Tarsel2PluginWindow::refresh() {}
void Tarsel2PluginWindow::updateLabelColours (bool) {}
void Tarsel2PluginWindow::updateHeads (bool) {}
void Tarsel2PluginWindow::storeLockedParameterNames() {}
void Tarsel2PluginWindow::rebuildAsync() {}
void Tarsel2PluginWindow::sharedImagesChanged() {}
