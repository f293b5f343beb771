#pragma once

// A stand-in for the editor's main panel: 1000 x 630 design px, the
// product's look-and-feel, the panel's background picture, and overlays
// added as hidden children stretched over it, as the panel adds them.
#include "ui/WendleLookAndFeel.h"

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{

struct PanelStandIn : juce::Component
{
    PanelStandIn()
    {
        setLookAndFeel (&laf);
        setSize (1000, 630);
        background = juce::ImageCache::getFromMemory (BinaryData::bg_2_png, BinaryData::bg_2_pngSize);
    }

    ~PanelStandIn() override { setLookAndFeel (nullptr); }

    void addOverlay (juce::Component& overlay)
    {
        addChildComponent (overlay);
        overlay.setBounds (getLocalBounds());
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xFF2C2C2D));
        g.drawImage (background, getLocalBounds().toFloat());
    }

    wendle::WendleLookAndFeel laf { "Tarsel 2" };
    juce::Image background;
};

} // namespace testsupport
