// The VST2 host interface comes from Debian's fst-dev package; JUCE looks for it here.
#pragma once

// fst declares the speaker arrangement with a flexible array of speakers, while the host
// code sizes its allocations for the classic fixed array of eight: it allocates only the
// header for up to eight channels and then writes the speakers past the end, corrupting
// the heap as soon as a plug-in's bus layout is queried. Declare the classic layout (the
// binary interface the plug-ins expect) under the name the host code uses.
#define VstSpeakerArrangement VstSpeakerArrangementWithFlexibleArray
#include <pluginterfaces/fst/aeffect.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
