#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace testsupport
{

/** Records what a host would see of one real parameter while it lives: every
    gesture start and end and every value sent to listeners, in order. A host
    that writes automation records a change only inside a gesture. */
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    struct Event
    {
        enum Kind
        {
            begin,
            value,
            end
        } kind;
        float newValue;
    };

    explicit GestureRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureRecorder() override { parameter.removeListener (this); }

    const std::vector<Event>& getEvents() const noexcept { return events; }
    void clear() { events.clear(); }

    /** The events as text, e.g. "begin 1 end begin 0 end", values with two decimals. */
    juce::String describe() const
    {
        juce::StringArray words;
        for (const auto& e : events)
            words.add (e.kind == Event::begin ? "begin" : e.kind == Event::end ? "end"
                                                                               : juce::String (e.newValue, 2));
        return words.joinIntoString (" ");
    }

    /** Every value change lies inside a begin/end pair, and the pairs balance. */
    bool everyChangeIsInAGesture() const
    {
        int open = 0;
        for (const auto& e : events)
        {
            if (e.kind == Event::begin)
                ++open;
            else if (e.kind == Event::end)
                --open;
            else if (open <= 0)
                return false;

            if (open < 0)
                return false;
        }
        return open == 0;
    }

private:
    void parameterValueChanged (int, float v) override { events.push_back ({ Event::value, v }); }
    void parameterGestureChanged (int, bool starting) override { events.push_back ({ starting ? Event::begin : Event::end, 0.0f }); }

    juce::AudioProcessorParameter& parameter;
    std::vector<Event> events;
};

} // namespace testsupport
