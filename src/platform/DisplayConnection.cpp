/*
 * Tests for an X display by opening a connection and closing it again, after ruling out an unset
 * or empty DISPLAY, which gets a message of its own.
 */
#include "platform/DisplayConnection.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace vux
{

juce::String DisplayConnection::whyNoDisplay()
{
    const auto* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == 0)
        return "Vuxstage needs a graphical display, and DISPLAY is not set (start it from the desktop, "
               "or over ssh with X forwarding).";

    // A null name makes Xlib read DISPLAY itself.
    if (auto* display = ::XOpenDisplay (nullptr))
    {
        ::XCloseDisplay (display);
        return {};
    }

    return "Vuxstage needs a graphical display and cannot connect to the display \"" + juce::String (name) + "\".";
}

} // namespace vux
