#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A divider of the panel's signal-flow drawing: a dark bar, or, engraved, a
    two-pixel line (black beside a light edge) whatever its width. Takes no
    mouse clicks; buffered to an image. */
class Separator : public juce::Component
{
public:
    Separator();
    ~Separator() override;

    /** From now on engraved; there is no way back to the bar. */
    void setEngraved();
    bool isEngraved() const noexcept { return engraved; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool engraved = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Separator)
};

/** A small arrow of the signal-flow drawing, pointing right along its middle;
    buffered to an image. */
class Arrow : public juce::Component
{
public:
    Arrow();
    ~Arrow() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arrow)
};
