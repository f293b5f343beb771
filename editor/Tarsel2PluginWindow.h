#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Tarsel2;
class Tarsel2Editor;

/** The whole visible interface: one component of 1000 x 630 design pixels
    that the editor scales as a whole. */
class Tarsel2PluginWindow : public juce::Component
{
public:
    Tarsel2PluginWindow (Tarsel2& processor, Tarsel2Editor& editor);
    ~Tarsel2PluginWindow() override;

    void paint (juce::Graphics&) override;

    static constexpr int width = 1000;
    static constexpr int height = 630;

    /** The panel's and the editor's ground: one routine for both. */
    static void paintGround (juce::Graphics&, juce::Rectangle<int> area);

private:
    Tarsel2& processor;
    Tarsel2Editor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarsel2PluginWindow)
};
