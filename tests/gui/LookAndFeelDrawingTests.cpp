// The look-and-feel's own drawings: a few pixel probes, and every drawing at
// twice the scale the same as at 1x, only finer (the sheet of them kept under
// TARSEL2_SCREENSHOT_DIR).
#include "support/GuiHarness.h"
#include "ui/WendleLookAndFeel.h"

#include <gtest/gtest.h>

using wendle::WendleLookAndFeel;
using namespace testsupport;

namespace
{
// Paints menus, tooltips, corner resizers, buttons, labels and a combo box through one
// WendleLookAndFeel into images that the tests then measure. The draw helpers and the two boards
// do the painting. The first test checks single pixels, ink bounds and opacity at 1x. The second
// builds the same list of drawings at scales 1 and 2, compares them cell by cell and lays them out
// on sheets. The look-and-feel is passed by reference, so it has to outlive the boards, which let
// go of it in their destructors.
const juce::Colour editorBackground { 0xFF2C2C2D };
// About the grey of the panel's light bands.
const juce::Colour lightBand { 0xFFC4C8CB };

struct MenuEntry
{
    enum Kind
    {
        item,
        separator,
        header
    };

    // The entries are filled in by position, so the order of these fields matters: text, kind,
    // ticked, highlighted, enabled, subMenu, icon, shortcut. A new field belongs at the end, or
    // the lists in sampleMenu would set the wrong flags.
    juce::String text;
    Kind kind = item;
    bool ticked = false, highlighted = false, enabled = true, subMenu = false, icon = false;
    juce::String shortcut {};
};

// An eight-pointed star centred on (8, 8) with outer radius 8, so it fills a 16 px square. The
// caller owns it and has to keep it alive while items are drawn, because they get only a raw
// pointer.
std::unique_ptr<juce::Drawable> makeIcon()
{
    auto icon = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addStar ({ 8.0f, 8.0f }, 8, 4.0f, 8.0f);
    icon->setPath (p);
    icon->setFill (juce::Colour (0xFF202020));
    return icon;
}

// A menu drawn as JUCE's menu window lays it out: the panel, then every item
// at its ideal height inside the border.
juce::Image drawMenu (WendleLookAndFeel& laf, const std::vector<MenuEntry>& entries, float scale,
                      std::vector<juce::Rectangle<int>>* itemAreas = nullptr)
{
    const int border = laf.getPopupMenuBorderSize();
    // 180 is the least width; a wider entry widens the whole menu, since all items share one
    // width.
    int width = 180;
    std::vector<int> heights;

    for (const auto& e : entries)
    {
        // The shortcut is measured as part of the text, after three spaces, so that the menu
        // becomes wide enough for both. The -1 sets no standard item height.
        int w = 0, h = 0;
        laf.getIdealPopupMenuItemSize (e.text + (e.shortcut.isNotEmpty() ? "   " + e.shortcut : juce::String()),
                                       e.kind == MenuEntry::separator, -1, w, h);

        if (e.kind == MenuEntry::header)
        {
            // A header gets half as much height again and a quarter more width, in whole numbers:
            // 21 by 100 px becomes 31 by 125.
            h += h / 2;
            w += w / 4;
        }

        width = juce::jmax (width, w);
        heights.push_back (h);
    }

    // The heights are summed before anything is drawn, because the image size has to be known when
    // draw is called.
    int total = 0;
    for (auto h : heights)
        total += h;

    const auto icon = makeIcon();

    return draw (
        width + 2 * border, total + 2 * border, [&] (juce::Graphics& g) {
            // The panel covers the border too and comes first, so the items land on top of it.
            laf.drawPopupMenuBackground (g, width + 2 * border, total + 2 * border);
            int y = border;

            for (size_t i = 0; i < entries.size(); ++i)
            {
                const auto& e = entries[i];
                const juce::Rectangle<int> area (0, 0, width, heights[i]);

                // Areas are appended, not replaced, so the caller should pass an empty vector.
                // They include the border but not the scale, and match the image's pixels only at
                // scale 1.
                if (itemAreas != nullptr)
                    itemAreas->push_back (area.translated (border, y));

                // setOrigin is relative to the current origin and clips only ever shrink, so each
                // item needs its own saved state. Without it the second item would be shifted by
                // the first one's offset as well and clipped to nothing. The origin moves before
                // the clip is set because the area starts at (0, 0) in the item's own coordinates.
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (border, y);
                g.reduceClipRegion (area);

                if (e.kind == MenuEntry::header)
                    laf.drawPopupMenuSectionHeader (g, area, e.text);
                else
                    laf.drawPopupMenuItem (g, area, e.kind == MenuEntry::separator, e.enabled, e.highlighted, e.ticked, e.subMenu,
                                           e.text, e.shortcut, e.icon ? icon.get() : nullptr, nullptr);

                y += heights[i];
            }
        },
        scale);
}

// The pixel probes pick entries by index: 2 is the highlighted one, 3 the disabled one and 5 the
// one with a sub-menu. Add new entries at the end, or adjust those indices.
std::vector<MenuEntry> sampleMenu()
{
    return {
        { "Clear Buffer", MenuEntry::header },
        { "Off", MenuEntry::item, true },
        { "Host Playback", MenuEntry::item, false, true },
        { "Host Reset", MenuEntry::item, false, false, false },
        { "", MenuEntry::separator },
        { "Oversample", MenuEntry::item, false, false, true, true },
        { "Copy Settings", MenuEntry::item, false, false, true, false, false, "Ctrl+C" },
        { "Audio Options", MenuEntry::item, false, false, true, true, true },
        { "Ticked and disabled", MenuEntry::item, true, false, false },
    };
}

struct Tip
{
    juce::Point<int> mouse;
    juce::String text;
};

// The image is only as large as the area and is not shifted by its position, so the area has to
// start at (0, 0) for tips and mouse marks to land inside it.
juce::Image drawTooltips (WendleLookAndFeel& laf, const std::vector<Tip>& tips, juce::Rectangle<int> area, float scale)
{
    return draw (
        area.getWidth(), area.getHeight(), [&] (juce::Graphics& g) {
            g.fillAll (editorBackground);

            for (const auto& tip : tips)
            {
                const auto bounds = laf.getTooltipBounds (tip.text, tip.mouse, area);
                {
                    // The inner block ends the tip's own origin and clip before the cross is
                    // drawn, so the cross uses the area's coordinates and can lie outside the tip.
                    // For a mouse at (40, 30) its lines run from x 35 to 45 and from y 25 to 35.
                    juce::Graphics::ScopedSaveState state (g);
                    g.setOrigin (bounds.getPosition());
                    g.reduceClipRegion (0, 0, bounds.getWidth(), bounds.getHeight());
                    laf.drawTooltip (g, tip.text, bounds.getWidth(), bounds.getHeight());
                }

                g.setColour (juce::Colour (0xFFF09B1A));
                g.drawLine ((float) tip.mouse.x - 5.0f, (float) tip.mouse.y, (float) tip.mouse.x + 5.0f, (float) tip.mouse.y);
                g.drawLine ((float) tip.mouse.x, (float) tip.mouse.y - 5.0f, (float) tip.mouse.x, (float) tip.mouse.y + 5.0f);
            }
        },
        scale);
}

juce::Image drawCorner (WendleLookAndFeel& laf, int size, bool over, float scale)
{
    return draw (
        size, size, [&] (juce::Graphics& g) {
            g.fillAll (editorBackground);
            laf.drawCornerResizer (g, size, size, over, false);
        },
        scale);
}

// Without a filled background the image keeps the resizer's own opacity, which the test measures;
// on the opaque fill of drawCorner every pixel would read 255.
juce::Image drawCornerAlone (WendleLookAndFeel& laf, int size, bool over)
{
    return draw (size, size, [&] (juce::Graphics& g) { laf.drawCornerResizer (g, size, size, over, false); });
}

// Buttons in their states, as components drawn through the look-and-feel.
struct ButtonBoard : juce::Component
{
    explicit ButtonBoard (WendleLookAndFeel& laf)
    {
        // Set on the board alone: child components without a look-and-feel of their own take their
        // parent's.
        setLookAndFeel (&laf);

        const char* texts[] = { "Normal", "Highlighted", "Down", "Disabled" };
        for (int i = 0; i < 4; ++i)
        {
            // The buttons are 100 px wide at x 10, 120, 230 and 340, which leaves 10 px between
            // them and at the right edge of the 450 px board.
            auto& b = add (texts[i], 10 + i * 110, 12);
            // The states are forced, as no mouse is involved. This has to follow add(), because a
            // JUCE button works out its state afresh when its visibility changes.
            if (i == 1) b.setState (juce::Button::buttonOver);
            if (i == 2) b.setState (juce::Button::buttonDown);
            if (i == 3) b.setEnabled (false);
        }

        // These three touch, at x 10, 110 and 210 with a width of 100, and each names only the
        // sides where it has a neighbour.
        add ("Echo", 10, 50).setConnectedEdges (juce::Button::ConnectedOnRight);
        add ("PreAmp", 110, 50).setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        add ("Both", 210, 50).setConnectedEdges (juce::Button::ConnectedOnLeft);
        auto& on = add ("Toggled on", 340, 50);
        on.setClickingTogglesState (true);
        on.setToggleState (true, juce::dontSendNotification);

        const char* toggles[] = { "Tick off", "Tick on", "Disabled on" };
        for (int i = 0; i < 3; ++i)
        {
            auto& t = *toggleButtons.add (new juce::ToggleButton (toggles[i]));
            addAndMakeVisible (t);
            t.setBounds (10 + i * 140, 88, 130, 24);
            // The two conditions overlap on purpose of the captions: 0 is off and enabled, 1 on
            // and enabled, 2 on and disabled.
            t.setToggleState (i > 0, juce::dontSendNotification);
            t.setEnabled (i < 2);
        }

        setSize (450, 124);
    }

    // JUCE expects that no component still refers to a look-and-feel when that is destroyed.
    ~ButtonBoard() override { setLookAndFeel (nullptr); }

    // The array owns the button and stores a pointer to it, so the returned reference stays valid
    // when more buttons are added.
    juce::TextButton& add (const char* text, int x, int y)
    {
        auto& b = *textButtons.add (new juce::TextButton (text));
        addAndMakeVisible (b);
        b.setBounds (x, y, 100, 26);
        return b;
    }

    void paint (juce::Graphics& g) override { g.fillAll (lightBand); }

    juce::OwnedArray<juce::TextButton> textButtons;
    juce::OwnedArray<juce::ToggleButton> toggleButtons;
};

// The product-name label and a combo box on the editor's two band colours.
struct LabelBoard : juce::Component
{
    explicit LabelBoard (WendleLookAndFeel& laf)
    {
        setLookAndFeel (&laf);
        name.setName ("pluginName");
        name.setText ("TARSEL 2", juce::dontSendNotification);
        name.setColour (juce::Label::textColourId, juce::Colour (0xFF171818));
        addAndMakeVisible (name);
        name.setBounds (10, 8, 150, 46);

        plain.setFont (juce::Font (14.0f, juce::Font::bold));
        plain.setText ("ECHO VOLUME", juce::dontSendNotification);
        plain.setJustificationType (juce::Justification::centred);
        plain.setColour (juce::Label::textColourId, juce::Colour (0xFFACB4B8));
        addAndMakeVisible (plain);
        plain.setBounds (180, 72, 120, 20);

        box.setName ("Type");
        // Item IDs count up from 1, since 0 means no selection in a combo box; ID 2 below is
        // therefore "NEW".
        box.addItemList ({ "RT", "NEW", "OLD" }, 1);
        box.setSelectedId (2, juce::dontSendNotification);
        addAndMakeVisible (box);
        box.setBounds (20, 70, 120, 25);

        setSize (320, 104);
    }

    ~LabelBoard() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        // removeFromTop cuts the strip off r and returns it, so r is afterwards the lower 44 of
        // the 104 px. The product name sits in the upper band, the other label and the box in the
        // lower one.
        auto r = getLocalBounds();
        g.setColour (lightBand);
        g.fillRect (r.removeFromTop (60));
        g.setColour (editorBackground);
        g.fillRect (r);
    }

    juce::Label name, plain;
    juce::ComboBox box;
};
} // namespace

TEST (WendleLookAndFeel, DrawingsPutTheirInkWhereTheRulesSay)
{
    WendleLookAndFeel laf;

    // Buttons: nothing at all when 1 px wide or high; a corner is square where
    // a neighbour joins.
    {
        juce::TextButton button;
        const auto background = juce::Colour (0xFFD2D2D2);

        // Both directions are tried, so a check of only the width or only the height would not
        // pass.
        for (auto size : { juce::Point<int> (1, 20), juce::Point<int> (20, 1) })
        {
            button.setSize (size.x, size.y);
            const auto image = draw (size.x, size.y, [&] (juce::Graphics& g) { laf.drawButtonBackground (g, button, background, false, false); });
            EXPECT_EQ (maximumAlpha (image), 0) << size.toString();
        }

        button.setSize (40, 20);
        for (int flags : { 0, (int) juce::Button::ConnectedOnLeft })
        {
            button.setConnectedEdges (flags);
            const auto image = draw (40, 20, [&] (juce::Graphics& g) { laf.drawButtonBackground (g, button, background, false, false); });
            // A rounded corner leaves its outermost pixel mostly uncovered, a square one fills it.
            // The limits 100 and 200 leave room for anti-aliasing. Column 39 is the last of the
            // 40.
            const int topLeft = image.getPixelAt (0, 0).getAlpha(), topRight = image.getPixelAt (39, 0).getAlpha();
            EXPECT_LT (topRight, 100) << "round: no neighbour on the right";
            if (flags == 0)
                EXPECT_LT (topLeft, 100);
            else
                EXPECT_GT (topLeft, 200) << "square where the left neighbour joins";
        }
    }

    // A disabled toggle fades its text to half, not its tick box.
    for (bool enabled : { true, false })
    {
        juce::ToggleButton toggle ("Tarsel Tarsel");
        toggle.setLookAndFeel (&laf);
        toggle.setBounds (0, 0, 160, 24);
        toggle.setToggleState (true, juce::dontSendNotification);
        toggle.setEnabled (enabled);
        const auto image = render (toggle);
        toggle.setLookAndFeel (nullptr);

        // 14 * 1.1 is 15.4, cut to 15. The text is looked for from x 20 on, so the 5 px between
        // keep the tick box, which stays opaque, out of the text's reading.
        const int tickWidth = (int) (14.0f * 1.1f);
        EXPECT_GE (maximumAlpha (image, { 0, 0, tickWidth, 24 }), 250) << "tick box, enabled " << enabled;
        const int text = maximumAlpha (image, { tickWidth + 5, 0, 160, 24 });
        if (enabled)
            EXPECT_GE (text, 230);
        else
            EXPECT_NEAR (text, 128, 8);
    }

    // The corner resizer: light grey at 30 % until the mouse is over it.
    for (bool over : { false, true })
    {
        const auto image = drawCornerAlone (laf, 18, over);
        // 30 % of 255 is 76.5, which is stored as 76.
        EXPECT_EQ (maximumAlpha (image), over ? 255 : 76) << "over " << over;
        const auto ink = inkBounds (image, juce::Colours::transparentBlack, 8);
        // 18 px less 2 px on each side leaves 14.
        EXPECT_EQ (ink, juce::Rectangle<int> (2, 2, 14, 14)) << "the drawing stretched into the inset square";
        // Asks for more than 40 exact matches instead of all pixels: images hold premultiplied
        // colours, so a faint edge pixel can read back as a slightly different grey.
        const int grey = countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() == 0xD3 && isGrey (c, 0); });
        EXPECT_GT (grey, 40);
    }

    // Menu items.
    {
        std::vector<juce::Rectangle<int>> areas;
        const auto entries = sampleMenu();
        const auto menu = drawMenu (laf, entries, 1.0f, &areas);
        const auto itemImage = [&] (size_t i) { return menu.getClippedImage (areas[i]); };
        // An item by itself, without the panel under it.
        const auto alone = [&] (size_t i) {
            // In the whole menu the panel lies beneath and makes the pixels opaque, so an item's
            // own opacity can only be read from a drawing of it alone.
            const auto& e = entries[i];
            const auto area = areas[i].withZeroOrigin();
            return draw (area.getWidth(), area.getHeight(), [&] (juce::Graphics& g) {
                laf.drawPopupMenuItem (g, area, false, e.enabled, e.highlighted, e.ticked, e.subMenu,
                                       e.text, e.shortcut, nullptr, nullptr);
            });
        };

        // The panel: light grey, rounded, outlined.
        const auto middle = menu.getPixelAt (menu.getWidth() / 2, menu.getHeight() - 4);
        EXPECT_EQ (middle, juce::Colour (0xFFD2D2D2));
        EXPECT_LT (menu.getPixelAt (0, 0).getAlpha(), 200);

        // Highlighted: the fill darkened by 0.06 (210 / 1.06, truncated: 198).
        const auto highlighted = itemImage (2);
        // 12 px from the right edge at half height is clear of the short item text, so this reads
        // the plain fill.
        EXPECT_EQ (highlighted.getPixelAt (highlighted.getWidth() - 12, highlighted.getHeight() / 2), juce::Colour (0xFFC6C6C6));

        // Ticked: one small dot inside the left square, nothing else when the text is empty.
        {
            auto tickedEmpty = draw (200, 21, [&] (juce::Graphics& g) { laf.drawPopupMenuItem (g, { 0, 0, 200, 21 }, false, true, false, true, false, {}, {}, nullptr, nullptr); });
            const auto dot = inkBounds (tickedEmpty, juce::Colours::transparentBlack, 40);
            EXPECT_GE (dot.getWidth(), 5);
            EXPECT_LE (dot.getWidth(), 7);
            EXPECT_LE (dot.getRight(), 21) << dot.toString();
        }

        // Disabled: drawn at 30 %.
        EXPECT_LE (maximumAlpha (alone (3)), 80);
        EXPECT_GT (maximumAlpha (alone (3)), 40);

        // Separator: one faint row, 5 px in from both sides.
        const auto separator = draw (200, 10, [&] (juce::Graphics& g) { laf.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr); });
        const auto line = inkBounds (separator, juce::Colours::transparentBlack, 0);
        EXPECT_EQ (line.getHeight(), 1);
        EXPECT_EQ (line.getX(), 5);
        EXPECT_EQ (line.getWidth(), 190);
        EXPECT_EQ (maximumAlpha (separator), 76);

        // Sub-menu arrow: at the right end, where text never reaches.
        const auto subMenu = alone (5);
        // Trimming all but the last 20 px from the left leaves only the strip that holds the
        // arrow.
        EXPECT_GT (maximumAlpha (subMenu, subMenu.getBounds().withTrimmedLeft (subMenu.getWidth() - 20)), 200);

        // Shortcut text: three quarters of the item's height, at the right.
        const auto asItem = draw (200, 21, [&] (juce::Graphics& g) { laf.drawPopupMenuItem (g, { 0, 0, 200, 21 }, false, true, false, false, false, "CTRL", {}, nullptr, nullptr); });
        // The same word is drawn once as item text and once as shortcut, so the ratio of the two
        // ink boxes gives the ratio of the font sizes.
        const auto asShortcut = draw (200, 21, [&] (juce::Graphics& g) { laf.drawPopupMenuItem (g, { 0, 0, 200, 21 }, false, true, false, false, false, {}, "CTRL", nullptr, nullptr); });
        const auto big = inkBounds (asItem, juce::Colours::transparentBlack, 60), small = inkBounds (asShortcut, juce::Colours::transparentBlack, 60);
        // The cast keeps this from being an integer division, which would give 0. The tolerance is
        // wide because ink is counted in whole pixels: on letters 10 px high, one pixel already
        // changes the ratio by 0.1.
        EXPECT_NEAR ((double) small.getHeight() / big.getHeight(), 0.75, 0.12);
        EXPECT_NEAR ((double) small.getWidth() / big.getWidth(), 0.75, 0.12) << "horizontal scale 1: width shrinks with the height only";
        EXPECT_GT (small.getX(), 150);
    }

    // Tooltip: light panel with round corners.
    {
        const auto tip = draw (120, 30, [&] (juce::Graphics& g) { laf.drawTooltip (g, "Mix", 120, 30); });
        // Far to the right of the short text, so the pixel shows the bare panel.
        EXPECT_EQ (tip.getPixelAt (110, 15), juce::Colour (0xFFD2D2D2));
        EXPECT_LT (tip.getPixelAt (0, 0).getAlpha(), 200);
        EXPECT_GT (countPixels (tip, [] (juce::Colour c) { return c.getAlpha() == 255 && c.getRed() < 0x60; }), 10) << "dark text";
    }
}

TEST (WendleLookAndFeel, EveryDrawingAtTwiceTheScaleIsItsDrawingAt1xFiner)
{
    WendleLookAndFeel laf ("Tarsel 2");
    const juce::Rectangle<int> tipArea (0, 0, 460, 220);
    // clang-format off
    const std::vector<Tip> tips = {
        { { 40, 30 }, "Preset Box" },            // upper left: right of and below the mouse
        { { 420, 30 }, "Open the options menu" }, // upper right: to the left
        { { 40, 170 }, "Mix" },                   // lower left: above
        { { 300, 150 }, "Stereo Delay" },         // lower right: to the left and above
        { { 455, 215 }, "At the edge" },          // bottom-right corner: kept inside
    };
    // clang-format on
    const juce::Rectangle<int> longTipArea (0, 0, 460, 120);
    const std::vector<Tip> longTip = {
        { { 440, 100 }, "Sync the head rates to the host tempo. Right-click for the lock menu, double-click to type a value." },
    };

    struct Tile
    {
        juce::String caption;
        juce::Image image;
        bool endsRow;
    };
    // Index 0 holds the drawings at 1x, index 1 those at 2x. Both are filled by the same calls in
    // the same order, so equal positions hold the same drawing.
    std::vector<Tile> tiles[2];

    for (const float scale : { 1.0f, 2.0f })
    {
        // New boards for each scale; declared after the look-and-feel, they are destroyed before
        // it.
        ButtonBoard buttons (laf);
        LabelBoard labels (laf);
        auto& list = tiles[scale == 1.0f ? 0 : 1];
        const auto add = [&list] (const juce::String& caption, const juce::Image& image, bool endsRow = false) {
            list.push_back ({ caption, image, endsRow });
        };

        add ("menu: header, ticked, highlighted, disabled, separator, sub-menu, shortcut, icon", drawMenu (laf, sampleMenu(), scale));
        add ("tooltips in the four quadrants and at the bottom-right edge (+ marks the mouse)", drawTooltips (laf, tips, tipArea, scale));
        add ("a long tooltip: balanced lines", drawTooltips (laf, longTip, longTipArea, scale), true);
        add ("text buttons, connected group, toggled; tick boxes (last one disabled)", render (buttons, scale));
        add ("product-name label, bold label, combo box \"Type\"", render (labels, scale), true);
        add ("corner 18 px, 30 %", drawCorner (laf, 18, false, scale));
        add ("corner 18 px, 100 %", drawCorner (laf, 18, true, scale));
        add ("corner 64 px, 30 %", drawCorner (laf, 64, false, scale));
        add ("corner 64 px, 100 %", drawCorner (laf, 64, true, scale));
    }

    // At 2x each drawing is its 1x drawing, finer: twice the size, and each
    // 10 px cell of it of about the same mean colour as the cell it doubles.
    // A drawing that sized or placed anything by device pixels would not be.
    ASSERT_EQ (tiles[0].size(), tiles[1].size());
    for (size_t i = 0; i < tiles[0].size(); ++i)
    {
        const auto& one = tiles[0][i].image;
        const auto& two = tiles[1][i].image;
        SCOPED_TRACE (tiles[0][i].caption);
        // One pixel of difference is allowed for rounding when a size is scaled.
        EXPECT_LE (std::abs (two.getWidth() - 2 * one.getWidth()), 1);
        EXPECT_LE (std::abs (two.getHeight() - 2 * one.getHeight()), 1);
        // Two blank images would agree in every cell, so an empty drawing has to fail here.
        ASSERT_FALSE (inkBounds (one).isEmpty());

        constexpr int cell = 10;
        int cells = 0, unlike = 0;
        // Only whole cells are compared; a strip narrower than 10 px at the right or bottom is
        // left out. An image of 450 by 124 gives 45 * 12 = 540 cells and skips its last 4 rows.
        for (int y = 0; y + cell <= one.getHeight(); y += cell)
            for (int x = 0; x + cell <= one.getWidth(); x += cell, ++cells)
            {
                const juce::Rectangle<int> area (x, y, cell, cell);
                // Multiplying the rectangle scales its position and its size: the cell at (10,
                // 20), 10 px square, becomes the one at (20, 40), 20 px square.
                if (colourDistance (averageColour (one, area), averageColour (two, area * 2)) > 40)
                    ++unlike;
            }
        // One cell in fifty may differ, rounded down: 10 of 540. Below 50 cells none may, so the
        // 18 px corner with its single cell and the 64 px one with 36 have to match throughout.
        EXPECT_LE (unlike, cells / 50) << unlike << " of " << cells << " cells unlike";
    }

    // The checks on cells do not stop the test, so the sheets are still made when a drawing
    // differs and can be used to look at the difference.
    for (const auto& list : tiles)
    {
        Sheet sheet;
        for (const auto& tile : list)
        {
            sheet.add (tile.caption, tile.image);
            if (tile.endsRow)
                sheet.newRow();
        }
        // Comparing addresses tells which list this is. It works only because the loop variable is
        // a reference; a copy would never equal the first element's address.
        keepImage (sheet.render(), &list == &tiles[0] ? "sheet-1x" : "sheet-2x");
    }
}
