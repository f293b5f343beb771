// The panel's labels: the names of the controls and sections, and the state
// words beside the switches, which take clicks and show the state in colour.

#include "editor/Tarsel2PluginWindow.h"

#include "effect/Tarsel2.h"
#include "ui/WendleFonts.h"

#include <array>
#include <utility>

using Bounds = juce::Rectangle<int>;

namespace
{
// Used for the control names and the reverb switches' state words. Unlike the section colour, it
// does not follow the brightness setting.
constexpr juce::uint32 controlLabelColour = 0xFFACB4B8;
// Only the hue and saturation of this colour survive, since its brightness is replaced by the
// processor's setting, limited to 0 to 1. At 0 or below the text is black; at 0.2 it is a grey of
// 20% brightness.
constexpr juce::uint32 sectionLabelColour = 0xFF030303;

/** A rectangle relative to a control's bounds: (x + dx, y + dy, w + dw, h). */
Bounds around (Bounds c, int dx, int dy, int dw, int h)
{
    // The height is absolute, while the width is added to the control's. The result stays centred
    // when dw is twice -dx: a knob at x 100, 40 wide, with dx -10 and dw 20 gives a label from 90
    // to 150.
    return { c.getX() + dx, c.getY() + dy, c.getWidth() + dw, h };
}
} // namespace

// Creates all labels first, then styles them and adds them to the panel. The controls must already
// have their bounds, because most label positions are taken from them.
void Tarsel2PluginWindow::buildPanelLabels()
{
    const auto& params = processor.getParams();

    // The labels, new on every build.
    stateLabels.fill (nullptr);
    // Clearing an OwnedArray deletes its labels, and JUCE takes a deleted component out of its
    // parent. stateLabels holds plain pointers to some of them, which is why it is emptied first.
    reverbSwitchLabels.clear();
    controlLabels.clear();
    switchLabels.clear();
    sectionLabels.clear();

    // The slot of each state label in stateLabels: its group's first slot
    // plus its place in the group.
    std::array<size_t, 13> groupStart {};
    // A running sum of the group sizes. Groups of 2, 3 and 2 labels, for example, would start at
    // slots 0, 2 and 5. The first start stays 0 from the initialisation.
    for (size_t g = 1; g < groupStart.size(); ++g)
        groupStart[g] = groupStart[g - 1] + (size_t) stateLabelGroups[g - 1].numLabels;

    const auto groupOf = [] (int parameterIndex) {
        for (size_t g = 0; g < stateLabelGroups.size(); ++g)
            if (stateLabelGroups[g].parameterIndex == parameterIndex)
                return g;

        // A parameter used with state() has to be listed in stateLabelGroups. Otherwise debug
        // builds stop here, and release builds go on with group 0, whose slots would then be
        // overwritten.
        jassertfalse;
        return size_t {};
    };

    // The list owns the label, so the returned reference is good until the list is cleared. The
    // label is not visible yet: style() adds it to the panel at the end.
    const auto label = [this] (juce::OwnedArray<WendleLabel>& list, const juce::String& text, Bounds bounds) -> WendleLabel& {
        auto* l = list.add (std::make_unique<WendleLabel> (juce::String(), text));
        l->setBounds (bounds);
        return *l;
    };

    const auto control = [&] (const juce::String& text, Bounds bounds) { label (controlLabels, text, bounds); };
    const auto section = [&] (const juce::String& text, Bounds bounds) { label (sectionLabels, text, bounds); };

    // A label naming a state: a click sets that state.
    const auto state = [&] (juce::OwnedArray<WendleLabel>& list, const juce::String& text, Bounds bounds,
                            tarsel2params::Index parameterIndex, int indexInGroup, float value) {
        auto& l = label (list, text, bounds);
        auto* parameter = params.byIndex[(size_t) parameterIndex];
        // Captures by value, because the click comes long after this function has returned.
        l.onClick = [this, parameter, value] { setParameterWithGesture (parameter, value); };
        // indexInGroup must be the label's place within its group, counted from 0. For a group
        // starting at slot 4, OFF goes to 4 and ON to 5.
        stateLabels[groupStart[groupOf (parameterIndex)] + (size_t) indexInGroup] = &l;
    };

    // "OFF" and "ON" under a lever switch.
    const auto offOn = [&] (const wendle::WendleButton& b, tarsel2params::Index parameterIndex, const juce::String& onText = "ON",
                            int onOffset = -51) {
        // Both boxes are 20 wider than the switch and may overlap; what counts is the centred
        // text. For a switch at x 100, 60 wide, OFF spans 67 to 147 with its centre at 107, and ON
        // spans 109 to 189 with its centre at 149.
        const auto c = b.getBounds();
        state (switchLabels, "OFF", around (c, -33, 33, 20, 16), parameterIndex, 0, 0.0f);
        state (switchLabels, onText, { c.getRight() + onOffset, c.getY() + 33, c.getWidth() + 20, 16 }, parameterIndex, 1, 1.0f);
    };

    using namespace tarsel2params;
    const auto ledBounds = peakLed.getBounds();
    control ("PEAK\nLEVEL", { ledBounds.getX() - 11, ledBounds.getBottom() - 11, ledBounds.getWidth() + 20, 52 });
    // Has to remain the second control label added, since the end of this function fetches it as
    // controlLabels[1] to give it a larger font.
    control ("MODE SELECTOR", { 272, 119, 200, 30 });
    control ("REVERB\nONLY", { 272, 295, 200, 60 });
    control ("INPUT", around (inputKnob.getBounds(), -10, -22, 20, 16));
    control ("OUTPUT", around (outputKnob.getBounds(), -10, -22, 20, 16));
    control ("BASS", around (bassKnob.getBounds(), -10, -23, 20, 16));
    control ("TREBLE", around (trebleKnob.getBounds(), -10, -23, 20, 16));

    const auto decay = reverbDecayButton.getBounds();
    // The height comes from the treble knob and not from the button, which puts DECAY on one line
    // with TREBLE.
    control ("DECAY", { decay.getX() - 15, trebleKnob.getY() - 23, decay.getWidth() + 30, 16 });
    // The reverb's state words have a list of their own because they get the control colour, while
    // those of the other switches get the section colour.
    state (reverbSwitchLabels, "SHORT", around (decay, -47, 3, 20, 16), ReverbDecay, 0, 0.0f);
    state (reverbSwitchLabels, "LONG", { decay.getRight() - 17, decay.getY() + 3, decay.getWidth() + 20, 16 }, ReverbDecay, 1, 1.0f);

    const auto type = reverbTypeButton.getBounds();
    control ("TYPE", around (type, -15, -26, 30, 16));
    state (reverbSwitchLabels, "DARK", around (type, -45, 3, 20, 16), ReverbType, 0, 0.0f);
    state (reverbSwitchLabels, "BRIGHT", { type.getRight() - 14, type.getY() + 3, type.getWidth() + 20, 16 }, ReverbType, 1, 1.0f);

    control ("REVERB VOLUME", around (reverbVolumeKnob.getBounds(), -25, -23, 50, 16));
    control ("REPEAT RATE", around (repeatRateKnob.getBounds(), -10, -22, 20, 16));
    control ("INTENSITY", around (intensityKnob.getBounds(), -10, -22, 20, 16));
    control ("WOW / FLUTTER", around (wowFlutterKnob.getBounds(), -10, -22, 20, 16));
    control ("ECHO VOLUME", around (echoVolumeKnob.getBounds(), -10, -22, 20, 16));

    // Over a switch the box sits one pixel left of centre (-16 + 30 / 2 = -1); over a knob it is
    // exactly centred (-10 + 20 / 2 = 0).
    const auto sectionOver = [&] (const juce::String& text, const juce::Component& c) { section (text, around (c.getBounds(), -16, -17, 30, 16)); };
    const auto sectionOverKnob = [&] (const juce::String& text, const juce::Component& c) { section (text, around (c.getBounds(), -10, -17, 20, 16)); };

    sectionOver ("SEND", sendButton);
    // ECHO is a longer word than ON, and its box starts 4 pixels further right than the default.
    offOn (sendButton, Send, "ECHO", -47);
    sectionOver ("WET ONLY", wetOnlyButton);
    offOn (wetOnlyButton, WetOnly);
    sectionOverKnob ("NOISE", noiseKnob);
    sectionOverKnob ("TONE", noiseToneKnob);
    sectionOver ("ENVELOPE", noiseEnvelopeButton);
    offOn (noiseEnvelopeButton, NoiseEnvelope);

    const auto readout = headsPanel.getBounds();
    // The three boxes run from 13 to 73, 74 to 134 and 137 to 197 across the readout, so they do
    // not overlap.
    section ("HEAD 1", { readout.getX() + 13, readout.getY() - 16, 60, 16 });
    section ("HEAD 2", { readout.getX() + 74, readout.getY() - 16, 60, 16 });
    section ("HEAD 3", { readout.getX() + 137, readout.getY() - 16, 60, 16 });

    sectionOver ("SYNC", syncButton);
    offOn (syncButton, Sync);
    sectionOver ("PREAMP", preAmpButton);
    offOn (preAmpButton, PreAmp);
    sectionOverKnob ("MIX", mixKnob);
    // Takes its height from the mono-sum button, to stand level with the MONO SUM heading.
    section ("OVERSAMPLE", { oversamplingBox.getX() - 16, monoSumButton.getY() - 17, oversamplingBox.getWidth() + 30, 16 });
    sectionOver ("SOFT CLIP", softClipButton);
    offOn (softClipButton, SoftClip);
    sectionOver ("HQ", hqButton);
    offOn (hqButton, HQ);
    section ("EQ      REVERB", around (eqToReverbButton.getBounds(), -21, -17, 40, 16));
    // getLast() is the heading added just above, so no other section() call may come between.
    const auto eqLabel = sectionLabels.getLast()->getBounds();
    // In the middle of the gap between "EQ" and "REVERB": in Open Sans Bold
    // the "Q" ends just left of it.
    arrows[0].setBounds (eqLabel.getX() + 28, eqLabel.getY() + 4, 21, 10);
    offOn (eqToReverbButton, EQtoReverb);
    sectionOver ("MONO SUM", monoSumButton);
    offOn (monoSumButton, MonoSum);
    sectionOver ("STEREO", stereoButton);
    const auto stereoLabel = sectionLabels.getLast()->getBounds();
    // Placed from the label's left edge, not from the end of its text: another text, font or
    // button width means adjusting these numbers.
    arrows[1].setBounds (stereoLabel.getX() + 69, stereoLabel.getY() + 4, 43, 10);
    offOn (stereoButton, Stereo);
    sectionOverKnob ("DELAY", stereoDelayKnob);

    const auto tape = tapeTypeKnob.getBounds();
    // The tape knob's heading and words follow the stereo button's height, so they line up with
    // the switch beside them and not with the knob.
    const int tapeLabelY = stereoButton.getY() + 29;
    section ("TAPE", { tape.getX() - 5, stereoButton.getY() - 17, tape.getWidth() + 10, 16 });
    // Three words share one parameter. For a knob at x 200, 50 wide, their boxes start at 190, 210
    // and 230, evenly spread around its centre.
    state (switchLabels, "RT", { tape.getX() - 10, tapeLabelY, 30, 16 }, TapeType, 0, 0.0f);
    state (switchLabels, "NEW", { tape.getX() + tape.getWidth() / 2 - 15, tapeLabelY, 30, 16 }, TapeType, 1, 0.501f);
    state (switchLabels, "OLD", { tape.getRight() - 20, tapeLabelY, 30, 16 }, TapeType, 2, 1.0f);
    section ("TOUCH", around (tapeTouchButton.getBounds(), -16, -22, 30, 16));
    section ("DROP", around (dropOutButton.getBounds(), -16, -22, 30, 16));

    // A heading over a group of small knobs, from the first one's left edge
    // to the last one's right edge, and a name over each.
    const auto group = [&] (const juce::String& text, const wendle::WendleKnob& first, const wendle::WendleKnob& last) {
        // Sits 16 above the names, which are 16 high, so the two rows touch without overlapping.
        // The first knob must be the leftmost and the last the rightmost, or the width comes out
        // wrong.
        control (text, { first.getX(), first.getY() - 32, last.getRight() - first.getX(), 16 });
    };
    // Widens the box equally on both sides: over a knob 40 wide the default gives 60, and the 15
    // used for PRE-EMPH gives 70.
    const auto name = [&] (const juce::String& text, const wendle::WendleKnob& k, int widen = 10) {
        control (text, around (k.getBounds(), -widen, -16, 2 * widen, 16));
    };

    const std::array<std::pair<const wendle::WendleKnob*, const wendle::WendleKnob*>, 3> headKnobs { {
        { &volumeHead1Knob, &panHead1Knob },
        { &volumeHead2Knob, &panHead2Knob },
        { &volumeHead3Knob, &panHead3Knob },
    } };

    for (size_t i = 0; i < headKnobs.size(); ++i)
    {
        const auto& [volume, pan] = headKnobs[i];
        group ("HEAD " + juce::String ((int) i + 1), *volume, *pan);
        name ("VOL", *volume);
        name ("PAN", *pan);
    }

    group ("TAPE", lowCutKnob, preEmphasisKnob);
    name ("LOW CUT", lowCutKnob);
    name ("HI CUT", hiCutKnob);
    name ("DROPS", dropsKnob);
    name ("PRE-EMPH", preEmphasisKnob, 15);
    group ("MOTOR", rateBallisticKnob, variableSpeedKnob);
    name ("R.BAL", rateBallisticKnob);
    name ("V.SPEED", variableSpeedKnob);

    // The labels' fonts and colours by style group; the switches' state
    // words take clicks.
    const auto sectionColour = juce::Colour (sectionLabelColour).withBrightness (juce::jlimit (0.0f, 1.0f, processor.getBrightness()));

    // This is where labels become children of the panel, so it must run after the last one has
    // been created; a label added to a list later would stay invisible.
    const auto style = [this] (juce::OwnedArray<WendleLabel>& list, const juce::Font& font, juce::Colour colour, bool clickable) {
        for (auto* l : list)
        {
            addAndMakeVisible (l);
            l->setJustificationType (juce::Justification::centred);
            l->setFont (font);
            l->setColour (juce::Label::textColourId, colour);
            // With false, clicks on a label pass through to the component behind it, so a label
            // box reaching over a control does not block it.
            l->setInterceptsMouseClicks (clickable, false);
        }
    };

    style (controlLabels, wendle::fonts::bold (14.0f), juce::Colour (controlLabelColour), false);
    style (sectionLabels, wendle::fonts::bold (14.0f), sectionColour, false);
    style (reverbSwitchLabels, wendle::fonts::regular (11.5f), juce::Colour (controlLabelColour), true);
    style (switchLabels, wendle::fonts::regular (11.5f), sectionColour, true);

    // The heading of the selector is wider set: the look-and-feel would keep
    // the height of a label's font but drop its horizontal scale.
    auto* modeHeading = controlLabels[1];
    modeHeading->setName ("ignoreFont");
    // Must follow style(), which has just given this label the 14-point font of its group.
    modeHeading->setFont (wendle::fonts::bold (20.0f).withHorizontalScale (1.1f));

    // The state words in the colours of the states they name.
    updateLabelColours (true);
}
