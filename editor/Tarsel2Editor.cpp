#include "effect/Tarsel2.h"

// The processor's editor is made here, in the editor's own library, so that
// the processor's code never includes an editor header.
juce::AudioProcessorEditor* Tarsel2::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
