// The class library declares its X connection only with the X headers, which the shared
// precompiled headers leave out: this file is compiled without them (cmake/subsystems/x11.cmake).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// The run loop's entry that calls the callback of one of its file descriptors, as the
// class library's plug-in wrappers use it.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "platform/XEventQueueWatcher.h"

namespace vux
{

XEventQueueWatcher::XEventQueueWatcher()
{
    juce::Desktop::getInstance().addFocusChangeListener (this);

    if (isModalComponentUp())
        startTimer (intervalMilliseconds);
}

XEventQueueWatcher::~XEventQueueWatcher()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
}

bool XEventQueueWatcher::isModalComponentUp()
{
    auto* modals = juce::ModalComponentManager::getInstanceWithoutCreating();
    return modals != nullptr && modals->getNumModalComponents() > 0;
}

void XEventQueueWatcher::globalFocusChanged (juce::Component*)
{
    if (isModalComponentUp() && ! isTimerRunning())
        startTimer (intervalMilliseconds);
}

void XEventQueueWatcher::timerCallback()
{
    deliverWaitingEvents();

    if (! isModalComponentUp())
        stopTimer();
}

bool XEventQueueWatcher::deliverWaitingEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    int waiting = 0;
    int connection = -1;

    {
        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        // Only what was read already: this asks the server nothing.
        waiting = XEventsQueued (display, QueuedAlready);
        connection = ConnectionNumber (display);
    }

    if (waiting <= 0)
        return false;

    // The class library's own reader of the connection, as if its socket had become
    // readable: it takes every queued event in order.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
}

} // namespace vux
