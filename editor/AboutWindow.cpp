/*
 * Shows a centred card of credits whose logo strip counts clicks and plays jokes in a bubble, and
 * closes on clicks elsewhere. resized works out cardX and cardY, which painting and hit testing
 * rely on, so it has to run before them; show calls it and also zeroes the click counts. mouseDown
 * receives clicks on the window and, through a listener, on the bubble, and picks one of three
 * outcomes: count, dismiss the bubble, or close.
 */
#include "editor/AboutWindow.h"

#include "ui/Drawables.h"
#include "ui/WendleFonts.h"

#include "ProductInfo.h"

#include <BinaryData.h>

namespace
{
// One row of the card layout; y is measured from the card's top edge, and the member pointer lets
// a static table name labels of whichever window is being laid out.
struct CardLine
{
    juce::Label AboutWindow::*label;
    int y, height;
    float fontHeight;
    bool bold;
};
} // namespace

// Matched against the exact click count. The null entry fades the bubble in with the text it
// already holds; the others only replace the text.
const std::array<AboutWindow::LogoClickAction, 6> AboutWindow::logoClickActions { {
    { 4, nullptr },
    { 6, "Look behind you,\na Three-Headed Monkey!" },
    { 8, "Banana Hammock." },
    { 10, "What happens if you\nclick it 42 times?" },
    { 38, "The answer is..." },
    { 42, "42" },
} };

juce::String AboutWindow::versionText()
{
    return juce::String ("Version ") + ProductInfo::versionString + " (build " + ProductInfo::buildId + ")";
}

AboutWindow::AboutWindow()
{
    setAlwaysOnTop (true);

    productLabel.setText (ProductInfo::productName, juce::dontSendNotification);
    versionLabel.setText (versionText(), juce::dontSendNotification);
    codeHeading.setText ("DSP & Code", juce::dontSendNotification);
    codeCredit.setText ("Henrik Vallo", juce::dontSendNotification);
    designHeading.setText ("Design", juce::dontSendNotification);
    designCredit.setText ("Ines Marquardt", juce::dontSendNotification);
    qaHeading.setText ("QA", juce::dontSendNotification);
    qaCredit.setText ("Tomasz Oren", juce::dontSendNotification);
    noticeLabel.setText (juce::String::fromUTF8 ("\xc2\xa9 2021-2025 ") + ProductInfo::companyName,
                         juce::dontSendNotification);

    for (auto* label : { &productLabel, &versionLabel, &codeHeading, &codeCredit, &designHeading, &designCredit,
                         &qaHeading, &qaCredit, &noticeLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        // Clicks on the text fall through to the window, so they count as outside clicks in
        // mouseDown.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    // Added after the labels, so it lies in front of the product and version lines it overlaps,
    // and left hidden until the fourth logo click.
    addChildComponent (bubble);
}

AboutWindow::~AboutWindow()
{
    bubble.removeMouseListener (this);
}

juce::StringArray AboutWindow::getCardTexts() const
{
    juce::StringArray texts;

    for (const auto* label : { &productLabel, &versionLabel, &codeHeading, &codeCredit, &designHeading,
                               &designCredit, &qaHeading, &qaCredit, &noticeLabel })
        texts.add (label->getText());

    return texts;
}

bool AboutWindow::isOnLogo (juce::Point<int> p) const noexcept
{
    // Tests the whole strip across the card, not the drawn shape. It mirrors the rectangle the
    // logo is fitted to in resized, so the two must change together.
    return p.x >= cardX && p.x <= cardX + cardWidth && p.y >= cardY + 11 && p.y <= cardY + 59;
}

void AboutWindow::resized()
{
    cardX = (getWidth() - cardWidth) / 2;
    cardY = (getHeight() - cardHeight) / 2;

    const int x0 = cardX, y0 = cardY, w = cardWidth;

    if (logo != nullptr)
        removeChildComponent (logo.get());

    // Rebuilt at every layout so that it takes the current label text colour. Without a drawable
    // the card has no picture, but the strip still counts clicks.
    logo = wendle::inkedDrawable (BinaryData::morvanelogo_svg, BinaryData::morvanelogo_svgSize, findColour (juce::Label::textColourId));

    if (logo != nullptr)
    {
        addAndMakeVisible (*logo);
        logo->setTransformToFit (juce::Rectangle<int> (x0, y0 + 11, w, 48).toFloat(), juce::RectanglePlacement::centred);
    }

    // clang-format off
    static constexpr CardLine lines[] {
        { &AboutWindow::productLabel, 73, 20, 16.0f, true },
        { &AboutWindow::versionLabel, 93, 20, 12.0f, false },
        { &AboutWindow::codeHeading, 125, 22, 14.0f, true },
        { &AboutWindow::codeCredit, 141, 22, 14.0f, false },
        { &AboutWindow::designHeading, 170, 22, 14.0f, true },
        { &AboutWindow::designCredit, 186, 22, 14.0f, false },
        { &AboutWindow::qaHeading, 215, 22, 14.0f, true },
        { &AboutWindow::qaCredit, 231, 22, 14.0f, false },
        { &AboutWindow::noticeLabel, 267, 22, 14.0f, false },
    };
    // clang-format on

    for (const auto& line : lines)
    {
        auto& label = this->*line.label;
        // A heading at 125 and its credit at 141, both 22 high, overlap by 6 pixels; their centred
        // text still sits 16 apart.
        label.setBounds (x0, y0 + line.y, w, line.height);
        label.setFont (line.bold ? wendle::fonts::bold (line.fontHeight) : wendle::fonts::regular (line.fontHeight));
    }

    bubble.setBounds (x0 + 15, y0 + 78, w - 30, 38);
    // Every layout puts the greeting back, whatever text the clicks had reached.
    bubble.setText (bubbleGreeting);
    bubble.setFont (wendle::fonts::regular (14.0f));
    // JUCE ignores a listener that is already registered, so repeated layouts do not make one
    // click arrive twice.
    bubble.addMouseListener (this, false);
}

void AboutWindow::show()
{
    // Called even if the size is unchanged, to refresh the logo colour and the greeting.
    resized();
    animator.fadeIn (this, fadeMs);
    outsideClickLimit = 1;
    logoClicks = 0;
    outsideClicks = 0;
    bubble.fadeOut();
}

void AboutWindow::paint (juce::Graphics& g)
{
    // The inset of 1 leaves room for the outline, which reaches half a pixel beyond this
    // rectangle.
    const juce::Rectangle<float> card ((float) cardX + 1.0f, (float) cardY + 1.0f, (float) cardWidth - 2.0f,
                                       (float) cardHeight - 2.0f);
    g.setColour (juce::Colour (0xF2D2D2D2));
    g.fillRoundedRectangle (card, 7.0f);
    g.setColour (juce::Colour (0x73969696));
    g.drawRoundedRectangle (card, 7.0f, 1.0f);
}

void AboutWindow::mouseDown (const juce::MouseEvent& e)
{
    // The bubble's clicks come here too (the box listens to it): place them on the box.
    if (isOnLogo (e.getEventRelativeTo (this).getPosition()))
    {
        // Counted before the lookup, so the fourth click matches 4, the fifth matches nothing and
        // the sixth changes the text.
        ++logoClicks;

        for (const auto& action : logoClickActions)
        {
            if (action.clicks != logoClicks)
                continue;

            if (action.text == nullptr)
                bubble.fadeIn();
            else
                bubble.setText (action.text);
        }

        return;
    }

    // Checked after the logo and before the closing branch, so dismissing the bubble never adds to
    // outsideClicks.
    if (e.eventComponent == &bubble)
    {
        bubble.fadeOut();
        return;
    }

    // show sets the limit to 1, so the first outside click closes. The alpha test skips a window
    // that has already faded out.
    if (++outsideClicks >= outsideClickLimit && getAlpha() > 0.0f)
    {
        // The true argument makes JUCE fade a snapshot in the window's place, so the window itself
        // can be hidden at once below.
        if (isShowing())
            animator.animateComponent (this, getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);

        setVisible (false);
    }
}
