/*
 * Puts questions to WendleLookAndFeel about fonts, tooltip places, button corners, menu parents,
 * combo boxes and alphas, and compares the answers without drawing or opening a window. Most tests
 * are tables: a local Case struct pairs an input with the expected result, one loop runs the rows,
 * and a failure names the row. A test that needs a look and feel makes its own, and static rules
 * are called without one, so no test depends on another having run. Fonts are reduced to a Face
 * first, by comparing typeface objects.
 */
#include "support/GuiHarness.h"
#include "ui/WendleFonts.h"
#include "ui/WendleLookAndFeel.h"

#include <gtest/gtest.h>

using wendle::WendleLookAndFeel;
using namespace testsupport;

namespace
{
enum class Face
{
    regular,
    bold,
    other
};

// Tells faces apart by the identity of the typeface object, not by its name, so a font that merely
// has the same name counts as other. The raw pointer is only compared, never dereferenced.
Face faceOf (const juce::Font& font)
{
    const auto* face = font.getTypefacePtr().get();

    if (face == WendleLookAndFeel::getRegularTypeface().get())
        return Face::regular;

    if (face == WendleLookAndFeel::getBoldTypeface().get())
        return Face::bold;

    return Face::other;
}

const char* nameOf (Face face)
{
    return face == Face::regular ? "Open Sans Regular" : face == Face::bold ? "Open Sans Bold"
                                                                            : "another face";
}

juce::Font plain (float height) { return juce::Font (height, juce::Font::plain); }
} // namespace

// The name rule is exact and comes before the style rule: "pluginName" gives 27 px bold whatever
// font the label has, while "PluginName" is treated like any other label and keeps the point size
// of its 12 px font in the regular face.
TEST (WendleLookAndFeel, FontsComeFromTheEmbeddedFacesByTheNameAndStyleRules)
{
    WendleLookAndFeel laf;

    // Returns the font by value, since the label that was asked about is gone when the lambda
    // ends.
    const auto labelFont = [&laf] (const char* name, juce::Font own) {
        juce::Label label (name);
        label.setFont (own);
        return laf.getLabelFont (label);
    };

    const auto comboFont = [&laf] (const char* name) {
        juce::ComboBox box (name);
        return laf.getComboBoxFont (box);
    };

    // Carries a kerning and a scale that must not survive: the row made from it expects a kerning
    // of 0, and the loop a scale of 1.
    const auto stretched = plain (14.0f).withExtraKerningFactor (0.2f).withHorizontalScale (0.8f);
    const auto ownSerif = juce::Font ("DejaVu Serif", 13.0f, juce::Font::italic);

    struct Case
    {
        const char* what;
        juce::Font font;
        Face face;
        float height; // px; 0: the point height of pointsOf instead
        float kerning;
        float pointsOf = 0; // the own font's height whose point height is kept
    };

    // clang-format off
    const Case cases[] = {
        { "label pluginName",              labelFont ("pluginName", plain (12.0f)),                            Face::bold,    27.0f, 0.01f },
        { "label pluginName over bold",    labelFont ("pluginName", plain (40.0f).boldened()),                 Face::bold,    27.0f, 0.01f },
        { "label PluginName (case)",       labelFont ("PluginName", plain (12.0f)),                            Face::regular, 0.0f,  0.0f, 12.0f },
        { "label plain: point size kept",  labelFont ("level", stretched),                                     Face::regular, 0.0f,  0.0f, 14.0f },
        { "label bold",                    labelFont ("level", plain (14.0f).boldened()),                      Face::bold,    0.0f,  0.0f, 14.0f },
        { "label bold italic",             labelFont ("level", juce::Font (14.0f, juce::Font::bold | juce::Font::italic)), Face::regular, 0.0f, 0.0f, 14.0f },
        { "label bold underlined",         labelFont ("level", juce::Font (14.0f, juce::Font::bold | juce::Font::underlined)), Face::regular, 0.0f, 0.0f, 14.0f },
        { "label unnamed",                 labelFont ("", plain (20.0f)),                                      Face::regular, 0.0f,  0.0f, 20.0f },
        { "combo SpringType",              comboFont ("SpringType"),                                           Face::regular, 16.0f, 0.01f },
        { "combo NoiseType",               comboFont ("NoiseType"),                                            Face::regular, 16.0f, 0.01f },
        { "combo Type",                    comboFont ("Type"),                                                 Face::regular, 16.0f, 0.01f },
        { "combo MaterialSwitch",          comboFont ("MaterialSwitch"),                                       Face::regular, 16.0f, 0.01f },
        { "combo type (case)",             comboFont ("type"),                                                 Face::regular, 14.0f, 0.01f },
        { "combo unnamed",                 comboFont (""),                                                     Face::regular, 14.0f, 0.01f },
        { "popup menu",                    laf.getPopupMenuFont(),                                             Face::regular, 16.0f, 0.01f },
        { "text button",                   [&laf] { juce::TextButton b; return laf.getTextButtonFont (b, 40); }(), Face::regular, 16.0f, 0.0f },
        { "slider popup: default face",    [&laf] { juce::Slider s; return laf.getSliderPopupFont (s); }(),    Face::other,   14.0f, 0.01f },
        { "helper like (bold)",            wendle::fonts::like (juce::Font (14.0f, juce::Font::bold)),         Face::bold,    14.0f, 0.0f },
        { "helper like (italic)",          wendle::fonts::like (juce::Font (11.5f, juce::Font::italic)),       Face::regular, 11.5f, 0.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_STREQ (nameOf (faceOf (c.font)), nameOf (c.face));

        // The ratio of height to points depends on the typeface, so a label font moved to another
        // face at the same point size gets another pixel height. Rows with pointsOf therefore
        // compare points: for 14 the reference is what plain (14) measures in points. The other
        // rows state the pixel height itself.
        if (c.pointsOf > 0.0f)
            EXPECT_NEAR (c.font.getHeightInPoints(), plain (c.pointsOf).getHeightInPoints(), 0.01f);
        else
            EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);

        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning);
        EXPECT_FLOAT_EQ (c.font.getHorizontalScale(), 1.0f);
    }

    // The head panels' font: its own face once the build embeds it, Open Sans until then.
    const auto head = wendle::fonts::head();
    EXPECT_FLOAT_EQ (head.getHeight(), 14.0f);
    if (auto face = wendle::fonts::embeddedTypeface ("HeadFont_ttf"))
        EXPECT_EQ (head.getTypefacePtr().get(), face.get());
    else
        EXPECT_EQ (faceOf (head), Face::regular);

    // "ignoreFont" keeps the label's own font, face and all.
    const auto kept = labelFont ("ignoreFont", ownSerif);
    // Font equality compares the description, such as name, style and height, and not the typeface
    // it resolved to, which is why the face is compared by pointer as well.
    EXPECT_EQ (kept, ownSerif);
    EXPECT_EQ (kept.getTypefacePtr().get(), ownSerif.getTypefacePtr().get());

    // The typeface rule itself: only a plainly bold font maps to bold.
    EXPECT_EQ (laf.getTypefaceForFont (plain (10).boldened()).get(), WendleLookAndFeel::getBoldTypeface().get());
    EXPECT_EQ (laf.getTypefaceForFont (plain (10).boldened().italicised()).get(), WendleLookAndFeel::getRegularTypeface().get());
    EXPECT_EQ (laf.getTypefaceForFont (juce::Font ("Any Family", 10.0f, juce::Font::bold)).get(), WendleLookAndFeel::getBoldTypeface().get());
}

// The gap is 24 to the right of the mouse, 12 to the left, and 6 above or below. From (100, 100) a
// tip of 100 by 30 starts at (124, 106); from (900, 500) it starts at 900 - 12 - 100 = 788 and 500
// - 6 - 30 = 464. A mouse exactly at the centre still opens right and below.
TEST (WendleLookAndFeel, TooltipsOpenAwayFromTheNearerEdgesAndStayInside)
{
    const juce::Rectangle<int> editor (0, 0, 1000, 630);
    // Its centre is 15 higher than the editor's, so a mouse at y 310 is in the lower half here but
    // not there: the tip goes to 310 - 6 - 30 = 274, where the editor would give 316.
    const juce::Rectangle<int> offset (100, 50, 800, 500); // centre (500, 300)

    // One tip and the area it must stay in. Some rows push it over an edge: 520 - 12 - 600 is -92
    // and becomes 0, while 400 + 24 + 700 would end at 1124, so the tip is moved back to 300.
    struct Case
    {
        const char* what;
        juce::Point<int> mouse;
        int w, h;
        juce::Rectangle<int> area;
        juce::Rectangle<int> expected;
    };

    // clang-format off
    const Case cases[] = {
        { "upper left: right of and below the mouse", { 100, 100 }, 100, 30, editor, { 124, 106, 100, 30 } },
        { "upper right: left of the mouse",           { 900, 100 }, 100, 30, editor, { 788, 106, 100, 30 } },
        { "lower left: above the mouse",              { 100, 500 }, 100, 30, editor, { 124, 464, 100, 30 } },
        { "lower right: left and above",              { 900, 500 }, 100, 30, editor, { 788, 464, 100, 30 } },
        { "at the centre: right and below",           { 500, 315 }, 100, 30, editor, { 524, 321, 100, 30 } },
        { "centre of an offset area decides",         { 480, 310 }, 100, 30, offset, { 504, 274, 100, 30 } },
        { "too wide to the left: kept at the edge",   { 520, 10 },  600, 30, editor, { 0, 16, 600, 30 } },
        { "too wide to the right: kept at the edge",  { 400, 10 },  700, 30, editor, { 300, 16, 700, 30 } },
        { "at the bottom right corner",               { 999, 629 }, 100, 30, editor, { 887, 593, 100, 30 } },
        { "too high above: kept at the top",          { 100, 320 }, 100, 400, editor, { 124, 0, 100, 400 } },
        { "wider than the area: cut to it",      { 10, 10 },   1200, 30, offset, { 100, 50, 800, 30 } },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (WendleLookAndFeel::placeTooltip (c.mouse, c.w, c.h, c.area), c.expected) << c.what;

    // The size: the text laid out in the menu font, plus 18 by 9, balanced
    // lines no wider than 400.
    WendleLookAndFeel laf;
    const auto shortTip = laf.getTooltipBounds ("Preset Box", { 100, 100 }, editor);
    const auto layout = laf.layoutTooltip ("Preset Box", juce::Colours::black);
    EXPECT_EQ (shortTip.getWidth(), (int) (layout.getWidth() + 18.0f));
    EXPECT_EQ (shortTip.getHeight(), (int) (layout.getHeight() + 9.0f));
    // Without this, an empty layout of width 0 would satisfy the two comparisons above.
    EXPECT_GT (shortTip.getWidth(), 18 + 50) << "the text itself takes room";

    const auto longTip = laf.getTooltipBounds (juce::String::repeatedString ("tape echo ", 40), { 900, 500 }, editor);
    EXPECT_LE (longTip.getWidth(), 400 + 18);
    // A tip of n lines is n line heights plus a margin of 9. Three short tips hold that margin
    // three times, so taking two off leaves three lines and one margin.
    EXPECT_GE (longTip.getHeight(), 3 * shortTip.getHeight() - 2 * 9) << "several lines";
    EXPECT_EQ (longTip.getRight(), 900 - 12);
}

// A corner stays round only if neither of the two sides that meet in it is joined. Left alone
// squares the top left and bottom left, left with top leaves just the bottom right, and two
// opposite sides already square all four.
TEST (WendleLookAndFeel, ButtonCornersAreRoundOnlyWhereNoNeighbourJoins)
{
    using RC = WendleLookAndFeel::RoundedCorners;
    constexpr int L = juce::Button::ConnectedOnLeft, R = juce::Button::ConnectedOnRight,
                  T = juce::Button::ConnectedOnTop, B = juce::Button::ConnectedOnBottom;

    struct Case
    {
        int flags;
        RC expected; // top left, top right, bottom left, bottom right
    };

    // clang-format off
    const Case cases[] = {
        { 0,             { true, true, true, true } },
        { L,             { false, true, false, true } },
        { R,             { true, false, true, false } },
        { T,             { false, false, true, true } },
        { B,             { true, true, false, false } },
        { L | R,         { false, false, false, false } },
        { L | T,         { false, false, false, true } },
        { R | B,         { true, false, false, false } },
        { L | R | T | B, { false, false, false, false } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto got = WendleLookAndFeel::roundedCornersFor (c.flags);
        EXPECT_TRUE (got == c.expected) << "flags " << c.flags << ": got " << got.topLeft << got.topRight << got.bottomLeft << got.bottomRight;
    }
}

// A menu opens inside a component, and this rule picks which one: the target's parent, or the
// fourth ancestor if the target is named MaterialSwitch and has that many. With no target, or one
// without a parent, the parent from the options is used. Only the hierarchy counts, so nothing is
// made visible.
TEST (WendleLookAndFeel, MenusOpenInsideTheTargetsPanel)
{
    // Declared from the outside in, so the inner components are destroyed first and leave their
    // parents while those still exist.
    juce::Component editor, panel, group, row, cell, lone, optionsParent;
    juce::Component materialSwitch ("MaterialSwitch"), shallowSwitch ("MaterialSwitch"), knob ("Knob");

    editor.addChildComponent (panel);
    panel.addChildComponent (group);
    group.addChildComponent (row);
    row.addChildComponent (cell);
    cell.addChildComponent (materialSwitch); // four ancestors: cell, row, group, panel
    panel.addChildComponent (knob);
    group.addChildComponent (shallowSwitch); // three ancestors only

    struct Case
    {
        const char* what;
        juce::Component* target;
        juce::Component* expected;
    };

    // clang-format off
    const Case cases[] = {
        { "no target: the options' parent",          nullptr,         &optionsParent },
        { "a widget: its parent",                    &knob,           &panel },
        { "material switch: its fourth ancestor",    &materialSwitch, &panel },
        { "shallow material switch: its parent",     &shallowSwitch,  &group },
        { "a target on its own: the options' parent", &lone,          &optionsParent },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        EXPECT_EQ (WendleLookAndFeel::menuParentFor (c.target, &optionsParent), c.expected) << c.what;

        // The same through JUCE's options object.
        WendleLookAndFeel laf;
        auto options = juce::PopupMenu::Options().withParentComponent (&optionsParent);
        if (c.target != nullptr)
            options = options.withTargetComponent (c.target);
        EXPECT_EQ (laf.getParentComponentForMenuOptions (options), c.expected) << c.what;
    }
}

TEST (WendleLookAndFeel, ComboBoxTextAndPopupFitTheBox)
{
    WendleLookAndFeel laf;

    for (const auto* name : { "NoiseType", "Oversample" })
    {
        SCOPED_TRACE (name);
        juce::ComboBox box (name);
        box.setLookAndFeel (&laf);
        box.setBounds (0, 0, 79, 25);

        juce::Label label;
        laf.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 79, 23)) << "full width: the box draws no arrow";

        const auto options = laf.getOptionsForComboBoxPopupMenu (box, label);
        EXPECT_EQ (options.getTargetComponent(), &box);
        EXPECT_EQ (options.getMinimumWidth(), 79);
        EXPECT_EQ (options.getMaximumNumColumns(), juce::String (name) == "NoiseType" ? 2 : 1);
        EXPECT_EQ (options.getStandardItemHeight(), 23);
        // Nothing is selected in the empty box, and 0 is JUCE's id for no item, so the menu has
        // nothing to preselect or scroll to.
        EXPECT_EQ (options.getInitiallySelectedItemId(), 0);
        EXPECT_EQ (options.getItemThatMustBeVisible(), 0);

        box.setLookAndFeel (nullptr);
    }
}

TEST (WendleLookAndFeel, FractionalAlphasRoundHalfToEven)
{
    struct Case
    {
        double fraction;
        int alpha;
    };

    // The rows at a half show the rounding: 0.5 * 255 is 127.5 and goes up to 128, 0.3 * 255 is
    // 76.5 and goes down to 76, where rounding half up would give 77. Fractions outside 0 to 1 are
    // clamped, -0.5 to 0 and 1.5 to 255.
    const Case cases[] = { { 0.95, 242 }, { 0.45, 115 }, { 0.5, 128 }, { 0.3, 76 }, { 0.0, 0 }, { 1.0, 255 }, { -0.5, 0 }, { 1.5, 255 } };

    for (const auto& c : cases)
        EXPECT_EQ ((int) wendle::alphaFromFraction (c.fraction), c.alpha) << c.fraction;

    // The scheme holds them so; ids it does not list keep LookAndFeel_V4's dark scheme.
    WendleLookAndFeel laf;
    juce::LookAndFeel_V4 v4;
    // The expected colours use the same function, so these lines check which base colour and
    // fraction an id has; the rounding itself is settled by the table.
    EXPECT_EQ (laf.findColour (WendleLookAndFeel::knobBubbleBackgroundColourId), juce::Colour (0xFFD2D2D2).withAlpha (wendle::alphaFromFraction (0.95)));
    EXPECT_EQ (laf.findColour (WendleLookAndFeel::knobBubbleOutlineColourId), juce::Colour (0xFF969696).withAlpha (wendle::alphaFromFraction (0.45)));
    EXPECT_EQ (laf.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFFD2D2D2).withAlpha (wendle::alphaFromFraction (0.5)));
    EXPECT_EQ (laf.findColour (juce::TooltipWindow::outlineColourId), v4.findColour (juce::TooltipWindow::outlineColourId));
    EXPECT_EQ (laf.findColour (juce::AlertWindow::backgroundColourId), v4.findColour (juce::AlertWindow::backgroundColourId));
}
