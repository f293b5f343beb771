#pragma once

// JUCE's VST 2 wrapper and hosting include the interface under its usual path;
// the declarations come from the free FST headers (Debian's fst-dev). Unknown
// FST names are not marked deprecated, so JUCE's uses of them compile quietly.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif

// FST declares the speaker arrangement with an open-ended speaker array. JUCE,
// like the interface it was written for, counts eight speakers inside the
// structure: it allocates sizeof (VstSpeakerArrangement) for up to eight
// channels and writes them there, which with FST's declaration runs past the
// block (heap corruption on the first prepareToPlay of a hosted VST 2, and in
// the wrapper's speaker-arrangement replies). FST's structure is kept under
// another name and the usual one gets its eight speakers; the fields in front
// are the same.
#define VstSpeakerArrangement FstOpenSpeakerArrangement
#include <pluginterfaces/fst/aeffect.h>
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert (sizeof (VstSpeakerProperties) == 112, "speaker properties as hosts lay them out");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * 112, "eight speakers inside the arrangement");
