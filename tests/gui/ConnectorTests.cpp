// The passive parts of the panel's signal-flow drawing.

#include "editor/Connectors.h"
#include "support/GuiHarness.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST (Connectors, SeparatorIsABarOrAnEngravedLineAndTakesNoClicks)
{
    Separator bar;
    bar.setBounds (0, 0, 3, 71);
    bool self = true, children = true;
    bar.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    const auto plain = render (bar);
    EXPECT_EQ (countPixels (plain, [] (juce::Colour c) { return c == juce::Colour (0xFF101010); }), 3 * 71);

    Separator line;
    line.setEngraved();
    line.setBounds (0, 0, 6, 84);
    const auto engraved = render (line);
    // two columns whatever the width: black, then the light edge; the rest stays clear
    EXPECT_EQ (engraved.getPixelAt (0, 40), juce::Colour (0xFF000000));
    EXPECT_EQ (engraved.getPixelAt (1, 40), juce::Colour (0xFF313135));
    EXPECT_EQ (maximumAlpha (engraved, { 2, 0, 4, 84 }), 0);
}

TEST (Connectors, ArrowPointsRightAlongItsMiddle)
{
    Arrow arrow;
    arrow.setBounds (0, 0, 43, 10);
    const auto image = render (arrow, 2.0f);
    const auto ink = inkBounds (image);
    ASSERT_FALSE (ink.isEmpty());
    // from x 1 to the head at w - 6, centred on h / 2 (pixels at scale 2)
    EXPECT_NEAR (ink.getX(), 2, 2);
    EXPECT_NEAR (ink.getRight(), 2 * (43 - 6), 3);
    EXPECT_NEAR (ink.getCentreY(), 10, 2);
    // the head is wider than the shaft
    const auto column = [&image] (int x) { return countPixels (image.getClippedImage ({ x, 0, 1, image.getHeight() }), [] (juce::Colour c) { return c.getAlpha() > 128; }); };
    EXPECT_GT (column (2 * (43 - 6) - 6), column (20));
}
