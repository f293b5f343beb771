#pragma once

#include "ui/WendleBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The about box: a card in the middle of the panel with the maker's logo,
    the product's name, version and build, the credits and the notice. It
    covers the whole panel while shown (the panel adds it as a hidden child
    stretched over itself), and the first click anywhere but on the logo or
    its speech bubble fades it out.

    Clicks on the logo are counted: the fourth brings up a speech bubble, and
    a few later counts change what it says. show() starts the count again.
    Message thread.
*/
class AboutWindow : public juce::Component
{
public:
    AboutWindow();
    ~AboutWindow() override;

    /** Lays the card out afresh, fades the box in and starts every count at 0. */
    void show();

    /** True on the logo's band: the card's full width, from 11 to 59 px below
        its top, edges included (box coordinates). */
    bool isOnLogo (juce::Point<int> position) const noexcept;

    juce::Rectangle<int> getCardBounds() const noexcept { return { cardX, cardY, cardWidth, cardHeight }; }
    int getLogoClicks() const noexcept { return logoClicks; }
    wendle::WendleBubble& getBubble() noexcept { return bubble; }

    /** The card's texts from top to bottom, as shown. */
    juce::StringArray getCardTexts() const;

    /** "Version 2.2.0 (build ....)" from the product's identity. */
    static juce::String versionText();

    /** What a number of logo clicks does: bring the bubble up (text null), or
        give it a new text. Other counts do nothing. */
    struct LogoClickAction
    {
        int clicks;
        const char* text;
    };
    static const std::array<LogoClickAction, 6> logoClickActions;

    static constexpr const char* bubbleGreeting = "You are uncommonly curious!";
    static constexpr int fadeMs = 35;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<juce::Drawable> logo;
    juce::Label productLabel, versionLabel;
    juce::Label codeHeading, designHeading, qaHeading;
    juce::Label codeCredit, designCredit, qaCredit;
    juce::Label noticeLabel;
    wendle::WendleBubble bubble;
    juce::ComponentAnimator animator;

    int cardWidth = 240, cardHeight = 300;
    int cardX = 1, cardY = 1;
    int outsideClicks = 0;
    int outsideClickLimit = 1;
    int logoClicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
