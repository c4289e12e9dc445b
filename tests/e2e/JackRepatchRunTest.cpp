// A patchbay re-patches the real Vuxstage executable while its show plays and switches: the
// program runs on a JACK server of the test's own with four inputs and four outputs, each of
// its two rackspaces wires input k straight to output k, and a probe client of the test
// plays a level of its own into every input and listens on every output. The ports are
// disconnected and reconnected from outside, one by one in random orders, while OSC switches
// the rackspaces; the program must keep running and every channel must come out on its own
// port, whatever else is connected at the time.
#include "support/JackChannelProbe.h"
#include "support/OSCPacket.h"
#include "support/OSCProgramRun.h"

#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace vux
{
namespace
{
constexpr int numChannels = 4;

/** One connection between the probe and one of the program's ports. */
struct Link
{
    juce::String source, destination;
    int channel = 0;
    bool intoProgram = false;   // the probe's output to the program's input
};

class JackRepatchRun : public test::OSCProgramRunOnJack
{
protected:
    JackRepatchRun() : OSCProgramRunOnJack (numChannels, numChannels) {}

    /** Rackspaces A (variation "Ay") and B (variation "Bee"), each wiring input k to output
        k for every channel; A is active. */
    juce::File writeShow() const
    {
        auto& manager = RackSpaceManager::createInstance();
        manager.prompts.showProgressWindow = false;
        manager.newDocument();
        auto& a = *manager.getRackSpace (0);
        a.name = "A";
        a.renameVariation (0, "Ay");
        auto& b = *manager.getRackSpace (manager.createNewRackSpace (true));
        b.name = "B";
        b.renameVariation (0, "Bee");

        // The test process has no audio device, so the blocks have no channels to connect
        // here: the wiring goes into the file, for the program's JACK ports.
        auto root = manager.createXml (false);
        root->setAttribute ("activeRackSpace", 0);
        int index = 0;

        for (auto* element : root->getChildWithTagNameIterator ("RACKSPACE"))
        {
            const auto& rackSpace = *manager.getRackSpace (index++);

            for (int channel = 0; channel < numChannels; ++channel)
            {
                auto* connection = element->createNewChildElement ("CONNECTION");
                connection->setAttribute ("srcID", (int) rackSpace.getAudioInputNodeId());
                connection->setAttribute ("srcChannel", channel);
                connection->setAttribute ("dstID", (int) rackSpace.getAudioOutputNodeId());
                connection->setAttribute ("dstChannel", channel);
            }
        }

        const auto show = home.getChildFile ("Straight.vux");
        EXPECT_EQ (index, 2);
        EXPECT_TRUE (root->writeTo (show));
        manager.removeAllRackSpaces (true);
        return show;
    }

    std::vector<Link> makeLinks() const
    {
        std::vector<Link> links;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto number = juce::String (channel + 1);
            links.push_back ({ probe.outputName (channel), "Vuxstage:in_" + number, channel, true });
            links.push_back ({ "Vuxstage:out_" + number, probe.inputName (channel), channel, false });
        }

        return links;
    }

    /** Sends the switch as a control surface would, straight from the test: hundreds of them. */
    void switchTo (int rackSpace) const
    {
        const auto packet = test::OSCPacket().text ("/Vuxstage/SwitchToRack").text (",i").int32 (rackSpace);
        socket.write ("127.0.0.1", listeningPort, packet.bytes.getData(), (int) packet.bytes.getSize());
    }

    /** Waits until each probe input hears its own channel where both of that channel's links
        are made, and silence elsewhere. */
    ::testing::AssertionResult hearsEachChannelOnItsPort (const std::vector<Link>& links, const std::vector<bool>& made) const
    {
        std::vector<float> expected (numChannels, 1.0f);

        for (size_t i = 0; i < links.size(); ++i)
            if (! made[i])
                expected[(size_t) links[i].channel] = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
            if (expected[(size_t) channel] > 0.0f)
                expected[(size_t) channel] = test::JackChannelProbe::levelOf (channel);

        const auto heard = [&]
        {
            for (int channel = 0; channel < numChannels; ++channel)
                if (! probe.hears (channel, expected[(size_t) channel]))
                    return false;

            return true;
        };

        // Once right, it stays so: a change the program took late would show meanwhile.
        if (test::waitFor (heard, 20000) && test::holdsThroughout (heard, 300))
            return ::testing::AssertionSuccess();

        auto failure = ::testing::AssertionFailure();

        for (int channel = 0; channel < numChannels; ++channel)
            failure << probe.describeInput (channel) << " (expected " << expected[(size_t) channel] << ")\n";

        for (size_t i = 0; i < links.size(); ++i)
            failure << links[i].source << " -> " << links[i].destination << (made[i] ? " made" : " broken") << "\n";

        return failure;
    }

    test::JackChannelProbe probe;
    mutable juce::DatagramSocket socket;
};

TEST_F (JackRepatchRun, EveryPortReconnectedInAnyOrderCarriesItsOwnChannelWhileTheShowSwitches)
{
    const auto show = writeShow();
    ASSERT_NO_FATAL_FAILURE (writeOscSettings());
    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());

    int seen = 0;
    const auto isCount = [] (const juce::String& line) { return line == "/RackspaceCount i 2"; };
    ASSERT_EQ (test::askOverOsc (dump, listeningPort, { "/Vuxstage/ListAllRackspaces" }, isCount, seen), "/RackspaceCount i 2")
        << app.getOutput();

    // The program wired itself to the server's own ports; from here the test patches alone.
    ASSERT_TRUE (probe.open (numChannels));
    ASSERT_TRUE (test::waitForJackPort ("Vuxstage:out_" + juce::String (numChannels), "system:playback_" + juce::String (numChannels)));

    for (int channel = 1; channel <= numChannels; ++channel)
    {
        probe.disconnectAll ("Vuxstage:in_" + juce::String (channel));
        probe.disconnectAll ("Vuxstage:out_" + juce::String (channel));
    }

    const auto links = makeLinks();
    std::vector<bool> made (links.size(), true);

    for (const auto& link : links)
        ASSERT_TRUE (probe.connect (link.source, link.destination)) << link.source << " -> " << link.destination;

    ASSERT_TRUE (hearsEachChannelOnItsPort (links, made)) << app.getOutput();

    // The same seed every run, so a failing order can be replayed.
    std::mt19937 random (54);
    std::vector<size_t> order (links.size());
    std::iota (order.begin(), order.end(), 0);
    int target = 0, operations = 0;

    const auto toggle = [&] (size_t i)
    {
        made[i] = ! made[i];
        const auto done = made[i] ? probe.connect (links[i].source, links[i].destination)
                                  : probe.disconnect (links[i].source, links[i].destination);
        EXPECT_TRUE (done) << links[i].source << " -> " << links[i].destination;

        if (++operations % 3 == 0)
            switchTo (target ^= 1);

        // Now and then a pause, so the program meets each state rather than only the last.
        juce::Thread::sleep ((int) (random() % 4));
    };

    for (int round = 0; round < 100; ++round)
    {
        std::shuffle (order.begin(), order.end(), random);

        for (auto i : order)
            toggle (i);

        std::shuffle (order.begin(), order.end(), random);

        // Every tenth round stops half-way back, with some links broken, and listens.
        const auto checked = round % 10 == 9;
        const auto remade = checked ? 1 + random() % (order.size() - 1) : order.size();

        for (size_t n = 0; n < remade; ++n)
            toggle (order[n]);

        ASSERT_FALSE (app.hasEnded()) << "round " << round << ": the program " << app.describeEnd() << "\n" << app.getOutput();

        if (checked)
        {
            ASSERT_TRUE (hearsEachChannelOnItsPort (links, made)) << "round " << round;

            for (size_t n = remade; n < order.size(); ++n)
                toggle (order[n]);
        }
    }

    ASSERT_TRUE (std::all_of (made.begin(), made.end(), [] (bool m) { return m; }));
    EXPECT_TRUE (hearsEachChannelOnItsPort (links, made));

    // The switches went on arriving all the while: the last one still takes.
    switchTo (1);
    const auto isBee = [] (const juce::String& line) { return line == "/Variation s \"Bee\""; };
    EXPECT_EQ (test::askOverOsc (dump, listeningPort, { "/Vuxstage/ListAllVariations" }, isBee, seen), "/Variation s \"Bee\"");
    EXPECT_TRUE (hearsEachChannelOnItsPort (links, made));
    EXPECT_FALSE (app.hasEnded()) << app.describeEnd();
}

} // namespace
} // namespace vux
