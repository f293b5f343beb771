#include "effect/Tarsel2.h"

// The processor's editor is made here, in the editor's own library, so that
// the processor's code never includes an editor header.
juce::AudioProcessorEditor* Tarsel2::createEditor()
{
    // The first editor brings the news in at once, without waiting for the timer.
    startNewsCheck();
    return new juce::GenericAudioProcessorEditor (*this);
}
