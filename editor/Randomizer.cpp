#include "editor/Randomizer.h"

#include "framework/ParameterGesture.h"
#include "framework/WendleParameterChoice.h"

#include <cmath>

namespace randomizer
{
namespace
{
/** The knobs with a range of their own: value = step (r x span + low). The
    spans are the float differences of the range ends, as they come out in
    single precision (0.7 - 0.3 is 0.39999998). */
struct Range
{
    const char* id;
    float span, low;
};

// clang-format off
constexpr Range ownRanges[] = {
    { "EchoVolume",       0.39999998f, 0.3f },
    { "InputVolume",      0.19999999f, 0.3f },
    { "OutputVolume",     0.19999999f, 0.3f },
    { "Noise",            0.5f,        0.0f },
    { "VolumeHead1",      0.19999999f, 0.3f },
    { "VolumeHead2",      0.3f,        0.2f },
    { "VolumeHead3",      0.4f,        0.1f },
    { "RepeatRateGlobal", 0.5f,        0.0f },
};
// clang-format on

const Knob* findKnob (const std::vector<Knob>& knobs, const char* id)
{
    for (const auto& k : knobs)
        if (k.parameter != nullptr && k.parameter->getParameterID() == id)
            return &k;

    return nullptr;
}

void put (std::vector<Value>& values, juce::RangedAudioParameter* parameter, float v)
{
    // A later draw for the same parameter replaces the earlier one in place.
    for (auto& existing : values)
        if (existing.parameter == parameter)
        {
            existing.normalised = v;
            return;
        }

    values.push_back ({ parameter, v });
}
} // namespace

float step (float x) noexcept
{
    return std::floor (x * 100.0f) / 100.0f;
}

std::vector<Value> draw (const std::vector<Knob>& knobs, const std::vector<Button>& buttons, juce::Random& random)
{
    std::vector<Value> values;
    values.reserve (knobs.size() + buttons.size());

    // Every knob but Mode, in list order.
    for (const auto& k : knobs)
        if (k.parameter != nullptr && k.takesPart && k.parameter->getParameterID() != "Mode")
            put (values, k.parameter, step (random.nextFloat()));

    // Mode: any choice.
    if (const auto* mode = findKnob (knobs, "Mode"); mode != nullptr && mode->takesPart)
    {
        const int n = juce::jmax (0, mode->parameter->getNumSteps());
        const int index = n > 0 ? random.nextInt (n) : 0;
        put (values, mode->parameter, wendle::normalisedIndex (*mode->parameter, index));
    }

    // The knobs with ranges of their own, overriding their first draw.
    for (const auto& r : ownRanges)
        if (const auto* k = findKnob (knobs, r.id); k != nullptr && k->takesPart)
            put (values, k->parameter, step (random.nextFloat() * r.span + r.low));

    // The switches that are not locked.
    for (const auto& b : buttons)
    {
        if (b.parameter == nullptr || b.locked)
            continue;

        const bool on = random.nextBool();

        if (! b.momentary)
            put (values, b.parameter, on ? 1.0f : 0.0f);
    }

    // Mix: full wet three times in four.
    if (const auto* mix = findKnob (knobs, "Mix"); mix != nullptr && mix->takesPart)
    {
        float v = 1.0f;

        if (random.nextBool() && random.nextBool())
            v = step (random.nextFloat() * 0.5f + 0.5f);

        put (values, mix->parameter, v);
    }

    return values;
}

void apply (juce::AudioProcessor& processor, const std::vector<Value>& values)
{
    processor.suspendProcessing (true);

    for (const auto& v : values)
    {
        wendle::setWithGesture (*v.parameter, v.normalised);
    }

    processor.suspendProcessing (false);
}

} // namespace randomizer
