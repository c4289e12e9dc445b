#pragma once

namespace juce
{
class Component;
}

namespace vux
{

/** Puts the desktop window of `upper` directly above that of `lower`, by asking the X server
    itself. Raising a window the usual way only asks the window manager, and without one
    (a bare X server) nobody answers: the window mapped last stays on top. With a window
    manager the request goes to it like any other restacking. Does nothing when either is
    not on the desktop. Message thread. */
void stackWindowAbove (juce::Component& upper, juce::Component& lower);

} // namespace vux
