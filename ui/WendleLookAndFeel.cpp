/*
 * Paints and measures the editor's widgets for JUCE, which calls the overrides whenever a
 * component needs drawing, a font or a size. The constructor loads the colour table into the
 * look-and-feel, and the drawing code reads those colours back through findColour, either on
 * itself or on the component so that a widget's own colour wins. Several overrides are thin shells
 * over rule functions that can be called without a Graphics: corner rounding, tooltip placement,
 * menu parent and tooltip layout. Measuring and drawing must stay in step, above all for tooltips,
 * where one call sizes the window and a later one fills it. Component names also act as switches
 * for fonts, menu columns and menu parents, so renaming a component can change how it looks.
 */
#include "ui/WendleLookAndFeel.h"

#include "ui/Drawables.h"
#include "ui/WendleFonts.h"

#include <BinaryData.h>

#include <cmath>

namespace wendle
{

// The clamp comes before the cast, so out-of-range fractions end at 0 or 255 instead of wrapping.
// For example 0.45 gives 114.75, which rounds to 115 (0x73).
std::uint8_t alphaFromFraction (double fraction) noexcept
{
    // nearbyint rounds ties to even in the default rounding mode; in double,
    // 0.3 x 255 lies just below 76.5 and 0.5 x 255 is exactly 127.5.
    return static_cast<std::uint8_t> (std::nearbyint (juce::jlimit (0.0, 1.0, fraction) * 255.0));
}

namespace
{
constexpr std::uint32_t withAlpha (std::uint32_t rgb, std::uint8_t alpha)
{
    // The alpha is widened to 32 bits unsigned before the shift; as a promoted int, 242 shifted by
    // 24 would not fit. The mask drops any alpha already in rgb, so 0x969696 with 115 gives
    // 0x73969696.
    return (static_cast<std::uint32_t> (alpha) << 24) | (rgb & 0x00FFFFFFu);
}

// Menu panel outline: 0xFF969696 at alpha 0.45.
const juce::Colour menuOutline { 0x73969696 };
// Separator rows and the idle corner resizer: alpha 0.3.
constexpr std::uint8_t faintAlpha = 0x4C;
} // namespace

// Values are 0xAARRGGBB. The array size is fixed in the class declaration: an extra row fails to
// compile, but a missing one leaves a zeroed entry that the constructor would still apply as
// colour id 0, so change the size together with the rows. The menu background is fully transparent
// because drawPopupMenuBackground paints its own panel, in the highlighted-background colour.
const std::array<WendleLookAndFeel::ColourSetting, 32> WendleLookAndFeel::colourTable { {
    { juce::PopupMenu::backgroundColourId, 0x00000000 },
    { juce::PopupMenu::textColourId, 0xFF202020 },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xFFD2D2D2 },
    { juce::PopupMenu::highlightedTextColourId, 0xFF151515 },
    { juce::PopupMenu::headerTextColourId, 0xFF202020 },
    { juce::Label::textColourId, 0xFF202020 },
    { juce::Label::textWhenEditingColourId, 0xFF202020 },
    { juce::ComboBox::textColourId, 0xFFD2D2D2 },
    { juce::ComboBox::arrowColourId, 0xFFD2D2D2 },
    { knobBubbleBackgroundColourId, withAlpha (0xD2D2D2, 242) }, // alpha 0.95
    { knobBubbleOutlineColourId, withAlpha (0x969696, 115) },    // alpha 0.45
    { juce::TooltipWindow::backgroundColourId, 0xFFD2D2D2 },
    { juce::TooltipWindow::textColourId, 0xFF202020 },
    { juce::TextButton::buttonColourId, withAlpha (0xD2D2D2, 128) }, // alpha 0.5
    { juce::TextButton::buttonOnColourId, 0xFF3B3B3B },
    { juce::TextButton::textColourOffId, 0xFF000000 },
    { juce::TextButton::textColourOnId, 0xFF202020 },
    { juce::ToggleButton::textColourId, 0xFF202020 },
    { juce::ToggleButton::tickColourId, 0xFF202020 },
    { juce::TextEditor::backgroundColourId, 0x00000000 },
    { juce::TextEditor::textColourId, 0xFF202020 },
    { juce::TextEditor::outlineColourId, 0x00000000 },
    { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
    { juce::TextEditor::highlightColourId, 0xFFA1A1A1 },
    { juce::TextEditor::highlightedTextColourId, 0xFF181818 },
    { juce::CaretComponent::caretColourId, 0xFF535353 },
    { juce::ScrollBar::thumbColourId, 0xFFA1A1A1 },
    { juce::ListBox::backgroundColourId, 0x00000000 },
    { juce::ListBox::textColourId, 0xFF202020 },
    { juce::Slider::thumbColourId, 0xFF788593 },
    { juce::Slider::trackColourId, 0xFF35495E },
    { juce::Slider::backgroundColourId, 0xFF18191A },
} };

WendleLookAndFeel::WendleLookAndFeel (const juce::String& product)
    : productName (product)
{
    // JUCE's alert boxes then use the operating system's dialogs where available, so they don't
    // take their look from this class.
    setUsingNativeAlertWindows (true);

    // The base class has already installed its own scheme by now, so these calls replace its
    // values, and ids missing from the table keep the base colours. If an id appeared twice, the
    // later row would win.
    for (const auto& setting : colourTable)
        setColour (setting.colourId, juce::Colour (setting.argb));
}

juce::Typeface::Ptr WendleLookAndFeel::getRegularTypeface()
{
    // A function-local static is built once even when threads race to the first call. The static
    // holds a reference for the life of the process, so the typeface outlives any single
    // look-and-feel.
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        BinaryData::OpenSansRegular_ttf, static_cast<size_t> (BinaryData::OpenSansRegular_ttfSize));
    return face;
}

juce::Typeface::Ptr WendleLookAndFeel::getBoldTypeface()
{
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        BinaryData::OpenSansBold_ttf, static_cast<size_t> (BinaryData::OpenSansBold_ttfSize));
    return face;
}

//==============================================================================
WendleLookAndFeel::RoundedCorners WendleLookAndFeel::roundedCornersFor (int flags) noexcept
{
    // Each connected edge squares off both corners it touches. With ConnectedOnLeft alone, topLeft
    // and bottomLeft become false while both right corners stay rounded.
    const bool left = (flags & juce::Button::ConnectedOnLeft) != 0;
    const bool right = (flags & juce::Button::ConnectedOnRight) != 0;
    const bool top = (flags & juce::Button::ConnectedOnTop) != 0;
    const bool bottom = (flags & juce::Button::ConnectedOnBottom) != 0;

    // The order must match the fields of RoundedCorners: top left, top right, bottom left, bottom
    // right.
    return { ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom) };
}

juce::Rectangle<int> WendleLookAndFeel::placeTooltip (juce::Point<int> screenPos, int w, int h,
                                                      juce::Rectangle<int> parentArea) noexcept
{
    // In an 800 by 600 area at the origin, a 120 by 30 tooltip for a mouse at (500, 100) gets x =
    // 500 - 132 = 368 and y = 100 + 6 = 106. A mouse exactly on a centre line counts as left of it
    // or above it.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;
    // Moves the rectangle inside the area, and shrinks it if it is larger than the area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

juce::Component* WendleLookAndFeel::menuParentFor (juce::Component* target, juce::Component* optionsParent) noexcept
{
    if (target == nullptr)
        return optionsParent;

    // The material switch sits deep inside its panel; its menu opens in the panel.
    if (target->getName() == "MaterialSwitch")
    {
        // Starts at the target itself, so four steps reach its fourth ancestor. With a shallower
        // hierarchy the pointer becomes null, the loop stops, and the general parent rule below
        // applies.
        auto* ancestor = target;

        for (int i = 0; i < 4 && ancestor != nullptr; ++i)
            ancestor = ancestor->getParentComponent();

        if (ancestor != nullptr)
            return ancestor;
    }

    if (auto* parent = target->getParentComponent())
        return parent;

    // Reached when the target has no parent; the result may be null if the options name no parent
    // either.
    return optionsParent;
}

// Shared by getTooltipBounds and drawTooltip so that both get the same line breaks. The colour has
// no effect on the size, which is why the measuring call can pass any. The font comes from
// getPopupMenuFont, so changing the menu font also resizes tooltips.
juce::TextLayout WendleLookAndFeel::layoutTooltip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, getPopupMenuFont(), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

//==============================================================================
int WendleLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    // Taking the smaller side gives the bar's thickness in either orientation: a bar 10 px wide
    // and 200 px tall keeps its thumb at least 20 px long.
    return juce::jmin (bar.getWidth(), bar.getHeight()) * 2;
}

juce::Typeface::Ptr WendleLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Compares the whole set of style flags, so bold combined with italic or underline selects the
    // regular face. getLabelFont relies on this choice too.
    return font.getStyleFlags() == juce::Font::bold ? getBoldTypeface() : getRegularTypeface();
}

//==============================================================================
void WendleLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Scales the alpha the colour already has: the table's half-transparent button colour ends
    // near 0.45 when enabled and 0.25 when disabled.
    auto fill = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    if (shouldDrawButtonAsHighlighted)
        fill = fill.darker (0.15f);

    // The path is inset by half a pixel so the 1 px stroke, centred on it, stays inside the
    // component. For a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    const float w = (float) button.getWidth() - 1.0f;
    const float h = (float) button.getHeight() - 1.0f;

    // A button 1 px or less in either direction leaves no outline to fill.
    if (w <= 0.0f || h <= 0.0f)
        return;

    // Buttons joined in a row get square corners where they meet.
    const auto corners = roundedCornersFor (button.getConnectedEdgeFlags());
    juce::Path outline;
    outline.addRoundedRectangle (0.5f, 0.5f, w, h, 3.0f, 3.0f,
                                 corners.topLeft, corners.topRight, corners.bottomLeft, corners.bottomRight);

    g.setColour (fill);
    g.fillPath (outline);

    // The outline borrows the "off" text colour, looked up on the look-and-feel, so a button's own
    // setting for that id does not reach it. drawButtonText uses the "on" colour for the label in
    // both toggle states.
    auto stroke = findColour (juce::TextButton::textColourOffId);
    g.setColour (shouldDrawButtonAsDown ? stroke.darker (0.2f) : stroke);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

juce::Font WendleLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return fonts::regular (16.0f);
}

void WendleLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (juce::TextButton::textColourOnId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // Halving the height for very low buttons keeps the text area from going negative: at a height
    // of 6 the indent is 3, not 4.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.5f));
    // The side margin grows with the smaller dimension and is capped by the font height. An 80 by
    // 30 button gets 30 / 8 + 2 = 5, leaving a text area 70 px wide.
    const int indent = juce::jmin (juce::jmin (button.getWidth(), button.getHeight()) / 8 + 2,
                                   juce::roundToInt (font.getHeight()));

    g.drawText (button.getButtonText(), indent, yIndent,
                button.getWidth() - 2 * indent, button.getHeight() - 2 * yIndent,
                juce::Justification::centred, true);
}

void WendleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (button.hasKeyboardFocus (true))
    {
        // The table makes this colour transparent, so the focus frame shows up just for buttons
        // that set their own.
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (button.getLocalBounds(), 1);
    }

    // The tick size follows the height up to a cap. At 24 px high, fontSize is 14 and tickWidth
    // 15.4, so the box area starts 4.3 px down and the text at x = 15 + 5 = 20.
    const float fontSize = juce::jmin ((float) button.getHeight() * 0.75f, 14.0f);
    const float tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fonts::regular (productIs ("Brasko") || productIs ("Fennit") ? 14.0f : 16.0f));

    // Only the text fades; the tick box above keeps full opacity.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const int textX = (int) tickWidth + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      juce::Justification::centredLeft, 10);
}

void WendleLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                     bool ticked, bool, bool, bool)
{
    // The square takes 70% of the given width and is centred in the given height, then nudged 2 px
    // left and 0.5 px down. A width of 15.4 gives a side of 10.78.
    const float side = w * 0.7f;
    const juce::Rectangle<float> box (x - 2.0f, (h - side) * 0.5f + (y - 0.5f) + 1.0f, side, side);

    g.setColour (component.findColour (juce::ToggleButton::textColourId));
    g.drawRect (box, 1.0f);

    if (ticked)
    {
        // Leaves 3 px between the dot and each side of the box; a box under 6 px gets no dot
        // rather than a negative size.
        const float dot = juce::jmax (side - 6.0f, 0.0f);
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (box.getX() + 3.0f, box.getY() + 3.0f, dot, dot);
    }
}

//==============================================================================
void WendleLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The menu window stays transparent outside the rounded panel.
    g.fillAll (juce::Colours::transparentBlack);

    const juce::Rectangle<float> panel (0.0f, 0.0f, (float) width, (float) height);
    // The panel uses the highlighted-background colour because the ordinary menu background is
    // transparent. drawPopupMenuItem darkens the same colour for its highlight.
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (alphaFromFraction (menuOpacity)));
    g.fillRoundedRectangle (panel, 2.0f);
    g.setColour (menuOutline);
    g.drawRoundedRectangle (panel, 2.0f, 1.0f);
}

void WendleLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto font = getPopupMenuFont();
    g.setFont (font);

    if (isSeparator)
    {
        auto r = area.withTrimmedLeft (5).withTrimmedRight (5);
        // Puts the 1 px line on the middle row: a height of 9 gives an offset of 4, with four rows
        // above and four below. The limit keeps the offset inside very low rows.
        r.removeFromTop (juce::jlimit (0, r.getHeight(), juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f)));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (faintAlpha));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    const float rx = (float) area.getX() + 1.0f;
    const float ry = (float) area.getY() + 1.0f;
    const float rw = juce::jmax ((float) area.getWidth() - 2.0f, 0.0f);
    const float rh = juce::jmax ((float) area.getHeight() - 2.0f, 0.0f);

    // A colour set on the item replaces the default, but highlighting replaces both further down.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        // Without the darkening the highlight would have the same colour as the panel and vanish.
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId)
                         .darker (menuHighlightDarkening)
                         .withAlpha (alphaFromFraction (menuOpacity)));
        // Measured from the graphics origin rather than from area, as is the tick dot, so both
        // line up with the item when area starts at (0, 0).
        g.fillRoundedRectangle (5.0f, 3.0f, rw - 8.0f, rh - 4.0f, 3.0f);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);

    // Must follow setColour, which would otherwise reset the opacity. It carries on to the tick,
    // the arrow, the text and the shortcut.
    if (! isActive)
        g.setOpacity (0.3f);

    // A square slot at the left holds the icon or tick, and text starts after it even when the
    // slot is empty, so items of one height align. For a 200 by 24 area the slot is 22 px,
    // textLeft is 23 and remaining is 176. The smaller side is used so that remaining can't go
    // negative.
    const float square = juce::jmin (rw, rh);
    const float textLeft = rx + square;
    float remaining = rw - square;
    const float iconW = juce::jmax (square - 2.0f, 0.0f);
    const float iconH = juce::jmax (rh - 2.0f, 0.0f);

    // An icon takes precedence: a ticked item that has one shows no dot.
    if (icon != nullptr)
    {
        icon->drawWithin (g, { (float) area.getX() + 9.0f, (float) area.getY() + 5.0f, juce::jmax (iconW - 6.0f, 0.0f), juce::jmax (iconH - 6.0f, 0.0f) },
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        g.fillEllipse (iconW * 0.5f + 4.0f, iconH * 0.5f - 2.0f + menuTickOffsetY, 6.0f, 6.0f);
    }

    if (hasSubMenu)
    {
        const float a = font.getAscent() * 0.65f;
        // The arrow's strip comes off the right end before the text width is worked out. An ascent
        // of 12 gives a = 7.8 and a strip of 7; the limit keeps remaining at zero or above.
        const float strip = juce::jmin ((float) (int) a, remaining);
        remaining -= strip;
        const float ax = textLeft + remaining - 5.0f;
        const float cy = ry + rh * 0.5f;

        juce::Path arrow;
        arrow.addTriangle (ax, cy - a * 0.5f, ax, cy + a * 0.5f, ax + 0.6f * a, cy);
        g.fillPath (arrow);
    }

    // Makes up for the 7 px text offset below plus 2 px at the right. With 176 px remaining the
    // text is 167 px wide and runs from x = 30 to 197.
    const float textW = remaining - juce::jmin (remaining, 9.0f);

    g.drawFittedText (text, juce::roundToInt (textLeft + 7.0f), area.getY(), juce::roundToInt (textW), juce::roundToInt (rh),
                      juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut shares the text's rectangle but sits at its right end, at three quarters of
        // the font size.
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (menuOpacity));
        g.drawText (shortcutKeyText, juce::Rectangle<float> (textLeft + 7.0f, (float) area.getY(), textW, rh),
                    juce::Justification::centredRight, true);
    }
}

void WendleLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    g.setFont (fonts::bold (16.0f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // Bottom-aligned within the upper 80% of the row, which leaves a gap before the first item: a
    // 30 px row places the text in its top 24 px.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16, (int) ((float) area.getHeight() * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

juce::Font WendleLookAndFeel::getPopupMenuFont()
{
    return fonts::regular (16.0f).withExtraKerningFactor (0.01f);
}

// Empty on purpose of the override: the base class's scroll arrows are not painted.
void WendleLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool) {}

int WendleLookAndFeel::getDefaultMenuBarHeight() { return 24; }

juce::Component* WendleLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // A non-null result makes JUCE show the menu as a child of that component instead of in its
    // own desktop window. Combo boxes pass themselves as target, so their menus follow the rules
    // of menuParentFor.
    return menuParentFor (options.getTargetComponent(), options.getParentComponent());
}

int WendleLookAndFeel::getPopupMenuBorderSize() { return 2; }

//==============================================================================
void WendleLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font WendleLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    const auto& name = box.getName();
    // Matched against the component's name, not its text, and case matters.
    const bool large = name == "SpringType" || name == "NoiseType" || name == "Type" || name == "MaterialSwitch";
    return fonts::regular (large ? 16.0f : 14.0f).withExtraKerningFactor (0.01f);
}

void WendleLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The box draws no arrow, so its text takes the whole width.
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    // The label keeps its own copy of the font, so it has to be set again whenever the box is laid
    // out.
    label.setFont (getComboBoxFont (box));
    label.repaint();
}

juce::PopupMenu::Options WendleLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Rows take the label's height, which positionComboBoxText sets to the box height less 2: a 24
    // px box opens a menu with 22 px rows.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (box.getName() == "NoiseType" ? 2 : 1)
        .withStandardItemHeight (label.getHeight());
}

//==============================================================================
juce::Font WendleLookAndFeel::getLabelFont (juce::Label& label)
{
    // Two names bypass the general rule: one has a fixed bold title font, the other keeps the
    // label's font untouched.
    const auto& name = label.getName();

    if (name == "pluginName")
        return fonts::bold (27.0f).withExtraKerningFactor (0.01f);

    if (name == "ignoreFont")
        return label.getFont();

    // Rebuilds the font on an embedded typeface, keeping just its size and whether it is bold;
    // kerning, horizontal scale and underline are not carried over. The size is copied in points
    // because the ratio of height to point size differs between typefaces.
    const auto own = label.getFont();
    return juce::Font (getTypefaceForFont (own)).withPointHeight (own.getHeightInPoints());
}

juce::Font WendleLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return juce::Font (14.0f, juce::Font::plain).withExtraKerningFactor (0.01f);
}

//==============================================================================
void WendleLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
{
    const juce::Colour grey (productIs ("Tulvo") ? 0xFF555555 : 0xFFD3D3D3);
    auto corner = inkedDrawable (BinaryData::corner_svg, static_cast<size_t> (BinaryData::corner_svgSize),
                                 isMouseOver ? grey : grey.withAlpha (faintAlpha));

    // Without a drawable there is nothing to fit or draw.
    if (corner == nullptr)
        return;

    // Leaves a 2 px margin on each side, so a 16 by 16 resizer draws into 12 by 12. The check
    // avoids fitting to an empty rectangle.
    if (w - 4 > 0 && h - 4 > 0)
        corner->setTransformToFit ({ 2.0f, 2.0f, (float) (w - 4), (float) (h - 4) }, juce::RectanglePlacement::stretchToFit);

    corner->draw (g, 1.0f);
}

void WendleLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

//==============================================================================
juce::Rectangle<int> WendleLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // Black is a placeholder, as this layout is measured and then dropped.
    const auto layout = layoutTooltip (tipText, juce::Colours::black);
    // The padding is 18 px across and 9 px down, with fractions cut off: a layout of 100.6 by 20.2
    // gives a window of 118 by 29.
    return placeTooltip (screenPos, (int) (layout.getWidth() + 18.0f), (int) (layout.getHeight() + 9.0f), parentArea);
}

void WendleLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 3.0f);
    // This id is not in the colour table, so the colour comes from the base class's scheme.
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax ((float) width - 1.0f, 0.0f), juce::jmax ((float) height - 1.0f, 0.0f), 3.0f, 1.0f);

    // Centred text in the padded window leaves about 9 px at the sides and 4.5 px above and below.
    layoutTooltip (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
}

} // namespace wendle
