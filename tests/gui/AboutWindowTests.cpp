// The about box: its card, the logo's click counter with the speech bubble,
// how it closes, and how it draws at each scale. Clicks go through a real
// window, so hit testing and the box's listening to its bubble take part.
#include "editor/AboutWindow.h"
#include "gui/PanelStandIn.h"
#include "support/GuiHarness.h"

#include "ProductInfo.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
struct ShownBox
{
    ShownBox()
    {
        panel.addOverlay (box);
        desktop = std::make_unique<DesktopWindow> (panel);
        show();
    }

    void show()
    {
        box.show();
        // Past the 35 ms fade-in: a click before it shows anything is not meant.
        EXPECT_TRUE (pumpUntil ([this] { return box.getAlpha() >= 1.0f; }));
    }

    void clickLogo (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            desktop->click (logo);
    }

    auto& bubble() { return box.getBubble(); }

    PanelStandIn panel;
    AboutWindow box;
    std::unique_ptr<DesktopWindow> desktop;
    const juce::Point<float> logo { 500.0f, 200.0f };
};
} // namespace

TEST (AboutWindow, CardInTheMiddleOfThePanelWithTheProductsTexts)
{
    ShownBox shown;
    EXPECT_EQ (shown.box.getBounds(), shown.panel.getLocalBounds());
    EXPECT_EQ (shown.box.getCardBounds(), juce::Rectangle<int> (380, 165, 240, 300));

    const auto texts = shown.box.getCardTexts();
    ASSERT_EQ (texts.size(), 9);
    EXPECT_EQ (texts[0], ProductInfo::productName);
    EXPECT_EQ (texts[1], juce::String ("Version ") + ProductInfo::versionString + " (build " + ProductInfo::buildId + ")");
    EXPECT_EQ (juce::String (ProductInfo::buildId).length(), 4);
    EXPECT_EQ (texts[2], "DSP & Code");
    EXPECT_EQ (texts[4], "Design");
    EXPECT_EQ (texts[6], "QA");
    EXPECT_TRUE (texts[8].contains (ProductInfo::companyName));

    // Only the card is drawn: the panel stays visible around it.
    const auto image = render (shown.box);
    EXPECT_EQ (maximumAlpha (image, { 0, 0, 370, 630 }), 0);
    EXPECT_EQ (maximumAlpha (image, { 630, 0, 370, 630 }), 0);
    EXPECT_EQ (inkBounds (image), shown.box.getCardBounds());
    // The logo in the labels' ink, inside its band.
    const auto logoBand = image.getClippedImage ({ 380, 176, 240, 48 });
    EXPECT_GT (countPixels (logoBand, [] (juce::Colour c) { return c == juce::Colour (0xFF202020); }), 200);
}

TEST (AboutWindow, LogoClicksBringUpTheBubbleAndChangeWhatItSays)
{
    struct Step
    {
        int clicks; // in all since the box was shown
        bool bubbleShown;
        const char* text;
    };

    // clang-format off
    const Step steps[] {
        { 3, false, AboutWindow::bubbleGreeting },
        { 4, true, AboutWindow::bubbleGreeting },
        { 5, true, AboutWindow::bubbleGreeting },
        { 6, true, "Look behind you,\na Three-Headed Monkey!" },
        { 8, true, "Banana Hammock." },
        { 10, true, "What happens if you\nclick it 42 times?" },
        { 37, true, "What happens if you\nclick it 42 times?" },
        { 38, true, "The answer is..." },
        { 42, true, "42" },
        { 43, true, "42" },
    };
    // clang-format on

    ShownBox shown;
    int clicked = 0;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.clicks);
        shown.clickLogo (step.clicks - clicked);
        clicked = step.clicks;

        EXPECT_EQ (shown.box.getLogoClicks(), step.clicks);
        EXPECT_EQ (shown.bubble().isVisible(), step.bubbleShown);
        EXPECT_EQ (shown.bubble().getText(), step.text);
        EXPECT_TRUE (shown.box.isVisible()) << "logo clicks never close the box";
    }

    EXPECT_EQ (shown.bubble().getBounds(), juce::Rectangle<int> (395, 243, 210, 38));
}

TEST (AboutWindow, LogoBandIsTheCardsWidthFrom11To59PxBelowItsTop)
{
    struct Case
    {
        juce::Point<float> at;
        bool onLogo;
    };

    for (const auto& c : { Case { { 400, 176 }, true }, Case { { 400, 175 }, false }, Case { { 400, 224 }, true },
                           Case { { 400, 225 }, false }, Case { { 380, 200 }, true }, Case { { 620, 200 }, true },
                           Case { { 379, 200 }, false }, Case { { 621, 200 }, false }, Case { { 100, 50 }, false } })
    {
        SCOPED_TRACE (c.at.toString());
        ShownBox shown;
        EXPECT_EQ (shown.box.isOnLogo (c.at.toInt()), c.onLogo);

        shown.desktop->click (c.at);
        EXPECT_EQ (shown.box.getLogoClicks(), c.onLogo ? 1 : 0);
        EXPECT_EQ (shown.box.isVisible(), c.onLogo) << "any other click closes the box";
    }
}

TEST (AboutWindow, BubbleClickHidesTheBubbleOnlyAndShowStartsAfresh)
{
    ShownBox shown;
    shown.clickLogo (6);
    ASSERT_TRUE (shown.bubble().isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return shown.bubble().getAlpha() >= 1.0f; }));

    int changes = 0;
    struct Counter : juce::ChangeListener
    {
        explicit Counter (int& n) : count (n) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int& count;
    } counter (changes);
    shown.bubble().addChangeListener (&counter);

    // The bubble covers the name and the version: a click on it is no logo
    // click and no outside click.
    shown.desktop->click (shown.bubble().getBounds().getCentre().toFloat());
    EXPECT_FALSE (shown.bubble().isVisible());
    EXPECT_TRUE (shown.box.isVisible());
    EXPECT_EQ (shown.box.getLogoClicks(), 6);
    EXPECT_TRUE (pumpUntil ([&] { return changes > 0; }));

    // Where the bubble was is now the card: that click closes the box.
    shown.desktop->click (shown.bubble().getBounds().getCentre().toFloat());
    EXPECT_FALSE (shown.box.isVisible());

    // Opened again: the count starts at 0 and the bubble from its greeting.
    shown.clickLogo(); // the box is closed: nothing counts
    shown.show();
    EXPECT_EQ (shown.box.getLogoClicks(), 0);
    EXPECT_EQ (shown.bubble().getText(), AboutWindow::bubbleGreeting);
    shown.clickLogo (3);
    EXPECT_FALSE (shown.bubble().isVisible());
    shown.clickLogo();
    EXPECT_TRUE (shown.bubble().isVisible());
    EXPECT_EQ (shown.bubble().getText(), AboutWindow::bubbleGreeting);

    // Shown while the bubble is up: the bubble goes, the quips start over.
    shown.clickLogo (2);
    ASSERT_EQ (shown.bubble().getText(), "Look behind you,\na Three-Headed Monkey!");
    shown.show();
    EXPECT_FALSE (shown.bubble().isVisible());
    EXPECT_EQ (shown.bubble().getText(), AboutWindow::bubbleGreeting);

    shown.bubble().removeChangeListener (&counter);
}

TEST (AboutWindow, ClickInTheFirstMomentOfTheFadeInKeepsItOpen)
{
    ShownBox shown;
    shown.desktop->click ({ 100.0f, 100.0f });
    ASSERT_FALSE (shown.box.isVisible());

    shown.box.show();
    ASSERT_EQ (shown.box.getAlpha(), 0.0f);
    shown.desktop->click ({ 100.0f, 100.0f });
    EXPECT_TRUE (shown.box.isVisible());
}

TEST (AboutWindow, TheBubbleDrawsOverTheCardAtEachScaleAndLeavesOnlyTheCardOnceFaded)
{
    ShownBox shown;
    const float scales[] { 0.5f, 1.0f, 2.0f };
    std::vector<juce::Image> cardOnly;
    for (const auto scale : scales)
        cardOnly.push_back (render (shown.box, scale));

    shown.clickLogo (4);
    ASSERT_TRUE (pumpUntil ([&] { return shown.bubble().getAlpha() >= 1.0f; }));
    const auto bubbleArea = shown.box.getLocalArea (&shown.bubble(), shown.bubble().getLocalBounds());
    const auto card = shown.box.getCardBounds();
    const auto scaled = [] (juce::Rectangle<int> r, float scale) { return (r.toFloat() * scale).getSmallestIntegerContainer(); };

    // At every scale the bubble changes its own area of the picture and
    // nothing else.
    for (size_t i = 0; i < std::size (scales); ++i)
    {
        const auto scale = scales[i];
        keepImage (render (shown.panel, scale), "bubble-" + juce::String (scale) + "x");
        const auto withBubble = render (shown.box, scale);
        const auto inBubble = differingPixels (cardOnly[i], withBubble, scaled (bubbleArea, scale));
        EXPECT_GT (inBubble, bubbleArea.getWidth() * bubbleArea.getHeight() * scale * scale / 10) << scale << "x";
        EXPECT_EQ (differingPixels (cardOnly[i], withBubble, withBubble.getBounds()), inBubble) << scale << "x";
    }

    // The quip is another text in the same bubble.
    const auto close = card.getUnion (bubbleArea).expanded (20) * 2;
    const auto firstText = render (shown.box, 2.0f);
    keepImage (render (shown.panel, 2.0f).getClippedImage (close), "bubble-2x-close");
    shown.clickLogo (2);
    const auto quip = render (shown.box, 2.0f);
    keepImage (render (shown.panel, 2.0f).getClippedImage (close), "quip-2x-close");
    const auto changed = differingPixels (firstText, quip, bubbleArea * 2);
    EXPECT_GT (changed, 100);
    EXPECT_EQ (differingPixels (firstText, quip, quip.getBounds()), changed);

    // A click on the bubble fades it; then the box is the card alone again.
    shown.desktop->click (shown.bubble().getBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpUntil ([&] { return shown.bubble().getAlpha() == 0.0f; }, 3000)) << "the bubble's fade has ended";
    keepImage (render (shown.panel, 1.0f), "card-1x");
    const auto faded = render (shown.box, 2.0f);
    keepImage (faded.getClippedImage (close), "card-2x-close");
    EXPECT_EQ (differingPixels (cardOnly.back(), faded, faded.getBounds()), 0);
}
