#pragma once

#include "effect/ModeTable.h"
#include "framework/ParameterUnits.h"
#include "framework/WendleParameterBool.h"
#include "framework/WendleParameterChoice.h"
#include "framework/WendleParameterFloat.h"

#include <array>

/** The effect's 47 parameters as data: host order, names, classes, ranges,
    defaults and texts, plus the tempo divisions and the effect's own text rules.

    The host order is a compatibility promise: saved projects and automation
    refer to parameters by their index, so rows are only ever appended.
*/
namespace tarsel2params
{

/** Host index of every parameter (the row of the table below). */
// clang-format off
enum Index : int
{
    RepeatRateGlobal, RepeatRateHead1, RepeatRateHead2, RepeatRateHead3, Sync,
    Intensity, EchoVolume, Mode, WowFlutter, TapeType,
    TapeTouch, DropOut, PreEmphasis, Bass, Treble,
    ReverbVolume, ReverbDecay, ReverbType, Noise, NoiseEnvelope,
    InputVolume, OutputVolume, WetOnly, Send, Bypass,
    VolumeHead1, VolumeHead2, VolumeHead3, PanHead1, PanHead2,
    PanHead3, LowCut, HiCut, Drops, RateBallistic,
    VariableSpeed, SoftClip, EQtoReverb, HQ, MonoSum,
    Stereo, StereoDelay, NoiseTone, PreAmp, MeterGain,
    Oversample, Mix,
    numParameters
};
// clang-format on

// clang-format off
enum class Type { floatUnit, floatOwn, toggle, choice };
// clang-format on

/** The effect's own text rules for floats that no unit kind covers. */
// clang-format off
enum class OwnTexts { none, globalRate, head1Rate, head2Rate, head3Rate, preEmphasis, tone,
                      rateBallistic, variableSpeed, stereoDelay, noiseTone };
// clang-format on

struct Row
{
    Index index;
    const char* name;
    Type type;
    int unitKind;           // floatUnit only
    float minimum, maximum; // floatUnit only (kinds 2 and 4 use them)
    float defaultValue;     // normalised; toggles: 0 or 1
    OwnTexts texts;         // floatOwn only
    const char* offText;    // toggle only
    const char* onText;
    const char* const* choices; // choice only
    int numChoices;
    int versionHint;
    bool meta;
};

/** The Mode choices are the texts of the Mode table, in its order. */
inline constexpr auto modeChoices = [] {
    std::array<const char*, echoModes.size()> texts {};
    for (size_t i = 0; i < echoModes.size(); ++i)
        texts[i] = echoModes[i].text;
    return texts;
}();
inline constexpr const char* tapeTypeChoices[] = { "RT", "NEW", "OLD" };
inline constexpr const char* oversampleChoices[] = { "OFF", "2X", "4X", "8X", "16X" };

namespace detail
{
constexpr Row own (Index i, const char* name, float def, OwnTexts t, bool meta = false)
{
    return { i, name, Type::floatOwn, -1, 0.0f, 1.0f, def, t, nullptr, nullptr, nullptr, 0, 1, meta };
}

constexpr Row unit (Index i, const char* name, int kind, float lo, float hi, float def, int versionHint = 1)
{
    return { i, name, Type::floatUnit, kind, lo, hi, def, OwnTexts::none, nullptr, nullptr, nullptr, 0, versionHint, false };
}

constexpr Row toggle (Index i, const char* name, bool on, const char* offText, const char* onText)
{
    return { i, name, Type::toggle, -1, 0.0f, 1.0f, on ? 1.0f : 0.0f, OwnTexts::none, offText, onText, nullptr, 0, 1, false };
}

template <size_t n>
constexpr Row choice (Index i, const char* name, float def, const char* const (&choices)[n])
{
    return { i, name, Type::choice, -1, 0.0f, 1.0f, def, OwnTexts::none, nullptr, nullptr, choices, (int) n, 1, false };
}

template <size_t n>
constexpr Row choice (Index i, const char* name, float def, const std::array<const char*, n>& choices)
{
    return { i, name, Type::choice, -1, 0.0f, 1.0f, def, OwnTexts::none, nullptr, nullptr, choices.data(), (int) n, 1, false };
}

constexpr int percent = wendle::UnitKind::percent;
constexpr int gain = wendle::UnitKind::gain;
constexpr int frequency = wendle::UnitKind::frequency;
constexpr int pan = wendle::UnitKind::pan;
} // namespace detail

/** One row per parameter, in host order. */
// clang-format off
inline constexpr std::array<Row, numParameters> table {{
    detail::own    (RepeatRateGlobal, "Repeat Rate Global", 0.5f, OwnTexts::globalRate, true),
    detail::own    (RepeatRateHead1,  "Repeat Rate Head 1", 0.5f, OwnTexts::head1Rate, true),
    detail::own    (RepeatRateHead2,  "Repeat Rate Head 2", 0.5f, OwnTexts::head2Rate, true),
    detail::own    (RepeatRateHead3,  "Repeat Rate Head 3", 0.5f, OwnTexts::head3Rate, true),
    detail::toggle (Sync,             "Sync",               false, "off", "on"),
    detail::unit   (Intensity,        "Intensity",          detail::percent, 0.0f, 1.0f, 0.3f),
    detail::unit   (EchoVolume,       "Echo Volume",        detail::percent, 0.0f, 1.0f, 0.5f),
    detail::choice (Mode,             "Mode",               0.5f, modeChoices),
    detail::unit   (WowFlutter,       "Wow Flutter",        detail::percent, 0.0f, 1.0f, 0.1f),
    detail::choice (TapeType,         "Tape Type",          0.0f, tapeTypeChoices),
    detail::toggle (TapeTouch,        "Tape Touch",         false, "off", "on"),
    detail::toggle (DropOut,          "Drop Out",           false, "off", "on"),
    detail::own    (PreEmphasis,      "Pre Emphasis",       0.0f, OwnTexts::preEmphasis),
    detail::own    (Bass,             "Bass",               0.5f, OwnTexts::tone),
    detail::own    (Treble,           "Treble",             0.5f, OwnTexts::tone),
    detail::unit   (ReverbVolume,     "Reverb Volume",      detail::percent, 0.0f, 1.0f, 0.1f),
    detail::toggle (ReverbDecay,      "Reverb Decay",       true, "short", "long"),
    detail::toggle (ReverbType,       "Reverb Type",        false, "dark", "bright"),
    detail::unit   (Noise,            "Noise",              detail::percent, 0.0f, 1.0f, 0.1f),
    detail::toggle (NoiseEnvelope,    "Noise Envelope",     false, "off", "on"),
    detail::unit   (InputVolume,      "Input Volume",       detail::gain, 0.0f, 4.0f, 0.5f),
    detail::unit   (OutputVolume,     "Output Volume",      detail::gain, 0.0f, 4.0f, 0.5f),
    detail::toggle (WetOnly,          "Wet Only",           false, "off", "on"),
    detail::toggle (Send,             "Send",               true, "normal", "echo"),
    detail::toggle (Bypass,           "Bypass",             true, "off", "on"),
    detail::unit   (VolumeHead1,      "Volume Head 1",      detail::gain, 0.0f, 4.0f, 0.5f),
    detail::unit   (VolumeHead2,      "Volume Head 2",      detail::gain, 0.0f, 4.0f, 0.5f),
    detail::unit   (VolumeHead3,      "Volume Head 3",      detail::gain, 0.0f, 4.0f, 0.5f),
    detail::unit   (PanHead1,         "Pan Head 1",         detail::pan, -100.0f, 100.0f, 0.5f),
    detail::unit   (PanHead2,         "Pan Head 2",         detail::pan, -100.0f, 100.0f, 0.5f),
    detail::unit   (PanHead3,         "Pan Head 3",         detail::pan, -100.0f, 100.0f, 0.5f),
    detail::unit   (LowCut,           "LowCut",             detail::frequency, 20.0f, 5000.0f, 0.0f),
    detail::unit   (HiCut,            "HiCut",              detail::frequency, 200.0f, 20000.0f, 0.7f),
    detail::unit   (Drops,            "Drops",              detail::percent, 0.0f, 1.0f, 0.2f),
    detail::own    (RateBallistic,    "Rate Ballistic",     0.5f, OwnTexts::rateBallistic),
    detail::own    (VariableSpeed,    "Variable Speed",     0.5f, OwnTexts::variableSpeed),
    detail::toggle (SoftClip,         "Soft Clip",          false, "off", "on"),
    detail::toggle (EQtoReverb,       "EQtoReverb",         false, "off", "on"),
    detail::toggle (HQ,               "HQ",                 false, "off", "on"),
    detail::toggle (MonoSum,          "Mono Sum",           false, "off", "on"),
    detail::toggle (Stereo,           "Stereo",             false, "off", "on"),
    detail::own    (StereoDelay,      "Stereo Delay",       0.32f, OwnTexts::stereoDelay),
    detail::own    (NoiseTone,        "Noise Tone",         0.5f, OwnTexts::noiseTone),
    detail::toggle (PreAmp,           "PreAmp",             true, "off", "on"),
    detail::unit   (MeterGain,        "Meter Gain",         detail::percent, 0.0f, 1.0f, 0.5f),
    detail::choice (Oversample,       "Oversample",         0.0f, oversampleChoices),
    detail::unit   (Mix,              "Mix",                detail::percent, 0.0f, 1.0f, 1.0f, 2),
}};
// clang-format on

constexpr bool tableIsInHostOrder()
{
    for (int i = 0; i < numParameters; ++i)
        if (table[(size_t) i].index != i)
            return false;

    return true;
}

static_assert (tableIsInHostOrder(), "every row must sit at its own host index");

//==============================================================================
/** A note length as a fraction of a 4/4 bar. */
struct TempoDivision
{
    const char* text;
    double factor;
};

// clang-format off
inline constexpr std::array<TempoDivision, 20> tempoDivisions {{
    { "2 BARS", 2.0 },      { "1 BAR", 1.0 },         { "1/2D", 0.75 },        { "1/1T", 2.0 / 3.0 },
    { "1/2", 0.5 },         { "1/4D", 0.375 },        { "1/2T", 1.0 / 3.0 },   { "1/4", 0.25 },
    { "1/8D", 0.1875 },     { "1/4T", 1.0 / 6.0 },    { "1/8", 0.125 },        { "1/16D", 0.09375 },
    { "1/8T", 1.0 / 12.0 }, { "1/16", 0.0625 },       { "1/32D", 0.046875 },   { "1/16T", 1.0 / 24.0 },
    { "1/32", 0.03125 },    { "1/64D", 0.0234375 },   { "1/32T", 1.0 / 48.0 }, { "1/64", 0.015625 },
}};
// clang-format on

/** The normalised distance of two neighbouring divisions: the rate's step while Sync is on. */
inline constexpr double divisionStep = 1.0 / static_cast<double> (tempoDivisions.size() - 1);

/** The normalised repeat rate of division i, as the sync menu sets it. */
inline float divisionValue (int i) noexcept { return static_cast<float> (i) * static_cast<float> (divisionStep); }

/** The division a rate plays: the one at or below it, where a rate within a
    ten-thousandth of a step below a division counts as that division (sums of
    head positions land a few float roundings off the value they stand for);
    -1 when out of the table. */
int divisionAtOrBelow (float value) noexcept;

/** The note length a rate plays (timing); 0.125 when out of the table. */
double syncDivisionFactor (float value) noexcept;

//==============================================================================
// The effect's own texts. v is the normalised value (equal to the value in units
// for these parameters); a typed text whose number is not finite gives NaN, which
// the parameter refuses.

juce::String globalRateText (float v, bool syncOn);
/** head is 0, 1 or 2. */
juce::String headRateText (int head, float v, bool headEnabled, bool syncOn);
/** head -1 for the global rate; a division name counts only with Sync on. */
float repeatRateFromText (const juce::String& text, int head, bool syncOn);

juce::String preEmphasisText (float v);
float preEmphasisFromText (const juce::String& text);
juce::String toneText (float v);
float toneFromText (const juce::String& text);
juce::String rateBallisticText (float v);
juce::String variableSpeedText (float v);
/** Rate Ballistic and Variable Speed: any typed text means the middle. */
float middleFromText (const juce::String& text);
juce::String stereoDelayText (float v);
float stereoDelayFromText (const juce::String& text);
juce::String noiseToneText (float v);
float noiseToneFromText (const juce::String& text);

//==============================================================================
/** Non-owning pointers to the processor's parameters (the processor owns them),
    one per parameter in member order, plus all of them by host index. Null until
    the processor's constructor has created them. */
struct Pointers
{
    wendle::WendleParameterFloat* RepeatRateGlobal = nullptr;
    wendle::WendleParameterFloat* RepeatRateHead1 = nullptr;
    wendle::WendleParameterFloat* RepeatRateHead2 = nullptr;
    wendle::WendleParameterFloat* RepeatRateHead3 = nullptr;
    wendle::WendleParameterBool* Sync = nullptr;
    wendle::WendleParameterFloat* Intensity = nullptr;
    wendle::WendleParameterFloat* EchoVolume = nullptr;
    wendle::WendleParameterChoice* Mode = nullptr;
    wendle::WendleParameterFloat* WowFlutter = nullptr;
    wendle::WendleParameterFloat* PreEmphasis = nullptr;
    wendle::WendleParameterChoice* TapeType = nullptr;
    wendle::WendleParameterBool* TapeTouch = nullptr;
    wendle::WendleParameterBool* DropOut = nullptr;
    wendle::WendleParameterFloat* Bass = nullptr;
    wendle::WendleParameterFloat* Treble = nullptr;
    wendle::WendleParameterBool* ReverbDecay = nullptr;
    wendle::WendleParameterBool* ReverbType = nullptr;
    wendle::WendleParameterFloat* ReverbVolume = nullptr;
    wendle::WendleParameterFloat* Noise = nullptr;
    wendle::WendleParameterBool* NoiseEnvelope = nullptr;
    wendle::WendleParameterFloat* NoiseTone = nullptr;
    wendle::WendleParameterFloat* InputVolume = nullptr;
    wendle::WendleParameterFloat* OutputVolume = nullptr;
    wendle::WendleParameterBool* Send = nullptr;
    wendle::WendleParameterBool* WetOnly = nullptr;
    wendle::WendleParameterBool* SoftClip = nullptr;
    wendle::WendleParameterBool* EQtoReverb = nullptr;
    wendle::WendleParameterBool* HQ = nullptr;
    wendle::WendleParameterBool* MonoSum = nullptr;
    wendle::WendleParameterBool* Stereo = nullptr;
    wendle::WendleParameterFloat* StereoDelay = nullptr;
    wendle::WendleParameterFloat* VolumeHead1 = nullptr;
    wendle::WendleParameterFloat* VolumeHead2 = nullptr;
    wendle::WendleParameterFloat* VolumeHead3 = nullptr;
    wendle::WendleParameterFloat* PanHead1 = nullptr;
    wendle::WendleParameterFloat* PanHead2 = nullptr;
    wendle::WendleParameterFloat* PanHead3 = nullptr;
    wendle::WendleParameterFloat* LowCut = nullptr;
    wendle::WendleParameterFloat* HiCut = nullptr;
    wendle::WendleParameterFloat* Drops = nullptr;
    wendle::WendleParameterFloat* RateBallistic = nullptr;
    wendle::WendleParameterFloat* VariableSpeed = nullptr;
    wendle::WendleParameterBool* PreAmp = nullptr;
    wendle::WendleParameterFloat* MeterGain = nullptr;
    wendle::WendleParameterChoice* Oversample = nullptr;
    wendle::WendleParameterBool* Bypass = nullptr;
    wendle::WendleParameterFloat* Mix = nullptr;

    /** All parameters by host index. */
    std::array<juce::RangedAudioParameter*, numParameters> byIndex {};

    /** Typed access by host index; null when the row is of another class. */
    wendle::WendleParameterFloat* floatAt (Index i) const noexcept;
    wendle::WendleParameterBool* toggleAt (Index i) const noexcept;
    wendle::WendleParameterChoice* choiceAt (Index i) const noexcept;

    /** By display name or identifier, ignoring case; null when none. */
    juce::RangedAudioParameter* find (const juce::String& nameOrId) const noexcept;

    /** Stores p under its host index and in its named member. */
    void set (Index i, juce::RangedAudioParameter* p) noexcept;
};

} // namespace tarsel2params
