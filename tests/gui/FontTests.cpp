// Text that should be in the product's faces reaches the screen in them, and a
// plain juce::Font does not (it resolves through JUCE's default look-and-feel).
#include "support/GuiHarness.h"
#include "ui/WendleFonts.h"
#include "ui/WendleLookAndFeel.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
const juce::String sample ("Tarsel Wow Echo Hamburgefonstiv");

struct TextPainter : juce::Component
{
    explicit TextPainter (juce::Font f) : font (f) { setSize (700, 48); }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawText (sample, getLocalBounds().reduced (8, 0), juce::Justification::centredLeft, false);
    }

    juce::Font font;
};

// The ink width of the text as the face's own outlines give it.
float outlineWidth (const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, sample, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, false).getWidth();
}

// The faces made afresh from the embedded data, apart from the helpers.
juce::Font reference (const char* data, int size, float height)
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size)).withHeight (height);
}
/** Makes the embedded monospaced head face the default sans-serif face while
    it lives: certainly unlike Open Sans, whatever faces the machine has (it
    may well have Open Sans itself as its default). */
struct ScopedDefaultFace
{
    ScopedDefaultFace()
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (
            juce::Typeface::createSystemTypefaceFor (BinaryData::HeadFont_ttf, (size_t) BinaryData::HeadFont_ttfSize));
    }

    ~ScopedDefaultFace() { juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr); }
};
} // namespace

TEST (EmbeddedFonts, TextReachesTheScreenInOpenSansWhateverTheDefaultFace)
{
    const ScopedDefaultFace unlikeOpenSans;
    wendle::WendleLookAndFeel laf;
    const auto openSans = [] (float h) { return reference (BinaryData::OpenSansRegular_ttf, BinaryData::OpenSansRegular_ttfSize, h); };
    const auto openSansBold = [] (float h) { return reference (BinaryData::OpenSansBold_ttf, BinaryData::OpenSansBold_ttfSize, h); };
    const auto systemFace = juce::Font (24.0f);
    ASSERT_GT (std::abs (outlineWidth (openSans (24.0f)) - outlineWidth (systemFace)), 40.0f)
        << "the default face (" << systemFace.getTypefacePtr()->getName() << ") must be told apart from Open Sans by width";

    TextPainter regular (wendle::fonts::regular (24.0f)), bold (wendle::fonts::bold (24.0f)), trap (systemFace);

    juce::Label label ("level", sample), name ("pluginName", sample);
    for (auto* l : { &label, &name })
    {
        l->setLookAndFeel (&laf);
        l->setColour (juce::Label::textColourId, juce::Colours::black);
        l->setBounds (0, 0, 700, 48);
    }
    label.setFont (systemFace);

    struct Case
    {
        const char* what;
        juce::Component& component;
        float expectedWidth;
    };

    // clang-format off
    const Case cases[] = {
        { "fonts::regular drawn by a component",    regular, outlineWidth (openSans (24.0f)) },
        { "fonts::bold drawn by a component",       bold,    outlineWidth (openSansBold (24.0f)) },
        { "a label's plain font, through the look-and-feel", label,
          outlineWidth (openSans (24.0f).withPointHeight (systemFace.getHeightInPoints())) },
        { "the product-name label",                 name,    outlineWidth (openSansBold (27.0f).withExtraKerningFactor (0.01f)) },
        { "a plain juce::Font: the system face",    trap,    outlineWidth (systemFace) },
    };
    // clang-format on

    Sheet sheet (juce::Colours::white);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto image = render (c.component, 1.0f);
        sheet.add (c.what, image).newRow();
        const auto ink = inkBounds (image, juce::Colours::transparentBlack, 60);
        EXPECT_NEAR ((float) ink.getWidth(), c.expectedWidth, 2.5f) << "measured " << ink.toString();
    }

    keepImage (sheet.render(), "faces");

    for (auto* l : { &label, &name })
        l->setLookAndFeel (nullptr);
}
