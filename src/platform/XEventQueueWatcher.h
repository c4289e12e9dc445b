#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** Hands the class library the window events that wait in the X client library's queue.

    The class library reads X events when the X connection's socket becomes readable. Any
    call that waits for the server's answer (syncing after a window is destroyed, asking for
    a window's tree or attributes) also reads the events that arrived meanwhile into the
    client library's queue, and once they are there the socket has nothing more to say: the
    exposure events of the windows a closed menu, list or drag image uncovered wait until
    the next mouse move, and the X server, without a compositor, leaves the old pixels on the
    screen.

    The program's own loops (MessageLoop) deliver what waits before each wait, so that an idle
    program is not woken for it. A dialog's modal loop is the class library's and does not:
    while a modal component is up, this watcher looks at the queue on a short timer. It
    learns of a modal component through the keyboard focus, which a modal dialog takes.

    Does nothing without an X display. Message thread.
*/
class XEventQueueWatcher : private juce::Timer,
                           private juce::FocusChangeListener
{
public:
    XEventQueueWatcher();
    ~XEventQueueWatcher() override;

    /** Delivers the events that wait in the queue now; false when none waited. */
    static bool deliverWaitingEvents();

    static constexpr int intervalMilliseconds = 15;

private:
    static bool isModalComponentUp();

    void globalFocusChanged (juce::Component*) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEventQueueWatcher)
};

} // namespace vux
