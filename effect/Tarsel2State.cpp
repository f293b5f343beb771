// The state element: built and applied here only. The host state, the clipboard
// and preset files all carry it.

#include "effect/Tarsel2.h"

#include "framework/ParameterGesture.h"

#include "framework/WendleParameterChoice.h"
#include "framework/XmlIntake.h"

#include "ProductInfo.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// The host state's extra attributes; the reader takes the same names.
constexpr const char* lockListAttribute = "ParameterLock";
constexpr const char* presetPathAttribute = "Preset";

juce::String idOf (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (50).removeCharacters (" ");
}

/** The normalised value that a float or switch attribute stands for. A value
    beyond the float range would turn into an infinity on the way to the
    parameter, so it counts as non-finite; everything else is clamped, since a
    switch stores its value unchanged and an echo send of 5 would be a gain of 5. */
float normalisedValueOf (const juce::XmlElement& state, const juce::String& id, float defaultValue)
{
    if (! state.hasAttribute (id))
        return defaultValue;

    const double value = state.getDoubleAttribute (id);

    if (! std::isfinite (value) || std::abs (value) > static_cast<double> (FLT_MAX))
        return defaultValue;

    return static_cast<float> (juce::jlimit (0.0, 1.0, value));
}
} // namespace

juce::String Tarsel2::getStateTag()
{
    return juce::String (ProductInfo::productName).removeCharacters (" ") + "_SETTINGS";
}

juce::XmlElement Tarsel2::createStateXml()
{
    // The values are atomics, so no block waits for this: the callback lock is
    // not taken. The state guard keeps the element from mixing values from
    // before and after a state that another thread applies meanwhile.
    const juce::ScopedLock sl (stateGuard);

    juce::XmlElement state (getStateTag());

    for (auto* parameter : getParameters())
    {
        if (parameter == nullptr)
            continue;

        if (auto* choice = dynamic_cast<wendle::WendleParameterChoice*> (parameter))
            state.setAttribute (idOf (*parameter), choice->getChoices()[choice->getIndex()]);
        else
            state.setAttribute (idOf (*parameter), static_cast<double> (parameter->getValue()));
    }

    state.setAttribute ("Version", ProductInfo::versionString);
    return state;
}

void Tarsel2::applyStateXml (const juce::XmlElement* state, bool fromPreset)
{
    struct Change
    {
        juce::AudioProcessorParameter* parameter;
        float value;
    };

    // Serialises whole states against each other and against the host notices
    // of the housekeeping timer; the audio thread never takes it.
    const juce::ScopedLock guard (stateGuard);

    std::vector<Change> changes;

    if (state != nullptr && state->getTagName().equalsIgnoreCase (getStateTag()))
    {
        // "Version" is read for its default only; no value depends on it.
        juce::ignoreUnused (state->getStringAttribute ("Version", "noversion"));

        const auto locked = fromPreset ? getLockedParameters() : juce::StringArray();
        changes.reserve (static_cast<size_t> (getParameters().size()));

        for (auto* parameter : getParameters())
        {
            if (parameter == nullptr)
                continue;

            const auto id = idOf (*parameter);

            if (fromPreset && (id == "Bypass" || locked.contains (parameter->getName (50))))
                continue;

            float value = 0.0f;

            if (dynamic_cast<wendle::WendleParameterChoice*> (parameter) != nullptr)
                value = parameter->getValueForText (state->getStringAttribute (id));
            else
                value = normalisedValueOf (*state, id, parameter->getDefaultValue());

            if (! std::isfinite (value))
                value = parameter->getDefaultValue();

            changes.push_back ({ parameter, value });
        }
    }

    {
        // No block runs while the values change: the chain picks them up at its
        // next block through parametersChanged, behind a silenced input that
        // ramps back in.
        const juce::ScopedLock sl (getCallbackLock());
        inputFade.setCurrentAndTarget (0.0f);

        // Every head set below is a position of its own, even where it equals a
        // value the host was told of earlier.
        forgetLinkedHeadAnnouncements();

        // The heads that the global rate moves are announced below with every
        // other value. The timer's own announcement would only repeat them, and
        // on Linux from the wrapper's message thread while the host is still in
        // its setState call, so the flag is taken back at once.
        for (const auto& change : changes)
        {
            change.parameter->setValue (change.value);
            linkedHeadsMoved.store (false, std::memory_order_release);
        }

        inputFade.setTarget (1.0f);
    }

    // The host hears about the changes only now: its listeners may take their
    // own locks or do real work, which must not stall the audio callback.
    for (const auto& change : changes)
    {
        wendle::announceWithGesture (*change.parameter);
    }
}

//==============================================================================
void Tarsel2::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock guard (stateGuard);
    auto state = createStateXml();
    state.setAttribute (lockListAttribute, getLockedParametersText());
    state.setAttribute (presetPathAttribute, getCurrentPreset());
    copyXmlToBinary (state, destData);
}

void Tarsel2::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;

    const auto state = wendle::XmlIntake::parseBinary (data, static_cast<size_t> (sizeInBytes),
                                                       wendle::XmlIntake::stateLimit);
    if (state == nullptr)
        return;

    const juce::ScopedLock guard (stateGuard);
    setCurrentPreset (state->getStringAttribute (presetPathAttribute));
    setLockedParametersText (state->getStringAttribute (lockListAttribute));
    applyStateXml (state.get(), false);
}

//==============================================================================
void Tarsel2::copyStateToClipboard()
{
    auto& clipboard = clipboardPort != nullptr ? *clipboardPort : wendle::ClipboardPort::system();
    clipboard.copyText (createStateXml().toString (juce::XmlElement::TextFormat()));
}

void Tarsel2::pasteStateFromClipboard()
{
    auto& clipboard = clipboardPort != nullptr ? *clipboardPort : wendle::ClipboardPort::system();
    const auto state = wendle::XmlIntake::parse (clipboard.getText(), wendle::XmlIntake::stateLimit);
    applyStateXml (state.get(), false);
}
