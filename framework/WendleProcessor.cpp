/*
 * Keeps the state that an effect shares with its host and editor, guarded in two ways. A bypass
 * request travels through an atomic to takeBypassRequest, where the audio thread turns it into a
 * running fade. The preset path and the locked names sit behind one lock, and the setters of the
 * names update the list and its joined text under it, so the two change together.
 */
#include "framework/WendleProcessor.h"

WendleProcessor::WendleProcessor (const juce::String& product, const juce::String& maker)
    : settings (product, maker),
      productName (product)
{
    // Gives both ramps a length, 10 ms or 441 samples at 44100 Hz, before any host has prepared
    // the processor.
    prepareBypassFade (44100.0, 10.0);
}

WendleProcessor::~WendleProcessor() = default;

void WendleProcessor::setBypassed (bool bypass)
{
    bypassRequested.store (bypass, std::memory_order_release);
}

void WendleProcessor::takeBypassRequest() noexcept
{
    // Only the latest request counts: bypass switched on and off again between two blocks starts
    // no fade.
    startBypassFade (bypassRequested.load (std::memory_order_acquire));
}

void WendleProcessor::prepareBypassFade (double newSampleRate, double milliseconds) noexcept
{
    wetFadeIn.prepare (newSampleRate, milliseconds / 1000.0, false);
    wetFadeOut.prepare (newSampleRate, milliseconds / 1000.0, true);
    wetFadeIn.finish();
    wetFadeOut.finish();
}

void WendleProcessor::startBypassFade (bool bypass) noexcept
{
    // A request stays stored after it is taken, so without this return each block would restart
    // the fade.
    if (bypass == bypassed)
        return;

    bypassed = bypass;
    fullyBypassed = false;

    if (bypass)
        wetFadeOut.start();
    else
        wetFadeIn.start();
}

const juce::String WendleProcessor::getName() const
{
    return productName;
}

bool WendleProcessor::isChannelLayoutSupported (int numInputs, int numOutputs) noexcept
{
    // Mono may widen to stereo, but stereo into mono is refused, as is a missing bus.
    return (numInputs == 1 && (numOutputs == 1 || numOutputs == 2))
           || (numInputs == 2 && numOutputs == 2);
}

bool WendleProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const int numInputs = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const int numOutputs = layouts.outputBuses.isEmpty() ? 0 : layouts.getMainOutputChannels();
    return isChannelLayoutSupported (numInputs, numOutputs);
}

//==============================================================================
juce::String WendleProcessor::getCurrentPreset() const
{
    const juce::ScopedLock sl (presetAndLockGuard);
    return currentPreset;
}

void WendleProcessor::setCurrentPreset (const juce::String& path)
{
    const juce::ScopedLock sl (presetAndLockGuard);
    currentPreset = path;
}

juce::StringArray WendleProcessor::getLockedParameters() const
{
    const juce::ScopedLock sl (presetAndLockGuard);
    return lockedParameters;
}

juce::String WendleProcessor::getLockedParametersText() const
{
    const juce::ScopedLock sl (presetAndLockGuard);
    return lockedParametersText;
}

void WendleProcessor::setLockedParameters (const juce::StringArray& names)
{
    const auto text = names.joinIntoString ("|");
    const juce::ScopedLock sl (presetAndLockGuard);
    lockedParameters = names;
    lockedParametersText = text;
}

void WendleProcessor::setParameterLocked (const juce::String& name, bool locked)
{
    if (name.isEmpty())
        return;

    const juce::ScopedLock sl (presetAndLockGuard);

    if (locked == lockedParameters.contains (name))
        return;

    // removeString takes out every copy, which matters because setLockedParametersText can bring
    // in duplicates.
    if (locked)
        lockedParameters.add (name);
    else
        lockedParameters.removeString (name);

    lockedParametersText = lockedParameters.joinIntoString ("|");
}

void WendleProcessor::setLockedParametersText (const juce::String& text)
{
    juce::StringArray names;
    names.addTokens (text, "|", {});
    const juce::ScopedLock sl (presetAndLockGuard);
    lockedParameters = names;
    lockedParametersText = text;
}
