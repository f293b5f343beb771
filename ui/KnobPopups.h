#pragma once

#include "ui/WendleKnob.h"

/** The knob's three value displays, made on demand and placed in the knob's
    popup host. Each keeps a plain reference to its knob, which owns it, and
    draws in the knob's look-and-feel. Message thread only. */
namespace wendle
{

/** Display style 1: a speech bubble beside the knob with the value text. It
    deletes itself (and the knob forgets it) when its timer fires, 500 ms
    after the mouse left, a drag ended or a wheel moved. */
class WendleKnob::PopupDisplayComponent : public juce::BubbleComponent,
                                          private juce::Timer
{
public:
    PopupDisplayComponent (WendleKnob& owner, float alpha);
    ~PopupDisplayComponent() override;

    /** Points the bubble at the knob from popupDistance, with popupArrowLength. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    using juce::Timer::isTimerRunning;
    using juce::Timer::startTimer;

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;

private:
    void timerCallback() override;

    WendleKnob& owner;
    juce::Font font;
    juce::String text;
    float alpha;
};

/** Display style 2: a rounded bubble under the knob that fades in over
    300 ms and out through a snapshot over 300 ms. */
class WendleKnob::WendleBubbleKnob : public juce::Component,
                                     private juce::Timer
{
public:
    WendleBubbleKnob (WendleKnob& owner, float alpha);
    ~WendleBubbleKnob() override;

    /** Ends any fade at its final state, takes the text and sizes the bubble
        to it, centred under the knob (plus the knob's popup offset). */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    /** Fades in from fully transparent only; stops the close timer in any case. */
    void fadeIn();
    /** Fades out now (the close timer's work). */
    void close();

    /** The close timer. */
    using juce::Timer::isTimerRunning;
    using juce::Timer::startTimer;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { close(); }

    juce::ComponentAnimator animator;
    WendleKnob& owner;
    juce::Font font;
    juce::String text;
    float alpha;
};

/** Typed entry: a rounded bubble under the knob (at least 50 px wide) holding
    a text editor. Return applies the text to the parameter inside a change
    gesture and keeps the bubble open with the new value's text selected;
    Escape closes it after 250 ms and focus lost after 500 ms, neither
    applying anything. */
class WendleKnob::WendleBubbleEditValueKnob : public juce::Component,
                                              private juce::Timer,
                                              private juce::TextEditor::Listener
{
public:
    WendleBubbleEditValueKnob (WendleKnob& owner, float alpha);
    ~WendleBubbleEditValueKnob() override;

    void setText (const juce::String& newText);
    void fadeIn();
    /** Selects all of the text and gives the editor keyboard focus. */
    void grabFocus();
    void close();

    juce::TextEditor& getEditor() noexcept { return editor; }

    /** The close timer. */
    using juce::Timer::isTimerRunning;
    using juce::Timer::startTimer;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The editor's keys and focus (public for tests that press them).
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

private:
    void timerCallback() override;

    WendleKnob& owner;
    juce::TextEditor editor;
    float alpha;
    juce::ComponentAnimator animator;
};

} // namespace wendle
