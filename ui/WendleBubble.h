#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace wendle
{

/** A small speech bubble: one text, centred, in a rounded frame, faded in and
    out. It starts hidden and fully transparent, and stays on top of its
    siblings. Every fade broadcasts a change message.

    Colours: juce::BubbleComponent's background and outline ids for the frame,
    juce::TooltipWindow::textColourId for the text, looked up on the bubble
    first, then through its parents' look-and-feel. Message thread.
*/
class WendleBubble : public juce::Component,
                     public juce::ChangeBroadcaster
{
public:
    WendleBubble();
    ~WendleBubble() override;

    /** Stores the text and repaints; the bounds stay. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void setFont (const juce::Font& newFont);
    const juce::Font& getFont() const noexcept { return font; }

    /** Fades in over fadeMs with the text it has, and broadcasts. */
    void fadeIn();
    /** Fades out over fadeMs (hidden at once, a picture of it fades) when it is
        not already transparent; hidden at once when a fade-in has only just
        begun. Broadcasts in every case. */
    void fadeOut();

    static constexpr int fadeMs = 300;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::Font font;
    juce::String text;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleBubble)
};

} // namespace wendle
