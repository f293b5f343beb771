#pragma once

// JUCE's VST 2 wrapper and hosting include the interface under its usual path;
// the declarations come from the free FST headers (Debian's fst-dev). Unknown
// FST names are not marked deprecated, so JUCE's uses of them compile quietly.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif

// Two of FST's structures are shorter than the ones hosts and JUCE lay out, and
// JUCE writes past them:
// - the speaker arrangement has an open-ended speaker array; JUCE counts eight
//   speakers inside the structure, allocates sizeof (VstSpeakerArrangement) for
//   up to eight channels and writes them there (heap corruption on the first
//   prepareToPlay of a hosted VST 2, and in the wrapper's arrangement replies);
// - the pin properties lack the 48 reserved bytes at their end; JUCE's wrapper
//   writes a short label of eight characters and its terminator into the
//   eight-byte field, one byte into that reserve (a stack overflow in a host
//   that allocated FST's size, JUCE's own VST 2 hosting among them).
// FST's structures are kept under other names and the usual names get the full
// layout; the fields in front are the same.
#define VstSpeakerArrangement FstOpenSpeakerArrangement
#define VstPinProperties FstShortPinProperties
#include <pluginterfaces/fst/aeffect.h>
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement
#undef VstPinProperties

struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

struct VstPinProperties
{
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

static_assert (sizeof (VstPinProperties) == 128, "pin properties as hosts lay them out");
static_assert (sizeof (VstSpeakerProperties) == 112, "speaker properties as hosts lay them out");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * 112, "eight speakers inside the arrangement");
