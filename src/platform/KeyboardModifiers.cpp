/*
 * Reads the held modifier keys from the state mask that the X server reports along with the
 * pointer's position.
 */
#include "platform/KeyboardModifiers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <mutex>

namespace vux
{

int queryHeldModifierKeys()
{
    // A connection of its own, so that the class library's is never used from another thread.
    static std::mutex lock;
    static Display* display = nullptr;
    static bool tried = false;

    const std::lock_guard<std::mutex> guard (lock);

    // Tried once only: after a failure each call answers -1 at once, and an opened connection is
    // kept for later calls.
    if (! tried)
    {
        tried = true;
        display = ::XOpenDisplay (nullptr);
    }

    if (display == nullptr)
        return -1;

    ::Window root = 0, child = 0;
    // The call wants places for these; only the mask is used.
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;

    if (! ::XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return -1;

    int flags = 0;

    if ((mask & ShiftMask) != 0)    flags |= juce::ModifierKeys::shiftModifier;
    if ((mask & ControlMask) != 0)  flags |= juce::ModifierKeys::ctrlModifier;
    if ((mask & Mod1Mask) != 0)     flags |= juce::ModifierKeys::altModifier;

    return flags;
}

} // namespace vux
