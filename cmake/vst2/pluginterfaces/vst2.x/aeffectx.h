// The VST2 host interface comes from Debian's fst-dev package; JUCE looks for it here.
#pragma once
#include "aeffect.h"
#include <pluginterfaces/fst/aeffectx.h>
