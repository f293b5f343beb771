#include <BinaryData.h>

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

// The editor's drawing code takes frame sizes, frame counts and transparency
// from these pictures as facts; this file holds every embedded picture, drawing
// and typeface to them, decoded the way the editor decodes them.
namespace
{
// clang-format off
    enum class Alpha
    {
        opaque,      // drawn over nothing: every pixel fully covered
        cutOut,      // a shape on a transparent ground (knobs, shadows, icons)
        invisible    // every pixel transparent
    };
// clang-format on

struct BitmapCase
{
    const char* name;
    const char* data;
    int size;
    int width, height, frames, frameHeight;
    Alpha alpha;
};

// clang-format off
#define TARSEL2_BITMAP(id, w, h, frames, frameHeight, alpha) \
    { #id, BinaryData::id, BinaryData::id##Size, w, h, frames, frameHeight, Alpha::alpha }
// clang-format on

const BitmapCase bitmaps[] = {
    TARSEL2_BITMAP (bg_2_png, 2000, 1260, 1, 1260, opaque),
    TARSEL2_BITMAP (main_knob_png, 170, 21930, 129, 170, cutOut),
    TARSEL2_BITMAP (main_knob_shadow_png, 170, 170, 1, 170, cutOut),
    TARSEL2_BITMAP (small_knob_dark_png, 94, 12126, 129, 94, cutOut),
    TARSEL2_BITMAP (small_knob_light_png, 94, 12126, 129, 94, cutOut),
    TARSEL2_BITMAP (small_knob_shadow_png, 94, 94, 1, 94, cutOut),
    TARSEL2_BITMAP (selector1_png, 236, 2832, 12, 236, cutOut),
    TARSEL2_BITMAP (selector_shadow_png, 236, 236, 1, 236, cutOut),
    TARSEL2_BITMAP (meter1_png, 320, 9500, 50, 190, cutOut),
    TARSEL2_BITMAP (led_png, 100, 3000, 30, 100, cutOut),
    TARSEL2_BITMAP (tape_switch_png, 118, 128, 3, 42, cutOut),
    TARSEL2_BITMAP (readout_png, 416, 88, 1, 88, cutOut),
    TARSEL2_BITMAP (readout_small_png, 150, 84, 1, 84, cutOut),
    TARSEL2_BITMAP (oversample_1_png, 158, 50, 1, 50, cutOut),
    TARSEL2_BITMAP (oversample_2_png, 158, 50, 1, 50, cutOut),
    TARSEL2_BITMAP (oversample_3_png, 158, 50, 1, 50, cutOut),
    TARSEL2_BITMAP (oversample_4_png, 158, 50, 1, 50, cutOut),
    TARSEL2_BITMAP (oversample_5_png, 158, 50, 1, 50, cutOut),
    TARSEL2_BITMAP (button_on_png, 68, 66, 1, 66, cutOut),
    TARSEL2_BITMAP (button_off_png, 68, 66, 1, 66, cutOut),
    TARSEL2_BITMAP (oversample_on_png, 36, 42, 1, 42, cutOut),
    TARSEL2_BITMAP (oversample_off_png, 36, 42, 1, 42, cutOut),
    TARSEL2_BITMAP (switch1_on_png, 86, 46, 1, 46, cutOut),
    TARSEL2_BITMAP (switch1_off_png, 86, 46, 1, 46, cutOut),
    TARSEL2_BITMAP (switch2_on_png, 116, 90, 1, 90, cutOut),
    TARSEL2_BITMAP (switch2_off_png, 116, 90, 1, 90, cutOut),
    TARSEL2_BITMAP (transparent53x22_png, 53, 7920, 360, 22, invisible),
    TARSEL2_BITMAP (lock_png, 64, 64, 1, 64, cutOut),
    TARSEL2_BITMAP (unlock_png, 64, 64, 1, 64, cutOut),
    TARSEL2_BITMAP (prev_on_2x_png, 42, 24, 1, 24, cutOut),
    TARSEL2_BITMAP (prev_off_2x_png, 42, 24, 1, 24, cutOut),
    TARSEL2_BITMAP (next_on_2x_png, 42, 24, 1, 24, cutOut),
    TARSEL2_BITMAP (next_off_2x_png, 42, 24, 1, 24, cutOut),
    TARSEL2_BITMAP (save_on_2x_png, 62, 50, 1, 50, cutOut),
    TARSEL2_BITMAP (save_off_2x_png, 62, 50, 1, 50, cutOut),
    TARSEL2_BITMAP (delete_on_2x_png, 62, 50, 1, 50, cutOut),
    TARSEL2_BITMAP (delete_off_2x_png, 62, 50, 1, 50, cutOut),
    TARSEL2_BITMAP (random_on_2x_png, 62, 50, 1, 50, cutOut),
    TARSEL2_BITMAP (random_off_2x_png, 62, 50, 1, 50, cutOut),
    TARSEL2_BITMAP (notifications_on_2x_png, 40, 40, 1, 40, cutOut),
    TARSEL2_BITMAP (notifications_off_2x_png, 40, 40, 1, 40, cutOut),
    TARSEL2_BITMAP (more_on_2x_png, 40, 40, 1, 40, cutOut),
    TARSEL2_BITMAP (more_off_2x_png, 40, 40, 1, 40, cutOut),
    TARSEL2_BITMAP (bypass_on_2x_png, 40, 40, 1, 40, cutOut),
    TARSEL2_BITMAP (bypass_off_2x_png, 40, 40, 1, 40, cutOut),
};

#undef TARSEL2_BITMAP

struct DrawingCase
{
    const char* name;
    const char* data;
    int size;
    float viewWidth, viewHeight;
};

// clang-format off
#define TARSEL2_DRAWING(id, w, h) { #id, BinaryData::id, BinaryData::id##Size, w, h }
// clang-format on

const DrawingCase drawings[] = {
    TARSEL2_DRAWING (corner_svg, 512.0f, 512.0f),
    TARSEL2_DRAWING (morvanelogo_svg, 1500.0f, 1500.0f),
    TARSEL2_DRAWING (settings_svg, 640.0f, 512.0f),
    TARSEL2_DRAWING (download_svg, 512.0f, 512.0f),
    TARSEL2_DRAWING (mehblank_svg, 496.0f, 512.0f),
    TARSEL2_DRAWING (newspaper_svg, 576.0f, 512.0f),
    TARSEL2_DRAWING (discord_svg, 640.0f, 512.0f),
    TARSEL2_DRAWING (facebook_svg, 512.0f, 512.0f),
    TARSEL2_DRAWING (instagram_svg, 448.0f, 512.0f),
    TARSEL2_DRAWING (twitter_svg, 512.0f, 512.0f),
    TARSEL2_DRAWING (youtube_svg, 576.0f, 512.0f),
    TARSEL2_DRAWING (locksolid_svg, 448.0f, 512.0f),
    TARSEL2_DRAWING (unlocksolid_svg, 448.0f, 512.0f),
};

#undef TARSEL2_DRAWING

struct TypefaceCase
{
    const char* name;
    const char* data;
    int size;
    const char* family;
    const char* style;
};

// clang-format off
    const TypefaceCase typefaces[] = {
        { "OpenSansRegular_ttf", BinaryData::OpenSansRegular_ttf, BinaryData::OpenSansRegular_ttfSize, "Open Sans", "Regular" },
        { "OpenSansBold_ttf", BinaryData::OpenSansBold_ttf, BinaryData::OpenSansBold_ttfSize, "Open Sans", "Bold" },
        { "HeadFont_ttf", BinaryData::HeadFont_ttf, BinaryData::HeadFont_ttfSize, "DejaVu Sans Mono", "Bold" },
    };
// clang-format on

juce::Image frame (const juce::Image& strip, int frameHeight, int index)
{
    return strip.getClippedImage ({ 0, index * frameHeight, strip.getWidth(), frameHeight });
}

bool sameFrames (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
                return false;

    return true;
}

struct Coverage
{
    int transparent = 0, opaque = 0, total = 0;
};

Coverage coverage (const juce::Image& image)
{
    Coverage c;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto alpha = pixels.getPixelColour (x, y).getAlpha();
            c.transparent += alpha == 0 ? 1 : 0;
            c.opaque += alpha == 255 ? 1 : 0;
            ++c.total;
        }

    return c;
}

/** Mean of |red - blue| + |green - blue| over the covered pixels: 0 for grey. */
double colourfulness (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);

            if (c.getAlpha() == 255)
            {
                sum += std::abs (c.getRed() - c.getBlue()) + std::abs (c.getGreen() - c.getBlue());
                ++count;
            }
        }

    return count > 0 ? sum / count : 0.0;
}

double meanBrightness (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    double sum = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            sum += c.getFloatAlpha() * (c.getRed() + c.getGreen() + c.getBlue());
        }

    return sum / (image.getWidth() * image.getHeight());
}

juce::Image load (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

const BitmapCase* bitmap (const char* name)
{
    for (auto& c : bitmaps)
        if (juce::String (c.name) == name)
            return &c;

    return nullptr;
}
} // namespace

TEST (EditorResources, EveryBitmapHasItsSizeFramesAndTransparency)
{
    for (const auto& c : bitmaps)
    {
        SCOPED_TRACE (c.name);
        const auto image = load (c.data, c.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.getHeight() / c.frames, c.frameHeight);

        const auto cover = coverage (image);

        switch (c.alpha)
        {
            case Alpha::opaque:
                EXPECT_EQ (cover.opaque, cover.total);
                break;
            case Alpha::cutOut:
                EXPECT_TRUE (image.hasAlphaChannel());
                EXPECT_GT (cover.transparent, 0);
                EXPECT_LT (cover.transparent, cover.total) << "nothing drawn";
                break;
            case Alpha::invisible:
                EXPECT_EQ (cover.transparent, cover.total);
                break;
        }

        // Every frame of a strip that shows a value must look different from
        // its neighbour, or the control would seem stuck.
        if (c.frames > 1 && c.alpha != Alpha::invisible)
        {
            int same = 0, first = -1;

            for (int i = 1; i < c.frames; ++i)
                if (sameFrames (frame (image, c.frameHeight, i - 1), frame (image, c.frameHeight, i)))
                    if (same++ == 0)
                        first = i;

            EXPECT_EQ (same, 0) << "frame " << first << " looks like the one before it";
        }
    }
}

TEST (EditorResources, EveryEmbeddedPictureDrawingAndTypefaceIsChecked)
{
    std::set<juce::String> known;

    for (auto& c : bitmaps)
        known.insert (c.name);

    for (auto& c : drawings)
        known.insert (c.name);

    for (auto& c : typefaces)
        known.insert (c.name);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);

        if (name.endsWith ("_png") || name.endsWith ("_svg") || name.endsWith ("_ttf"))
        {
            EXPECT_TRUE (known.count (name) == 1) << name.toStdString() << " is embedded but not checked";
        }
    }

    for (auto& name : known)
    {
        int size = 0;
        EXPECT_NE (BinaryData::getNamedResource (name.toRawUTF8(), size), nullptr) << name.toStdString();
    }
}

TEST (EditorResources, TheMeterStaysColourfulUntilTheBypassedCopyIsDesaturated)
{
    const auto* meter = bitmap ("meter1_png");
    ASSERT_NE (meter, nullptr);
    const auto& c = *meter;
    const auto lit = frame (load (c.data, c.size), c.frameHeight, 0);
    auto grey = lit.createCopy();
    grey.desaturate();

    EXPECT_GT (colourfulness (lit), 60.0);
    EXPECT_LT (colourfulness (grey), 3.0);
}

TEST (EditorResources, TheLampRisesFromDarkToFullGlow)
{
    const auto* lamp = bitmap ("led_png");
    ASSERT_NE (lamp, nullptr);
    const auto& c = *lamp;
    const auto strip = load (c.data, c.size);

    double previous = -1.0;

    for (int i = 0; i < c.frames; ++i)
    {
        const auto brightness = meanBrightness (frame (strip, c.frameHeight, i));
        EXPECT_GT (brightness, previous) << "frame " << i;
        previous = brightness;
    }

    // lit, it gives off far more light than its chrome bezel reflects when dark
    EXPECT_GT (meanBrightness (frame (strip, c.frameHeight, c.frames - 1)),
               1.6 * meanBrightness (frame (strip, c.frameHeight, 0)));
}

TEST (EditorResources, TheBackgroundIsDarkUnderLightLabelsAndLightUnderDarkOnes)
{
    // The panel prints its labels over the background in two colour families:
    // light grey and orange on the black plates, near black and brown on the
    // light ones (and the logo and name on the top bar). Each point is the
    // middle of such a label, in the panel's 1000 x 630 design pixels.
    struct Probe
    {
        const char* label;
        int x, y;
        bool lightLabel;
    };

    // clang-format off
    const Probe probes[] = {
        { "PEAK LEVEL", 74, 188, true },   { "MODE SELECTOR", 372, 134, true }, { "REVERB ONLY", 372, 325, true },
        { "INPUT", 94, 250, true },        { "BASS", 548, 130, true },          { "SHORT", 737, 159, true },
        { "REVERB VOLUME", 893, 130, true }, { "REPEAT RATE", 548, 250, true }, { "HEAD 1 (mixer)", 108, 516, true },
        { "LOW CUT", 534, 532, true },     { "V.SPEED", 907, 532, true },
        { "logo", 57, 62, false },         { "product name", 150, 63, false },  { "SEND", 75, 371, false },
        { "ENVELOPE", 415, 371, false },   { "HEAD 2", 580, 371, false },       { "MIX", 917, 371, false },
        { "OVERSAMPLE", 88, 443, false },  { "STEREO", 591, 443, false },       { "TOUCH", 779, 443, false },
        { "OLD", 935, 489, false },
    };
    // clang-format on

    const auto background = load (BinaryData::bg_2_png, BinaryData::bg_2_pngSize);
    ASSERT_TRUE (background.isValid());

    for (const auto& p : probes)
        for (int dx : { -12, 0, 12 })
        {
            const auto brightness = background.getPixelAt (2 * (p.x + dx), 2 * p.y).getPerceivedBrightness();

            if (p.lightLabel)
                EXPECT_LT (brightness, 0.35f) << p.label;
            else
                EXPECT_GT (brightness, 0.6f) << p.label;
        }
}

TEST (EditorResources, EveryDrawingParsesInsideItsViewBoxInRecolourableBlack)
{
    for (const auto& c : drawings)
    {
        SCOPED_TRACE (c.name);
        auto drawable = juce::Drawable::createFromImageData (c.data, (size_t) c.size);
        ASSERT_NE (drawable, nullptr);

        auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get());
        ASSERT_NE (composite, nullptr);
        EXPECT_EQ (composite->getContentArea(), juce::Rectangle<float> (0.0f, 0.0f, c.viewWidth, c.viewHeight));

        const auto bounds = drawable->getDrawableBounds();
        EXPECT_FALSE (bounds.isEmpty());
        EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, c.viewWidth, c.viewHeight).contains (bounds))
            << bounds.toString();

        // Users recolour the drawings by replacing black: with black made red,
        // every pixel drawn must come out red.
        drawable->replaceColour (juce::Colours::black, juce::Colours::red);
        juce::Image image (juce::Image::ARGB, 128, 128, true);
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int drawn = 0, notRed = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto colour = pixels.getPixelColour (x, y);

                if (colour.getAlpha() > 0)
                {
                    ++drawn;
                    notRed += (colour.getGreen() > 8 || colour.getBlue() > 8) ? 1 : 0;
                }
            }

        EXPECT_GT (drawn, 128 * 128 / 10);
        EXPECT_EQ (notRed, 0) << "a part is not black";
    }
}

TEST (EditorResources, TheCornerResizerIsTheRoundEndedBar)
{
    auto drawable = juce::Drawable::createFromImageData (BinaryData::corner_svg, (size_t) BinaryData::corner_svgSize);
    ASSERT_NE (drawable, nullptr);

    const auto bounds = drawable->getDrawableBounds();
    // JUCE draws the round ends as cubic curves a few hundredths inside the true arc
    EXPECT_NEAR (bounds.getX(), 38.430f, 0.05f);
    EXPECT_NEAR (bounds.getY(), 38.430f, 0.05f);
    EXPECT_NEAR (bounds.getRight(), 473.570f, 0.05f);
    EXPECT_NEAR (bounds.getBottom(), 473.570f, 0.05f);

    const auto outline = drawable->getOutlineAsPath();

    struct Probe
    {
        float x, y;
        bool inside;
    };

    // clang-format off
    const Probe probes[] = {
        { 386.5f, 60.0f, true },     // the vertical arm's round top
        { 310.0f, 50.0f, false },    // beside that round top
        { 60.0f, 386.5f, true },     // the horizontal arm's round end
        { 200.0f, 200.0f, false },   // inside the L
        { 305.0f, 305.0f, true },    // the inner corner is square
        { 440.0f, 440.0f, true },    // the outer corner is round: inside it...
        { 471.0f, 471.0f, false },   // ...but not out to the square corner
    };
    // clang-format on

    for (const auto& p : probes)
        EXPECT_EQ (outline.contains (p.x, p.y), p.inside) << p.x << ", " << p.y;
}

TEST (EditorResources, EveryTypefaceLoadsUnderItsFamilyName)
{
    for (const auto& c : typefaces)
    {
        SCOPED_TRACE (c.name);
        const auto typeface = juce::Typeface::createSystemTypefaceFor (c.data, (size_t) c.size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), c.family);
        EXPECT_EQ (typeface->getStyle(), c.style);
    }
}

TEST (EditorResources, TheHeadFontShowsEveryHeadTextInsideItsPanel)
{
    // A head panel is 58 pixels wide and draws its text in JUCE's default font
    // height; a text wider than that would be cut short with an ellipsis.
    const juce::Font font (juce::Typeface::createSystemTypefaceFor (BinaryData::HeadFont_ttf, (size_t) BinaryData::HeadFont_ttfSize));
    ASSERT_FLOAT_EQ (font.getHeight(), juce::Font().getHeight());

    const char* texts[] = { "2 BARS", "1 BAR", "1/2D", "1/1T", "1/2", "1/4D", "1/2T", "1/4", "1/8D", "1/4T", "1/8",
                            "1/16D", "1/8T", "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64",
                            "- - -", "60", "175", "340", "500" };

    for (auto* text : texts)
    {
        const auto width = font.getStringWidthFloat (text);
        EXPECT_GT (width, 0.0f) << text;
        EXPECT_LE (width, 58.0f) << text;
    }
}
