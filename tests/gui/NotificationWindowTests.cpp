// The news panel that drops down from the top bar: its geometry for the
// number of rows, what a row opens, how it closes, and how it draws over the
// panel at each scale (the images kept under TARSEL2_SCREENSHOT_DIR).
#include "gui/PanelStandIn.h"
#include "platform/ExternalOpener.h"
#include "support/GuiHarness.h"
#include "ui/NotificationWindow.h"

#include <gtest/gtest.h>

using namespace testsupport;
using wendle::NotificationEntry;
using wendle::NotificationInfo;
using wendle::NotificationWindow;

namespace
{
// Where the top bar hangs the window: beside the notifications button.
const juce::Point<int> anchor { 886, 53 };

const NotificationInfo versionNotice { "New Version Available: v.2.3.0",
                                       "Log in to your account to download the new version.",
                                       "https://www.morvane.com/account/?source=pni", "update notify" };
const NotificationInfo switchedOff { "Notifications are off",
                                     "Switch them on in the options menu to hear of new versions.", "#", "status" };
const NotificationInfo tapeNews { "Tape care for the holidays",
                                  "Three heads, one loop: a short guide to long echoes.",
                                  "https://www.morvane.com/news/", "article" };

juce::Array<NotificationInfo> records (int count)
{
    const NotificationInfo all[] { versionNotice, switchedOff, tapeNews, versionNotice };
    juce::Array<NotificationInfo> list;

    for (int i = 0; i < count; ++i)
        list.add (all[i % 4]);

    return list;
}

struct ShownWindow
{
    explicit ShownWindow (int rows, bool onDesktop = false)
    {
        panel.addOverlay (window);

        if (onDesktop)
            desktop = std::make_unique<DesktopWindow> (panel);

        window.show (anchor, records (rows));
        settle();
    }

    // Past the 35 ms fade-in.
    void settle()
    {
        EXPECT_TRUE (pumpUntil ([this] { return window.getAlpha() >= 1.0f; }));
    }

    juce::Point<float> inPanel (int x, int y) const
    {
        const auto p = window.getPanelBounds().getPosition();
        return { (float) (p.x + x), (float) (p.y + y) };
    }

    PanelStandIn panel;
    NotificationWindow window;
    std::unique_ptr<DesktopWindow> desktop;
};
} // namespace

TEST (NotificationWindow, PanelHangsBelowTheAnchorAndGrowsWithTheRows)
{
    struct Case
    {
        int rows;
        int paintedWidth, height;
        bool scrollBar;
    };

    // Below three rows the painted panel is 10 px narrower (no scroll bar
    // beside the rows); from two rows on it is 130 px high and scrolls from three.
    for (const auto& c : { Case { 0, 290, 66, false }, Case { 1, 290, 66, false }, Case { 2, 290, 130, false },
                           Case { 3, 300, 130, true } })
    {
        SCOPED_TRACE (c.rows);
        ShownWindow shown (c.rows);
        auto& window = shown.window;

        EXPECT_TRUE (window.isVisible());
        EXPECT_EQ (window.getBounds(), shown.panel.getLocalBounds());
        EXPECT_EQ (window.getPanelBounds(), juce::Rectangle<int> (586, 77, c.paintedWidth, c.height));
        EXPECT_EQ (window.getViewport().getBounds(), juce::Rectangle<int> (590, 81, 294, c.height - 8));
        EXPECT_EQ (window.isScrollBarShown(), c.scrollBar);
        EXPECT_EQ (window.getList().getBounds(), juce::Rectangle<int> (0, 0, 282, c.rows * NotificationEntry::height));
        EXPECT_EQ (window.getViewport().getMaximumVisibleWidth(), c.scrollBar ? 282 : 294);

        // Drawn: the dimming everywhere, the light panel exactly where it says.
        const auto image = render (window);
        EXPECT_EQ (image.getPixelAt (10, 600), juce::Colour (NotificationWindow::dimColour));
        EXPECT_EQ (inkBounds (image, juce::Colour (NotificationWindow::dimColour), 60), window.getPanelBounds());

        for (int i = 0; i < c.rows; ++i)
            EXPECT_EQ (window.getList().getEntry (i)->getWidth(), 282);
    }
}

TEST (NotificationWindow, OnlyWebLinksOpenAndOnlyThroughTheOpener)
{
    struct Case
    {
        const char* link;
        const char* opened; // null: the row is no link
    };

    // Records are built from a downloaded reply: anything but an absolute
    // http(s) address with a host is no link at all.
    // clang-format off
    const Case cases[] {
        { "#", nullptr },
        { "", nullptr },
        { "javascript:alert(1)", nullptr },
        { "file:///etc/passwd", nullptr },
        { "/account/?source=pni", nullptr },
        { "https://", nullptr },
        // Opened as one argument of the opener, never through a shell.
        { "https://example.test/$(reboot)", "https://example.test/$(reboot)" },
        { "https://example.test/a", "https://example.test/a" },
        { "HTTP://example.test/b c", nullptr },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        wendle::RecordingExternalOpener opener;
        const wendle::ExternalOpener::ScopedOverride use (opener);

        ShownWindow shown (0, true);
        shown.window.show (anchor, juce::Array<NotificationInfo> { NotificationInfo { "Title", "Message", c.link, "update" } });
        shown.settle();

        auto& row = *shown.window.getList().getEntry (0);
        EXPECT_EQ (row.hasLink(), c.opened != nullptr);
        EXPECT_TRUE (row.getMouseCursor() == (c.opened != nullptr ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor));

        shown.desktop->click (shown.inPanel (150, 20));

        ASSERT_EQ (opener.calls.size(), c.opened != nullptr ? 1u : 0u);
        if (c.opened != nullptr)
        {
            EXPECT_EQ (opener.calls[0].kind, wendle::ExternalOpener::Kind::webLink);
            EXPECT_EQ (opener.calls[0].argument, c.opened);
        }

        EXPECT_TRUE (shown.window.isVisible()) << "a click on a row leaves the window open";
    }
}

TEST (NotificationWindow, DownloadedTitleIsShownOnOneBoundedLine)
{
    EXPECT_EQ (NotificationEntry::shownTitle (versionNotice.title), versionNotice.title);
    EXPECT_EQ (NotificationEntry::shownTitle ("New\r\nVersion"), "New  Version");

    const auto flood = "New Version Available: v." + juce::String::repeatedString ("9.", 5000);
    const auto shown = NotificationEntry::shownTitle (flood);
    EXPECT_EQ (shown.length(), NotificationEntry::maximumTitleLength);
    EXPECT_TRUE (shown.startsWith ("New Version Available: v.9.9"));
    EXPECT_TRUE (shown.endsWith (juce::String::charToString (0x2026)));

    // What the row lays out is the bounded title, then the message.
    NotificationWindow window;
    window.setBounds (0, 0, 1000, 630);
    window.addEntry (flood, "Message", "#", "update");
    EXPECT_EQ (window.getList().getEntry (0)->getText().getText(), shown + "\nMessage\n");
}

TEST (NotificationWindow, FirstClickOutsideTheRowsClosesItAgainAfterEveryShow)
{
    ShownWindow shown (1, true);
    auto& window = shown.window;
    auto& desktop = *shown.desktop;

    desktop.click ({ 100.0f, 400.0f });
    EXPECT_FALSE (window.isVisible());

    // Shown again: one click is needed again, and one that lands while the
    // fade-in has not begun to show anything is counted but keeps it open.
    window.show (anchor, records (1));
    ASSERT_EQ (window.getAlpha(), 0.0f);
    desktop.click ({ 100.0f, 400.0f });
    EXPECT_TRUE (window.isVisible());
    shown.settle();
    desktop.click ({ 100.0f, 400.0f });
    EXPECT_FALSE (window.isVisible());

    // Beside the rows, inside the viewport, is still outside the rows.
    window.show (anchor, records (1));
    shown.settle();
    desktop.click (shown.inPanel (290, 30));
    EXPECT_FALSE (window.isVisible());

    // The scroll bar is no way out: it scrolls.
    window.show (anchor, records (3));
    shown.settle();
    ASSERT_TRUE (window.isScrollBarShown());
    desktop.click (shown.inPanel (294, 100));
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (pumpUntil ([&] { return window.getViewport().getViewPositionY() > 0; }));

    // Closed while its picture still fades, then gone with the panel.
    desktop.click ({ 100.0f, 400.0f });
    EXPECT_FALSE (window.isVisible());
}

TEST (NotificationWindow, EveryRowButTheLastDrawsItsSeparator)
{
    PanelStandIn panel; // the hover colour is the look-and-feel's
    NotificationWindow window;
    panel.addOverlay (window);
    window.setAnchor (anchor);

    const auto separatorPixels = [] (NotificationEntry& row) {
        const auto image = render (row);
        int dark = 0;

        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, NotificationEntry::height - 3) == juce::Colour (0xFF202020))
                ++dark;

        return dark;
    };

    window.addEntry (versionNotice.title, versionNotice.message, versionNotice.link, versionNotice.type);
    auto& first = *window.getList().getEntry (0);
    EXPECT_TRUE (first.isLastRow());
    EXPECT_EQ (separatorPixels (first), 0);

    window.addEntry (tapeNews.title, tapeNews.message, tapeNews.link, tapeNews.type);
    auto& second = *window.getList().getEntry (1);
    EXPECT_FALSE (first.isLastRow());
    EXPECT_EQ (separatorPixels (first), 282);
    EXPECT_EQ (separatorPixels (second), 0);
    EXPECT_EQ (second.getY(), NotificationEntry::height);

    // Hover lights the row's top part only.
    const auto event = mouseEvent (first, { 100.0f, 20.0f }, {});
    const auto before = render (first);
    first.mouseEnter (event);
    const auto hovered = render (first);
    EXPECT_EQ (before.getPixelAt (280, 30).getAlpha(), 0);
    EXPECT_GT (hovered.getPixelAt (280, 30).getAlpha(), 200);
    EXPECT_GT (hovered.getPixelAt (280, 30).getBrightness(), 0.8f);
    EXPECT_EQ (hovered.getPixelAt (280, 60).getAlpha(), 0);
    first.mouseExit (event);
    EXPECT_EQ (render (first).getPixelAt (280, 30).getAlpha(), 0);
}

TEST (NotificationWindow, TypeWordsPickTheIcon)
{
    using Icon = NotificationEntry::Icon;
    struct Case
    {
        const char* type;
        Icon icon;
    };

    for (const auto& c : { Case { "update notify", Icon::download }, Case { "UPDATE", Icon::download },
                           Case { "status", Icon::face }, Case { "Status update", Icon::download },
                           Case { "", Icon::newspaper }, Case { "article", Icon::newspaper } })
    {
        SCOPED_TRACE (c.type);
        EXPECT_EQ (NotificationEntry::iconForType (c.type), c.icon);

        NotificationWindow window;
        window.setBounds (0, 0, 1000, 630);
        window.addEntry ("Title", "Message", "#", c.type);
        auto& row = *window.getList().getEntry (0);
        EXPECT_EQ (row.getIcon(), c.icon);

        // Drawn in the text's ink inside (5, 5, 15, 15).
        const auto image = render (row);
        EXPECT_TRUE (juce::Rectangle<int> (5, 5, 15, 15).contains (inkBounds (image.getClippedImage ({ 0, 0, 24, 24 }))));
        EXPECT_GT (countPixels (image.getClippedImage ({ 5, 5, 15, 15 }),
                                [] (juce::Colour p) { return p.getAlpha() > 128 && p.getBrightness() < 0.2f; }),
                   20);
    }
}

TEST (NotificationWindow, DimsThePanelAndDrawsItsOwnAtEachScaleWithTheHoveredRowMarked)
{
    for (const int rows : { 1, 3 })
    {
        SCOPED_TRACE (juce::String (rows) + " rows");
        ShownWindow shown (rows);
        auto& first = *shown.window.getList().getEntry (0);
        const auto firstArea = shown.window.getLocalArea (&first, first.getLocalBounds());
        const auto plain = render (shown.window, 2.0f);
        first.mouseEnter (mouseEvent (first, { 10.0f, 10.0f }, {}));
        const auto hovered = render (shown.window, 2.0f);

        // The hover (light on the light panel) marks its own row only.
        const auto marked = differingPixels (plain, hovered, firstArea * 2, 1);
        EXPECT_GT (marked, firstArea.getWidth() * firstArea.getHeight());
        EXPECT_EQ (differingPixels (plain, hovered, hovered.getBounds(), 1), marked);

        // At every scale: the dim over the whole panel, and the drop-down
        // panel in its own colour where it hangs.
        const auto panelArea = shown.window.getPanelBounds();
        const auto one = render (shown.window, 1.0f);
        const auto dim = one.getPixelAt (10, 10);
        EXPECT_EQ (dim.getAlpha(), juce::Colour (NotificationWindow::dimColour).getAlpha());
        EXPECT_GT (colourDistance (averageColour (one, panelArea.reduced (4)), dim), 100);

        for (const float scale : { 0.5f, 1.0f, 2.0f })
        {
            const auto image = render (shown.window, scale);
            keepImage (render (shown.panel, scale), juce::String (rows) + "rows-" + juce::String (scale) + "x");
            EXPECT_EQ (image.getWidth(), juce::roundToInt (1000 * scale));
            EXPECT_EQ (image.getPixelAt (juce::roundToInt (990 * scale), juce::roundToInt (620 * scale)), dim) << scale << "x";
            EXPECT_LE (colourDistance (averageColour (image, (panelArea.reduced (4).toFloat() * scale).toNearestInt()),
                                       averageColour (one, panelArea.reduced (4))),
                       8)
                << scale << "x";
        }

        keepImage (render (shown.panel, 2.0f).getClippedImage (panelArea.expanded (20) * 2), juce::String (rows) + "rows-2x-close");
    }
}
