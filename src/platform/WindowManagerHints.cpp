// The class library declares its X connection only with the X headers, which the shared
// precompiled headers leave out: this file is compiled without them (cmake/subsystems/x11.cmake).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/WindowManagerHints.h"

#include <X11/Xutil.h>

#include <memory>

namespace vux
{

namespace
{
struct XFreeDeleter
{
    void operator() (void* data) const { XFree (data); }
};
} // namespace

void keepPositionThroughWindowManager (juce::Component& window)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    auto* peer = window.getPeer();

    if (display == nullptr || peer == nullptr || ! window.isOnDesktop())
        return;

    // The window manager puts the frame's top left corner where the hint says.
    auto topLeft = peer->getBounds().getTopLeft();

    if (const auto frame = peer->getFrameSizeIfPresent())
        topLeft -= juce::Point<int> (frame->getLeft(), frame->getTop());

    const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (topLeft);
    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();

    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    const std::unique_ptr<XSizeHints, XFreeDeleter> hints (XAllocSizeHints());

    if (hints == nullptr)
        return;

    // The size limits stay as the class library wrote them.
    long supplied = 0;

    if (XGetWMNormalHints (display, handle, hints.get(), &supplied) == 0)
        hints->flags = 0;

    hints->flags |= USPosition | PPosition;
    hints->x = physical.x;
    hints->y = physical.y;
    XSetWMNormalHints (display, handle, hints.get());
}

void setProgramWindowClass (void* nativeWindowHandle)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr || nativeWindowHandle == nullptr)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    const std::unique_ptr<XClassHint, XFreeDeleter> hint (XAllocClassHint());

    if (hint == nullptr)
        return;

    // Xlib only reads the two texts.
    hint->res_name = const_cast<char*> (programWindowClass);
    hint->res_class = const_cast<char*> (programWindowClass);
    XSetClassHint (display, (::Window) (juce::pointer_sized_uint) nativeWindowHandle, hint.get());
}

void setProgramWindowClass (juce::Component& window)
{
    if (auto* peer = window.getPeer(); peer != nullptr && window.isOnDesktop())
        setProgramWindowClass (peer->getNativeHandle());
}

} // namespace vux
