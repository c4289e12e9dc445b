#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

/** True while the Shift key is held. */
bool isShiftKeyDown();

/** True while the Alt (Option) key is held. */
bool isAltKeyDown();

/** The modifier keys and mouse buttons as the last input event on the message thread left
    them: any thread, no display needed. */
juce::ModifierKeys getRecordedModifierKeys();

/** Where the modifier keys are read; tests answer it. An empty source reads the keyboard. */
void setModifierKeySource (std::function<juce::ModifierKeys()> source);

} // namespace vux
