#pragma once

namespace juce { class Component; class ResizableWindow; }

namespace vux
{

/** Moves a top-level window onto the usable area (no panels or docks) of the display it
    overlaps most, and without keepSize also shrinks it to fit. A window already inside is
    left alone; null does nothing. A move that this causes cannot start a second adjustment.
    Message thread. */
void constrainWindowToScreen (juce::Component* window, bool keepSize);

/** Gives a window that is not on the desktop yet the native title bar and puts it there, as
    visible as it is. (Switching the title bar of a window already on the desktop makes its
    native window anew, which on this platform also shows a hidden window.) */
void addToDesktopWithNativeTitleBar (juce::ResizableWindow& window);

} // namespace vux
