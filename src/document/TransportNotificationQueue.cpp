#include "document/TransportNotificationQueue.h"

namespace vux
{

TransportNotificationQueue::TransportNotificationQueue (Handler handlerToUse, int capacity)
    : handler (std::move (handlerToUse)), fifo (capacity), events ((size_t) capacity)
{
}

TransportNotificationQueue::~TransportNotificationQueue() = default;

bool TransportNotificationQueue::post (const Event& event) noexcept
{
    {
        const auto scope = fifo.write (1);

        if (scope.blockSize1 + scope.blockSize2 < 1)
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }

        events[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = event;
    }

    // Only once the write is finished, or the message thread could find nothing yet.
    if (! deliveryDue.exchange (true))
        wakeup.wake();

    return true;
}

void TransportNotificationQueue::wakeToDeliver()
{
    // Cleared before reading, so that an event posted meanwhile wakes the thread again.
    deliveryDue.store (false);
    deliverPending();
}

void TransportNotificationQueue::deliverPending()
{
    for (auto ready = fifo.getNumReady(); ready > 0; --ready)
    {
        Event event;

        {
            const auto scope = fifo.read (1);

            if (scope.blockSize1 + scope.blockSize2 < 1)
                return;

            event = events[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }

        if (handler != nullptr)
            handler (event);
    }
}

} // namespace vux
