// Unit kinds: range maps, value-to-text and text-to-value, through a real float
// parameter wherever the parameter's snapping and clamping take part.

#include "framework/WendleParameterFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using wendle::ParameterUnits;
using wendle::WendleParameterFloat;
namespace UnitKind = wendle::UnitKind;

namespace
{
// Builds a parameter without a change callback; def is in the host's 0 to 1, not in units. The
// limits are only an offer to the kind: pan, for one, runs from -100 to 100 whatever is passed.
std::unique_ptr<WendleParameterFloat> makeFloat (int kind, float lo, float hi, float def = 0.5f)
{
    return std::make_unique<WendleParameterFloat> (juce::ParameterID { "Test Value", 1 }, def, nullptr, kind,
                                                   juce::Range<float> (lo, hi));
}

// Tells which value in units the parameter would hold for a normalised value, without setting it.
// Snapping comes last, as it also clamps to the range.
float unitsOf (const WendleParameterFloat& p, float normalised)
{
    const auto& r = p.getNormalisableRange();
    return r.snapToLegalValue (r.convertFrom0to1 (normalised));
}

// Names a kind in failure messages. The table is indexed by the kind's number, so its order has to
// follow the numbering in UnitKind; a number outside 0 to 11 gives "unknown".
const char* kindName (int kind)
{
    static const char* names[] = { "percent", "bipolarPercent", "gain", "gainLog", "frequency", "frequencyQuartic",
                                   "signedDecimal", "decimalSquared", "pan", "stereoWidth", "bipolarWhole", "negativeWhole" };
    return kind >= 0 && kind < 12 ? names[kind] : "unknown";
}
} // namespace

// Several kinds cut rather than round: 0.999 shows as 99% and 437.9 as 437Hz. Through the range,
// gain follows a square, so 0.25 becomes 4 x 0.0625 = 0.25, which is -12.0 dB. Exact silence shows
// as "-inf" for gain but as the -100 dB floor for gainLog.
TEST (ParameterUnits, ValueToTextFollowsEachKind)
{
    // proportion = true: x is the host's normalised value, mapped through the range;
    // otherwise x is a value in units given straight to the kind's text function.
    struct Case
    {
        int kind;
        float lo, hi;
        bool proportion;
        float x;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        { UnitKind::percent,          0, 1, false, 0.3f, "30%" },
        { UnitKind::percent,          0, 1, false, 0.999f, "99%" },
        { UnitKind::bipolarPercent,   0, 1, false, 0.75f, "+50%" },
        { UnitKind::bipolarPercent,   0, 1, false, 0.25f, "-50%" },
        { UnitKind::bipolarPercent,   0, 1, false, 0.5f, "off" },
        { UnitKind::gain,             0, 4, true,  0.5f, "0.0 dB" },
        { UnitKind::gain,             0, 4, true,  0.0f, "-inf" },
        { UnitKind::gain,             0, 4, true,  1.0f, "12.0 dB" },
        { UnitKind::gain,             0, 4, true,  0.25f, "-12.0 dB" },
        { UnitKind::gain,             0, 4, false, 0.000001f, "-100.0 dB" },
        { UnitKind::gainLog,          0, 4, false, 0.0f, "-100.0 dB" },
        { UnitKind::gainLog,          0.01f, 4, true, 1.0f, "12.0 dB" },
        { UnitKind::frequency,        20, 5000, true, 0.0f, "20Hz" },
        { UnitKind::frequency,        200, 20000, true, 0.7f, "5.0kHz" },
        { UnitKind::frequency,        20, 20000, false, 999.0f, "999Hz" },
        { UnitKind::frequency,        20, 20000, false, 999.5f, "1.0kHz" },
        { UnitKind::frequency,        20, 20000, false, 12.5f, "12.50Hz" },
        { UnitKind::frequency,        20, 20000, false, 19.99f, "19.99Hz" },
        { UnitKind::frequency,        20, 20000, false, 0.05f, "0.050Hz" },
        { UnitKind::frequencyQuartic, 20, 20000, true, 0.5f, "1.3kHz" },   // 20 + 0.5^4 x 19980
        { UnitKind::frequencyQuartic, 20, 20000, false, 437.9f, "437Hz" },
        { UnitKind::signedDecimal,    -10, 10, true, 0.75f, "+5.0" },
        { UnitKind::signedDecimal,    -10, 10, true, 0.5f, "0.0" },
        { UnitKind::signedDecimal,    -10, 10, false, -2.5f, "-2.5" },
        { UnitKind::decimalSquared,   0, 10, true, 0.5f, "2.5" },
        { UnitKind::pan,              0, 1, false, 0.0f, "Center" },
        { UnitKind::pan,              0, 1, false, 0.4f, "0R" },
        { UnitKind::pan,              0, 1, false, 25.7f, "25R" },
        { UnitKind::pan,              0, 1, false, -25.7f, "25L" },
        { UnitKind::pan,              0, 1, true,  0.0f, "100L" },           // the given limits are ignored
        { UnitKind::stereoWidth,      0, 1, false, 0.0f, "mono" },
        { UnitKind::stereoWidth,      0, 1, false, 0.5f, "off" },
        { UnitKind::stereoWidth,      0, 1, false, 1.0f, "wide" },
        { UnitKind::stereoWidth,      0, 1, false, 0.25f, "25%" },
        { UnitKind::bipolarWhole,     0, 1, false, 0.0005f, "off" },
        { UnitKind::bipolarWhole,     0, 1, false, 0.5f, "+0" },
        { UnitKind::bipolarWhole,     0, 1, false, -0.5f, "0" },
        { UnitKind::bipolarWhole,     0, 1, false, 12.9f, "+12" },
        { UnitKind::bipolarWhole,     0, 1, false, -12.9f, "-12" },
        { UnitKind::bipolarWhole,     5, 6, true,  1.0f, "+100" },
        { UnitKind::negativeWhole,    0, 1, true,  0.5f, "-100" },
        { UnitKind::negativeWhole,    0, 1, true,  0.0f, "-200" },
        { UnitKind::negativeWhole,    0, 1, true,  1.0f, "off" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto p = makeFloat (c.kind, c.lo, c.hi);
        // The direct call goes round the range with its snapping and clamping, which lets a row
        // use a value outside its own limits, such as 25.7 for pan over 0 to 1. The 0 passed along
        // stands in the place of the normalised value.
        const auto shown = c.proportion ? p->getText (c.x, 100)
                                        : ParameterUnits::makeValueToText (c.kind) (c.x, 0.0f, 100);
        EXPECT_EQ (shown, c.text) << kindName (c.kind) << (c.proportion ? " at p " : " at value ") << c.x;
    }
}

// Text is read into units first, then clamped and mapped to 0 to 1. "-6" as gain is 10^(-6/20) =
// 0.501187, and the square map turns that into sqrt(0.501187 / 4) = 0.353966. "5K" reads as 5 Hz
// and is raised to the limit of 20. "25L" is -25, thus (-25 + 100) / 200 = 0.375, while the small
// l is not taken for left.
TEST (ParameterUnits, TypedTextLandsOnTheValueInUnits)
{
    // units: the value the parameter holds afterwards (snapped and clamped to its range)
    struct Case
    {
        int kind;
        float lo, hi;
        const char* text;
        float units;
        float proportion;
    };
    // Marks rows where only the units are checked. A normalised value lies in 0 to 1, so -1 cannot
    // collide with a real expectation.
    constexpr float any = -1.0f;
    // clang-format off
    const Case cases[] = {
        { UnitKind::percent,          0, 1, "30", 0.3f, 0.3f },
        { UnitKind::percent,          0, 1, "30%", 0.3f, 0.3f },
        { UnitKind::percent,          0, 1, "150", 1.0f, 1.0f },
        { UnitKind::bipolarPercent,   0, 1, "50", 0.75f, any },
        { UnitKind::bipolarPercent,   0, 1, "-50", 0.25f, any },
        { UnitKind::bipolarPercent,   0, 1, "off", 0.5f, any },
        { UnitKind::gain,             0, 4, "-6", 0.501187f, 0.353966f },
        { UnitKind::gain,             0, 4, "0", 1.0f, 0.5f },
        { UnitKind::gain,             0, 4, "12", 3.981072f, any },
        { UnitKind::gain,             0, 4, "-100", 0.0f, 0.0f },
        { UnitKind::gain,             0, 4, "-200", 0.0f, 0.0f },
        { UnitKind::gain,             0, 4, "-inf", 0.0f, 0.0f },     // the kind's own text for silence
        { UnitKind::gainLog,          0.01f, 4, "-6", 0.501187f, any },
        { UnitKind::frequency,        20, 5000, "2.5 kHz", 2500.0f, any },
        { UnitKind::frequency,        20, 5000, "5K", 20.0f, 0.0f },  // only a lower-case k multiplies
        { UnitKind::frequency,        20, 5000, "440Hz", 440.0f, any },
        { UnitKind::frequencyQuartic, 20, 20000, "1k", 1000.0f, any },
        { UnitKind::signedDecimal,    -10, 10, "-3.5", -3.5f, any },
        { UnitKind::decimalSquared,   0, 10, "2.5", 2.5f, 0.5f },
        { UnitKind::pan,              0, 1, "25L", -25.0f, 0.375f },
        { UnitKind::pan,              0, 1, "25l", 25.0f, 0.625f },
        { UnitKind::pan,              0, 1, "Center", 0.0f, 0.5f },
        { UnitKind::stereoWidth,      0, 1, "25", 0.25f, any },
        { UnitKind::bipolarWhole,     0, 1, "12", 12.0001f, any },
        { UnitKind::bipolarWhole,     0, 1, "-12", -12.0001f, any },
        { UnitKind::bipolarWhole,     0, 1, "off", 0.0f, 0.5f },
        { UnitKind::negativeWhole,    0, 1, "-12", -12.0001f, any },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto p = makeFloat (c.kind, c.lo, c.hi);
        const float normalised = p->getValueForText (c.text);
        const auto where = juce::String (kindName (c.kind)) + " typed \"" + c.text + "\"";
        // The tolerance grows with the expected value, about 0.025 at 2500 Hz; the fixed part
        // keeps it above zero where 0 is expected.
        EXPECT_NEAR (unitsOf (*p, normalised), c.units, std::abs (c.units) * 1.0e-5f + 1.0e-6f) << where;

        // An exact comparison of floats is fine here, since the marker is copied from the constant
        // and never calculated.
        if (c.proportion != any)
        {
            EXPECT_NEAR (normalised, c.proportion, 1.0e-5f) << where;
        }
    }

    // typing a whole number survives the truncating display
    auto whole = makeFloat (UnitKind::bipolarWhole, 0, 1);
    // On its way through 0 to 1 and back, a plain 12 could return a hair below 12, which the
    // display would cut to "+11". This is what the 12.0001 in the table above is for.
    EXPECT_EQ (whole->getText (whole->getValueForText ("12"), 100), "+12");
}

TEST (ParameterUnits, NonFiniteTextKeepsTheCurrentValue)
{
    struct Range
    {
        float lo, hi;
    };
    // Indexed by the kind's number in the loop below, so there must be one entry for each of the
    // twelve kinds, in their order; the fifth, 20 to 5000, belongs to frequency.
    const Range ranges[] = { { 0, 1 }, { 0, 1 }, { 0, 4 }, { 0.01f, 4 }, { 20, 5000 }, { 20, 20000 }, { -10, 10 }, { 0, 10 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 } };
    const char* texts[] = { "nan", "NaN", "inf", "-inf", "+inf", "  inf dB", "-nan%", "infinity", "nan kHz", "-infL" };

    // The test rests on JUCE reading these words as non-finite numbers. If it read them as 0, the
    // loop would only be testing ordinary text.
    ASSERT_TRUE (std::isnan (juce::String ("nan").getFloatValue()));
    ASSERT_TRUE (std::isinf (juce::String ("-inf").getFloatValue()));

    for (int kind = 0; kind < 12; ++kind)
    {
        auto p = makeFloat (kind, ranges[kind].lo, ranges[kind].hi, 0.5f);
        // Differs from the default of 0.5 and from both ends, so a kept value can be told from a
        // reset or a clamp.
        p->setValue (0.6f);
        // Read back rather than assumed to be 0.6, because the parameter may have snapped it and
        // the comparison below is exact.
        const float current = p->getValue();

        for (auto* t : texts)
        {
            const float result = p->getValueForText (t);
            ASSERT_TRUE (std::isfinite (result)) << kindName (kind) << " \"" << t << "\"";

            // minus infinity decibels is silence, which the gain kinds show as such
            const bool isSilence = (kind == UnitKind::gain || kind == UnitKind::gainLog)
                                   && std::isinf (juce::String (t).getFloatValue())
                                   && juce::String (t).getFloatValue() < 0;

            // Only minus infinity counts, and only for the two gain kinds; plus infinity keeps the
            // current value there too. The 0 is a normalised value: for gainLog over 0.01 to 4 it
            // means the bottom of the range, not a gain of 0.
            if (isSilence)
                EXPECT_EQ (result, 0.0f) << kindName (kind) << " \"" << t << "\"";
            else
                EXPECT_EQ (result, current) << kindName (kind) << " \"" << t << "\"";
        }
    }
}

TEST (ParameterUnits, ShownTextsReadBackToThemselvesOnAGrid)
{
    struct Range
    {
        int kind;
        float lo, hi;
    };
    // Frequency is listed twice because its map depends on the limits. For pan and the two
    // whole-number kinds the 0 and 1 do not describe the real span; they only set the tolerance
    // below.
    const Range ranges[] = { { UnitKind::percent, 0, 1 }, { UnitKind::bipolarPercent, 0, 1 }, { UnitKind::gain, 0, 4 }, { UnitKind::gainLog, 0.01f, 4 }, { UnitKind::frequency, 20, 5000 }, { UnitKind::frequency, 200, 20000 }, { UnitKind::frequencyQuartic, 20, 20000 }, { UnitKind::signedDecimal, -10, 10 }, { UnitKind::decimalSquared, 0, 10 }, { UnitKind::pan, 0, 1 }, { UnitKind::stereoWidth, 0, 1 }, { UnitKind::bipolarWhole, 0, 1 }, { UnitKind::negativeWhole, 0, 1 } };

    for (const auto& r : ranges)
    {
        auto p = makeFloat (r.kind, r.lo, r.hi);
        const auto& range = p->getNormalisableRange();
        int failures = 0;

        // 401 points with both ends included. Steps of 1/400 also hit 0.25, 0.5 and 0.75 exactly,
        // where texts such as "off" appear.
        for (int i = 0; i <= 400; ++i)
        {
            const float v = (float) i / 400.0f;

            // the maps invert each other (compared in units: the quartic map's first
            // steps are below float resolution in proportion)
            const float x = range.convertFrom0to1 (v);
            // The tolerance follows the limits of the row, for instance 0.0498 Hz over 20 to 5000.
            EXPECT_NEAR (range.convertFrom0to1 (range.convertTo0to1 (x)), x, (r.hi - r.lo) * 1.0e-5f)
                << kindName (r.kind) << " p " << v;

            // a shown text, typed back, shows the same text
            const auto shown = p->getText (v, 100);
            // Texts are compared and not values, since showing a value loses digits: 0.2525 shows
            // as "25%", which reads back as 0.25 and shows as "25%" again.
            const auto again = p->getText (p->getValueForText (shown), 100);

            // Texts that name a span around zero ("0%", "+0", "0L", "-0.0 dB") read
            // back as the zero they contain; the gain floor "-100.0 dB" reads as silence.
            const bool zeroSpan = (shown.getFloatValue() == 0.0f && again.getFloatValue() == 0.0f)
                                  || (shown == "-100.0 dB" && again == "-inf");

            // The count goes up only for a mismatch that is not excused, because it stands last in
            // the condition. Each range reports its first three, which is enough to fail the test
            // without flooding the log with up to 401 messages.
            if (again != shown && ! zeroSpan && ++failures <= 3)
                ADD_FAILURE() << kindName (r.kind) << " over " << r.lo << ".." << r.hi << " at p " << v
                              << ": \"" << shown << "\" reads back as \"" << again << "\"";
        }
    }
}
