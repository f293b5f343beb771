#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace wendle
{

/** A colour's alpha given as a fraction: the fraction times 255, rounded to
    the nearest integer with ties to even (0.5 gives 128, 0.3 gives 76), the
    fraction clamped to 0..1. */
std::uint8_t alphaFromFraction (double fraction) noexcept;

/** The framework's single look-and-feel: the editor's light-grey colour
    scheme, text in the two embedded Open Sans typefaces, and its own buttons,
    tick boxes, popup menus, combo-box text, tooltips and corner resizer.

    JUCE turns a juce::Font into a typeface only through the process's default
    look-and-feel, which this one never is (each processor owns its own, and a
    default would dangle once that processor is gone). Its own font getters
    therefore build fonts on the typefaces directly; code that draws text
    elsewhere takes its fonts from wendle::fonts (ui/WendleFonts.h).

    Message thread only, except the two typeface accessors.
*/
class WendleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The product name selects the few rules that differ between the
        framework's products (toggle-button text size, resizer colour). */
    explicit WendleLookAndFeel (const juce::String& productName = {});

    /** The two process-wide typefaces, made from the embedded fonts on first
        use (thread-safe) and shared by every instance. */
    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getBoldTypeface();

    /** The framework's own colour ids for the knob's value bubbles (fill and
        outline); the knob declares them under its own names. */
    static constexpr int knobBubbleBackgroundColourId = 0x1000AF0;
    static constexpr int knobBubbleOutlineColourId = 0x1000AF1;

    struct ColourSetting
    {
        int colourId;
        std::uint32_t argb;
    };

    /** Every colour this look-and-feel sets over LookAndFeel_V4's dark
        scheme, in the order it sets them. */
    static const std::array<ColourSetting, 32> colourTable;

    //==============================================================================
    // The rules behind the drawings, for the widgets and tests that need them.

    /** Which corners of a button's outline are rounded: a corner is rounded
        only when neither of its two edges is connected to a neighbour. */
    struct RoundedCorners
    {
        bool topLeft, topRight, bottomLeft, bottomRight;
        bool operator== (const RoundedCorners& o) const noexcept
        {
            return topLeft == o.topLeft && topRight == o.topRight && bottomLeft == o.bottomLeft && bottomRight == o.bottomRight;
        }
    };

    /** flags: juce::Button::ConnectedEdgeFlags. */
    static RoundedCorners roundedCornersFor (int connectedEdgeFlags) noexcept;

    /** Where a tooltip of w by h opens for the mouse at screenPos: left of the
        mouse when it is right of the area's centre, above it when it is below
        the centre, then kept inside the area. */
    static juce::Rectangle<int> placeTooltip (juce::Point<int> screenPos, int w, int h, juce::Rectangle<int> parentArea) noexcept;

    /** The component a menu opens inside: the target's parent (for a target
        named "MaterialSwitch" with four ancestors, the fourth), else the
        options' parent component. */
    static juce::Component* menuParentFor (juce::Component* target, juce::Component* optionsParent) noexcept;

    /** The tooltip text laid out in the popup-menu font, centred, lines
        balanced within 400 px. */
    juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour);

    //==============================================================================
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    int getDefaultMenuBarHeight() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    juce::Font getSliderPopupFont (juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    //==============================================================================
    /** Darkening of the highlighted menu item's fill (juce::Colour::darker). */
    const float menuHighlightDarkening = 0.06f;
    /** Alpha of the menu panel and the highlighted item's fill; also the
        horizontal scale of a menu item's shortcut-key text. */
    const float menuOpacity = 1.0f;
    /** Vertical offset in px of a ticked menu item's dot. */
    const float menuTickOffsetY = 0.0f;

private:
    bool productIs (const char* name) const { return productName.equalsIgnoreCase (name); }

    const juce::String productName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WendleLookAndFeel)
};

} // namespace wendle
