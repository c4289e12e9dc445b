// The VST2 host interface comes from Debian's fst-dev package; JUCE looks for it here.
#pragma once
#include <pluginterfaces/fst/aeffect.h>
