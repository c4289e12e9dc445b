#pragma once

namespace vux
{

/** The modifier keys held at this moment, read from the X server: an or-ed set of
    juce::ModifierKeys flags (Shift, Ctrl, Alt), or -1 when there is no display to ask.
    Any thread. */
int queryHeldModifierKeys();

} // namespace vux
