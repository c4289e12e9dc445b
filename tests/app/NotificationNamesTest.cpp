/*
 * Checks the way the program-wide action broadcaster hands on messages. Sending only queues a
 * message; the listeners are called later, when the message loop runs, in the order of sending and
 * once for each send, repeats included. The test therefore sends three messages, removes one of
 * its two listeners, and only then runs the loop.
 */
#include "app/Globals.h"
#include "app/NotificationNames.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::dispatchUntil;

struct RecordingListener final : public juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { received.add (message); }
    juce::StringArray received;
};

TEST (NotificationNames, DeliveredInOrderToRegisteredListenersOnly)
{
    auto& broadcaster = Globals::getInstance().getActionBroadcaster();
    RecordingListener staying, leaving;
    broadcaster.addActionListener (&staying);
    broadcaster.addActionListener (&leaving);

    broadcaster.sendActionMessage (MSG_REC);
    broadcaster.sendActionMessage (MSG_REC);
    broadcaster.sendActionMessage (MSG_RACK_SPACE_SWITCHED);
    broadcaster.removeActionListener (&leaving);

    ASSERT_TRUE (dispatchUntil ([&] { return staying.received.size() == 3; }));
    EXPECT_EQ (staying.received, juce::StringArray ({ "MSG_REC", "MSG_REC", "MSG_RACK_SPACE_SWITCHED" }));
    EXPECT_TRUE (leaving.received.isEmpty()) << "a listener gone before delivery receives nothing";

    // The broadcaster outlives this test and the listener is a local, so it has to be taken off.
    broadcaster.removeActionListener (&staying);
}

} // namespace
} // namespace vux
