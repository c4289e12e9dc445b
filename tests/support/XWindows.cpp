/*
 * Asks the X server which windows are on show and sends one of them a request to close, over
 * connections opened here. The listing opens a connection for a single call, while CloseButton
 * holds its own, with two atoms, for as long as it lives. Both name a window by its decimal id, so
 * an id from the listing can go straight to press.
 */
#include "support/XWindows.h"

#include <X11/Xlib.h>

#include <memory>

namespace vux::test
{

namespace
{
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

DisplayConnection connect()
{
    return DisplayConnection (XOpenDisplay (nullptr));
}
} // namespace

juce::StringArray shownWindowsFromTheTop()
{
    juce::StringArray ids;
    const auto display = connect();

    if (display == nullptr)
        return ids;

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int numChildren = 0;

    if (XQueryTree (display.get(), DefaultRootWindow (display.get()), &root, &parent, &children, &numChildren) == 0)
        return ids;

    // The server lists the children from the bottom of the stack up.
    for (auto i = (int) numChildren; --i >= 0;)
    {
        XWindowAttributes attributes {};

        // Hidden windows are in the tree too: IsViewable holds only for a mapped window whose
        // ancestors are mapped as well.
        if (XGetWindowAttributes (display.get(), children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            ids.add (juce::String ((juce::uint64) children[i]));
    }

    if (children != nullptr)
        XFree (children);

    return ids;
}

struct CloseButton::Connection
{
    DisplayConnection display = connect();
    // The display is declared first because both atoms are made from it; False creates a name the
    // server lacks.
    Atom protocols = display != nullptr ? XInternAtom (display.get(), "WM_PROTOCOLS", False) : 0;
    Atom deleteWindow = display != nullptr ? XInternAtom (display.get(), "WM_DELETE_WINDOW", False) : 0;
};

CloseButton::CloseButton() : connection (std::make_unique<Connection>())
{
    if (connection->display != nullptr)
        XSync (connection->display.get(), False);
}

CloseButton::~CloseButton() = default;

bool CloseButton::press (const juce::String& windowId) const
{
    auto* display = connection->display.get();

    if (display == nullptr)
        return false;

    const auto window = (::Window) windowId.getLargeIntValue();

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = connection->protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) connection->deleteWindow;
    event.xclient.data.l[1] = CurrentTime;

    // True means that the message was sent, not that the window closed; XSync then pushes it out
    // before press returns.
    const auto sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    XSync (display, False);
    return sent;
}

} // namespace vux::test
