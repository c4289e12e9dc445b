#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace juce { class Component; class ResizableWindow; }

namespace vux
{

/** Moves a top-level window onto the usable area (no panels or docks) of the display it
    overlaps most, frame and all, and without keepSize also shrinks it to fit. A window that
    would cover the main window's menu bar goes below it where there is room. A window
    already in place is left alone; null does nothing. A move that this causes cannot start
    a second adjustment. Message thread. */
void constrainWindowToScreen (juce::Component* window, bool keepSize);

/** The geometry of constrainWindowToScreen: where a window of those bounds goes, its frame
    (the window manager's title bar and borders around it, none without one) inside the area
    and clear of the menu bar (none when empty) where the area below the menu bar can hold
    it. A window that fits stays where it is. */
juce::Rectangle<int> fitWindowOntoArea (juce::Rectangle<int> bounds, juce::BorderSize<int> frame,
                                        juce::Rectangle<int> area, juce::Rectangle<int> menuBar, bool keepSize);

/** Gives a window that is not on the desktop yet the native title bar and puts it there, as
    visible as it is. (Switching the title bar of a window already on the desktop makes its
    native window anew, which on this platform also shows a hidden window.)

    From then on, whenever the window manager frames the window anew, the window is moved
    (and, when resizable, shrunk) so that its frame is inside the screen. */
void addToDesktopWithNativeTitleBar (juce::ResizableWindow& window);

/** Shows or hides a window that is on the desktop only while it is visible: a window on the
    desktop keeps a native window, and the class library a repaint timer for it (100 times a
    second), even while it is hidden. `setVisible` is the window's own class library call.

    Showing puts the window on the desktop, with the native title bar, before it becomes
    visible, so that it is placed as a window on the desktop is; hiding takes it off once it
    is hidden. */
void setVisibleOnDesktopOnlyWhileShown (juce::ResizableWindow& window, bool shouldBeVisible,
                                        const std::function<void (bool)>& setVisible);

/** For the visibilityChanged() of a window with a native title bar, before the class
    library's own (which shows the native window at once): a window that is being shown
    comes up inside the screen and clear of the main window's menu bar, and the window
    manager is told to leave it there. Nothing for a window being hidden. */
void placeWindowAboutToShow (juce::ResizableWindow& window);

} // namespace vux
