/*
 * Shows notification rows in a rounded panel over a dimmed background, and fades the whole in and
 * out. Showing a set of records rebuilds the list, derives the panel's height, width and scroll
 * bar from the number of rows, lays everything out and starts the fade. The anchor and these
 * measures are members that layout and painting read, so they must be set before resized and
 * repaint. A click on a row may open its link, while a click that reaches the window itself closes
 * it.
 */
#include "ui/NotificationWindow.h"

#include "platform/ExternalOpener.h"
#include "ui/Drawables.h"
#include "ui/WendleFonts.h"

#include <BinaryData.h>

namespace wendle
{
namespace
{
const juce::Colour inkColour { 0xFF202020 };

// Null for the kind none and also when the embedded drawing does not parse, so the caller has to
// check.
std::unique_ptr<juce::Drawable> makeIcon (NotificationEntry::Icon kind)
{
    switch (kind)
    {
        case NotificationEntry::Icon::download:
            return inkedDrawable (BinaryData::download_svg, BinaryData::download_svgSize, inkColour);
        case NotificationEntry::Icon::face:
            return inkedDrawable (BinaryData::mehblank_svg, BinaryData::mehblank_svgSize, inkColour);
        case NotificationEntry::Icon::newspaper:
            return inkedDrawable (BinaryData::newspaper_svg, BinaryData::newspaper_svgSize, inkColour);
        case NotificationEntry::Icon::none:
            break;
    }

    return {};
}
} // namespace

//==============================================================================
NotificationList::NotificationEntry::NotificationEntry() = default;

NotificationList::NotificationEntry::~NotificationEntry() = default;

NotificationEntry::Icon NotificationList::NotificationEntry::iconForType (const juce::String& type)
{
    // Tested first, so a type that contains both words gets the download icon; one with neither
    // falls through to the newspaper.
    if (type.containsIgnoreCase (updateWord))
        return Icon::download;

    if (type.containsIgnoreCase (statusWord))
        return Icon::face;

    return Icon::newspaper;
}

bool NotificationList::NotificationEntry::isOpenableLink (const juce::String& link)
{
    return ExternalOpener::checkedWebLink (link).isNotEmpty();
}

juce::String NotificationList::NotificationEntry::shownTitle (const juce::String& title)
{
    // Line breaks and tabs become spaces, which keeps the title on one line of its own above the
    // message.
    auto line = title.replaceCharacters ("\r\n\t", "   ").trim();

    if (line.length() > maximumTitleLength)
        line = line.substring (0, maximumTitleLength - 1).trimEnd() + juce::String::charToString (0x2026);

    return line;
}

void NotificationList::NotificationEntry::setContent (const juce::String& title, const juce::String& message,
                                                      const juce::String& newLink, const juce::String& type)
{
    text.clear();
    text.append (shownTitle (title) + "\n", fonts::bold (14.0f));
    text.append (message + "\n", fonts::regular (14.0f));
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);
    // Colours the text present at this moment, so it has to follow the appends.
    text.setColour (inkColour);

    link = newLink;
    // Decided once here, so that the cursor and mouseDown go by the same answer.
    openable = isOpenableLink (link);
    setMouseCursor (openable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    iconKind = iconForType (type);

    if (icon != nullptr)
        removeChildComponent (icon.get());

    icon = makeIcon (iconKind);

    if (icon != nullptr)
    {
        addAndMakeVisible (*icon);
        icon->setTransformToFit ({ 5.0f, 5.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred);
    }

    repaint();
}

void NotificationList::NotificationEntry::setLastRow (bool last)
{
    if (isLast != last)
    {
        isLast = last;
        repaint();
    }
}

void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
{
    // JUCE does not hand the click on to the window behind, so pressing a row leaves the window
    // open, whether or not it has a link.
    if (openable)
        ExternalOpener::current().openWebLink (link);
}

void NotificationList::NotificationEntry::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (hovered)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).brighter (0.08f).withAlpha (0.95f));
        // In a row 60 px high the highlight ends at 54 and the separator starts at 57, so the two
        // do not touch.
        g.fillRoundedRectangle (0.0f, 0.0f, w, h - 6.0f, 7.0f);
    }

    // Starts right of the icon, whose box ends at 20, and leaves 4 px free at the right: 26 + (w -
    // 30) = w - 4.
    text.draw (g, { 26.0f, 4.0f, w - 30.0f, h - 6.0f });

    if (! isLast)
    {
        // One device pixel row at 1x (a 1 px line centred on h - 3 would smear over two).
        g.setColour (inkColour);
        g.fillRect (0.0f, h - 3.0f, w, 1.0f);
    }
}

//==============================================================================
NotificationList::NotificationList() = default;

NotificationList::~NotificationList() = default;

void NotificationList::addEntry (const juce::String& title, const juce::String& message,
                                 const juce::String& link, const juce::String& type)
{
    auto* row = entries.add (std::make_unique<NotificationEntry>());
    addAndMakeVisible (*row);

    const int count = entries.size();
    row->setBounds (0, (count - 1) * NotificationEntry::height, getWidth(), NotificationEntry::height);
    row->setContent (title, message, link, type);

    setBounds (0, 0, getWidth(), count * NotificationEntry::height);

    // The former last row now has one below it and gains its separator.
    if (count >= 2)
        entries[count - 2]->setLastRow (false);
}

void NotificationList::clearEntries()
{
    entries.clear();
    // The width is kept, because addEntry takes the width of new rows from it.
    setSize (getWidth(), 0);
}

void NotificationList::resized()
{
    // Only the size follows the list; the y positions set in addEntry do not depend on the width.
    for (auto* row : entries)
        row->setSize (getWidth(), NotificationEntry::height);
}

//==============================================================================
NotificationWindow::NotificationWindow()
{
    setAlwaysOnTop (true);
    setOpaque (false);

    // The viewport lets clicks beside its content through to the window, which
    // closes on them (JUCE's viewport and its content holder take none themselves).
    viewport.setScrollBarThickness (12);
    viewport.setScrollBarsShown (false, false, false, false);
    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&list, false);
}

NotificationWindow::~NotificationWindow()
{
    // The window owns the list: the viewport lets go of it before either goes.
    viewport.setViewedComponent (nullptr, false);
}

void NotificationWindow::show (juce::Point<int> anchor, const juce::Array<NotificationInfo>& records)
{
    anchorX = anchor.x;
    anchorY = anchor.y;
    // Rows of an earlier showing go first, so that the records replace them instead of adding to
    // them.
    clearEntries();

    for (const auto& record : records)
        addEntry (record.title, record.message, record.link, record.type);

    show();
}

void NotificationWindow::clearEntries()
{
    list.clearEntries();
}

void NotificationWindow::addEntry (const juce::String& title, const juce::String& message,
                                   const juce::String& link, const juce::String& type)
{
    list.addEntry (title, message, link, type);
}

void NotificationWindow::show()
{
    const int n = list.getNumEntries();
    // Up to one row gives a height of 66 and more give 130; the scroll bar comes with the third
    // row. Two rows thus get a panel of 130 that is 10 px narrower and has no bar, three the full
    // width with a bar.
    widthAdjust = n < 3 ? -10 : 0;
    panelHeight = n < 2 ? 66 : 130;
    viewport.setScrollBarsShown (n > 2, false, false, false);

    // Called directly, since the window's own size need not have changed and JUCE would then not
    // call it. It must follow the new panelHeight.
    resized();
    viewport.setViewPosition (0, 0);
    repaint();

    // JUCE's fadeIn leaves a window that is already visible at full alpha as it is, so showing
    // again then swaps the rows without a new fade.
    animator.fadeIn (this, fadeMs);
    clickCount = 0;
    clicksToClose = 1;
}

void NotificationWindow::setAnchor (juce::Point<int> anchor)
{
    anchorX = anchor.x;
    anchorY = anchor.y;
    resized();
    repaint();
}

juce::Rectangle<int> NotificationWindow::getPanelBounds() const noexcept
{
    return { panelX, panelY, panelWidth + widthAdjust, panelHeight };
}

bool NotificationWindow::isScrollBarShown() const
{
    // The first call tells whether a bar is allowed, the second whether it is really there. The
    // cast is needed because JUCE's getter for the bar is not const.
    return viewport.isVerticalScrollBarShown() && const_cast<juce::Viewport&> (viewport).getVerticalScrollBar().isVisible();
}

void NotificationWindow::resized()
{
    // If panelWidth were 300, an anchor at x 500 would put the left edge at 200 and the right edge
    // at 500, or at 490 with fewer than three rows, because widthAdjust takes from the right.
    panelX = anchorX - panelWidth;
    panelY = anchorY + 24;

    viewport.setBounds (panelX + 4, panelY + 4, panelWidth - 6, panelHeight - 8);
    // Inside the viewport the list stands where the view puts it; only its size is ours.
    list.setSize (panelWidth - 18, list.getNumEntries() * NotificationEntry::height);
}

void NotificationWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dimColour));

    // The half-pixel shift centres the 1 px outline on pixels, so that it stays sharp, and the 1
    // taken off the size keeps it inside the panel.
    const juce::Rectangle<float> panel ((float) panelX + 0.5f, (float) panelY + 0.5f,
                                        (float) (panelWidth + widthAdjust - 1), (float) (panelHeight - 1));
    g.setColour (juce::Colour (panelColour));
    g.fillRoundedRectangle (panel, 7.0f);
    g.setColour (juce::Colour (outlineColour));
    g.drawRoundedRectangle (panel, 7.0f, 1.0f);
}

void NotificationWindow::mouseDown (const juce::MouseEvent&)
{
    // show sets the count to 0 and the limit to 1, so the first click already passes: 1 < 1 is
    // false.
    if (++clickCount < clicksToClose)
        return;

    // The very first moment of the fade-in: too early to be meant as a close.
    if (getAlpha() <= 0.0f)
        return;

    // A snapshot fades in the window's place, so the window itself can be hidden at once and stops
    // taking clicks while the fade still runs.
    if (isShowing())
        animator.animateComponent (this, getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);

    setVisible (false);
}

} // namespace wendle
