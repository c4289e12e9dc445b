// The addresses of widgets and plug-in blocks, over real UDP: what each accepts, what it
// refuses (quietly or with the parse line), what it answers, and what its handle's removal
// takes away. The plug-in is the real MDA ePiano.
#include "OSCTestSupport.h"

#include "osc/OSCSendQueue.h"
#include "document/RackSpaceOSCManager.h"
#include "plugins/HostedPluginSupport.h"

#include <cmath>

namespace vux
{
namespace
{
// Datagrams sent to the running server set widgets and plug-in parameters, and the tests compare
// the resulting value, the number of parse lines and the replies that reach the dump. A handle is
// given first and its OSC switched on after that, which puts its addresses under "/handle/".
// Values may be read after settle(), but replies only once the send queue is empty and the dump
// has synced. The dump keeps what it received during a test, so replies are picked out by address
// and can include earlier ones.
struct OSCAddresses : test::OSCFixture
{
    OSCAddresses()
    {
        // Nothing the test does may be shown before it was asked for.
        OSCServer::getInstance().setMuted (false);
    }

    /** The dump's messages for one address. */
    juce::StringArray repliesTo (const juce::String& address)
    {
        juce::StringArray found;

        // The space after the address ends the match: "/piano/GetParam " does not pick up
        // "/piano/GetParamCount i ...", which a bare prefix would.
        for (const auto& line : dump.getMessages())
            if (line.startsWith (address + " "))
                found.add (line);

        return found;
    }

    RackSpace& rackSpace = *manager.getCurrentRackSpace (false);
};

TEST_F (OSCAddresses, AWidgetTakesOneValueWithinRangeAndAnswersForItsValueAndCaption)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    auto& knob = test::addWidget (rackSpace);
    ASSERT_TRUE (knob.setWidgetHandle ("h"));
    ASSERT_TRUE (knob.setEnableOSC (true));
    knob.setWidgetValue ({}, 0.5f);

    // The cases run in order on one knob without a reset, so expectedValue is what the knob holds
    // afterwards: for a refused message, the value left by the case before.
    struct Case
    {
        juce::OSCMessage message;
        float expectedValue;
        int parseLines;
    };

    // Numbers outside 0 to 1 are clamped, so 1.01 gives 1 and -0.01 gives 0. NaN, a second
    // argument or none at all leave the value without a parse line, while an integer or a string
    // costs one. "/H" is not "/h", as letter case counts in an address. The last case shows that
    // the address still works after the refusals, and leaves the 0.25 that is asked for below.
    const Case cases[] {
        { juce::OSCMessage ("/h/SetValue", 1.0f), 1.0f, 0 },
        { juce::OSCMessage ("/h/SetValue", 1.01f), 1.0f, 0 },
        { juce::OSCMessage ("/h/SetValue", 0.0f), 0.0f, 0 },
        { juce::OSCMessage ("/h/SetValue", -0.01f), 0.0f, 0 },
        { juce::OSCMessage ("/h/SetValue", std::nanf ("")), 0.0f, 0 },
        { juce::OSCMessage ("/h/SetValue", (juce::int32) 1), 0.0f, 1 },
        { juce::OSCMessage ("/h/SetValue", juce::String ("1")), 0.0f, 1 },
        { juce::OSCMessage ("/h/SetValue", 0.5f, 0.5f), 0.0f, 0 },
        { juce::OSCMessage ("/h/SetValue"), 0.0f, 0 },
        { juce::OSCMessage ("/H/SetValue", 0.5f), 0.0f, 0 },
        { juce::OSCMessage ("/h/SetValue", 0.25f), 0.25f, 0 },
    };

    for (const auto& c : cases)
    {
        // Created before the message is sent and read after settle(), so it counts the parse lines
        // of this case alone.
        test::ParseLineCounter lines;
        send (c.message);
        const auto settled = settle();
        const auto parseLines = lines.take();

        ASSERT_TRUE (settled);
        EXPECT_FLOAT_EQ (knob.getValue(), c.expectedValue) << c.message.getAddressPattern().toString() << " " << c.message.size();
        EXPECT_EQ (parseLines, c.parseLines) << c.message.getAddressPattern().toString() << " " << c.message.size();
    }

    // The caption is set before it is asked for, so the answer "Lead" also shows that messages are
    // handled in the order they were sent.
    send ("/h/GetValue", (juce::int32) 7);
    send ("/h/SetCaption", juce::String ("Lead"));
    send ("/h/GetCaption");
    ASSERT_TRUE (settleAndSync());
    EXPECT_EQ (test::lines (repliesTo ("/h/GetValue")), test::lines (juce::StringArray ("/h/GetValue f 0.250000"))) << "arguments it needs not are ignored";
    EXPECT_EQ (test::lines (repliesTo ("/h/GetCaption")), test::lines (juce::StringArray ("/h/GetCaption s \"Lead\"")));
}

TEST_F (OSCAddresses, DisablingAHandleTakesItsAddressesOnlyNotThoseOfALongerOne)
{
    // One handle is the beginning of the other, so a removal that compared "/Knob" without the
    // closing slash would take the addresses of "/Knob1/" too.
    auto& knob = test::addWidget (rackSpace);
    auto& knob1 = test::addWidget (rackSpace);
    ASSERT_TRUE (knob.setWidgetHandle ("Knob") && knob.setEnableOSC (true));
    ASSERT_TRUE (knob1.setWidgetHandle ("Knob1") && knob1.setEnableOSC (true));

    knob.setEnableOSC (false);
    send ("/Knob/SetValue", 0.75f);
    send ("/Knob1/SetValue", 0.75f);
    ASSERT_TRUE (settle());

    EXPECT_FLOAT_EQ (knob.getValue(), 0.0f);
    EXPECT_FLOAT_EQ (knob1.getValue(), 0.75f);
    // The slash at the end matters here as well: "/Knob" alone would still find the addresses of
    // Knob1.
    EXPECT_FALSE (rackSpace.hasAddressStartingWith ("/Knob/"));
    EXPECT_EQ (rackSpace.findHandler ("/Knob/GetCaption"), nullptr);
    EXPECT_NE (rackSpace.findHandler ("/Knob1/GetCaption"), nullptr);
}

TEST_F (OSCAddresses, APluginIsSetReadAndHeardUnderItsHandleUntilItsOSCIsSwitchedOff)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    // An id of 0 means that the block could not be made.
    const auto pianoId = test::addLv2Block (rackSpace, test::mdaEPiano);
    ASSERT_NE (pianoId, 0u) << "the MDA ePiano (mda-lv2) is needed";
    auto& piano = *rackSpace.getGraph().getNodeForId (pianoId)->getProcessor();
    const auto& parameters = piano.getParameters();
    // Parameters 3 and 4 are used below, so there must be at least five.
    ASSERT_GT (parameters.size(), 4);

    ASSERT_TRUE (rackSpace.setNodeHandleName (pianoId, "piano").wasOk());
    rackSpace.setNodeOSCEnabled (pianoId, true);
    EXPECT_TRUE (rackSpace.getOSCManager().hasParameterListener ("piano"));
    // Reported because the listener is already in place: this is the first of the four changes
    // expected further down. The cases add 0.25, 1 and 0.125; the refused ones add none.
    parameters[3]->setValueNotifyingHost (0.5f);

    struct Case
    {
        juce::OSCMessage message;
        float expected;   // parameter 3 afterwards
        int parseLines;
    };

    // The index must be an integer: 3.0 costs a parse line. A missing value, NaN and an index
    // outside the parameter list, at either end, are dropped quietly, and 5.0 is clamped to 1.
    // Each case has at least one argument, which the failure texts rely on when they read
    // message[0].
    const Case cases[] {
        { juce::OSCMessage ("/piano/SetParam", (juce::int32) 3, 0.25f), 0.25f, 0 },
        { juce::OSCMessage ("/piano/SetParam", 3.0f, 0.75f), 0.25f, 1 },
        { juce::OSCMessage ("/piano/SetParam", (juce::int32) 3), 0.25f, 0 },
        { juce::OSCMessage ("/piano/SetParam", (juce::int32) 3, std::nanf ("")), 0.25f, 0 },
        { juce::OSCMessage ("/piano/SetParam", (juce::int32) 2147483647, 0.75f), 0.25f, 0 },
        { juce::OSCMessage ("/piano/SetParam", (juce::int32) -1, 0.75f), 0.25f, 0 },
        { juce::OSCMessage ("/piano/SetParam", (juce::int32) 3, 5.0f), 1.0f, 0 },
        { juce::OSCMessage ("/piano/SetParam", (juce::int32) 3, 0.125f), 0.125f, 0 },
    };

    for (const auto& c : cases)
    {
        test::ParseLineCounter lines;
        send (c.message);
        const auto settled = settle();
        const auto parseLines = lines.take();

        ASSERT_TRUE (settled);
        EXPECT_NEAR (parameters[3]->getValue(), c.expected, 0.001) << c.message[0].getType() << " " << c.message.size();
        EXPECT_EQ (parseLines, c.parseLines) << c.message[0].getType() << " " << c.message.size();
    }

    send ("/piano/GetParamCount");
    send ("/piano/GetParam", (juce::int32) 3);
    send ("/piano/GetParam", (juce::int32) 2147483647);
    ASSERT_TRUE (settle());
    // The order counts: settle() sees the questions handled, this empties the queue of answers,
    // and the sync then lets the dump catch up. Read earlier, the replies could be incomplete.
    OSCServer::getInstance().getSendQueue().waitUntilSent();
    ASSERT_TRUE (dump.sync());

    // The count comes from the plug-in itself, so the test does not depend on how many parameters
    // it has.
    EXPECT_EQ (test::lines (repliesTo ("/piano/GetParamCount")), test::lines (juce::StringArray ("/piano/GetParamCount i " + juce::String (parameters.size()))));
    EXPECT_EQ (test::lines (repliesTo ("/piano/GetParam")), test::lines (juce::StringArray ({ "/piano/GetParam if 3 0.125000",
                                                                    "/piano/GetParam if 2147483647 0.000000" })));

    // Every change it reports comes back under the address that sets it, in order.
    EXPECT_EQ (test::lines (repliesTo ("/piano/SetParam")), test::lines (juce::StringArray ({ "/piano/SetParam if 3 0.500000",
                                                                    "/piano/SetParam if 3 0.250000",
                                                                    "/piano/SetParam if 3 1.000000",
                                                                    "/piano/SetParam if 3 0.125000" })));

    // Switched off: no address, no listener, nothing reported any more.
    rackSpace.setNodeOSCEnabled (pianoId, false);
    EXPECT_FALSE (rackSpace.getOSCManager().hasParameterListener ("piano"));
    send ("/piano/SetParam", (juce::int32) 3, 0.9f);
    // Parameter 4 is changed on the plug-in directly, which tests the reporting side; the message
    // before it tests the receiving side.
    parameters[4]->setValueNotifyingHost (0.3f);
    ASSERT_TRUE (settle());
    OSCServer::getInstance().getSendQueue().waitUntilSent();
    ASSERT_TRUE (dump.sync());
    EXPECT_NEAR (parameters[3]->getValue(), 0.125f, 0.001);
    // The dump still holds the four earlier lines, so silence shows as a count that has not grown.
    EXPECT_EQ (repliesTo ("/piano/SetParam").size(), 4);

    // Programs: only those the plug-in has.
    rackSpace.setNodeOSCEnabled (pianoId, true);

    // Position 2 exists only with three programs or more.
    if (piano.getNumPrograms() > 2)
    {
        send ("/piano/SetPreset", (juce::int32) 2);
        // The first position past the end and -1 follow the valid one, so the program staying at 2
        // shows that both were dropped.
        send ("/piano/SetPreset", (juce::int32) piano.getNumPrograms());
        send ("/piano/SetPreset", (juce::int32) -1);
        ASSERT_TRUE (settle());
        EXPECT_EQ (piano.getCurrentProgram(), 2);
    }
}

TEST_F (OSCAddresses, AWidgetAndAPluginAnswerForTheirValuesWhileTheMessageThreadIsBusy)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    auto* answering = test::addKnobAndPianoThatAnswer (rackSpace);
    ASSERT_NE (answering, nullptr) << "the MDA ePiano (mda-lv2) is needed";
    auto& piano = *answering;

    // Whatever the set-up caused to be sent must arrive before the messages are counted, or a late
    // one would pass for one of the three answers.
    ASSERT_TRUE (settle());
    OSCServer::getInstance().getSendQueue().waitUntilSent();
    ASSERT_TRUE (dump.sync());
    const auto before = dump.getMessages().size();

    // This thread is the message thread, and it runs nothing of its queue while it waits
    // here: whatever answers, answers without it.
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    send ("/h/GetValue");
    send ("/piano/GetParamCount");
    send ("/piano/GetParam", (juce::int32) 3);
    ASSERT_TRUE (dump.waitForMessages (before + 3)) << "no answer while the message thread was busy";

    juce::StringArray answers;

    // Everything that arrived since the count is compared, not just the expected addresses, so an
    // extra message or another order fails.
    for (int i = before; i < dump.getMessages().size(); ++i)
        answers.add (dump.getMessages()[i]);

    // The values are those the helper leaves: 0.25 on the knob and 0.5 on parameter 3.
    juce::StringArray expected { "/h/GetValue f 0.250000" };
    expected.add ("/piano/GetParamCount i " + juce::String (piano.getParameters().size()));
    expected.add ("/piano/GetParam if 3 0.500000");
    EXPECT_EQ (test::lines (answers), test::lines (expected));
    EXPECT_TRUE (settle());
}

} // namespace
} // namespace vux
