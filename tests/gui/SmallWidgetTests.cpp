// The label that can be a link, the invisible click target, the loading
// overlay and the two top-bar boxes.
#include "support/GuiHarness.h"
#include "ui/SmallWidgets.h"
#include "ui/WendleButton.h"
#include "ui/WendleLookAndFeel.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <tuple>

using namespace testsupport;

TEST (SmallWidgets, LabelsAndClickAreasAnswerClicksOnlyWithACallback)
{
    WendleLabel label ("", "ON");
    wendle::ClickArea area;
    label.setBounds (0, 0, 40, 16);
    area.setBounds (0, 0, 20, 20);

    int labelClicks = 0, areaClicks = 0;
    // No real pointer visits these components, so the enter event is delivered by hand.
    const auto enter = [] (juce::Component& c) { c.mouseEnter (mouseEvent (c, { 3.0f, 3.0f }, {})); };

    // Without callbacks: clicks do nothing, and the label keeps the normal cursor.
    enter (label);
    // No callback is set yet: a press with an empty onClick has to pass without effect.
    click (label, { 3.0f, 3.0f });
    click (area, { 3.0f, 3.0f });
    drag (area, { 3.0f, 3.0f }, { 15.0f, 15.0f });
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    // Unlike the label, the area shows the hand even while it has no callback.
    EXPECT_EQ (area.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    label.onClick = [&] { ++labelClicks; };
    area.onClick = [&] { ++areaClicks; };
    // The pointer enters again now that onClick is set; the label's cursor is checked only after
    // that.
    enter (label);
    enter (area);
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    click (label, { 3.0f, 3.0f });
    click (area, { 3.0f, 3.0f }, rightButton);
    drag (area, { 3.0f, 3.0f }, { 15.0f, 15.0f }); // one press, then drags that do nothing
    EXPECT_EQ (labelClicks, 1);
    // One from the right click, one from the press that begins the drag. The right button counts
    // like the left, and moving adds nothing.
    EXPECT_EQ (areaClicks, 2);

    // The area is invisible unless highlighted (which nothing in the product does).
    EXPECT_EQ (maximumAlpha (render (area)), 0);
    area.highlighted = true;
    const auto wash = render (area).getPixelAt (10, 10);
    // A fifth of full opacity: 0.2 * 255 = 51. The colour limits below are loose because a
    // premultiplied pixel this faint keeps few steps per channel.
    EXPECT_EQ (wash.getAlpha(), 51);
    EXPECT_TRUE (wash.getRed() > 100 && wash.getGreen() < 30 && wash.getBlue() > 100) << wash.toDisplayString (true);
}

TEST (SmallWidgets, LoadingOverlayCyclesItsDotsBehindTheWord)
{
    wendle::LoadingOverlay overlay;
    overlay.setBounds (0, 0, 1000, 630);
    EXPECT_TRUE (overlay.isAlwaysOnTop());
    EXPECT_EQ (juce::String (wendle::LoadingOverlay::loadingWord).length(), 7);

    // The dots begin 50 px right of the centre: ink there (inside the frame)
    // means dots.
    const juce::Rectangle<int> dotsArea (551, 290, 400, 50), wordArea (40, 290, 509, 50);
    // The wash covers the whole overlay, so ink has to be told from this grey and not from
    // transparency.
    const auto grey = juce::Colour (0xFFC9C9C9).withAlpha (0.55f);
    const auto hasInk = [&] (const juce::Image& image, juce::Rectangle<int> area) {
        return ! inkBounds (image.getClippedImage (area), grey, 40).isEmpty();
    };

    Sheet sheet;
    // One entry per tick. The cycle has four states, the empty one included, and the fifth tick
    // shows it starting over.
    const char* expected[] = { ".", "..", "...", "", "." };
    int previousDotsWidth = 0;

    for (int tick = 0; tick < 5; ++tick)
    {
        SCOPED_TRACE (tick);
        // Called directly, so the test depends neither on the timer's interval nor on a running
        // message loop.
        overlay.timerCallback();
        EXPECT_EQ (overlay.getDots(), expected[tick]);

        const auto image = render (overlay);
        EXPECT_TRUE (hasInk (image, wordArea));
        const int dotsWidth = inkBounds (image.getClippedImage (dotsArea), grey, 40).getWidth();
        // Works in both directions: the dots must widen on each tick but the fourth, where they
        // vanish and the width falls to 0. That 0 is also what lets the single dot of the fifth
        // tick count as growth.
        EXPECT_EQ (dotsWidth > previousDotsWidth, tick != 3) << "the dots grow, then start again";
        previousDotsWidth = dotsWidth;

        // The fifth tick repeats the first picture, so the sheet leaves it out.
        if (tick < 4)
            sheet.add (juce::String ("\"") + expected[tick] + "\"", render (overlay, 0.5f));
    }

    // A grey wash over whatever lies below, and the dashed frame 7 px in:
    // a dash from x 7 to 19, a gap from 19 to 31.
    const auto image = render (overlay);
    // The wash's opacity in 8 bits: 0.55 * 255 = 140.25, stored as 140.
    EXPECT_EQ (image.getPixelAt (500, 100).getAlpha(), 140);
    EXPECT_TRUE (isGrey (image.getPixelAt (500, 100)));
    EXPECT_LT (image.getPixelAt (12, 7).getBrightness(), 0.5f);
    // A gap shows the plain wash, the same as a pixel well away from the frame's top edge.
    EXPECT_EQ (image.getPixelAt (25, 7), image.getPixelAt (25, 100));
    // The right edge of the frame: 1000 - 7 - 1 = 992 is the last column inside the margin.
    EXPECT_LT (image.getPixelAt (992, 12).getBrightness(), 0.5f);

    sheet.newRow();

    // These pictures only go onto the sheet; no expectation looks at them.
    for (const float scale : { 0.5f, 1.0f, 2.0f })
    {
        // Declared before its children, so it is destroyed after them and they can still take
        // themselves out of it.
        juce::Component panel;
        panel.setBounds (0, 0, 300, 160);
        wendle::LoadingOverlay small;
        panel.addAndMakeVisible (small);
        small.setBounds (panel.getLocalBounds());
        // Two ticks, so that two dots are showing.
        small.timerCallback();
        small.timerCallback();
        juce::Image below (juce::Image::ARGB, 300, 160, true);
        below.clear (below.getBounds(), juce::Colour (0xFF3A3D40));
        juce::ImageComponent backdrop;
        backdrop.setImage (below);
        panel.addAndMakeVisible (backdrop);
        backdrop.setBounds (panel.getLocalBounds());
        // Added after the overlay, the backdrop has to go behind it, so that the half-transparent
        // wash has something to cover.
        backdrop.toBack();
        sheet.add ("over a dark panel " + juce::String (scale) + "x", render (panel, scale));
    }

    keepImage (sheet.render(), "overlay");
}

TEST (SmallWidgets, TopBoxHasAFillAnOutlineAndALipBelow)
{
    struct Look
    {
        const char* name;
        juce::Colour fill, outline, lip;
    };

    // The panel's defaults, and the top bar's own colours.
    const Look looks[] = { { "defaults", juce::Colour (0xFF1F2020), juce::Colour (0xFF000000), juce::Colour (0xFF1F2122) },
                           { "top bar", juce::Colour (0xFF232323), juce::Colour (0xFF0A0A0B), juce::Colour (0xB2333535) } };

    Sheet sheet;

    for (const auto& look : looks)
    {
        SCOPED_TRACE (look.name);
        wendle::WendleTopBox box;
        box.setBounds (0, 0, 92, 29);
        box.fillColour = look.fill;
        box.outlineColour = look.outline;
        box.lipColour = look.lip;
        EXPECT_EQ (box.cornerRadius, 3);

        const auto image = render (box);
        // The middle of the box, clear of outline and corners, where the fill must come through
        // exactly.
        EXPECT_EQ (image.getPixelAt (46, 14), look.fill);
        // The outline along the top and the bottom of the fill; the lip in
        // the last row, under the outline only, at half its strength.
        EXPECT_NEAR (image.getPixelAt (46, 0).getRed(), look.outline.getRed(), 12);
        EXPECT_NEAR (image.getPixelAt (46, 27).getRed(), look.outline.getRed(), 12);
        // Red alone proves nothing for a black outline, since an empty pixel also reads 0. The
        // alpha shows that something was drawn.
        EXPECT_GT (image.getPixelAt (46, 27).getAlpha(), 150);
        const auto lip = image.getPixelAt (46, 28);
        EXPECT_NEAR (lip.getRed(), look.lip.getRed(), 6);
        // Half of the lip's own alpha: 255 gives 127 for the defaults, and 0xB2, which is 178,
        // gives 89 for the top bar.
        EXPECT_NEAR (lip.getAlpha(), look.lip.getAlpha() / 2, 12);

        sheet.newRow();
    }

    // The top bar's right-hand group as the panel shows it: the frame in its
    // recess, the bell with its badge, the menu and the bypass buttons.
    const auto icon = [] (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); };
    juce::ImageComponent backdrop;
    // The bitmap has two pixels to each panel unit, so this crop is the panel's area at (850, 35),
    // 120 by 55, with every number doubled.
    backdrop.setImage (icon (BinaryData::bg_2_png, BinaryData::bg_2_pngSize).getClippedImage ({ 1700, 70, 240, 110 }),
                       juce::RectanglePlacement::stretchToFit);
    backdrop.setBounds (0, 0, 120, 55);
    // The panel position of the backdrop's top left corner. Taking it away turns panel coordinates
    // into the backdrop's own: the frame at (862, 46) lands at (12, 11).
    const juce::Point<int> origin (850, 35);

    wendle::WendleTopBox frame;
    frame.fillColour = looks[1].fill;
    frame.outlineColour = looks[1].outline;
    frame.lipColour = looks[1].lip;
    backdrop.addAndMakeVisible (frame);
    frame.setBounds (juce::Rectangle<int> (862, 46, 92, 29) - origin);

    wendle::WendleButton bell, menu, bypass;

    for (const auto& [button, off, offSize, on, onSize, x] :
         { std::tuple { &bell, BinaryData::notifications_off_2x_png, BinaryData::notifications_off_2x_pngSize,
                        BinaryData::notifications_on_2x_png, BinaryData::notifications_on_2x_pngSize, 867 },
           std::tuple { &menu, BinaryData::more_off_2x_png, BinaryData::more_off_2x_pngSize, BinaryData::more_on_2x_png,
                        BinaryData::more_on_2x_pngSize, 897 },
           std::tuple { &bypass, BinaryData::bypass_off_2x_png, BinaryData::bypass_off_2x_pngSize,
                        BinaryData::bypass_on_2x_png, BinaryData::bypass_on_2x_pngSize, 927 } })
    {
        backdrop.addAndMakeVisible (*button);
        // Placed in the backdrop's coordinates, so the bell from 867, 50 comes to 17, 15. No
        // listener is needed, as nothing is clicked here.
        button->setupWithListener (icon (off, offSize), icon (on, onSize), x - origin.x, 50 - origin.y, nullptr);
        button->setImageScale (2);
    }

    bypass.setToggleState (true, juce::dontSendNotification); // the effect runs

    wendle::WendleTopNotificationAmount badge;
    badge.count = 1;
    // Added after the bell, so it is drawn over the bell's corner.
    backdrop.addAndMakeVisible (badge);
    badge.setBounds (juce::Rectangle<int> (879, 47, 11, 16) - origin);

    for (const float scale : { 0.5f, 1.0f, 2.0f })
        sheet.add ("top bar, right " + juce::String (scale) + "x", render (backdrop, scale));

    keepImage (sheet.render(), "top-box");
}

TEST (SmallWidgets, BadgeDrawsTheCountAndNothingAtZeroOrBelow)
{
    wendle::WendleTopNotificationAmount badge;
    badge.setBounds (0, 0, 11, 16);
    // The two tests cannot both hold for one pixel: red needs low green and blue, light needs
    // almost no colour. Faint edge pixels fall out of both by their alpha.
    const auto red = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 110 && c.getBlue() < 110 && c.getAlpha() > 200; };
    const auto light = [] (juce::Colour c) { return c.getBrightness() > 0.85f && c.getSaturation() < 0.3f && c.getAlpha() > 200; };

    Sheet sheet;

    // Both sides of the limit: -1 and 0 must stay blank, 1 is the first count that shows.
    for (const int count : { -1, 0, 1, 7 })
    {
        SCOPED_TRACE (count);
        badge.count = count;
        const auto image = render (badge);

        if (count <= 0)
        {
            // Not even an empty red shape may remain when there is nothing to count.
            EXPECT_EQ (maximumAlpha (image), 0);
            continue;
        }

        // The badge's bounds hold 9 * 14 = 126 pixels, so about half of them must be clearly red,
        // with the number and the soft edge taking their share.
        EXPECT_GT (countPixels (image, red), 60);
        EXPECT_GT (countPixels (image, light), 4) << "the number";
        // One pixel stays free on each side of the 11 by 16 component, for 1 and 7 alike: the
        // shape does not follow the width of the digit.
        EXPECT_EQ (inkBounds (image), juce::Rectangle<int> (1, 1, 9, 14));

        for (const float scale : { 0.5f, 1.0f, 2.0f, 4.0f })
            sheet.add (juce::String (count) + " " + juce::String (scale) + "x", render (badge, scale));
    }

    keepImage (sheet.render(), "badge");
}
