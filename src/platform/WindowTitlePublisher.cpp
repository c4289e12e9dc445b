// The class library declares its X connection only with the X headers, which the shared
// precompiled headers leave out: this file is compiled without them (cmake/subsystems/x11.cmake).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/WindowTitlePublisher.h"

#include "platform/WindowManagerHints.h"

#include <cstring>

namespace vux
{

WindowTitlePublisher::WindowTitlePublisher()
{
    startTimer (intervalMilliseconds);
}

WindowTitlePublisher::~WindowTitlePublisher()
{
    stopTimer();
}

int WindowTitlePublisher::publishChangedTitles()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return 0;

    std::map<void*, juce::String> current;
    int written = 0;
    const juce::XWindowSystemUtilities::ScopedXLock xLock;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    {
        auto* window = juce::TopLevelWindow::getTopLevelWindow (i);
        auto* peer = window != nullptr ? window->getPeer() : nullptr;

        if (peer == nullptr || &peer->getComponent() != window)
            continue;

        const auto handle = peer->getNativeHandle();
        const auto title = window->getName();
        current[handle] = title;
        const auto known = publishedTitles.find (handle);

        // A window made by the class library (a dialog, an alert) carries the application's
        // name as its class until it is first seen here.
        if (known == publishedTitles.end())
            setProgramWindowClass (handle);
        else if (known->second == title)
            continue;

        // The client library keeps the atoms it was told: asking again costs nothing.
        const auto nameProperty = XInternAtom (display, "_NET_WM_NAME", False);
        const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
        const auto* text = title.toRawUTF8();
        XChangeProperty (display, (::Window) (juce::pointer_sized_uint) handle, nameProperty, utf8, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (text), (int) std::strlen (text));
        ++written;
    }

    // Windows that went, or were made anew, are forgotten.
    publishedTitles = std::move (current);
    return written;
}

} // namespace vux
