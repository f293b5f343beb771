#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A label that can act as a link: with onClick set it shows the pointing
    hand and a press calls it, and only its text (with a small margin) takes
    the click, so that neighbouring labels whose boxes overlap each answer for
    their own word; without, it is a plain label that ignores clicks.
    Message thread. */
struct WendleLabel : public juce::Label
{
    WendleLabel (const juce::String& componentName = {}, const juce::String& labelText = {});
    ~WendleLabel() override;

    std::function<void()> onClick;

    /** Where a click reaches a link label: its text as drawn, widened by clickMargin. */
    juce::Rectangle<int> getClickableArea() const;
    static constexpr int clickMargin = 3;

    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleLabel)
};

namespace wendle
{

/** An invisible click target (the mode selector's positions). A press calls
    onClick when set; drags do nothing. Draws a faint purple wash while
    highlighted, which nothing in the product turns on. Message thread. */
class ClickArea : public juce::Component
{
public:
    ClickArea();
    ~ClickArea() override;

    bool highlighted = false;
    std::function<void()> onClick;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickArea)
};

/** The overlay over the whole panel while its bitmaps are re-rendered: a
    light grey wash, the word "LOADING" with dots that grow on every timer
    tick (".", "..", "...", "", ...) and a dashed frame. Always on top; the
    owner starts its timer (350 ms), shows it, then stops and hides it.
    Message thread. */
class LoadingOverlay : public juce::Component,
                       public juce::Timer
{
public:
    LoadingOverlay();
    ~LoadingOverlay() override;

    /** The word the dots follow. */
    static constexpr const char* loadingWord = "LOADING";

    const juce::String& getDots() const noexcept { return dots; }

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    juce::String dots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingOverlay)
};

/** The rounded, framed box behind a group of the top bar: a fill, a black
    outline and under it a one-pixel lip. The owner sets the fields. Message
    thread. */
class WendleTopBox : public juce::Component
{
public:
    WendleTopBox();
    ~WendleTopBox() override;

    int cornerRadius = 3;
    juce::Colour fillColour { 0xFF1F2020 };
    juce::Colour outlineColour { 0xFF000000 };
    juce::Colour lipColour { 0xFF1F2122 };

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleTopBox)
};

/** The red count badge on the notifications button: the count in a red
    rounded box, nothing at all for a count of 0 or below. The owner sets the
    fields and repaints. Message thread. */
class WendleTopNotificationAmount : public juce::Component
{
public:
    WendleTopNotificationAmount();
    ~WendleTopNotificationAmount() override;

    int cornerRadius = 1;
    int count = 0;
    juce::Colour badgeColour { 0xFFE74F47 };
    juce::Colour outlineColour { 0xFF000000 }; // kept with the others; not drawn
    juce::Colour textColour { 0xFFF2F2F2 };

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleTopNotificationAmount)
};

} // namespace wendle
