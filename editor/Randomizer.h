#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The panel's randomizer: new values for the knobs and switches that take
    part (unlocked), drawn from the panel's generator in a fixed order, and
    set on the processor in one go while its processing is suspended.

    Knob values are multiples of 0.01 below 1; a few parameters keep to a
    range of their own (the volumes stay moderate, the noise low); Mode takes
    any of its choices; Mix stays at 100 % unless two coin tosses both say
    otherwise. Locked widgets, Bypass (never lockable, so always counted as
    locked) and the oversampling box are left alone. Message thread.
*/
namespace randomizer
{

/** A knob of the panel, in the panel's knob order. */
struct Knob
{
    juce::RangedAudioParameter* parameter;
    bool takesPart; // not excluded from the randomizer
};

/** A switch of the panel, in the panel's button order. A momentary button
    draws its coin like the others but keeps its value: it is a press, not a
    setting. */
struct Button
{
    juce::RangedAudioParameter* parameter;
    bool locked;
    bool momentary;
};

struct Value
{
    juce::RangedAudioParameter* parameter;
    float normalised;
};

/** floor (x * 100) / 100 in single precision. */
float step (float x) noexcept;

/** The new values, one per parameter that changes, in the order they are
    set; the draws follow the knob list, then Mode, the ranged knobs, the
    switches and Mix. */
std::vector<Value> draw (const std::vector<Knob>& knobs, const std::vector<Button>& buttons, juce::Random& random);

/** Sets the values, each inside a change gesture so that hosts that write
    automation record it, while the processor's processing is suspended. */
void apply (juce::AudioProcessor& processor, const std::vector<Value>& values);

} // namespace randomizer
