/*
 * Turns parameter values into the texts a host shows and typed texts back into values, builds the
 * processor's parameters from a table, and reacts when one changes. createParameters gives the
 * parameters their text functions and a callback into onParameterChanged, which moves the three
 * heads with the global rate and raises parametersChanged. Heads 2 and 3 also keep unclamped
 * positions in atomics, so their spacing survives a head reaching the end of its range. Heads
 * moved this way are announced to the host later by notifyHostOfLinkedHeads on the message thread.
 * The smoother functions walk the same table and use the pointers createParameters stored, so it
 * has to run first.
 */
#include "effect/Tarsel2Parameters.h"

#include "framework/ParameterGesture.h"

#include <cmath>
#include <limits>

namespace tarsel2params
{
namespace
{
// The answer of the text parsers for input they refuse. It compares unequal even to itself, so a
// caller has to test it with std::isnan or std::isfinite.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

juce::String text (float x, int decimals) { return juce::String (x, decimals); }
juce::String text (int i) { return juce::String (i); }
// Drops the fraction towards zero, so 99.9 shows as 99 and -3.7 as -3.
int trunc (float x) { return static_cast<int> (x); }

// Reads the number at the start of the text and ignores a unit after it, so "6dB" gives 6. Text
// without a number reads as 0 and is accepted; the finite check turns away typed infinities and
// NaN. The result is written to t even when the function returns false.
bool finiteNumber (const juce::String& s, float& t)
{
    t = s.getFloatValue();
    return std::isfinite (t);
}

/** The nearest division of a rate, or -1 when there is none. */
int nearestDivision (float v)
{
    // Spreads the divisions evenly over 0 to 1: the first sits at 0, the last at 1, and a value
    // between two goes to the closer one.
    const int index = juce::roundToInt (v * static_cast<float> (tempoDivisions.size() - 1));
    return index >= 0 && index < (int) tempoDivisions.size() ? index : -1;
}

// The delay range of one playback head: 60 to 175 ms for head 0, 115 to 340 ms for head 1 and 175
// to 500 ms for head 2. headRateText and repeatRateFromText both use it, so shown and typed times
// stay inverse to each other.
struct HeadTimes
{
    float minimum, span; // seconds; span = maximum - minimum as stored
};

// v = 0 is the longest time, v = 1 the shortest.
constexpr HeadTimes headTimes[] = { { 0.06f, 0.114999995f }, { 0.115f, 0.22499999f }, { 0.175f, 0.32499999f } };

/** A division name as typed, ignoring case; the whole-bar lengths also by number. */
int divisionForText (const juce::String& typed)
{
    const auto s = typed.trim();

    if (s.equalsIgnoreCase ("2 BARS") || s == "2")
        return 0;

    if (s.equalsIgnoreCase ("1 BAR") || s == "1/1" || s == "1")
        return 1;

    // Starts at 2 because the two whole-bar entries were matched above with their extra spellings;
    // the others match by the table's own text.
    for (int i = 2; i < (int) tempoDivisions.size(); ++i)
        if (s.equalsIgnoreCase (tempoDivisions[(size_t) i].text))
            return i;

    // Not an error yet: repeatRateFromText goes on to read the text as a plain number.
    return -1;
}
} // namespace

//==============================================================================
int divisionAtOrBelow (float value) noexcept
{
    // Far more than the few units in the last place that single-precision sums
    // leave, far less than any rate a hand or a host sets on purpose.
    constexpr double tolerance = 1.0e-4;
    constexpr int numDivisions = (int) tempoDivisions.size();

    // Worked out in double so that the product adds no rounding of its own to the error already in
    // the float.
    const double steps = static_cast<double> (value) * (numDivisions - 1);

    // Written as a negated "less than" so that NaN fails it too. It also keeps huge values away
    // from the cast to int below, which is undefined for a number that does not fit.
    if (! (std::abs (steps) < 4.0 * numDivisions))
        return -1;

    // A sum that should land on step 3 but comes out as 2.99995 is taken as 3; plain truncation
    // would fall back to 2. At 2.999 the gap exceeds the tolerance and the result is 2.
    if (const double nearest = std::round (steps);
        std::abs (steps - nearest) <= tolerance && nearest >= 0.0 && nearest < numDivisions)
        return static_cast<int> (nearest);

    // towards zero, as the division at or below has always been taken
    const int index = static_cast<int> (steps);
    // Truncation maps steps between -1 and 0 to division 0, and a fraction past the last step to
    // the last division. Anything further out gives -1.
    return index >= 0 && index < numDivisions ? index : -1;
}

// The factor of the division at or below the value, or 0.125 when the value lies outside the table
// or is NaN, so a caller gets a usable number in each case.
double syncDivisionFactor (float value) noexcept
{
    const int index = divisionAtOrBelow (value);
    return index >= 0 ? tempoDivisions[(size_t) index].factor : 0.125;
}

juce::String globalRateText (float v, bool syncOn)
{
    if (syncOn)
        if (const int i = nearestDivision (v); i >= 0)
            return tempoDivisions[(size_t) i].text;

    // Also reached with Sync on when the value rounds to no division. The percentage is truncated,
    // so 100% appears only once the value reaches 1.
    return text (trunc (v * 100.0f)) + "%";
}

// Shows a division name with Sync on and milliseconds with it off. Dashes stand for a head the
// current Mode switches off, a head number outside 0 to 2, or a synced value without a division.
juce::String headRateText (int head, float v, bool headEnabled, bool syncOn)
{
    if (! headEnabled || head < 0 || head > 2)
        return "- - -";

    if (syncOn)
    {
        const int i = nearestDivision (v);
        return i >= 0 ? juce::String (tempoDivisions[(size_t) i].text) : juce::String ("- - -");
    }

    const auto& h = headTimes[head];
    // Inverted because a higher rate means a shorter delay: head 0 at 0.5 is 60 + 0.5 * 115 =
    // 117.5 ms, shown as 117.
    return text (trunc ((h.minimum + (1.0f - v) * h.span) * 1000.0f));
}

// The inverse of globalRateText for head -1 and of headRateText for heads 0 to 2. With Sync on,
// division names are tried first, so "1" means one bar there and not one percent or one
// millisecond.
float repeatRateFromText (const juce::String& s, int head, bool syncOn)
{
    if (syncOn)
        if (const int i = divisionForText (s); i >= 0)
            return divisionValue (i);

    float t;

    if (! finiteNumber (s, t))
        return notANumber;

    // The global rate shows a percentage, the heads show milliseconds.
    if (head < 0 || head > 2 || s.containsChar ('%'))
        return t / 100.0f;

    // Aim at the middle of the shown millisecond so that the text reads back.
    const auto& h = headTimes[head];
    // For head 0, a typed 117 becomes 117.5 ms and so 0.5, which headRateText truncates back to
    // 117. Without the half, rounding could land just below 117 and show 116.
    const float seconds = (t + 0.5f) / 1000.0f;
    // A time outside the head's range goes to the nearest end: 1000 ms gives 0 and 10 ms gives 1.
    return juce::jlimit (0.0f, 1.0f, 1.0f - (seconds - h.minimum) / h.span);
}

juce::String preEmphasisText (float v) { return text (v * 12.0f, 1) + "dB"; }

float preEmphasisFromText (const juce::String& s)
{
    float t;
    return finiteNumber (s, t) ? t / 12.0f : notANumber;
}

// Maps 0 to 1 onto -10.0 to +10.0 with 0.5 in the middle: 0.75 shows as +5.0, and toneFromText
// takes it back through (5 + 10) * 0.05 = 0.75.
juce::String toneText (float v)
{
    const float x = (2.0f * v - 1.0f) * 10.0f;
    return x > 0.0f ? "+" + text (x, 1) : text (x, 1);
}

float toneFromText (const juce::String& s)
{
    float t;
    return finiteNumber (s, t) ? (t + 10.0f) * 0.05f : notANumber;
}

// The time is one over the glide cutoff, on the same two-slope curve that updateDspFromParameters
// uses: 0 gives 10 Hz and 0.10s, 0.5 gives 0.5 Hz and 2.00s, 1 gives 0.05 Hz and 20.00s. Change
// both places together, or the text no longer tells what is heard.
juce::String rateBallisticText (float v)
{
    const float seconds = v < 0.5f ? 0.5f - (v - 0.5f) * 19.0f : 0.5f - (v - 0.5f) * 0.9f;
    return "Rate Ballistic: " + text (1.0f / seconds, 2) + "s";
}

// The same line as the engine's speedOffset, times 1000: 0.3 gives 50 - 30 = +20ms. Truncation
// makes values less than 0.01 from the middle read as off.
juce::String variableSpeedText (float v)
{
    const int s = trunc (50.0f - v * 100.0f);

    if (s > 0) return "Variable Speed: +" + text (s) + "ms";
    if (s < 0) return "Variable Speed: " + text (s) + "ms";
    return "Variable Speed: off";
}

// The size of the number does not matter: a finite one selects the middle position, 0.5.
float middleFromText (const juce::String& s)
{
    float t;
    return finiteNumber (s, t) ? 0.5f : notANumber;
}

juce::String stereoDelayText (float v) { return text (trunc (v * 49.999f + 0.001f)) + "ms"; }

float stereoDelayFromText (const juce::String& s)
{
    float t;
    return finiteNumber (s, t) ? (t - 1.0f) * 0.020408163f : notANumber;
}

// The distance from the middle in percent: 0.75 shows as +25%, and noiseToneFromText turns 25 back
// into 0.75.
juce::String noiseToneText (float v)
{
    const float x = static_cast<float> ((double) v - 0.5) * 100.0f;
    return x > 0.0f ? "+" + text (trunc (x)) + "%" : text (trunc (x)) + "%";
}

float noiseToneFromText (const juce::String& s)
{
    float t;
    return finiteNumber (s, t) ? juce::jlimit (0.0f, 1.0f, t / 100.0f + 0.5f) : notANumber;
}

//==============================================================================
wendle::WendleParameterFloat* Pointers::floatAt (Index i) const noexcept
{
    // Gives nullptr for an index out of range, an empty slot or a parameter of another kind.
    // prepareParameterSmoothers relies on the last case to tell floats from toggles.
    return i >= 0 && i < numParameters ? dynamic_cast<wendle::WendleParameterFloat*> (byIndex[(size_t) i]) : nullptr;
}

wendle::WendleParameterBool* Pointers::toggleAt (Index i) const noexcept
{
    return i >= 0 && i < numParameters ? dynamic_cast<wendle::WendleParameterBool*> (byIndex[(size_t) i]) : nullptr;
}

wendle::WendleParameterChoice* Pointers::choiceAt (Index i) const noexcept
{
    return i >= 0 && i < numParameters ? dynamic_cast<wendle::WendleParameterChoice*> (byIndex[(size_t) i]) : nullptr;
}

// Spaces are taken out of the wanted name only, and case is ignored, so "low cut" finds an ID
// spelled LowCut. Returns nullptr when nothing matches.
juce::RangedAudioParameter* Pointers::find (const juce::String& nameOrId) const noexcept
{
    const auto wanted = nameOrId.removeCharacters (" ");

    for (auto* p : byIndex)
        if (p != nullptr && p->getParameterID().equalsIgnoreCase (wanted))
            return p;

    return nullptr;
}

// Fills two views of one parameter: the slot in byIndex and the typed member of the same name. The
// pointers do not own anything; the processor does.
void Pointers::set (Index i, juce::RangedAudioParameter* p) noexcept
{
    if (i < 0 || i >= numParameters)
        return;

    byIndex[(size_t) i] = p;

    // clang-format off
    switch (i)
    {
       // If the parameter's class does not fit the member, the cast leaves the member null while
       // byIndex still holds the pointer. A new Index entry needs its own line below, or its named
       // member stays unset.
       #define TARSEL2_SET_POINTER(member) \
        case Index::member: member = dynamic_cast<decltype (member)> (p); break;

        TARSEL2_SET_POINTER (RepeatRateGlobal)  TARSEL2_SET_POINTER (RepeatRateHead1)  TARSEL2_SET_POINTER (RepeatRateHead2)
        TARSEL2_SET_POINTER (RepeatRateHead3)   TARSEL2_SET_POINTER (Sync)             TARSEL2_SET_POINTER (Intensity)
        TARSEL2_SET_POINTER (EchoVolume)        TARSEL2_SET_POINTER (Mode)             TARSEL2_SET_POINTER (WowFlutter)
        TARSEL2_SET_POINTER (TapeType)          TARSEL2_SET_POINTER (TapeTouch)        TARSEL2_SET_POINTER (DropOut)
        TARSEL2_SET_POINTER (PreEmphasis)       TARSEL2_SET_POINTER (Bass)             TARSEL2_SET_POINTER (Treble)
        TARSEL2_SET_POINTER (ReverbVolume)      TARSEL2_SET_POINTER (ReverbDecay)      TARSEL2_SET_POINTER (ReverbType)
        TARSEL2_SET_POINTER (Noise)             TARSEL2_SET_POINTER (NoiseEnvelope)    TARSEL2_SET_POINTER (InputVolume)
        TARSEL2_SET_POINTER (OutputVolume)      TARSEL2_SET_POINTER (WetOnly)          TARSEL2_SET_POINTER (Send)
        TARSEL2_SET_POINTER (Bypass)            TARSEL2_SET_POINTER (VolumeHead1)      TARSEL2_SET_POINTER (VolumeHead2)
        TARSEL2_SET_POINTER (VolumeHead3)       TARSEL2_SET_POINTER (PanHead1)         TARSEL2_SET_POINTER (PanHead2)
        TARSEL2_SET_POINTER (PanHead3)          TARSEL2_SET_POINTER (LowCut)           TARSEL2_SET_POINTER (HiCut)
        TARSEL2_SET_POINTER (Drops)             TARSEL2_SET_POINTER (RateBallistic)    TARSEL2_SET_POINTER (VariableSpeed)
        TARSEL2_SET_POINTER (SoftClip)          TARSEL2_SET_POINTER (EQtoReverb)       TARSEL2_SET_POINTER (HQ)
        TARSEL2_SET_POINTER (MonoSum)           TARSEL2_SET_POINTER (Stereo)           TARSEL2_SET_POINTER (StereoDelay)
        TARSEL2_SET_POINTER (NoiseTone)         TARSEL2_SET_POINTER (PreAmp)           TARSEL2_SET_POINTER (MeterGain)
        TARSEL2_SET_POINTER (Oversample)        TARSEL2_SET_POINTER (Mix)

       #undef TARSEL2_SET_POINTER

        case Index::numParameters:
            break;
    }
    // clang-format on
}

} // namespace tarsel2params

//==============================================================================
// The processor's side of its parameters.

#include "effect/Tarsel2.h"

namespace
{
// The processor whose global rate this thread is moving the heads for, if any.
// Per thread, so that a head moved by hand on another thread at the same time
// still records its position.
thread_local const Tarsel2* linkingHeads = nullptr;

// Marks, for its lifetime, that this thread is moving the heads of one processor. It puts back the
// previous pointer rather than null, so nested use, even for another processor, unwinds correctly.
struct ScopedLinkingHeads
{
    explicit ScopedLinkingHeads (const Tarsel2* p) noexcept : previous (linkingHeads) { linkingHeads = p; }
    ~ScopedLinkingHeads() { linkingHeads = previous; }
    const Tarsel2* previous;
};

// Adds to the position without losing a change made by another thread at the same moment. Returns
// the sum this call stored, which may already be outdated when the caller uses it.
double addTo (std::atomic<double>& position, double delta) noexcept
{
    double old = position.load();

    // A failed exchange loads the current value into old, so the next try adds delta to the fresh
    // position.
    while (! position.compare_exchange_weak (old, old + delta))
    {
    }

    return old + delta;
}
} // namespace

// Creates one parameter per table row, in table order, which is also the order in which the host
// sees them. Moving a row therefore changes the host's parameter indices.
void Tarsel2::createParameters()
{
    using namespace tarsel2params;
    using wendle::WendleParameterBool;
    using wendle::WendleParameterChoice;
    using wendle::WendleParameterFloat;

    const wendle::ParameterChangeCallback callback = [this] (const juce::String& name, float value) {
        onParameterChanged (name, value);
    };

    // The null check covers texts asked for while the table is still being worked through and Sync
    // does not exist yet.
    auto syncOn = [this] { return params.Sync != nullptr && params.Sync->get(); };

    // The functions returned here outlive this call, so they capture syncOn and head by copy; a
    // reference to a local would dangle.
    auto ownTexts = [&] (OwnTexts kind) -> std::pair<wendle::ValueToTextFunction, wendle::TextToValueFunction> {
        // Wraps a one-argument text function in the three-argument form the parameter expects, and
        // passes on just the middle argument.
        auto fixed = [] (juce::String (*f) (float)) { return [f] (float, float v, int) { return f (v); }; };

        switch (kind)
        {
            case OwnTexts::globalRate:
                return { [syncOn] (float, float v, int) { return globalRateText (v, syncOn()); },
                         [syncOn] (const juce::String& s) { return repeatRateFromText (s, -1, syncOn()); } };

            case OwnTexts::head1Rate:
            case OwnTexts::head2Rate:
            case OwnTexts::head3Rate:
            {
                const int head = kind == OwnTexts::head1Rate ? 0 : (kind == OwnTexts::head2Rate ? 1 : 2);
                return { [this, syncOn, head] (float, float v, int) { return headRateText (head, v, isHeadEnabledForTexts (head), syncOn()); },
                         [syncOn, head] (const juce::String& s) { return repeatRateFromText (s, head, syncOn()); } };
            }

            case OwnTexts::preEmphasis: return { fixed (preEmphasisText), preEmphasisFromText };
            case OwnTexts::tone: return { fixed (toneText), toneFromText };
            case OwnTexts::rateBallistic: return { fixed (rateBallisticText), middleFromText };
            case OwnTexts::variableSpeed: return { fixed (variableSpeedText), middleFromText };
            case OwnTexts::stereoDelay: return { fixed (stereoDelayText), stereoDelayFromText };
            case OwnTexts::noiseTone: return { fixed (noiseToneText), noiseToneFromText };
            case OwnTexts::none: break;
        }

        return {};
    };

    for (const auto& row : table)
    {
        const juce::ParameterID nameAndVersion { row.name, row.versionHint };
        std::unique_ptr<juce::RangedAudioParameter> p;

        switch (row.type)
        {
            case Type::floatUnit:
                p = std::make_unique<WendleParameterFloat> (nameAndVersion, row.defaultValue, callback, row.unitKind,
                                                            juce::Range<float> (row.minimum, row.maximum));
                break;

            // These run from 0 to 1 whatever the row's minimum and maximum say, because their text
            // functions do the scaling to shown units.
            case Type::floatOwn:
            {
                auto texts = ownTexts (row.texts);
                p = std::make_unique<WendleParameterFloat> (nameAndVersion, row.defaultValue, juce::NormalisableRange<float> (0.0f, 1.0f),
                                                            std::move (texts.first), std::move (texts.second), callback, row.meta);
                break;
            }

            case Type::toggle:
                p = std::make_unique<WendleParameterBool> (nameAndVersion, row.defaultValue >= 0.5f, callback,
                                                           juce::StringArray (row.offText, row.onText));
                break;

            case Type::choice:
                p = std::make_unique<WendleParameterChoice> (nameAndVersion, row.defaultValue, callback,
                                                             juce::StringArray (row.choices, row.numChoices));
                break;
        }

        // The pointer has to be stored before release() gives the object up to addParameter, after
        // which the processor owns it.
        params.set (row.index, p.get());
        addParameter (p.release());
    }
}

// Runs for each parameter change and is entered again from inside itself when the global rate sets
// the heads. With Sync on, linkingHeads stops those inner calls from recording clamped positions;
// with Sync off, they are meant to record.
void Tarsel2::onParameterChanged (const juce::String& name, float value)
{
    auto& p = params;

    if (name.equalsIgnoreCase (tarsel2params::table[tarsel2params::RepeatRateGlobal].name))
    {
        // The callback can come before all the parameters exist; until then the global rate moves
        // no heads.
        if (p.RepeatRateHead1 != nullptr && p.RepeatRateHead2 != nullptr && p.RepeatRateHead3 != nullptr && p.Sync != nullptr)
        {
            if (p.Sync->get())
            {
                // Linked: the heads keep their spacing. The stored positions are not
                // limited, so a head that hit an end comes back to its offset.
                const ScopedLinkingHeads guard (this);
                // Head 1 serves as the reference for the move, so its old value must be read
                // before the next line overwrites it.
                const float old = p.RepeatRateHead1->getValue();
                p.RepeatRateHead1->setValue (juce::jlimit (0.0f, 1.0f, value));
                const double delta = static_cast<double> (value) - static_cast<double> (old);
                // Say the global rate is 0.8 and head 2 is at 0.9. Moving to 0.95 stores 1.05
                // while the head is set to 1.0; moving back to 0.8 subtracts 0.15 and returns it
                // to 0.9. Adding to the clamped value would leave it at 0.85.
                const double head2 = addTo (head2Position, delta);
                const double head3 = addTo (head3Position, delta);
                p.RepeatRateHead2->setValue (static_cast<float> (juce::jlimit (0.0, 1.0, head2)));
                p.RepeatRateHead3->setValue (static_cast<float> (juce::jlimit (0.0, 1.0, head3)));
            }
            else
            {
                // The heads record this value as their positions as they hear it.
                p.RepeatRateHead1->setValue (value);
                p.RepeatRateHead2->setValue (value);
                p.RepeatRateHead3->setValue (value);
            }

            // The host has not heard of these moves; the message thread tells it.
            linkedHeadsMoved.store (true, std::memory_order_release);
        }
    }
    else if (linkingHeads != this)
    {
        // A head set by hand records its position. Only the host handing back
        // exactly the value we last announced for that head is no move of its
        // own (it would cut the unclamped offset); that echo is taken once.
        auto record = [value] (std::atomic<double>& position, std::atomic<float>& announced) {
            float echo = value;

            // If head 2 is stored at 1.05 and was announced as 1.0, the first 1.0 coming back
            // clears the announcement and keeps 1.05; a second 1.0 is recorded as a move. The
            // strong form is needed because a spurious failure of the weak one would record the
            // echo.
            if (! announced.compare_exchange_strong (echo, noAnnouncement))
                position.store (value);
        };

        // Head 1 needs no entry here: its own parameter value is the reference from which the next
        // linked move is measured.
        if (name.equalsIgnoreCase (tarsel2params::table[tarsel2params::RepeatRateHead2].name))
            record (head2Position, head2Announced);
        else if (name.equalsIgnoreCase (tarsel2params::table[tarsel2params::RepeatRateHead3].name))
            record (head3Position, head3Announced);
    }

    // Raised after the heads have moved, so that an update started halfway by an inner call is
    // followed by one that sees them all in place.
    parametersChanged.exchange (true);
}

void Tarsel2::notifyHostOfLinkedHeads()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    // The flag is cleared before the values are read, so a move that arrives during the
    // announcement raises it again and is told next time.
    if (! linkedHeadsMoved.exchange (false, std::memory_order_acq_rel))
        return;

    // Listeners only: setValue would run the change callback again and record the
    // clamped values as the heads' positions. A host may hand the values back.
    if (params.RepeatRateHead2 != nullptr)
        head2Announced.store (params.RepeatRateHead2->getValue());

    if (params.RepeatRateHead3 != nullptr)
        head3Announced.store (params.RepeatRateHead3->getValue());

    // The announced values are stored before this loop because a host may answer from inside the
    // call, and onParameterChanged must already be able to recognise the echo.
    for (auto* head : { params.RepeatRateHead1, params.RepeatRateHead2, params.RepeatRateHead3 })
    {
        if (head == nullptr)
            continue;

        wendle::announceWithGesture (*head);
    }
}

// After this, a value handed in for head 2 or 3 counts as a real move and is recorded, even if it
// equals the one last announced.
void Tarsel2::forgetLinkedHeadAnnouncements() noexcept
{
    head2Announced.store (noAnnouncement);
    head3Announced.store (noAnnouncement);
}

// Called when a Mode is applied and read by the head texts, possibly on another thread. Relaxed
// order is enough because each flag stands alone and no other data depends on it.
void Tarsel2::setHeadEnabledForTexts (int head, bool enabled) noexcept
{
    if (head >= 0 && head < (int) headEnabledForTexts.size())
        headEnabledForTexts[(size_t) head].store (enabled, std::memory_order_relaxed);
}

// A head number out of range counts as off, which headRateText shows as dashes.
bool Tarsel2::isHeadEnabledForTexts (int head) const noexcept
{
    return head >= 0 && head < (int) headEnabledForTexts.size()
           && headEnabledForTexts[(size_t) head].load (std::memory_order_relaxed);
}

// Sets up smoothing for float and toggle parameters; choices match neither lookup and are passed
// over, as are slots not filled yet.
void Tarsel2::prepareParameterSmoothers (double rate) noexcept
{
    for (const auto& row : tarsel2params::table)
    {
        if (auto* f = params.floatAt (row.index))
            f->prepareSmoother (rate, 0.01);
        else if (auto* b = params.toggleAt (row.index))
            b->prepareSmoother (rate, 0.01);
    }
}

void Tarsel2::updateParameterSmoothers() noexcept
{
    using tarsel2params::Type;

    for (const auto& row : tarsel2params::table)
    {
        auto* p = params.byIndex[(size_t) row.index];

        if (p == nullptr)
            continue;

        // The static casts trust that createParameters built the class belonging to row.type. If a
        // type is given another class there, these branches must change with it, or the cast is
        // undefined behaviour.
        if (row.type == Type::floatUnit || row.type == Type::floatOwn)
            static_cast<wendle::WendleParameterFloat*> (p)->updateSmoother();
        else if (row.type == Type::toggle)
            static_cast<wendle::WendleParameterBool*> (p)->updateSmoother();
    }
}
