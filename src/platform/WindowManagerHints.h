#pragma once

namespace juce
{
class Component;
}

namespace vux
{

/** Tells the window manager that the window's position is the program's choice, so that it
    shows the window there rather than placing it itself. The class library says so when it
    moves a window, but the size limits it writes afterwards take the word back, and a window
    that was built hidden and is shown later is then placed wherever the window manager
    likes (over the main window's menu bar, for one). The position given is that of the
    window's frame where the frame is known, as the window manager reads it. Call it just
    before the window shows; does nothing for a window that is not on the desktop, or
    without an X display. Message thread. */
void keepPositionThroughWindowManager (juce::Component& window);

/** The class every window of the program carries (WM_CLASS), as the desktop entry's
    StartupWMClass names it, so that docks and task switchers put the windows with the
    program's entry and icon. */
constexpr const char* programWindowClass = "Vuxstage";

/** Gives the window the program's class in place of the one the class library takes from
    the application's name. Call it once the window is on the desktop and, where it can be,
    before it shows: window managers read the class as a window is mapped. Does nothing for
    a window that is not on the desktop, or without an X display. Message thread. */
void setProgramWindowClass (juce::Component& window);

/** The same, for a native window handle of the program's. */
void setProgramWindowClass (void* nativeWindowHandle);

} // namespace vux
