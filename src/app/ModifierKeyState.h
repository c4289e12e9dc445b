#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

/** True while the Shift key is held. */
bool isShiftKeyDown();

/** True while the Alt (Option) key is held. */
bool isAltKeyDown();

/** Where the modifier keys are read; tests answer it. An empty source reads the keyboard. */
void setModifierKeySource (std::function<juce::ModifierKeys()> source);

} // namespace vux
