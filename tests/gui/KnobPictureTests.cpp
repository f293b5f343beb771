// The knobs as a musician sees them: on the panel's background, from the
// cache's real filmstrips, at 0, half and full travel, with the value bubble,
// the value popup, the typed-entry bubble and the padlock, and the mode
// selector in each of its positions, with a few pixel probes; the images are
// kept as PNG files under TARSEL2_SCREENSHOT_DIR.

#include "effect/Tarsel2.h"
#include "support/GuiHarness.h"
#include "ui/KnobPopups.h"
#include "ui/SharedData.h"
#include "ui/WendleKnob.h"
#include "ui/WendleLookAndFeel.h"

#include <gtest/gtest.h>

using namespace testsupport;
using wendle::WendleKnob;

namespace
{
/** The panel's ground: the background bitmap at its design size. */
struct Panel : juce::Component
{
    juce::Image background;

    void paint (juce::Graphics& g) override
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (background, getLocalBounds().toFloat());
    }
};

struct Shadowed
{
    WendleKnob knob;
    juce::ImageComponent shadow;
};

bool isPadlockYellow (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 170 && c.getGreen() > 120 && c.getBlue() < 90;
}

bool isBubbleGrey (juce::Colour c)
{
    return isGrey (c, 6) && c.getRed() > 180;
}
} // namespace

TEST (KnobPictures, KnobsInTheirStatesOnThePanel)
{
    Tarsel2 processor;
    const auto images = processor.getSharedData().getImages();
    const auto& p = processor.getParams();

    Panel panel;
    panel.background = images->backgroundImage;
    panel.setLookAndFeel (&processor.getLookAndFeel());
    panel.setBounds (0, 0, 1000, 630);

    struct Spec
    {
        juce::AudioProcessorParameter* parameter;
        const juce::Image* filmstrip;
        const juce::Image* shadowImage;
        int x, y, shadowSize;
        float value;
    };

    // Places and filmstrips as the main panel uses them.
    // clang-format off
    const Spec specs[] = {
        { p.Bass, &images->mainKnobImage, &images->mainKnobShadowImage, 506, 145, 85, 0.0f },
        { p.Treble, &images->mainKnobImage, &images->mainKnobShadowImage, 621, 145, 85, 0.5f },
        { p.ReverbVolume, &images->mainKnobImage, &images->mainKnobShadowImage, 851, 145, 85, 1.0f },
        { p.InputVolume, &images->mainKnobImage, &images->mainKnobShadowImage, 52, 264, 85, 0.5f },
        { p.OutputVolume, &images->mainKnobImage, &images->mainKnobShadowImage, 167, 264, 85, 0.25f },
        { p.RepeatRateGlobal, &images->mainKnobImage, &images->mainKnobShadowImage, 506, 264, 85, 0.75f },
        { p.Intensity, &images->mainKnobImage, &images->mainKnobShadowImage, 621, 264, 85, 0.3f },
        { p.Noise, &images->smallKnobDarkImage, &images->smallKnobShadowImage, 228, 380, 47, 0.0f },
        { p.NoiseTone, &images->smallKnobDarkImage, &images->smallKnobShadowImage, 308, 380, 47, 0.5f },
        { p.Mix, &images->smallKnobDarkImage, &images->smallKnobShadowImage, 894, 380, 47, 1.0f },
        { p.VolumeHead1, &images->smallKnobLightImage, &images->smallKnobShadowImage, 50, 540, 47, 0.0f },
        { p.VolumeHead2, &images->smallKnobLightImage, &images->smallKnobShadowImage, 130, 540, 47, 0.5f },
        { p.VolumeHead3, &images->smallKnobLightImage, &images->smallKnobShadowImage, 210, 540, 47, 1.0f },
    };
    // clang-format on

    std::vector<std::unique_ptr<Shadowed>> knobs;

    for (const auto& s : specs)
    {
        s.parameter->setValueNotifyingHost (s.value);
        auto& k = *knobs.emplace_back (std::make_unique<Shadowed>());
        panel.addAndMakeVisible (k.shadow);
        k.shadow.setImage (*s.shadowImage);
        k.shadow.setBounds (s.x, s.y, s.shadowSize, s.shadowSize);
        k.shadow.setInterceptsMouseClicks (false, false);
        panel.addAndMakeVisible (k.knob);
        k.knob.setup (s.parameter, *s.filmstrip, 129, s.x, s.y);
        k.knob.setPopupStyle (WendleKnob::bubbleDisplay, &panel);
        k.knob.setPopupPlacement (juce::BubbleComponent::below);
        k.knob.setPopupAlpha (0.95f);
        k.knob.setImageScale (2);
        k.knob.setPopupOffset (0, -5);
    }

    // The mode selector, its frame from the Mode choice.
    Shadowed mode;
    p.Mode->setValueNotifyingHost (3.0f / 11.0f);
    panel.addAndMakeVisible (mode.shadow);
    mode.shadow.setImage (images->selectorShadowImage);
    mode.shadow.setBounds (313, 178, 118, 118);
    panel.addAndMakeVisible (mode.knob);
    mode.knob.setup (p.Mode, images->selectorImage, 12, 313, 178);
    mode.knob.setEditValueEnabled (false);
    mode.knob.frameSource = p.Mode;
    mode.knob.useFrameSource = true;
    mode.knob.setPopupStyle (WendleKnob::bubbleDisplay, &panel);
    mode.knob.setImageScale (2);
    mode.knob.setPopupOffset (-1, 41);

    DesktopWindow window (panel);

    auto& treble = knobs[1]->knob;
    auto& reverb = knobs[2]->knob;
    auto& input = knobs[3]->knob;
    auto& intensity = knobs[6]->knob;
    auto& noiseTone = knobs[8]->knob;

    // Treble pressed: its bubble. Reverb locked: the padlock. Input with the
    // speech-bubble popup. Intensity in typed entry. Noise tone and the mode
    // selector touched by the wheel: their bubbles.
    treble.mouseDown (mouseEvent (treble, { 40.0f, 40.0f }));
    reverb.setLocked (true);
    input.setPopupStyle (WendleKnob::popupDisplay, &panel);
    input.setPopupPlacement (juce::BubbleComponent::below);
    input.mouseDown (mouseEvent (input, { 40.0f, 40.0f }));
    intensity.openTypedEntry();
    juce::MouseWheelDetails notch {};
    notch.deltaY = 0.2f;
    noiseTone.mouseWheelMove (mouseEvent (noiseTone, { 20.0f, 20.0f }, {}, 0), notch);
    mode.knob.mouseWheelMove (mouseEvent (mode.knob, { 50.0f, 50.0f }, {}, 0), notch);
    pump (450); // past the fades

    for (const float scale : { 0.5f, 1.0f, 2.0f })
        snapshot (panel, "panel-at-" + juce::String (scale) + "x", scale);

    // Close-ups at 2x: what a musician's eye goes to.
    const auto full = render (panel, 2.0f);
    Sheet closeUps;
    closeUps.add ("treble bubble, reverb padlock", full.getClippedImage ({ 990, 270, 880, 260 }))
        .add ("input popup", full.getClippedImage ({ 80, 510, 420, 300 }))
        .newRow()
        .add ("typed entry, repeat rate", full.getClippedImage ({ 990, 510, 460, 300 }))
        .add ("small knobs, noise tone bubble", full.getClippedImage ({ 430, 740, 380, 220 }))
        .add ("mode selector", full.getClippedImage ({ 600, 330, 320, 330 }));
    keepImage (closeUps.render(), "close-ups");

    // Probes, in design pixels of the 1x render.
    const auto oneX = render (panel, 1.0f);
    EXPECT_GT (countPixels (oneX.getClippedImage ({ 853, 147, 13, 13 }), isPadlockYellow), 20) << "the padlock";
    EXPECT_EQ (countPixels (oneX.getClippedImage ({ 508, 147, 13, 13 }), isPadlockYellow), 0) << "no padlock when unlocked";
    EXPECT_GT (countPixels (oneX.getClippedImage ({ 621, 228, 85, 30 }), isBubbleGrey), 100) << "the treble bubble";
    EXPECT_GT (countPixels (oneX.getClippedImage ({ 621, 350, 85, 27 }), isBubbleGrey), 100) << "the typed-entry bubble";
    ASSERT_NE (input.getPopup(), nullptr);
    EXPECT_GT (input.getPopup()->getY(), input.getBottom()) << "the popup below its knob";

    treble.mouseUp (mouseEvent (treble, { 40.0f, 40.0f }));
    input.mouseUp (mouseEvent (input, { 40.0f, 40.0f }));
    panel.setLookAndFeel (nullptr);
}

// The mode selector in each of its twelve positions, and a main knob through
// its travel.
TEST (KnobPictures, ModeSelectorPositionsAndKnobTravel)
{
    Tarsel2 processor;
    const auto images = processor.getSharedData().getImages();
    const auto& p = processor.getParams();

    Panel panel;
    panel.background = images->backgroundImage.getClippedImage ({ 580, 310, 300, 300 });
    panel.setBounds (0, 0, 150, 150);

    WendleKnob selector;
    panel.addAndMakeVisible (selector);
    selector.setup (p.Mode, images->selectorImage, 12, 16, 16);
    selector.frameSource = p.Mode;
    selector.useFrameSource = true;
    selector.setImageScale (2);

    Sheet sheet;
    juce::Image previous;

    for (int i = 0; i < 12; ++i)
    {
        p.Mode->setValueNotifyingHost ((float) i / 11.0f);
        selector.updateFromParameter();
        const auto tile = render (panel, 1.0f);
        sheet.add (p.Mode->getText ((float) i / 11.0f, 20), tile);

        if (i == 5)
            sheet.newRow();

        // Each position is a frame of its own.
        if (previous.isValid())
        {
            int differing = 0;

            for (int y = 0; y < tile.getHeight(); ++y)
                for (int x = 0; x < tile.getWidth(); ++x)
                    differing += tile.getPixelAt (x, y) != previous.getPixelAt (x, y) ? 1 : 0;

            EXPECT_GT (differing, 30) << "position " << i;
        }

        previous = tile;
    }

    sheet.newRow();
    WendleKnob main;
    panel.removeChildComponent (&selector);
    panel.addAndMakeVisible (main);
    main.setup (p.Intensity, images->mainKnobImage, 129, 32, 32);
    main.setImageScale (2);

    for (const float v : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        main.setValue (v, juce::dontSendNotification);
        sheet.add (juce::String (v, 2), render (panel, 1.0f));
    }

    keepImage (sheet.render(), "positions");
}
