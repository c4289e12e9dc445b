#pragma once

#include "platform/MessageThreadWakeup.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

namespace vux
{

class RackSpace;

/** Carries what the transport step finds on the audio thread over to the message thread
    without allocating, locking or waiting: a preallocated ring that the audio thread fills
    and the message thread empties, handing each event to the handler in order. A post wakes
    the message thread when no delivery is already due, so nothing runs while nothing is
    posted.

    One thread posts (the audio thread), the message thread delivers. A full ring drops the
    new event and counts it.
*/
class TransportNotificationQueue
{
public:
    struct Event
    {
        enum Kind
        {
            timePropertiesChanged,
            aboutToStart,
            newBeat
        };

        Kind kind = timePropertiesChanged;
        int beat = -1;
        RackSpace* rackSpace = nullptr;
    };

    using Handler = std::function<void (const Event&)>;

    static constexpr int defaultCapacity = 256;

    /** Message thread; starts delivering at once. */
    explicit TransportNotificationQueue (Handler handlerToUse, int capacity = defaultCapacity);
    ~TransportNotificationQueue();

    /** The posting thread. False when the ring was full and the event was dropped. */
    bool post (const Event& event) noexcept;

    /** Message thread: hands every waiting event to the handler now. */
    void deliverPending();

    int getNumDropped() const noexcept { return dropped.load(); }

private:
    void wakeToDeliver();

    Handler handler;
    juce::AbstractFifo fifo;
    std::vector<Event> events;
    std::atomic<int> dropped { 0 };
    std::atomic<bool> deliveryDue { false };
    MessageThreadWakeup wakeup { [this] { wakeToDeliver(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportNotificationQueue)
};

} // namespace vux
