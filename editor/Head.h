#pragma once

#include "ui/WendleKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One playback head's panel: a note text over a small rate knob that draws
    nothing and serves as a drag area. With tempo sync on the panel hides the
    knob and a click on the text opens the twenty tempo divisions.
    Message thread. */
class Head : public juce::Component,
             public juce::Slider::Listener
{
public:
    Head();
    ~Head() override;

    void setup (juce::AudioProcessorParameter* parameter);
    void setValue (float value);
    void setFont (const juce::Font& font);
    void setLeftHandedMouse (bool leftHanded);
    void setMenuLookAndFeel (juce::LookAndFeel* lookAndFeel);
    void rebuildSyncMenu();
    /** What choosing an item of the division menu does: id 1 to 20 sets the
        rate to that division inside a gesture; 0 (dismissed) does nothing. */
    void chooseDivision (int id);

    /** The division menu as it would open now. */
    const juce::PopupMenu& getSyncMenu() const noexcept { return syncMenu; }
    const juce::String& getNoteText() const noexcept { return noteText; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    bool leftHanded = false;
    juce::String noteText;
    juce::Font noteFont;
    juce::AudioProcessorParameter* parameter = nullptr;
    bool syncOn = false;
    juce::PopupMenu syncMenu;
    wendle::WendleKnob knob;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Head)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Head)
};
