// The class library declares its X connection only with the X headers, which the shared
// precompiled headers leave out: this file is compiled without them (cmake/subsystems/x11.cmake).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/WindowStacking.h"

namespace vux
{

namespace
{
/** The ancestor of the window that is a child of the root window: the window itself on a
    bare server, the frame around it under a reparenting window manager. */
::Window topLevelWindowOf (::Display* display, ::Window window)
{
    while (window != 0)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int numChildren = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        if (parent == root || parent == 0)
            return window;

        window = parent;
    }

    return 0;
}

::Window windowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}
} // namespace

void stackWindowAbove (juce::Component& upper, juce::Component& lower)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    // The class library's own connection, so that the request follows its mapping of either
    // window in order.
    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    ::Window stack[] = { topLevelWindowOf (display, windowOf (upper)), topLevelWindowOf (display, windowOf (lower)) };

    if (stack[0] == 0 || stack[1] == 0 || stack[0] == stack[1])
        return;

    // From top to bottom: the second goes directly under the first.
    XRestackWindows (display, stack, 2);
    XFlush (display);
}

} // namespace vux
