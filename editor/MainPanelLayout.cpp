#include "editor/Tarsel2PluginWindow.h"

#include "effect/Tarsel2.h"
#include "ui/WendleFonts.h"

using Bounds = juce::Rectangle<int>;

namespace
{
// Every bitmap of the panel is drawn at twice its shown size.
constexpr int imageScale = 2;

// Offsets of the mode selector's click targets from its top-left corner; a
// click on target i chooses Mode i ("H1" ... "Reverb").
struct ClickTarget
{
    int dx, dy, w, h;
};

constexpr std::array<ClickTarget, 12> modeClickTargets { {
    { 19, 106, 20, 20 },
    { -4, 83, 20, 20 },
    { -15, 51, 20, 20 },
    { -8, 17, 20, 20 },
    { 16, -6, 20, 20 },
    { 48, -16, 20, 20 },
    { 82, -8, 20, 20 },
    { 106, 15, 20, 20 },
    { 115, 48, 20, 20 },
    { 106, 81, 20, 20 },
    { 84, 105, 20, 20 },
    { 32, 127, 52, 40 },
} };

/** How a control is drawn: the filmstrip of a knob, the image pair of a switch. */
// clang-format off
enum class Look
{
    mainKnob,
    smallDarkKnob,   // in the light band
    smallLightKnob,  // in the dark bottom row
    tapeSwitch,
    slideSwitch,
    leverSwitch,
    pushButton,
    separator
};
// clang-format on

/** One control of the panel at its top-left corner, or one separator with its
    size. The rows are placed in their order, which is also the order in which
    the knobs and the switches are listed and drawn. */
struct ControlRow
{
    wendle::WendleKnob Tarsel2PluginWindow::*knob;
    wendle::WendleButton Tarsel2PluginWindow::*button;
    int separator; // index in separators, or -1
    tarsel2params::Index parameter;
    Look look;
    int x, y, w, h;
};

using W = Tarsel2PluginWindow;
using namespace tarsel2params;

constexpr ControlRow knobAt (wendle::WendleKnob W::*k, Index p, Look look, int x, int y)
{
    return { k, nullptr, -1, p, look, x, y, 0, 0 };
}

constexpr ControlRow switchAt (wendle::WendleButton W::*b, Index p, Look look, int x, int y)
{
    return { nullptr, b, -1, p, look, x, y, 0, 0 };
}

constexpr ControlRow separatorAt (int index, int x, int y, int w, int h)
{
    return { nullptr, nullptr, index, Index {}, Look::separator, x, y, w, h };
}

// The upper controls and the middle row up to the heads' readout.
constexpr ControlRow upperControls[] {
    knobAt (&W::inputKnob, InputVolume, Look::mainKnob, 52, 264),
    knobAt (&W::outputKnob, OutputVolume, Look::mainKnob, 167, 264),
    knobAt (&W::repeatRateKnob, RepeatRateGlobal, Look::mainKnob, 506, 264),
    knobAt (&W::intensityKnob, Intensity, Look::mainKnob, 621, 264),
    knobAt (&W::wowFlutterKnob, WowFlutter, Look::mainKnob, 736, 264),
    knobAt (&W::echoVolumeKnob, EchoVolume, Look::mainKnob, 851, 264),
    knobAt (&W::bassKnob, Bass, Look::mainKnob, 506, 145),
    knobAt (&W::trebleKnob, Treble, Look::mainKnob, 621, 145),
    switchAt (&W::reverbDecayButton, ReverbDecay, Look::slideSwitch, 753, 148),
    switchAt (&W::reverbTypeButton, ReverbType, Look::slideSwitch, 753, 210),
    knobAt (&W::reverbVolumeKnob, ReverbVolume, Look::mainKnob, 851, 145),
    switchAt (&W::sendButton, Send, Look::leverSwitch, 47, 380),
    switchAt (&W::wetOnlyButton, WetOnly, Look::leverSwitch, 130, 380),
    separatorAt (0, 210, 361, 3, 71),
    knobAt (&W::noiseKnob, Noise, Look::smallDarkKnob, 228, 380),
    knobAt (&W::noiseToneKnob, NoiseTone, Look::smallDarkKnob, 308, 380),
    switchAt (&W::noiseEnvelopeButton, NoiseEnvelope, Look::leverSwitch, 386, 380),
    separatorAt (1, 458, 361, 3, 71),
};

// The middle row from the heads' readout to the oversampling box.
constexpr ControlRow middleControls[] {
    switchAt (&W::syncButton, Sync, Look::leverSwitch, 701, 380),
    separatorAt (2, 773, 361, 3, 71),
    switchAt (&W::preAmpButton, PreAmp, Look::leverSwitch, 795, 380),
    separatorAt (3, 869, 361, 3, 71),
    knobAt (&W::mixKnob, Mix, Look::smallDarkKnob, 894, 380),
};

// The row of the oversampling box, then the bottom row.
constexpr ControlRow lowerControls[] {
    separatorAt (4, 144, 433, 3, 71),
    switchAt (&W::softClipButton, SoftClip, Look::leverSwitch, 172, 452),
    switchAt (&W::hqButton, HQ, Look::leverSwitch, 262, 452),
    switchAt (&W::eqToReverbButton, EQtoReverb, Look::leverSwitch, 352, 452),
    separatorAt (5, 432, 433, 3, 71),
    switchAt (&W::monoSumButton, MonoSum, Look::leverSwitch, 472, 452),
    switchAt (&W::stereoButton, Stereo, Look::leverSwitch, 562, 452),
    knobAt (&W::stereoDelayKnob, tarsel2params::StereoDelay, Look::smallDarkKnob, 652, 452),
    separatorAt (6, 732, 433, 3, 71),
    knobAt (&W::tapeTypeKnob, TapeType, Look::tapeSwitch, 881, 456),
    switchAt (&W::tapeTouchButton, TapeTouch, Look::pushButton, 763, 457),
    switchAt (&W::dropOutButton, DropOut, Look::pushButton, 822, 457),

    knobAt (&W::volumeHead1Knob, VolumeHead1, Look::smallLightKnob, 50, 540),
    knobAt (&W::panHead1Knob, PanHead1, Look::smallLightKnob, 120, 540),
    knobAt (&W::volumeHead2Knob, VolumeHead2, Look::smallLightKnob, 200, 540),
    knobAt (&W::panHead2Knob, PanHead2, Look::smallLightKnob, 270, 540),
    knobAt (&W::volumeHead3Knob, VolumeHead3, Look::smallLightKnob, 350, 540),
    knobAt (&W::panHead3Knob, PanHead3, Look::smallLightKnob, 420, 540),
    separatorAt (7, 490, 506, 2, 84),
    knobAt (&W::lowCutKnob, LowCut, Look::smallLightKnob, 511, 540),
    knobAt (&W::hiCutKnob, HiCut, Look::smallLightKnob, 581, 540),
    knobAt (&W::dropsKnob, Drops, Look::smallLightKnob, 651, 540),
    knobAt (&W::preEmphasisKnob, PreEmphasis, Look::smallLightKnob, 721, 540),
    separatorAt (8, 790, 506, 2, 84),
    knobAt (&W::rateBallisticKnob, RateBallistic, Look::smallLightKnob, 814, 540),
    knobAt (&W::variableSpeedKnob, VariableSpeed, Look::smallLightKnob, 884, 540),
};

} // namespace

void Tarsel2PluginWindow::buildMainPanel()
{
    const auto& params = processor.getParams();
    const auto images = processor.getSharedData().getImages();
    const auto& im = *images;

    const bool running = params.Bypass == nullptr || params.Bypass->getValue() >= 0.5f;
    const bool syncOn = params.Sync != nullptr && params.Sync->getValue() >= 0.5f;
    const bool stereoOn = params.Stereo != nullptr && params.Stereo->getValue() >= 0.5f;

    const auto knob = [this] (wendle::WendleKnob& k, juce::AudioProcessorParameter* p, const juce::Image& strip, int frames, int x, int y) {
        if (p != nullptr)
            knobs.add (&k);

        // A child first: the knob puts its padlock into its parent.
        addAndMakeVisible (k);
        k.setup (p, strip, frames, x, y);
        k.setImageScale (imageScale);
    };

    const auto button = [this] (wendle::WendleButton& b, juce::AudioProcessorParameter* p, const juce::Image& normal, const juce::Image& down, int x, int y) {
        if (p != nullptr)
            buttons.add (&b);

        addAndMakeVisible (b);
        b.setup (p, normal, down, x, y);
        b.setImageScale (imageScale);
    };

    const auto separator = [this] (Separator& s, int x, int y, int w, int h) {
        addAndMakeVisible (s);
        s.setBounds (x, y, w, h);
    };

    constexpr int knobFrames = 129;

    // The knobs of the main filmstrip carry the large shadow.
    juce::Array<const wendle::WendleKnob*> mainKnobs;

    const auto place = [&] (const auto& rows) {
        for (const auto& row : rows)
        {
            auto* parameter = params.byIndex[(size_t) row.parameter];

            switch (row.look)
            {
                case Look::mainKnob:
                    knob (this->*row.knob, parameter, im.mainKnobImage, knobFrames, row.x, row.y);
                    mainKnobs.add (&(this->*row.knob));
                    break;
                case Look::smallDarkKnob: knob (this->*row.knob, parameter, im.smallKnobDarkImage, knobFrames, row.x, row.y); break;
                case Look::smallLightKnob: knob (this->*row.knob, parameter, im.smallKnobLightImage, knobFrames, row.x, row.y); break;
                case Look::tapeSwitch: knob (this->*row.knob, parameter, im.tapeSwitchImage, 3, row.x, row.y); break;
                case Look::slideSwitch: button (this->*row.button, parameter, im.slideSwitchOffImage, im.slideSwitchOnImage, row.x, row.y); break;
                case Look::leverSwitch: button (this->*row.button, parameter, im.leverSwitchOffImage, im.leverSwitchOnImage, row.x, row.y); break;
                case Look::pushButton: button (this->*row.button, parameter, im.buttonOffImage, im.buttonOnImage, row.x, row.y); break;
                case Look::separator: separator (separators[(size_t) row.separator], row.x, row.y, row.w, row.h); break;
            }
        }
    };

    // The meters: no parameter, no display, no reaction to the mouse.
    for (auto* meter : { &peakMeter, &peakLed })
        meter->setPopupStyle (wendle::WendleKnob::noDisplay, nullptr);

    knob (peakMeter, nullptr, running ? im.meterImage : im.meterBypassedImage, meterFrames, meterX, meterY);
    runningLook = running;
    knob (peakLed, nullptr, im.ledImage, 30, 50, 123);

    // The mode selector: its frame is the Mode's choice, whatever the
    // slider's position between two choices.
    knob (modeKnob, params.Mode, im.selectorImage, 12, 313, 178);
    modeKnob.setMouseDragSensitivity (400);
    modeKnob.setEditValueEnabled (false);
    modeKnob.frameSource = params.Mode;
    modeKnob.useFrameSource = true;
    modeKnob.repaint();
    modeKnob.setRotaryParameters (0.0f, 6.2831855f, false);

    // A click target at each of the selector's twelve positions.
    for (size_t i = 0; i < modeClickAreas.size(); ++i)
    {
        const auto& t = modeClickTargets[i];
        auto& area = modeClickAreas[i];
        addAndMakeVisible (area);
        area.setBounds (modeKnob.getX() + t.dx, modeKnob.getY() + t.dy, t.w, t.h);
        area.onClick = [this, i] { selectModeChoice ((int) i); };
    }

    place (upperControls);

    // With Sync on the rate steps through the twenty tempo divisions.
    setRepeatRateSteps (syncOn);

    addAndMakeVisible (headsPanel);
    headsPanel.setImage (im.readoutImage, juce::RectanglePlacement::stretchToFit);
    headsPanel.setBounds (separators[1].getX() + 18, 379, im.readoutImage.getWidth() / imageScale, im.readoutImage.getHeight() / imageScale);
    headsPanel.setInterceptsMouseClicks (false, false);

    const std::array<juce::AudioProcessorParameter*, 3> headRates { params.RepeatRateHead1, params.RepeatRateHead2, params.RepeatRateHead3 };
    const auto headFont = wendle::fonts::head();

    for (size_t i = 0; i < heads.size(); ++i)
    {
        auto& head = heads[i];
        addAndMakeVisible (head);
        head.setBounds (i == 0 ? headsPanel.getX() + 12 : heads[i - 1].getX() + 63, 392, 58, 22);
        head.setFont (headFont);
        head.setup (headRates[i]);
    }

    for (auto& head : heads)
    {
        head.setLeftHandedMouse (processor.isLeftHandedMouse());
        head.setMenuLookAndFeel (&processor.getLookAndFeel());
    }

    updateHeads (true);

    place (middleControls);

    boxes.add (&oversamplingBox);
    addAndMakeVisible (oversamplingBox);
    oversamplingBox.clearItemsAndImages();
    oversamplingBox.addItemWithImage ("OFF", 1, im.oversampleImages[0]);
    oversamplingBox.addSeparator();
    oversamplingBox.addItemWithImage ("2X", 2, im.oversampleImages[1]);
    oversamplingBox.addItemWithImage ("4X", 3, im.oversampleImages[2]);
    oversamplingBox.addItemWithImage ("8X", 4, im.oversampleImages[3]);
    oversamplingBox.addItemWithImage ("16X", 5, im.oversampleImages[4]);
    oversamplingBox.setup (params.Oversample, 50, 461, 79, 25);
    oversamplingBox.addListeners (this, this);
    oversamplingBox.placeLockIcon();
    oversamplingBox.configureClickZones();
    oversamplingBox.setLookAndFeel (&processor.getLookAndFeel());

    // Beside the box: oversampling off, or back on at the factor last used.
    addAndMakeVisible (squareButton);
    squareButton.setupWithListener (im.squareButtonOffImage, im.squareButtonOnImage,
                                    oversamplingBox.getX() + 56, oversamplingBox.getY(), nullptr);
    squareButton.setImageScale (imageScale);
    squareButton.setLockable (false);
    squareButton.onClick = [this] { toggleOversampling(); };

    place (lowerControls);

    // Dimmed while Stereo is off: a little less until the first refresh tick,
    // which sets it to 0.666 (and to 1 while Stereo is on).
    stereoDelayKnob.setAlpha (stereoOn ? 1.0f : 0.766f);
    separators[7].setEngraved();
    separators[8].setEngraved();

    // Three positions: 0, 0.501 and 1 (the TapeType choices RT, NEW, OLD).
    tapeTypeKnob.setKnobRange (0.0, 1.0, 0.501);
    tapeTypeKnob.setEditValueEnabled (false);

    // Value bubbles in the panel, and a shadow behind every knob.
    knobShadows.clear();

    for (auto* k : knobs)
    {
        k->setPopupStyle (k == &tapeTypeKnob ? wendle::WendleKnob::noTypedEntry : wendle::WendleKnob::bubbleDisplay, this);
        k->addListeners (this, this);
        k->setPopupPlacement (juce::BubbleComponent::below);
        k->setPopupAlpha (0.95f);
        k->setImageScale (imageScale);
        k->setPopupOffset (0, -5);

        auto* shadow = knobShadows.add (std::make_unique<juce::ImageComponent>());
        addAndMakeVisible (*shadow);
        shadow->setInterceptsMouseClicks (false, false);
        shadow->toBehind (k);

        if (k == &modeKnob)
        {
            shadow->setImage (im.selectorShadowImage, juce::RectanglePlacement::stretchToFit);
            shadow->setBounds (k->getX(), k->getY(), 118, 118);
        }
        else if (mainKnobs.contains (k))
        {
            shadow->setImage (im.mainKnobShadowImage, juce::RectanglePlacement::stretchToFit);
            shadow->setBounds (k->getX(), k->getY(), 85, 85);
        }
        else if (k != &tapeTypeKnob)
        {
            shadow->setImage (im.smallKnobShadowImage, juce::RectanglePlacement::stretchToFit);
            shadow->setBounds (k->getX(), k->getY(), 47, 47);
        }
    }

    modeKnob.setPopupOffset (-1, 41);

    // Every switch listens to the panel and draws from the double-size
    // bitmaps, the top bar's Bypass included.
    for (auto* b : buttons)
    {
        b->addListeners (this, this);
        b->setImageScale (imageScale);
    }

    tapeTouchButton.setMomentary();
    dropOutButton.setMomentary();

    // The maker-wide left-handed mouse, for the knobs and switches.
    const bool leftHanded = processor.isLeftHandedMouse();

    for (auto* k : knobs)
        k->setLeftHandedMouse (leftHanded);

    for (auto* b : buttons)
        b->setLeftHandedMouse (leftHanded);

    startTimer (lockPassTimer, lockPassDelayMs);

    // The arrows of the signal-flow drawing sit on two section labels.
    for (auto& arrow : arrows)
        addAndMakeVisible (arrow);

    buildPanelLabels();
}
