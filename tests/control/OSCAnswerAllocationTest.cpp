// The questions a control surface asks over and over ("/h/GetValue" of a knob, a plug-in's
// parameter count and values; the real MDA ePiano) are answered on the OSC receive thread. Over real UDP on
// 127.0.0.1, after a warm-up, that thread allocates nothing to read such a question, find
// its handler and send the answer to the remote client (a real oscdump).
#include "OSCTestSupport.h"

#include "engine/AllocationCounter.h"

namespace vux
{
namespace
{
struct OSCAnswerAllocations : test::OSCFixture
{
    OSCAnswerAllocations()
    {
        OSCServer::getInstance().setMuted (false);

        // Sent in order with the questions, so counting on the receive thread covers exactly
        // the datagrams between the two.
        OSCServer::getInstance().addRealtimeHandler ("/vuxtest/count", [] (const juce::OSCMessage& m)
        {
            if (m[0].getInt32() != 0)
                test::AllocationCounter::startCounting();
            else
                test::AllocationCounter::stopCounting();
        }, -1);

        OSCServer::getInstance().addRealtimeHandler ("/vuxtest/answered", [this] (const juce::OSCMessage& m)
        {
            answeredMark = m[0].getInt32();
        }, -1);
    }

    /** The receive thread's allocations while it answers `count` copies of the question.
        They go in batches that neither the server's socket nor the dump's can overflow,
        each waited for on the receive thread alone (the fixture's settle hands a message
        to the message thread, which allocates). */
    long allocationsAnswering (const juce::OSCMessage& question, int count)
    {
        constexpr int batch = 25;
        const auto before = test::AllocationCounter::getCount();
        const auto arrivedBefore = dump.getMessages().size();
        send ("/vuxtest/count", (juce::int32) 1);

        for (int sent = 0; sent < count;)
        {
            for (int i = 0; i < batch && sent < count; ++i, ++sent)
                send (question);

            const auto mark = ++marks;
            send ("/vuxtest/answered", (juce::int32) mark);
            EXPECT_TRUE (waitForAnswered (mark));
            EXPECT_TRUE (dump.waitForMessages (arrivedBefore + sent));
        }

        send ("/vuxtest/count", (juce::int32) 0);
        EXPECT_TRUE (settle());
        return test::AllocationCounter::getCount() - before;
    }

    bool waitForAnswered (int mark) const
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000;

        while (answeredMark.load() != mark)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

    /** The dump's messages for one address that arrived since the last call. */
    juce::StringArray newRepliesTo (const juce::String& address)
    {
        juce::StringArray found;

        for (const auto& line : takeArrived())
            if (line.startsWith (address + " "))
                found.add (line);

        return found;
    }

    RackSpace& rackSpace = *manager.getCurrentRackSpace (false);
    std::atomic<int> answeredMark { 0 };
    int marks = 0;
};

TEST_F (OSCAnswerAllocations, NoneOnTheReceiveThreadPerQuestionAfterWarmUp)
{
    if (! test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer's run-time owns the allocator: nothing is counted";

    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    auto* answering = test::addKnobAndPianoThatAnswer (rackSpace);
    ASSERT_NE (answering, nullptr) << "the MDA ePiano (mda-lv2) is needed";
    auto& piano = *answering;
    takeArrived();
    const auto droppedBefore = OSCServer::getInstance().getNumDroppedPackets();

    struct Case
    {
        juce::OSCMessage question;
        juce::String answer;
    };

    const Case cases[] {
        { juce::OSCMessage ("/h/GetValue"), "/h/GetValue f 0.250000" },
        { juce::OSCMessage ("/piano/GetParamCount"), "/piano/GetParamCount i " + juce::String (piano.getParameters().size()) },
        { juce::OSCMessage ("/piano/GetParam", (juce::int32) 3), "/piano/GetParam if 3 0.500000" },
        // An index the plug-in does not have is answered with 0 all the same.
        { juce::OSCMessage ("/piano/GetParam", (juce::int32) 9999), "/piano/GetParam if 9999 0.000000" },
    };

    constexpr int warmUp = 4, counted = 200;

    for (const auto& c : cases)
    {
        const auto address = c.question.getAddressPattern().toString();

        // The first ones make what the thread keeps: its socket, the reader's message for
        // the address.
        allocationsAnswering (c.question, warmUp);
        EXPECT_EQ (newRepliesTo (address).size(), warmUp) << address;

        EXPECT_EQ (allocationsAnswering (c.question, counted), 0) << address << ", over " << counted << " questions";

        const auto replies = newRepliesTo (address);
        EXPECT_EQ (replies.size(), counted) << address;
        EXPECT_EQ (replies[0], c.answer) << address;
        EXPECT_EQ (replies[counted - 1], c.answer) << address;
    }

    EXPECT_EQ (OSCServer::getInstance().getNumDroppedPackets(), droppedBefore);
}

} // namespace
} // namespace vux
