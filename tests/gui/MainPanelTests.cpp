// The main panel as the editor shows it: every component where the layout
// puts it, the refresh tick following the processor, the stored locks, the
// rebuild after a re-render of the bitmaps, and editors opened and closed.

#include "editor/Tarsel2Editor.h"
#include "editor/Tarsel2PluginWindow.h"
#include "effect/Tarsel2.h"
#include "support/DocumentsRoot.h"
#include "support/GuiHarness.h"
#include "ui/MenuPort.h"
#include "ui/SharedData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testsupport;
using Bounds = juce::Rectangle<int>;

namespace
{
// Holds one processor and at most one editor on it. Members are built from the top, so the
// documents root and the menu override are in place before the processor is constructed, and they
// outlive it. A test sets parameters, calls open() for the panel, and may close and open again on
// the same processor, which keeps its state in between.
class MainPanel : public testing::Test
{
public:
    ScopedDocumentsRoot root;
    wendle::RecordingMenuPort menus;
    // Declared after the port it refers to, so the override ends before the port is destroyed.
    wendle::MenuPort::ScopedOverride menuOverride { menus };
    std::unique_ptr<Tarsel2> processor = makeProcessor();
    std::unique_ptr<Tarsel2Editor> editor;

    // Closes in the body, where the processor is still alive. Left to the members alone, the
    // editor would go without the processor being told.
    ~MainPanel() override { close(); }

    static std::unique_ptr<Tarsel2> makeProcessor()
    {
        auto p = std::make_unique<Tarsel2>();
        p->skipNewsCheck();
        return p;
    }

    // Returns the panel of a newly made editor. One that is still open is closed first, because
    // createEditorIfNeeded hands back the active editor if there is one. The reference is good
    // until the next open() or close().
    Tarsel2PluginWindow& open()
    {
        close();
        editor.reset (dynamic_cast<Tarsel2Editor*> (processor->createEditorIfNeeded()));
        return *editor->getWindow();
    }

    // Goes through the steps of a host closing the window. With no editor open it does nothing, so
    // calling it twice does no harm.
    void close()
    {
        if (editor != nullptr)
        {
            // Has to come before the delete: the processor keeps a pointer to its active editor,
            // and this call makes it drop that pointer.
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    // The value is normalised, 0 to 1, whatever the parameter's own range. Tests call refresh()
    // afterwards when an open panel has to show the change.
    void set (juce::AudioProcessorParameter* p, float value) { p->setValueNotifyingHost (value); }

    const tarsel2params::Pointers& params() const { return processor->getParams(); }
};

// clang-format off
enum List { control, section, reverb, switches };
// clang-format on

struct LabelRow
{
    const char* text;
    // Which of the panel's four label arrays holds the label. Rows of one list keep the order of
    // that array, but rows of other lists may stand between them.
    List list;
    Bounds bounds;
    // Id of the parameter when the label names a state of a switch; null for a plain caption,
    // which takes no clicks.
    const char* clickParameter;
    // Normalised value of the state the label names, such as 0.501 for NEW, the middle tape type.
    // It has no meaning in a row without a parameter.
    float clickValue;
};

// Every label in the order the panel creates them, with the bounds its rule
// gives from the bounds of its control.
// clang-format off
const LabelRow labelRows[] {
    { "PEAK\nLEVEL", control, { 39, 162, 70, 52 }, nullptr, 0.0f },
    { "MODE SELECTOR", control, { 272, 119, 200, 30 }, nullptr, 0.0f },
    { "REVERB\nONLY", control, { 272, 295, 200, 60 }, nullptr, 0.0f },
    { "INPUT", control, { 42, 242, 105, 16 }, nullptr, 0.0f },
    { "OUTPUT", control, { 157, 242, 105, 16 }, nullptr, 0.0f },
    { "BASS", control, { 496, 122, 105, 16 }, nullptr, 0.0f },
    { "TREBLE", control, { 611, 122, 105, 16 }, nullptr, 0.0f },
    { "DECAY", control, { 738, 122, 73, 16 }, nullptr, 0.0f },
    { "SHORT", reverb, { 706, 151, 63, 16 }, "ReverbDecay", 0.0f },
    { "LONG", reverb, { 779, 151, 63, 16 }, "ReverbDecay", 1.0f },
    { "TYPE", control, { 738, 184, 73, 16 }, nullptr, 0.0f },
    { "DARK", reverb, { 708, 213, 63, 16 }, "ReverbType", 0.0f },
    { "BRIGHT", reverb, { 782, 213, 63, 16 }, "ReverbType", 1.0f },
    { "REVERB VOLUME", control, { 826, 122, 135, 16 }, nullptr, 0.0f },
    { "REPEAT RATE", control, { 496, 242, 105, 16 }, nullptr, 0.0f },
    { "INTENSITY", control, { 611, 242, 105, 16 }, nullptr, 0.0f },
    { "WOW / FLUTTER", control, { 726, 242, 105, 16 }, nullptr, 0.0f },
    { "ECHO VOLUME", control, { 841, 242, 105, 16 }, nullptr, 0.0f },
    { "SEND", section, { 31, 363, 88, 16 }, nullptr, 0.0f },
    { "OFF", switches, { 14, 413, 78, 16 }, "Send", 0.0f },
    { "ECHO", switches, { 58, 413, 78, 16 }, "Send", 1.0f },
    { "WET ONLY", section, { 114, 363, 88, 16 }, nullptr, 0.0f },
    { "OFF", switches, { 97, 413, 78, 16 }, "WetOnly", 0.0f },
    { "ON", switches, { 137, 413, 78, 16 }, "WetOnly", 1.0f },
    { "NOISE", section, { 218, 363, 67, 16 }, nullptr, 0.0f },
    { "TONE", section, { 298, 363, 67, 16 }, nullptr, 0.0f },
    { "ENVELOPE", section, { 370, 363, 88, 16 }, nullptr, 0.0f },
    { "OFF", switches, { 353, 413, 78, 16 }, "NoiseEnvelope", 0.0f },
    { "ON", switches, { 393, 413, 78, 16 }, "NoiseEnvelope", 1.0f },
    { "HEAD 1", section, { 489, 363, 60, 16 }, nullptr, 0.0f },
    { "HEAD 2", section, { 550, 363, 60, 16 }, nullptr, 0.0f },
    { "HEAD 3", section, { 613, 363, 60, 16 }, nullptr, 0.0f },
    { "SYNC", section, { 685, 363, 88, 16 }, nullptr, 0.0f },
    { "OFF", switches, { 668, 413, 78, 16 }, "Sync", 0.0f },
    { "ON", switches, { 708, 413, 78, 16 }, "Sync", 1.0f },
    { "PREAMP", section, { 779, 363, 88, 16 }, nullptr, 0.0f },
    { "OFF", switches, { 762, 413, 78, 16 }, "PreAmp", 0.0f },
    { "ON", switches, { 802, 413, 78, 16 }, "PreAmp", 1.0f },
    { "MIX", section, { 884, 363, 67, 16 }, nullptr, 0.0f },
    { "OVERSAMPLE", section, { 34, 435, 109, 16 }, nullptr, 0.0f },
    { "SOFT CLIP", section, { 156, 435, 88, 16 }, nullptr, 0.0f },
    { "OFF", switches, { 139, 485, 78, 16 }, "SoftClip", 0.0f },
    { "ON", switches, { 179, 485, 78, 16 }, "SoftClip", 1.0f },
    { "HQ", section, { 246, 435, 88, 16 }, nullptr, 0.0f },
    { "OFF", switches, { 229, 485, 78, 16 }, "HQ", 0.0f },
    { "ON", switches, { 269, 485, 78, 16 }, "HQ", 1.0f },
    { "EQ      REVERB", section, { 331, 435, 98, 16 }, nullptr, 0.0f },
    { "OFF", switches, { 319, 485, 78, 16 }, "EQtoReverb", 0.0f },
    { "ON", switches, { 359, 485, 78, 16 }, "EQtoReverb", 1.0f },
    { "MONO SUM", section, { 456, 435, 88, 16 }, nullptr, 0.0f },
    { "OFF", switches, { 439, 485, 78, 16 }, "MonoSum", 0.0f },
    { "ON", switches, { 479, 485, 78, 16 }, "MonoSum", 1.0f },
    { "STEREO", section, { 546, 435, 88, 16 }, nullptr, 0.0f },
    { "OFF", switches, { 529, 485, 78, 16 }, "Stereo", 0.0f },
    { "ON", switches, { 569, 485, 78, 16 }, "Stereo", 1.0f },
    { "DELAY", section, { 642, 435, 67, 16 }, nullptr, 0.0f },
    { "TAPE", section, { 876, 435, 69, 16 }, nullptr, 0.0f },
    { "RT", switches, { 871, 481, 30, 16 }, "TapeType", 0.0f },
    { "NEW", switches, { 895, 481, 30, 16 }, "TapeType", 0.501f },
    { "OLD", switches, { 920, 481, 30, 16 }, "TapeType", 1.0f },
    { "TOUCH", section, { 747, 435, 64, 16 }, nullptr, 0.0f },
    { "DROP", section, { 806, 435, 64, 16 }, nullptr, 0.0f },
    { "HEAD 1", control, { 50, 508, 117, 16 }, nullptr, 0.0f },
    { "VOL", control, { 40, 524, 67, 16 }, nullptr, 0.0f },
    { "PAN", control, { 110, 524, 67, 16 }, nullptr, 0.0f },
    { "HEAD 2", control, { 200, 508, 117, 16 }, nullptr, 0.0f },
    { "VOL", control, { 190, 524, 67, 16 }, nullptr, 0.0f },
    { "PAN", control, { 260, 524, 67, 16 }, nullptr, 0.0f },
    { "HEAD 3", control, { 350, 508, 117, 16 }, nullptr, 0.0f },
    { "VOL", control, { 340, 524, 67, 16 }, nullptr, 0.0f },
    { "PAN", control, { 410, 524, 67, 16 }, nullptr, 0.0f },
    { "TAPE", control, { 511, 508, 257, 16 }, nullptr, 0.0f },
    { "LOW CUT", control, { 501, 524, 67, 16 }, nullptr, 0.0f },
    { "HI CUT", control, { 571, 524, 67, 16 }, nullptr, 0.0f },
    { "DROPS", control, { 641, 524, 67, 16 }, nullptr, 0.0f },
    { "PRE-EMPH", control, { 706, 524, 77, 16 }, nullptr, 0.0f },
    { "MOTOR", control, { 814, 508, 117, 16 }, nullptr, 0.0f },
    { "R.BAL", control, { 804, 524, 67, 16 }, nullptr, 0.0f },
    { "V.SPEED", control, { 874, 524, 67, 16 }, nullptr, 0.0f },
};
// clang-format on

// The state labels' slots in stateLabels: the groups of the label colours, in
// their order, each label at its state's place.
int stateSlot (const juce::String& parameterId, float value)
{
    // clang-format off
    static const std::pair<const char*, int> groups[] {
        { "ReverbDecay", 2 }, { "ReverbType", 2 }, { "Send", 2 }, { "WetOnly", 2 }, { "NoiseEnvelope", 2 },
        { "Sync", 2 }, { "TapeType", 3 }, { "SoftClip", 2 }, { "HQ", 2 }, { "EQtoReverb", 2 },
        { "MonoSum", 2 }, { "Stereo", 2 }, { "PreAmp", 2 },
    };
    // clang-format on
    int first = 0;

    // Adds up the sizes of the groups passed, so first is where the group being looked at starts.
    // TapeType follows six groups of two and starts at 12; for NEW, 0.501 * 2 rounds to 1, which
    // gives slot 13. SoftClip then starts at 15.
    for (const auto& [id, n] : groups)
    {
        if (parameterId == id)
            return first + (n == 3 ? juce::roundToInt (value * 2.0f) : juce::roundToInt (value));

        first += n;
    }

    return -1;
}
} // namespace

// Reads the freshly built panel against tables written out by hand: bounds and parent of the
// components, then order, parameter and settings of the knobs, buttons, box and labels. The knob,
// button and label tables follow creation order and are compared by index, so a widget added to
// the panel needs its row at the same place here.
TEST_F (MainPanel, EveryComponentStandsWhereTheLayoutPutsIt)
{
    auto& w = open();
    const auto& p = params();

    struct Row
    {
        const char* name;
        juce::Component* component;
        Bounds bounds;
    };

    // clang-format off
    const Row rows[] {
        // top bar
        { "background", &w.background, { 0, 0, 1000, 630 } },
        { "name", &w.nameLabel, { 74, 40, 150, 46 } },
        { "links", &w.linksButton, { 40, 40, 185, 46 } },
        { "preset frame", &w.presetFrame, { 329, 46, 322, 29 } },
        { "previous", &w.previousButton, { 331, 47, 21, 12 } },
        { "next", &w.nextButton, { 331, 61, 21, 12 } },
        { "preset box", &w.presetBox, { 352, 47, 202, 25 } },
        { "save", &w.saveButton, { 555, 47, 31, 25 } },
        { "delete", &w.deleteButton, { 587, 47, 31, 25 } },
        { "randomizer", &w.randomButton, { 619, 47, 31, 25 } },
        { "right frame", &w.rightFrame, { 862, 46, 92, 29 } },
        { "notifications", &w.notificationsButton, { 867, 50, 20, 20 } },
        { "badge", &w.notificationBadge, { 879, 47, 11, 16 } },
        { "options", &w.optionsButton, { 897, 50, 20, 20 } },
        { "bypass", &w.bypassButton, { 927, 50, 20, 20 } },
        // knobs
        { "peak meter", &w.peakMeter, { 105, 123, 160, 95 } },
        { "peak LED", &w.peakLed, { 50, 123, 50, 50 } },
        { "mode", &w.modeKnob, { 313, 178, 118, 118 } },
        { "input", &w.inputKnob, { 52, 264, 85, 85 } },
        { "output", &w.outputKnob, { 167, 264, 85, 85 } },
        { "repeat rate", &w.repeatRateKnob, { 506, 264, 85, 85 } },
        { "intensity", &w.intensityKnob, { 621, 264, 85, 85 } },
        { "wow / flutter", &w.wowFlutterKnob, { 736, 264, 85, 85 } },
        { "echo volume", &w.echoVolumeKnob, { 851, 264, 85, 85 } },
        { "bass", &w.bassKnob, { 506, 145, 85, 85 } },
        { "treble", &w.trebleKnob, { 621, 145, 85, 85 } },
        { "reverb volume", &w.reverbVolumeKnob, { 851, 145, 85, 85 } },
        { "noise", &w.noiseKnob, { 228, 380, 47, 47 } },
        { "noise tone", &w.noiseToneKnob, { 308, 380, 47, 47 } },
        { "mix", &w.mixKnob, { 894, 380, 47, 47 } },
        { "stereo delay", &w.stereoDelayKnob, { 652, 452, 47, 47 } },
        { "tape type", &w.tapeTypeKnob, { 881, 456, 59, 21 } },
        { "head 1 volume", &w.volumeHead1Knob, { 50, 540, 47, 47 } },
        { "head 1 pan", &w.panHead1Knob, { 120, 540, 47, 47 } },
        { "head 2 volume", &w.volumeHead2Knob, { 200, 540, 47, 47 } },
        { "head 2 pan", &w.panHead2Knob, { 270, 540, 47, 47 } },
        { "head 3 volume", &w.volumeHead3Knob, { 350, 540, 47, 47 } },
        { "head 3 pan", &w.panHead3Knob, { 420, 540, 47, 47 } },
        { "low cut", &w.lowCutKnob, { 511, 540, 47, 47 } },
        { "high cut", &w.hiCutKnob, { 581, 540, 47, 47 } },
        { "drops", &w.dropsKnob, { 651, 540, 47, 47 } },
        { "pre-emphasis", &w.preEmphasisKnob, { 721, 540, 47, 47 } },
        { "rate ballistic", &w.rateBallisticKnob, { 814, 540, 47, 47 } },
        { "variable speed", &w.variableSpeedKnob, { 884, 540, 47, 47 } },
        // buttons
        { "reverb decay", &w.reverbDecayButton, { 753, 148, 43, 23 } },
        { "reverb type", &w.reverbTypeButton, { 753, 210, 43, 23 } },
        { "send", &w.sendButton, { 47, 380, 58, 45 } },
        { "wet only", &w.wetOnlyButton, { 130, 380, 58, 45 } },
        { "noise envelope", &w.noiseEnvelopeButton, { 386, 380, 58, 45 } },
        { "sync", &w.syncButton, { 701, 380, 58, 45 } },
        { "pre-amp", &w.preAmpButton, { 795, 380, 58, 45 } },
        { "square", &w.squareButton, { 106, 461, 18, 21 } },
        { "soft clip", &w.softClipButton, { 172, 452, 58, 45 } },
        { "HQ", &w.hqButton, { 262, 452, 58, 45 } },
        { "EQ to reverb", &w.eqToReverbButton, { 352, 452, 58, 45 } },
        { "mono sum", &w.monoSumButton, { 472, 452, 58, 45 } },
        { "stereo", &w.stereoButton, { 562, 452, 58, 45 } },
        { "tape touch", &w.tapeTouchButton, { 763, 457, 34, 33 } },
        { "drop out", &w.dropOutButton, { 822, 457, 34, 33 } },
        // the rest
        { "oversampling box", &w.oversamplingBox, { 50, 461, 79, 25 } },
        { "heads readout", &w.headsPanel, { 476, 379, 208, 44 } },
        { "head 1", &w.heads[0], { 488, 392, 58, 22 } },
        { "head 2", &w.heads[1], { 551, 392, 58, 22 } },
        { "head 3", &w.heads[2], { 614, 392, 58, 22 } },
        { "separator 1", &w.separators[0], { 210, 361, 3, 71 } },
        { "separator 2", &w.separators[1], { 458, 361, 3, 71 } },
        { "separator 3", &w.separators[2], { 773, 361, 3, 71 } },
        { "separator 4", &w.separators[3], { 869, 361, 3, 71 } },
        { "separator 5", &w.separators[4], { 144, 433, 3, 71 } },
        { "separator 6", &w.separators[5], { 432, 433, 3, 71 } },
        { "separator 7", &w.separators[6], { 732, 433, 3, 71 } },
        { "separator 8", &w.separators[7], { 490, 506, 2, 84 } },
        { "separator 9", &w.separators[8], { 790, 506, 2, 84 } },
        { "arrow 1", &w.arrows[0], { 359, 439, 21, 10 } }, // in the middle of the gap between "EQ" and "REVERB"
        { "arrow 2", &w.arrows[1], { 615, 439, 43, 10 } },
        { "mode area 0", &w.modeClickAreas[0], { 332, 284, 20, 20 } },
        { "mode area 1", &w.modeClickAreas[1], { 309, 261, 20, 20 } },
        { "mode area 2", &w.modeClickAreas[2], { 298, 229, 20, 20 } },
        { "mode area 3", &w.modeClickAreas[3], { 305, 195, 20, 20 } },
        { "mode area 4", &w.modeClickAreas[4], { 329, 172, 20, 20 } },
        { "mode area 5", &w.modeClickAreas[5], { 361, 162, 20, 20 } },
        { "mode area 6", &w.modeClickAreas[6], { 395, 170, 20, 20 } },
        { "mode area 7", &w.modeClickAreas[7], { 419, 193, 20, 20 } },
        { "mode area 8", &w.modeClickAreas[8], { 428, 226, 20, 20 } },
        { "mode area 9", &w.modeClickAreas[9], { 419, 259, 20, 20 } },
        { "mode area 10", &w.modeClickAreas[10], { 397, 283, 20, 20 } },
        { "mode area 11", &w.modeClickAreas[11], { 345, 305, 52, 40 } },
        // the covers, hidden until asked for
        { "about box", &w.aboutWindow, { 0, 0, 1000, 630 } },
        { "notification window", &w.notificationWindow, { 0, 0, 1000, 630 } },
        { "loading overlay", &w.loadingOverlay, { 0, 0, 1000, 630 } },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        // Bounds are relative to the parent, so they stand for a place in the panel only together
        // with the parent check that follows.
        EXPECT_EQ (row.component->getBounds(), row.bounds) << row.name;
        EXPECT_EQ (row.component->getParentComponent(), &w) << row.name;
    }

    // These two stand in the bottom row and are 84 high where the others are 71. The loop covers
    // the remaining seven.
    EXPECT_TRUE (w.separators[7].isEngraved() && w.separators[8].isEngraved());
    for (size_t i = 0; i < 7; ++i)
        EXPECT_FALSE (w.separators[i].isEngraved()) << i;

    // The widgets that follow a parameter, in build order, each on its own.
    const std::vector<std::pair<wendle::WendleKnob*, juce::AudioProcessorParameter*>> knobs {
        { &w.modeKnob, p.Mode },
        { &w.inputKnob, p.InputVolume },
        { &w.outputKnob, p.OutputVolume },
        { &w.repeatRateKnob, p.RepeatRateGlobal },
        { &w.intensityKnob, p.Intensity },
        { &w.wowFlutterKnob, p.WowFlutter },
        { &w.echoVolumeKnob, p.EchoVolume },
        { &w.bassKnob, p.Bass },
        { &w.trebleKnob, p.Treble },
        { &w.reverbVolumeKnob, p.ReverbVolume },
        { &w.noiseKnob, p.Noise },
        { &w.noiseToneKnob, p.NoiseTone },
        { &w.mixKnob, p.Mix },
        { &w.stereoDelayKnob, p.StereoDelay },
        { &w.tapeTypeKnob, p.TapeType },
        { &w.volumeHead1Knob, p.VolumeHead1 },
        { &w.panHead1Knob, p.PanHead1 },
        { &w.volumeHead2Knob, p.VolumeHead2 },
        { &w.panHead2Knob, p.PanHead2 },
        { &w.volumeHead3Knob, p.VolumeHead3 },
        { &w.panHead3Knob, p.PanHead3 },
        { &w.lowCutKnob, p.LowCut },
        { &w.hiCutKnob, p.HiCut },
        { &w.dropsKnob, p.Drops },
        { &w.preEmphasisKnob, p.PreEmphasis },
        { &w.rateBallisticKnob, p.RateBallistic },
        { &w.variableSpeedKnob, p.VariableSpeed },
    };
    // Asserted, because the loop indexes the panel's lists and the table by the same number and
    // would read past the end of a shorter one.
    ASSERT_EQ (w.knobs.size(), (int) knobs.size());
    ASSERT_EQ (w.knobShadows.size(), w.knobs.size());

    for (int i = 0; i < w.knobs.size(); ++i)
    {
        auto* k = w.knobs[i];
        SCOPED_TRACE (k->getTitle());
        EXPECT_EQ (k, knobs[(size_t) i].first);
        EXPECT_EQ (k->getParameter(), knobs[(size_t) i].second);
        EXPECT_EQ (k->getImageScale(), 2);

        // The shadow lies directly behind its knob, half its bitmap's size;
        // the tape switch has none.
        auto* shadow = w.knobShadows[i];
        // Children are painted in index order, so an index one below the knob's puts the shadow
        // directly beneath it with nothing in between.
        EXPECT_EQ (w.getIndexOfChildComponent (shadow), w.getIndexOfChildComponent (k) - 1);
        bool self = true, children = true;
        shadow->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);

        if (k == &w.tapeTypeKnob)
        {
            EXPECT_TRUE (shadow->getBounds().isEmpty());
            EXPECT_FALSE (shadow->getImage().isValid());
        }
        else
        {
            // Knobs with a shadow come in three sizes: 118 for the mode selector, 85, and 47 for
            // the rest. The bitmap has twice the resolution of the layout, so it is 236, 170 or 94
            // pixels wide.
            const int side = k == &w.modeKnob ? 118 : k->getWidth() == 85 ? 85
                                                                          : 47;
            EXPECT_EQ (shadow->getBounds(), Bounds (k->getX(), k->getY(), side, side));
            EXPECT_EQ (shadow->getImage().getWidth(), 2 * side);
        }
    }

    const std::vector<std::pair<wendle::WendleButton*, juce::AudioProcessorParameter*>> buttons {
        { &w.bypassButton, p.Bypass },
        { &w.reverbDecayButton, p.ReverbDecay },
        { &w.reverbTypeButton, p.ReverbType },
        { &w.sendButton, p.Send },
        { &w.wetOnlyButton, p.WetOnly },
        { &w.noiseEnvelopeButton, p.NoiseEnvelope },
        { &w.syncButton, p.Sync },
        { &w.preAmpButton, p.PreAmp },
        { &w.softClipButton, p.SoftClip },
        { &w.hqButton, p.HQ },
        { &w.eqToReverbButton, p.EQtoReverb },
        { &w.monoSumButton, p.MonoSum },
        { &w.stereoButton, p.Stereo },
        { &w.tapeTouchButton, p.TapeTouch },
        { &w.dropOutButton, p.DropOut },
    };
    ASSERT_EQ (w.buttons.size(), (int) buttons.size());

    for (int i = 0; i < w.buttons.size(); ++i)
    {
        EXPECT_EQ (w.buttons[i], buttons[(size_t) i].first) << i;
        EXPECT_EQ (w.buttons[i]->getParameter(), buttons[(size_t) i].second) << i;
        // Tape touch at 13 and drop out at 14 act only while they are pressed; the thirteen
        // buttons before them keep the state they are switched to.
        EXPECT_EQ (w.buttons[i]->isMomentary(), i >= 13) << i;
    }

    ASSERT_EQ (w.boxes.size(), 1);
    EXPECT_EQ (w.boxes[0]->getParameter(), p.Oversample);
    EXPECT_EQ (w.oversamplingBox.getNumItems(), 5);
    EXPECT_EQ (w.oversamplingBox.getItemImages().size(), 5);
    EXPECT_EQ (w.oversamplingBox.getItemText (4), "16X");

    // The labels, list by list in creation order, with their styles.
    const std::map<List, juce::OwnedArray<WendleLabel>*> lists {
        { control, &w.controlLabels },
        { section, &w.sectionLabels },
        { reverb, &w.reverbSwitchLabels },
        { switches, &w.switchLabels },
    };
    std::map<List, int> next;
    int count = 0;

    for (const auto& row : labelRows)
    {
        auto& list = *lists.at (row.list);
        // The table mixes the four lists, so a row's place within its own list is counted here.
        // SEND has eighteen rows before it but is the first of the section list and gets index 0.
        // A list not met yet starts at 0, as the map creates its entry with that value.
        const int index = next[row.list]++;
        ASSERT_LT (index, list.size()) << row.text;
        auto* label = list[index];
        SCOPED_TRACE (row.text);
        ++count;

        EXPECT_EQ (label->getText(), juce::String (row.text));
        EXPECT_EQ (label->getBounds(), row.bounds);
        EXPECT_TRUE (label->isVisible());
        EXPECT_EQ (label->getParentComponent(), &w);
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);

        // Only labels that name a state take clicks. A caption lets them through to whatever lies
        // beneath it.
        const bool clickable = row.clickParameter != nullptr;
        bool self = false, children = false;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_EQ (self, clickable);
        EXPECT_EQ ((bool) label->onClick, clickable);

        if (clickable)
        {
            EXPECT_EQ (label->getFont().getHeight(), 11.5f);
            EXPECT_FALSE (label->getFont().isBold());
            // A state label is held twice, in its list and by slot in stateLabels. Both must be
            // the same object, or colouring a label by its slot would change a different one from
            // the label that stands at these bounds.
            const int slot = stateSlot (row.clickParameter, row.clickValue);
            ASSERT_GE (slot, 0);
            EXPECT_EQ (w.stateLabels[(size_t) slot], label);
        }
        else if (juce::String (row.text) == "MODE SELECTOR")
        {
            EXPECT_EQ (label->getFont().getHeight(), 20.0f);
            EXPECT_FLOAT_EQ (label->getFont().getHorizontalScale(), 1.1f);
        }
        else
        {
            EXPECT_EQ (label->getFont().getHeight(), 14.0f);
            EXPECT_TRUE (label->getFont().isBold());
        }
    }

    // This is the length of the table. The comparison after it makes sure that no list holds a
    // label the table leaves out.
    EXPECT_EQ (count, 79);
    for (const auto& [list, array] : lists)
        EXPECT_EQ (next[list], array->size());
}

// Sync and Stereo are set before the panel is opened, since part of the configuration is chosen
// during the build. No refresh is called, so what is checked is the result of the build alone,
// first with Sync on and then, on a second panel, with Sync off.
TEST_F (MainPanel, ControlsAreConfiguredAsTheirKindsNeed)
{
    set (params().Sync, 1.0f);
    set (params().Stereo, 0.0f);
    auto& w = open();

    // The mode selector draws the Mode's choice and takes no typed value.
    EXPECT_TRUE (w.modeKnob.useFrameSource);
    EXPECT_EQ (w.modeKnob.frameSource, params().Mode);
    EXPECT_FALSE (w.modeKnob.isEditValueEnabled());
    EXPECT_EQ (w.modeKnob.getMouseDragSensitivity(), 400);

    // Three positions of the tape switch; no typed entry, no bubble.
    EXPECT_DOUBLE_EQ (w.tapeTypeKnob.getInterval(), 0.501);
    EXPECT_FALSE (w.tapeTypeKnob.isEditValueEnabled());
    EXPECT_EQ (w.tapeTypeKnob.getDisplayStyle(), wendle::WendleKnob::noTypedEntry);

    // The mode selector is among these: it takes no typed value but still has its bubble.
    for (auto* k : w.knobs)
        if (k != &w.tapeTypeKnob)
        {
            EXPECT_EQ (k->getDisplayStyle(), wendle::WendleKnob::bubbleDisplay) << k->getTitle();
            EXPECT_EQ (k->getPopupHost(), &w) << k->getTitle();
        }

    // Sync on at the build: the rate steps through the twenty divisions.
    EXPECT_DOUBLE_EQ (w.repeatRateKnob.getInterval(), 1.0 / 19.0);
    // Stereo is off, so the knob is dimmed. A panel built in that state has 0.766, whereas the
    // tick test expects 0.666 after a refresh, so the two numbers are not interchangeable. The
    // tolerance is half of one 8-bit step.
    EXPECT_NEAR (w.stereoDelayKnob.getAlpha(), 0.766f, 0.5f / 255.0f); // kept in 8 bits

    // The meters show and take nothing.
    for (auto* meter : { &w.peakMeter, &w.peakLed })
    {
        // Without a parameter, these two get their value from refresh(). They are also missing
        // from w.knobs, so loops over that list do not reach them.
        EXPECT_EQ (meter->getParameter(), nullptr);
        EXPECT_FALSE (meter->isEnabled());
        EXPECT_FALSE (w.knobs.contains (meter));
    }

    // Bypass is kept out of presets and the randomizer, without a padlock.
    EXPECT_FALSE (w.bypassButton.isLockable());
    EXPECT_TRUE (w.bypassButton.isLocked());
    EXPECT_FALSE (w.bypassButton.getLockIcon().isVisible());
    EXPECT_FALSE (w.squareButton.isLockable());
    EXPECT_FALSE (w.squareButton.getClickingTogglesState());

    for (auto& head : w.heads)
        EXPECT_FALSE (head.knob.isVisible()) << "Sync on: the heads show their divisions";

    // What the top bar's controls say when the mouse rests on them.
    // clang-format off
    const std::pair<juce::SettableTooltipClient*, const char*> tooltips[] {
        { &w.previousButton, "Prev Preset" }, { &w.nextButton, "Next Preset" },
        { &w.presetBox, "Preset Box" }, { &w.saveButton, "Save Preset" },
        { &w.deleteButton, "Delete Preset" }, { &w.randomButton, "Randomizer" },
        { &w.notificationsButton, "Notifications" }, { &w.optionsButton, "Options" },
        { &w.bypassButton, "Bypass" },
    };
    // clang-format on
    for (const auto& [client, text] : tooltips)
        EXPECT_EQ (client->getTooltip(), juce::String (text));

    // A build with Sync off: the rate's own steps.
    close();
    // close() has destroyed w, and with it the components the tooltip table points at, so from
    // here on only again may be used.
    set (params().Sync, 0.0f);
    auto& again = open();
    EXPECT_DOUBLE_EQ (again.repeatRateKnob.getInterval(), 1.0 / params().RepeatRateGlobal->getNumSteps());
    for (auto& head : again.heads)
        EXPECT_TRUE (head.knob.isVisible());
}

TEST_F (MainPanel, MeterAndLampFollowTheLevelTheAudioThreadPublishes)
{
    struct Case
    {
        float level, meter, led;
    };
    // The meter reading is the level times 2.5. The lamp stays at 0 up to a level of 0.26 and then
    // follows (level - 0.26) / 0.22, so 0.4 gives 0.14 / 0.22 = 0.6364. The function does not
    // clip: 0.5 gives 1.25 and 1.0909, and the limit of 1 applies only to the knobs.
    const Case cases[] { { 0.0f, 0.0f, 0.0f }, { 0.2f, 0.5f, 0.0f }, { 0.25f, 0.625f, 0.0f }, { 0.26f, 0.65f, 0.0f }, { 0.4f, 1.0f, 0.6364f }, { 0.5f, 1.25f, 1.0909f } };

    for (const auto& c : cases)
    {
        const auto r = Tarsel2PluginWindow::meterReading (c.level);
        EXPECT_NEAR (r.meter, c.meter, 1.0e-4f) << c.level;
        EXPECT_NEAR (r.led, c.led, 1.0e-4f) << c.level;
    }

    // The panel on a processor that has played: the knobs show what the
    // audio thread published, clipped to their range.
    auto& w = open();
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // Lives outside the lambda, so the sine runs on across blocks, and from the quiet pass into
    // the loud one, without a jump in phase.
    int phase = 0;

    // Feeds a 220 Hz sine through the processor and returns the level it published. Eighty blocks
    // of 512 are 40960 samples, about 0.85 s at 48 kHz, which gives the level time to follow the
    // new amplitude.
    const auto play = [&] (float amplitude) {
        for (int b = 0; b < 80; ++b)
        {
            // processBlock puts its output into the same buffer, so the input has to be written
            // anew for each block. Both channels get the same signal.
            for (int i = 0; i < block.getNumSamples(); ++i, ++phase)
                for (int ch = 0; ch < 2; ++ch)
                    block.setSample (ch, i, amplitude * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) phase / 48000.0f));

            processor->processBlock (block, midi);
        }

        // Nothing is processed between this refresh and the return, so the level handed back is
        // the one the knobs were set from.
        w.refresh();
        return processor->getMeterLevel();
    };

    for (const float amplitude : { 0.03f, 0.9f })
    {
        SCOPED_TRACE (amplitude);
        const float level = play (amplitude);
        // With a level of 0 the comparisons would pass even if the two knobs had never moved.
        ASSERT_GT (level, 0.0f);
        const auto r = Tarsel2PluginWindow::meterReading (level);
        // A reading can go past 1 but the knob cannot, so the expected value is limited before it
        // is compared.
        EXPECT_NEAR (w.peakMeter.getValue(), juce::jlimit (0.0f, 1.0f, r.meter), 0.002);
        EXPECT_NEAR (w.peakLed.getValue(), juce::jlimit (0.0f, 1.0f, r.led), 0.002);
    }

    EXPECT_GT (w.peakLed.getValue(), 0.0) << "a loud signal lights the lamp";
    processor->releaseResources();
}

// The parameter runs the other way round from its name: 0 is bypassed and 1 is running. The look
// is judged from a single pixel of the rendered panel, grey when bypassed and warm when running.
TEST_F (MainPanel, TheMeterLooksBypassedWhileTheEffectIs)
{
    const auto meterFace = [] (Tarsel2PluginWindow& w) {
        // The meter's face, clear of its needle and scale.
        const auto image = render (w);
        // The point lies 130 across and 70 down in a meter of 160 by 95, which is pixel (235, 193)
        // of the panel.
        return image.getPixelAt (w.peakMeter.getX() + 130, w.peakMeter.getY() + 70);
    };

    set (params().Bypass, 0.0f); // bypassed
    auto& w = open();
    const auto bypassed = meterFace (w);
    // A narrow allowance of 3 has to be enough here, while the running face must fail even one of
    // 12. A face with only a weak tint would therefore fail both checks.
    EXPECT_TRUE (isGrey (bypassed, 3)) << bypassed.toDisplayString (true);

    set (params().Bypass, 1.0f);
    // The open panel takes up the change in refresh(). The first picture needed no such call, as
    // Bypass was set before the build.
    w.refresh();
    const auto running = meterFace (w);
    EXPECT_FALSE (isGrey (running, 12)) << running.toDisplayString (true);
    EXPECT_GT (running.getRed(), running.getBlue() + 40) << "the warm face";

    // The swap comes before the value: the meter is never left at the
    // mid scale that setting it up again gives.
    set (params().Bypass, 0.0f);
    w.refresh();
    EXPECT_TRUE (isGrey (meterFace (w), 3));
    EXPECT_NEAR (w.peakMeter.getValue(), Tarsel2PluginWindow::meterReading (processor->getMeterLevel()).meter, 1.0e-6);
}

// Changes parameters while the panel is open and calls refresh() once after each set of changes.
// That one call has to bring over the rate's steps, the dimming of the delay knob, the head
// displays and the label colours; nothing here waits for a timer.
TEST_F (MainPanel, OneTickFollowsSyncStereoAndTheStates)
{
    auto& w = open();
    const auto colour = [] (WendleLabel* l) { return l->findColour (juce::Label::textColourId).getARGB(); };

    set (params().Sync, 1.0f);
    set (params().Stereo, 0.0f);
    w.refresh();
    // Twenty divisions have nineteen steps between them, so the interval is 1/19 and not 1/20.
    EXPECT_DOUBLE_EQ (w.repeatRateKnob.getInterval(), 1.0 / 19.0);
    EXPECT_NEAR (w.stereoDelayKnob.getAlpha(), 0.666f, 0.5f / 255.0f); // kept in 8 bits

    for (auto& head : w.heads)
    {
        EXPECT_TRUE (head.syncOn);
        EXPECT_FALSE (head.knob.isVisible());
    }

    set (params().Sync, 0.0f);
    set (params().Stereo, 1.0f);
    w.refresh();
    EXPECT_DOUBLE_EQ (w.repeatRateKnob.getInterval(), 1.0 / params().RepeatRateGlobal->getNumSteps());
    // Full strength again once Stereo is on. The value 1 is exact in 8 bits, so no tolerance is
    // needed.
    EXPECT_EQ (w.stereoDelayKnob.getAlpha(), 1.0f);

    for (auto& head : w.heads)
        EXPECT_TRUE (head.knob.isVisible());

    // Every state label: the one of the state shown in the active colour,
    // the others in the inactive one, within one tick of a change.
    struct Group
    {
        const char* id;
        juce::uint32 active, inactive;
        int numStates;
    };
    // clang-format off
    const Group groups[] {
        { "ReverbDecay", 0xFFF09B1A, 0xFFACB4B8, 2 }, { "ReverbType", 0xFFF09B1A, 0xFFACB4B8, 2 },
        { "Send", 0xFF784400, 0xFF030303, 2 }, { "WetOnly", 0xFF784400, 0xFF030303, 2 },
        { "NoiseEnvelope", 0xFF784400, 0xFF030303, 2 }, { "Sync", 0xFF784400, 0xFF030303, 2 },
        { "TapeType", 0xFF784400, 0xFF030303, 3 }, { "SoftClip", 0xFF784400, 0xFF030303, 2 },
        { "HQ", 0xFF784400, 0xFF030303, 2 }, { "EQtoReverb", 0xFF784400, 0xFF030303, 2 },
        { "MonoSum", 0xFF784400, 0xFF030303, 2 }, { "Stereo", 0xFF784400, 0xFF030303, 2 },
        { "PreAmp", 0xFF784400, 0xFF030303, 2 },
    };
    // clang-format on

    for (const auto& g : groups)
    {
        auto* parameter = params().find (g.id);
        ASSERT_NE (parameter, nullptr) << g.id;

        // Counts down, so from the second round on each step is a real change from the state
        // before it, and the group is left in state 0.
        for (int state = g.numStates - 1; state >= 0; --state)
        {
            // "NEW" is set as 0.501, which the choice takes as its middle.
            set (parameter, g.numStates == 3 ? std::array { 0.0f, 0.501f, 1.0f }[(size_t) state] : (float) state);
            w.refresh();

            // Goes over the whole group each time, so a label that kept its active colour after
            // the state moved on is caught as well.
            for (int i = 0; i < g.numStates; ++i)
            {
                // stateSlot takes a normalised value, so the index is turned back into one: for
                // the tape type 0, 0.5 and 1, which lead to slots 12, 13 and 14.
                auto* label = w.stateLabels[(size_t) stateSlot (g.id, g.numStates == 3 ? (float) i / 2.0f : (float) i)];
                EXPECT_EQ (colour (label), i == state ? g.active : g.inactive)
                    << g.id << " state " << state << ", label " << label->getText();
            }
        }
    }
}

// The lock list is kept in the processor as names joined by |, while each widget has its own lock
// flag. The lock pass only adds locks from the list, the refresh tick takes away those the list
// lacks, and storeLockedParameterNames() writes the widgets' locks back. The test calls
// timerCallback itself and does not run the message loop, so no tick of its own accord comes in
// between.
TEST_F (MainPanel, StoredLocksAreAppliedASecondAfterTheBuild)
{
    // A lock list as a host hands it back in its state.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("ParameterLock", "Intensity|Bypass");
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    processor->setStateInformation (state.getData(), (int) state.getSize());

    auto& w = open();
    // The list was in the processor before the editor was opened, yet the build itself does not
    // apply it.
    EXPECT_FALSE (w.intensityKnob.isLocked()) << "not before the pass";
    ASSERT_TRUE (w.isTimerRunning (Tarsel2PluginWindow::lockPassTimer));
    EXPECT_EQ (w.getTimerInterval (Tarsel2PluginWindow::lockPassTimer), 1000);

    // Called directly, so the test does not have to wait for the second to pass. The callback also
    // stops its own timer, which the next check relies on.
    w.timerCallback (Tarsel2PluginWindow::lockPassTimer);
    EXPECT_FALSE (w.isTimerRunning (Tarsel2PluginWindow::lockPassTimer)) << "once";
    EXPECT_TRUE (w.intensityKnob.isLocked());
    EXPECT_TRUE (w.intensityKnob.getLockIcon().isVisible());

    // Bypass is not lockable: locked as it always is, and no padlock.
    EXPECT_TRUE (w.bypassButton.isLocked());
    EXPECT_FALSE (w.bypassButton.getLockIcon().isVisible());

    for (auto* k : w.knobs)
        if (k != &w.intensityKnob)
        {
            EXPECT_FALSE (k->isLocked()) << k->getTitle();
        }

    for (auto* b : w.buttons)
        if (b != &w.bypassButton)
        {
            EXPECT_FALSE (b->isLocked()) << b->getTitle();
        }

    // A lock message with nothing changed leaves the list as it is; the locks
    // changed on widgets go to its end, name by name.
    w.storeLockedParameterNames();
    EXPECT_EQ (processor->getLockedParametersText(), "Intensity|Bypass");
    // The box is locked before the mode selector, but the stored text has Mode first, so the order
    // of locking does not decide the order of names. Intensity and Bypass, already stored, keep
    // their places in front.
    w.oversamplingBox.setLocked (true);
    w.modeKnob.setLocked (true);
    w.storeLockedParameterNames();
    EXPECT_EQ (processor->getLockedParametersText(), "Intensity|Bypass|Mode|Oversample");
    EXPECT_EQ (processor->getLockedParameters(), juce::StringArray ({ "Intensity", "Bypass", "Mode", "Oversample" }));

    // The pass never unlocks what the list does not name; the refresh tick,
    // which follows the list, does. Case counts: "intensity" is no name.
    processor->setLockedParametersText ("Intensity");
    // The first pass stopped the timer, but calling the callback runs the pass again all the same.
    // Mode is still locked on its widget although the list no longer names it.
    w.timerCallback (Tarsel2PluginWindow::lockPassTimer);
    EXPECT_TRUE (w.modeKnob.isLocked());
    // The tick holds the widgets against the list, which now has Intensity alone, so Mode and
    // Oversample lose their locks.
    w.timerCallback (Tarsel2PluginWindow::refreshTimer);
    EXPECT_FALSE (w.modeKnob.isLocked());
    EXPECT_FALSE (w.oversamplingBox.isLocked());
    EXPECT_FALSE (w.oversamplingBox.getLockIcon().isVisible());
    EXPECT_TRUE (w.intensityKnob.isLocked());
    processor->setLockedParametersText ("intensity");
    w.timerCallback (Tarsel2PluginWindow::refreshTimer);
    EXPECT_FALSE (w.intensityKnob.isLocked());
    EXPECT_TRUE (w.bypassButton.isLocked()) << "never lockable, always locked";
}

// New brightness means new bitmaps, and the panel shows an overlay until they are ready.
// rebuildAsync() starts this and returns; later the panel takes the new pictures and makes its
// labels again. The test checks the state before, during and after, and runs the message loop only
// where it waits for the overlay to go.
TEST_F (MainPanel, ABrightnessChangeRebuildsThePanelUnderTheOverlay)
{
    set (params().Intensity, 0.73f);
    set (params().Sync, 1.0f);
    auto& w = open();
    // Runs the first lock pass now, which stops its timer. Only then does finding that timer
    // running after the rebuild show that the rebuild started it again.
    w.timerCallback (Tarsel2PluginWindow::lockPassTimer);
    const auto before = render (w);
    // Kept for its address alone: the rebuild replaces the label, so the pointer is compared later
    // and never followed.
    auto* oldLabel = w.controlLabels[0];
    const auto sectionColour = [&] { return w.sectionLabels[0]->findColour (juce::Label::textColourId); };
    EXPECT_EQ (sectionColour(), juce::Colour (0xFF000000)) << "brightness 0";

    processor->setBrightness (0.3f);
    w.rebuildAsync();
    // No message has been handled yet, so this shows that the overlay goes up within the call
    // itself and not at some later tick.
    EXPECT_TRUE (w.loadingOverlay.isVisible());
    EXPECT_TRUE (w.loadingOverlay.isTimerRunning());
    keepImage (render (w), "overlay");

    // Runs the message loop until the overlay disappears. It is asserted because the checks after
    // it would otherwise look at the old pictures and labels.
    ASSERT_TRUE (pumpUntil ([&] { return ! w.loadingOverlay.isVisible(); }, 20000));
    EXPECT_FALSE (w.loadingOverlay.isTimerRunning());
    EXPECT_EQ (processor->getSharedData().getImages()->brightness, 0.3f);

    // The same values on new pictures; labels made anew in the new colours.
    EXPECT_FLOAT_EQ ((float) w.intensityKnob.getValue(), params().Intensity->getValue());
    EXPECT_DOUBLE_EQ (w.repeatRateKnob.getInterval(), 1.0 / 19.0);
    // The same counts as after the first build. If the rebuild added to the lists without emptying
    // them, there would be 54 knobs, 30 buttons and 158 labels.
    EXPECT_EQ (w.knobs.size(), 27);
    EXPECT_EQ (w.buttons.size(), 15);
    EXPECT_EQ (w.controlLabels.size() + w.sectionLabels.size() + w.switchLabels.size() + w.reverbSwitchLabels.size(), 79);
    EXPECT_NE (w.controlLabels[0], oldLabel);
    EXPECT_EQ (sectionColour(), juce::Colour (0xFF030303).withBrightness (0.3f));
    EXPECT_TRUE (w.isTimerRunning (Tarsel2PluginWindow::lockPassTimer)) << "the locks once more";

    // The panel's picture is brighter where nothing moves (the top bar).
    const auto after = render (w);
    keepImage (after, "brighter");
    // At this spot there is only background, with no control that could have changed. The margin
    // of 0.05 keeps a mere rounding difference from counting as brighter.
    EXPECT_GT (after.getPixelAt (700, 20).getBrightness(), before.getPixelAt (700, 20).getBrightness() + 0.05f);

    // The covers stay above the new labels.
    EXPECT_GT (w.getIndexOfChildComponent (&w.loadingOverlay), w.getIndexOfChildComponent (w.controlLabels.getLast()));
    // A child added later lies in front, so the labels made by the rebuild would cover the overlay
    // and the about box unless these end up above them again.
    EXPECT_GT (w.getIndexOfChildComponent (&w.aboutWindow), w.getIndexOfChildComponent (w.controlLabels.getLast()));

    // Asking for what the images carry already: nothing comes, no overlay.
    w.rebuildAsync();
    // Checked without running the message loop, since the first call showed that the overlay is up
    // at once when a render starts.
    EXPECT_FALSE (w.loadingOverlay.isVisible());
}

// The panel asks for new bitmaps and is closed before they are ready. The shared data is reached
// through the processor, which lives on, so the render goes on without an editor and has to finish
// without calling into the deleted panel.
TEST_F (MainPanel, AnEditorClosedDuringARenderIsNeverTouched)
{
    auto& w = open();
    processor->setBrightness (-0.3f);
    w.rebuildAsync();
    // Makes sure a render is under way at this point; if none were, closing the editor would prove
    // nothing.
    ASSERT_TRUE (processor->getSharedData().isAdjusting());
    close();

    // The new set still arrives, and is announced to no one.
    ASSERT_TRUE (pumpUntil ([&] { return ! processor->getSharedData().isAdjusting(); }, 20000));
    // Gives a message posted at the very end of the render the chance to be delivered while no
    // panel exists.
    pump (100);

    // The finished set already has the brightness the processor asks for, so the new panel is
    // built from it directly and has nothing to wait for.
    auto& again = open();
    EXPECT_EQ (processor->getSharedData().getImages()->brightness, -0.3f);
    EXPECT_FALSE (again.loadingOverlay.isVisible());
}

// Opens and closes twenty editors in turn on one processor. Leftovers are looked for in three
// ways: weak references to the panels, the number of components on the desktop, and a render at
// the end whose announcement would reach any panel still registered.
TEST_F (MainPanel, EditorsOpenedAndClosedLeaveNothingRunning)
{
    const int desktopComponents = juce::Desktop::getInstance().getNumComponents();
    // Weak references do not keep a panel alive and turn null when it is deleted, so they can be
    // asked about it afterwards.
    std::vector<juce::WeakReference<Tarsel2PluginWindow>> panels;

    for (int i = 0; i < 20; ++i)
    {
        auto& w = open();
        panels.emplace_back (&w);
        EXPECT_TRUE (w.isTimerRunning (Tarsel2PluginWindow::refreshTimer));
        EXPECT_EQ (w.getTimerInterval (Tarsel2PluginWindow::refreshTimer), processor->getGuiRefreshIntervalMs());
        // Rounds 0, 5, 10 and 15 stay open longer than the others, so panels are closed both after
        // some ticks and almost straight away.
        pump (i % 5 == 0 ? 120 : 5); // a few ticks now and then
        close();
    }

    for (auto& panel : panels)
        EXPECT_EQ (panel.get(), nullptr);

    // Ticks and announcements that found a panel left behind would touch
    // freed memory (the sanitizer build reports it).
    processor->setBrightness (0.1f);
    // Starts a render while no editor is open. The call has to return true, as the wait after it
    // is only worth something if there is a render to finish.
    EXPECT_TRUE (processor->getSharedData().setImageAdjustment (0.1f, 0.0f));
    ASSERT_TRUE (pumpUntil ([&] { return ! processor->getSharedData().isAdjusting(); }, 20000));
    pump (200);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopComponents);
}

// Compares pictures in two parts. The first renders one panel at three scales and expects the same
// mean colours. The second changes Sync, Bypass and the locks, then checks where pixels differ and
// where they must not.
TEST_F (MainPanel, DrawsTheSamePanelAtEachScaleAndShowsTheSwitchesAndPadlocksWhereTheyAre)
{
    auto& w = open();
    // This only puts the names in the list. The lock pass has not run yet, so the padlocks are
    // still missing from the first 2x picture and appear in the second.
    processor->setLockedParametersText ("Intensity|Mode|Oversample|Bass|Stereo");
    w.refresh();
    // Converts to the panel's coordinates whatever the component's parent is, so it also serves
    // for a padlock icon that is not a direct child of the panel.
    const auto areaOf = [&w] (const juce::Component& c) { return w.getLocalArea (&c, c.getLocalBounds()); };

    // Scaled, it is the same picture: opaque, and each widget's area of the
    // same mean colour as at 1x.
    const auto one = render (w, 1.0f);
    keepImage (one, "scale-1");
    ASSERT_EQ (one.getBounds(), Bounds (0, 0, 1000, 630));
    EXPECT_EQ (countPixels (one, [] (juce::Colour c) { return c.getAlpha() < 255; }), 0);
    const Bounds areas[] { areaOf (w.intensityKnob), areaOf (w.modeKnob), areaOf (w.syncButton), areaOf (w.bypassButton), areaOf (w.oversamplingBox), { 0, 0, 1000, 40 } };

    for (const float scale : { 0.5f, 2.0f })
    {
        const auto image = render (w, scale);
        keepImage (image, "scale-" + juce::String (scale));
        ASSERT_EQ (image.getWidth(), juce::roundToInt (1000 * scale));
        // Means are compared and not single pixels, because edges are drawn differently at each
        // scale. The area is scaled as floats and then rounded: the intensity knob's left edge at
        // 621 becomes 310.5 at half size, which an integer rectangle cannot hold.
        for (const auto& area : areas)
            EXPECT_LE (colourDistance (averageColour (image, (area.toFloat() * scale).toNearestInt()), averageColour (one, area)), 8)
                << scale << "x, " << area.toString();
    }

    // Sync on, the effect bypassed and the locks' padlocks: each drawn where
    // its widget is, and nothing else changes.
    const auto before = render (w, 2.0f);
    set (params().Sync, 1.0f);
    set (params().Bypass, 0.0f);
    w.refresh();
    w.timerCallback (Tarsel2PluginWindow::lockPassTimer);
    const auto after = render (w, 2.0f);
    keepImage (after, "sync-bypassed-locked-2x");

    // The pictures are at 2x, so the areas are doubled too: the Sync button's 58 by 45 becomes 116
    // by 90, and more than 200 of those 10440 pixels have to differ.
    for (const auto* changed : { &w.syncButton, &w.bypassButton })
        EXPECT_GT (differingPixels (before, after, areaOf (*changed) * 2), 200) << changed->getTitle();
    // Looks at the padlock's own area alone, so a change elsewhere on the knob cannot take its
    // place.
    for (const auto* locked : { &w.intensityKnob, &w.modeKnob })
        EXPECT_GT (differingPixels (before, after, areaOf (locked->getLockIcon()) * 2), 50) << locked->getTitle();
    // These knobs are not in the lock list and follow neither changed parameter, so not one pixel
    // may differ. That also requires two renders of an unchanged widget to come out identical.
    for (const auto* unchanged : { &w.inputKnob, &w.outputKnob, &w.echoVolumeKnob })
        EXPECT_EQ (differingPixels (before, after, areaOf (*unchanged) * 2), 0) << unchanged->getTitle();
}
