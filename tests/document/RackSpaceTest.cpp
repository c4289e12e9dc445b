// A rackspace without an audio device: what a new one holds, and the bookkeeping of its
// nodes: names, handles and their OSC addresses, connection counts of the audio input
// block, and what becomes of a removed node's processor.
#include "RackSpaceTestBlocks.h"
#include "osc/OSCServer.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "document/RackSpaceOSCManager.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/IOAudioProcessor.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::HostedTestPlugin;

// Builds one rackspace per test with no audio device and tears it down again. Tests add plug-ins
// through addPlugin() and compare addresses(), which leaves out whatever the bare rackspace
// registered by itself, so an expected list names only what the test caused.
struct RackSpaceFixture : ::testing::Test
{
    RackSpaceFixture()
    {
        // Comes before the rackspace is made, whose input block is expected to have these two
        // channels.
        Globals::getInstance().setVirtualChannels (2, 2, false);
        // Cleared before the rackspace is constructed, because construction sets the flag again
        // and the first test checks for exactly that. Clearing it afterwards would hide the
        // effect.
        manager.setChangedFlag (false);
        rackSpace = std::make_unique<RackSpace> ("Piano", Globals::getInstance(), OSCServer::getInstance());
        // Taken while no plug-in has been added and no handle set, so it holds just the addresses
        // a bare rackspace brings. Taken any later, it would swallow addresses the tests look for.
        commandTable = allAddresses();
    }

    ~RackSpaceFixture() override
    {
        // The rackspace goes first, so it never lives on with the channel count set back to zero.
        rackSpace.reset();
        Globals::getInstance().setVirtualChannels (0, 0, false);
    }

    // Returns the id rather than the node, so a test can still ask about the node after it was
    // removed.
    juce::uint32 addPlugin (const juce::String& name = "Delay")
    {
        return rackSpace->addNode (std::make_unique<HostedTestPlugin> (name))->nodeId;
    }

    // Joins the addresses of both handler kinds, since a block's addresses may be spread over
    // them. Sorting with case respected gives a fixed order, so whole lists can be compared:
    // "/amp/SetPreset" comes before "/amp_1/GetParam" because '/' sorts before '_'.
    juce::StringArray allAddresses() const
    {
        auto all = rackSpace->getAddresses (OSCAddressHandler::realtimeHandlers);
        all.addArray (rackSpace->getAddresses (OSCAddressHandler::messageThreadHandlers));
        all.sort (false);
        return all;
    }

    /** The addresses of blocks and widgets: everything but the command table. */
    juce::StringArray addresses() const
    {
        juce::StringArray result;

        for (const auto& address : allAddresses())
            if (! commandTable.contains (address))
                result.add (address);

        return result;
    }

    // The baseline that addresses() subtracts; it is filled once in the constructor and stays
    // unchanged during a test.
    juce::StringArray commandTable;

    RackSpaceManager& manager = RackSpaceManager::createInstance();
    std::unique_ptr<RackSpace> rackSpace;
};

TEST_F (RackSpaceFixture, NewRackspaceHoldsThreeBlocksOneVariationAndMarksTheShowChanged)
{
    auto& r = *rackSpace;
    EXPECT_FALSE (r.isActive());
    EXPECT_FALSE (r.isPlayerRegistered());
    EXPECT_FALSE (r.hasChangedSinceSaved()) << "a new rackspace starts unchanged";
    EXPECT_TRUE (manager.hasChangedSinceSaved()) << "but making it changed the show";

    EXPECT_EQ (r.getName(), "Piano");
    EXPECT_EQ (r.getDocumentTitle(), "Piano");
    EXPECT_EQ (r.bpm, 120.0f);
    EXPECT_EQ (r.timeNum, 4);
    EXPECT_EQ (r.timeDen, 4);
    EXPECT_EQ (r.maxDeactivationTime, 2.5f);
    // An ASSERT, because the next line indexes the array and must not run on an empty one.
    ASSERT_EQ (r.getVariations().size(), 1);
    EXPECT_EQ (r.getVariations()[0]->name, "Default");
    EXPECT_EQ (r.getCurrentVariation(), 0);

    auto& graph = r.getGraph();
    // The order is part of the check: audio input at index 0, audio output at 1, MIDI input at 2.
    // The ASSERT guards the indexed accesses below.
    ASSERT_EQ (graph.getNumNodes(), 3);
    EXPECT_EQ (graph.getNode (0)->nodeId, r.getAudioInputNodeId());
    EXPECT_EQ (graph.getNode (1)->nodeId, r.getAudioOutputNodeId());
    EXPECT_EQ (graph.getNode (0)->getProcessor(), r.getAudioInput());
    EXPECT_TRUE (r.getAudioInput()->isInputBlock());
    EXPECT_FALSE (r.getAudioOutput()->isInputBlock());
    EXPECT_EQ (r.getAudioInput()->getNumChannels(), 2);

    auto* midiIn = dynamic_cast<MIDIMessageReceiver*> (graph.getNode (2)->getProcessor());
    ASSERT_NE (midiIn, nullptr);
    EXPECT_EQ (graph.getNode (2)->nodeId, r.getMidiInNodeId());
    EXPECT_EQ (midiIn->getDeviceName(), "OMNI");
    EXPECT_EQ (r.getNodeDisplayName (r.getMidiInNodeId()), "MIDI In (OMNI)");
    EXPECT_FALSE (midiIn->isMidiInputConnected()) << "connected only once the rackspace is active";
    EXPECT_EQ (midiIn->getRackSpace(), &r.getBlockHost());


    // A second rackspace alongside the first shows that the uid differs per instance: 32
    // lower-case hex digits, without dashes or braces.
    RackSpace other ("Organ", Globals::getInstance(), OSCServer::getInstance());
    EXPECT_EQ (r.uid.length(), 32);
    EXPECT_TRUE (r.uid.containsOnly ("0123456789abcdef"));
    EXPECT_NE (r.uid, other.uid);
    EXPECT_EQ (r.getLastDocumentOpened(), juce::File());
}

TEST_F (RackSpaceFixture, NodeNamesAreUniqueIgnoringLetterCase)
{
    const auto first = addPlugin ("Delay");
    const auto second = addPlugin ("Delay");
    const auto third = addPlugin ("Delay");
    // Differs from the others in case only, yet still takes part in the count. It becomes "delay
    // (3)": its own spelling is kept and the number goes on from "Delay (2)".
    const auto fourth = addPlugin ("delay");

    EXPECT_EQ (rackSpace->getNodeDisplayName (first), "Delay");
    EXPECT_EQ (rackSpace->getNodeDisplayName (second), "Delay (1)");
    EXPECT_EQ (rackSpace->getNodeDisplayName (third), "Delay (2)");
    EXPECT_EQ (rackSpace->getNodeDisplayName (fourth), "delay (3)");

    // The clash check has to skip the node being renamed, otherwise setting an unchanged name
    // would push it on to another number.
    rackSpace->setNodeName (second, "Delay (1)");
    EXPECT_EQ (rackSpace->getNodeDisplayName (second), "Delay (1)") << "its own name is no clash";
    EXPECT_EQ (rackSpace->findNodeIdByName ("DELAY (2)"), third);
    // Zero is the answer for a name that no node has.
    EXPECT_EQ (rackSpace->findNodeIdByName ("Reverb"), 0u);
}

TEST_F (RackSpaceFixture, HandlesAreMadeUniqueWithACounter)
{
    const auto reverb = addPlugin ("Reverb");
    const auto other = addPlugin ("Reverb");
    ASSERT_TRUE (rackSpace->setNodeHandleName (reverb, "reverb").wasOk());
    // Takes "reverb_1" by hand, so the counter meets an occupied number: "reverb" is taken,
    // "reverb_1" is taken, "reverb_2" is free.
    ASSERT_TRUE (rackSpace->setNodeHandleName (other, "reverb_1").wasOk());

    // Asking reserves nothing. The next call gets the number 2 again, as no node has taken the
    // name in between.
    EXPECT_EQ (rackSpace->makeUniqueHandleName ("reverb"), "reverb_2");
    EXPECT_EQ (rackSpace->makeUniqueHandleName ("  REVERB "), "REVERB_2") << "trimmed, compared ignoring case";
    EXPECT_EQ (rackSpace->makeUniqueHandleName ("   "), "");

    const auto third = addPlugin ("Reverb");
    // Success does not mean the wanted handle was stored as given: "Reverb" clashes with "reverb",
    // so the node ends up with "Reverb_2". Callers must read the handle back.
    EXPECT_TRUE (rackSpace->setNodeHandleName (third, "Reverb"));
    EXPECT_EQ (rackSpace->getNodeHandleName (third), "Reverb_2");

    EXPECT_TRUE (rackSpace->setNodeHandleName (reverb, "REVERB"));
    EXPECT_EQ (rackSpace->getNodeHandleName (reverb), "reverb") << "a change of letter case only changes nothing";
    // Lookup ignores case too: "Reverb_1" finds the node whose handle is stored as "reverb_1".
    EXPECT_EQ (rackSpace->getNodeIdForHandleName ("Reverb_1"), other);
}

TEST_F (RackSpaceFixture, HandlesThatCannotBePartOfAnOSCAddressAreRefused)
{
    const auto node = addPlugin();
    ASSERT_TRUE (rackSpace->setNodeHandleName (node, "lead").wasOk());
    // OSC is switched on so that there are addresses to lose; a refused handle must leave both the
    // old handle and its registrations untouched.
    rackSpace->setNodeOSCEnabled (node, true);
    const auto before = addresses();

    // Covers the space and the characters OSC reserves for separators and patterns, then a letter
    // outside ASCII, written as its two UTF-8 bytes.
    for (const auto* bad : { "my lead", "lead/1", "lead*", "le#ad", "{lead}", "lead?", "[0]", "lead,2", "b\xc3\xa4ss" })
    {
        // The bytes must be declared as UTF-8, since a juce::String made from a plain char pointer
        // expects ASCII.
        const auto handle = juce::String (juce::CharPointer_UTF8 (bad));
        const auto result = rackSpace->setNodeHandleName (node, handle);
        EXPECT_TRUE (result.failed()) << bad;
        EXPECT_TRUE (result.getErrorMessage().contains ("letters")) << result.getErrorMessage();
        EXPECT_EQ (rackSpace->getNodeHandleName (node), "lead") << bad;
        EXPECT_EQ (addresses(), before) << bad;
    }

    // Capitals, digits and the underscore are allowed. The new address is there without enabling
    // OSC again, so an accepted handle moves the registrations at once.
    EXPECT_TRUE (rackSpace->setNodeHandleName (node, "Lead_2b").wasOk());
    EXPECT_TRUE (addresses().contains ("/Lead_2b/SetParam"));
}

TEST_F (RackSpaceFixture, OSCAddressesFollowTheHandleAndLeaveWithTheirNodeOnly)
{
    const auto amp = addPlugin ("Amp");
    const auto amp1 = addPlugin ("Amp");
    rackSpace->setNodeHandleName (amp, "amp");
    // Asks for a handle already in use and gets "amp_1". One handle is now the beginning of the
    // other, which the removal below depends on.
    rackSpace->setNodeHandleName (amp1, "amp");
    ASSERT_EQ (rackSpace->getNodeHandleName (amp1), "amp_1");

    rackSpace->setNodeOSCEnabled (amp, true);
    rackSpace->setNodeOSCEnabled (amp1, true);
    EXPECT_EQ (addresses(), juce::StringArray ({ "/amp/GetParam", "/amp/GetParamCount", "/amp/SetParam", "/amp/SetPreset",
                                                 "/amp_1/GetParam", "/amp_1/GetParamCount", "/amp_1/SetParam", "/amp_1/SetPreset" }));

    // Removal has to match the whole first part of the address. Dropping everything that starts
    // with "/amp" would take the addresses of "amp_1" along.
    EXPECT_TRUE (rackSpace->removeNode (amp));
    EXPECT_EQ (addresses(), juce::StringArray ({ "/amp_1/GetParam", "/amp_1/GetParamCount", "/amp_1/SetParam", "/amp_1/SetPreset" }));

    rackSpace->setNodeHandleName (amp1, "bass");
    EXPECT_EQ (addresses(), juce::StringArray ({ "/bass/GetParam", "/bass/GetParamCount", "/bass/SetParam", "/bass/SetPreset" }));

    // An empty handle leaves nothing to build an address from, so the registrations go and the
    // node no longer reads as OSC enabled.
    rackSpace->setNodeHandleName (amp1, "");
    EXPECT_TRUE (addresses().isEmpty());
    EXPECT_FALSE ((bool) rackSpace->getGraph().getNodeForId (amp1)->properties["nodeOSCEnabled"]);
}

TEST_F (RackSpaceFixture, OSCOfBuiltInBlocksAndOfUnusableHandlesRegistersNothing)
{
    // A built-in block, unlike the hosted test plug-in: even with a valid handle and OSC enabled,
    // the rackspace adds no parameter addresses for it.
    const auto gain = rackSpace->addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    rackSpace->setNodeHandleName (gain, "gain");
    rackSpace->setNodeOSCEnabled (gain, true);
    EXPECT_TRUE (addresses().isEmpty()) << "the block answers for its own addresses";

    const auto noHandle = addPlugin();
    rackSpace->setNodeOSCEnabled (noHandle, true);
    EXPECT_TRUE (addresses().isEmpty()) << "no addresses under an empty handle";

    // An old document may carry a handle that is not usable in an address.
    const auto legacy = addPlugin();
    // Written straight into the node's properties, because setNodeHandleName() would refuse the
    // space. Enabling OSC must therefore check the handle again by itself.
    rackSpace->getGraph().getNodeForId (legacy)->properties.set ("nodeHandleName", "my synth");
    rackSpace->setNodeOSCEnabled (legacy, true);
    EXPECT_TRUE (addresses().isEmpty());
    // Removal must also cope with a node that is marked for OSC but never had an address
    // registered.
    EXPECT_TRUE (rackSpace->removeNode (legacy));
}

TEST_F (RackSpaceFixture, RemovingAllNodesKeepsTheAudioBlocks)
{
    addPlugin();
    addPlugin();
    // Two plug-ins on top of the three blocks of a new rackspace.
    ASSERT_EQ (rackSpace->getGraph().getNumNodes(), 5);

    rackSpace->removeAllNodes();
    // The MIDI input block goes with the plug-ins; of the built-in blocks only the audio input and
    // output stay.
    ASSERT_EQ (rackSpace->getGraph().getNumNodes(), 2);
    EXPECT_NE (rackSpace->getGraph().getNodeForId (rackSpace->getAudioInputNodeId()), nullptr);
    EXPECT_NE (rackSpace->getGraph().getNodeForId (rackSpace->getAudioOutputNodeId()), nullptr);
    // An id that no node has is reported as false.
    EXPECT_FALSE (rackSpace->removeNode (4242));
}

TEST_F (RackSpaceFixture, AddingANodeWithATakenIdReplacesThatNode)
{
    const auto first = addPlugin ("First");
    rackSpace->setNodeHandleName (first, "first");
    rackSpace->setNodeOSCEnabled (first, true);

    // Passing an id asks for exactly that one. The old node is removed with its registrations, and
    // the newcomer does not take over its OSC addresses.
    auto* replacement = rackSpace->addNode (std::make_unique<HostedTestPlugin> ("Second"), first);
    ASSERT_NE (replacement, nullptr);
    EXPECT_EQ (replacement->nodeId, first);
    EXPECT_EQ (rackSpace->getNodeDisplayName (first), "Second");
    EXPECT_TRUE (addresses().isEmpty()) << "the old node's addresses went with it";
}

TEST_F (RackSpaceFixture, InputBlockCountsTheConnectionsOfEachChannel)
{
    auto& graph = rackSpace->getGraph();
    auto* input = rackSpace->getAudioInput();
    const auto in = rackSpace->getAudioInputNodeId();
    const auto a = addPlugin();
    const auto b = addPlugin();

    // The arguments are source node, source channel, destination node, destination channel.
    // Counting goes by source channel, so two different targets on channel 1 give 2.
    EXPECT_TRUE (graph.addConnection (in, 1, a, 0));
    EXPECT_TRUE (graph.addConnection (in, 1, b, 1));
    EXPECT_FALSE (graph.addConnection (in, 1, b, 1)) << "a refused connection counts nothing";
    // The input block has two channels, 0 and 1, so channel 5 is refused.
    EXPECT_FALSE (graph.addConnection (in, 5, b, 0));
    EXPECT_EQ (input->getConnectionCount (1), 2);
    EXPECT_EQ (input->getConnectionCount (0), 0);

    EXPECT_TRUE (graph.removeConnection (in, 1, a, 0));
    EXPECT_EQ (input->getConnectionCount (1), 1);

    // One connection is left, from channel 1 to this node. Removing the node must lower the count
    // just as removing the connection would.
    EXPECT_TRUE (rackSpace->removeNode (b));
    EXPECT_EQ (input->getConnectionCount (1), 0) << "the connections of a removed node are uncounted";
}

TEST_F (RackSpaceFixture, WithDynamicLoadingARemovedHostedPluginGoesToTheReusePool)
{
    auto& settings = *AppSettings::getInstance().userSettings;
    // Declared before the plug-in, which writes to it from its destructor; the flag must outlive
    // the instance.
    std::atomic<bool> hostedDestroyed { false };

    auto hosted = std::make_unique<HostedTestPlugin>();
    hosted->destroyedFlag = &hostedDestroyed;
    const auto hostedId = rackSpace->addNode (std::move (hosted))->nodeId;
    const auto gainId = rackSpace->addNode (std::make_unique<GainControlAudioProcessor> (0, Globals::getInstance().getActionBroadcaster()))->nodeId;
    // Compared as a difference, so the check does not rely on the pool being empty beforehand.
    const auto pooledBefore = manager.getNumRecycledProcessors();

    settings.setValue ("dynamicLoading", true);
    EXPECT_TRUE (rackSpace->removeNode (hostedId));
    EXPECT_TRUE (rackSpace->removeNode (gainId));
    EXPECT_FALSE (hostedDestroyed.load());
    EXPECT_EQ (manager.getNumRecycledProcessors(), pooledBefore + 1) << "only the hosted plug-in is kept";

    // Switching the setting off affects later removals only: the first plug-in stays in the pool
    // while the second is deleted during removeNode(). It also leaves the setting off for the
    // tests that follow.
    settings.setValue ("dynamicLoading", false);
    std::atomic<bool> secondDestroyed { false };
    auto second = std::make_unique<HostedTestPlugin>();
    second->destroyedFlag = &secondDestroyed;
    const auto secondId = rackSpace->addNode (std::move (second))->nodeId;
    EXPECT_TRUE (rackSpace->removeNode (secondId));
    EXPECT_TRUE (secondDestroyed.load());
    EXPECT_EQ (manager.getNumRecycledProcessors(), pooledBefore + 1);

    // The pooled plug-in points at this test's flag: it must go while the flag still lives,
    // not with the next test's show, and it goes when the show is emptied.
    ASSERT_TRUE (manager.removeAllRackSpaces (true));
    EXPECT_TRUE (hostedDestroyed.load()) << "emptying the show deletes the pooled instances";
    EXPECT_EQ (manager.getNumRecycledProcessors(), 0);
}

TEST_F (RackSpaceFixture, ARemovedNodeLivesUntilTheAudioThreadHasLeftItsSequence)
{
    auto& graph = rackSpace->getGraph();
    std::atomic<bool> destroyed { false };
    auto plugin = std::make_unique<HostedTestPlugin>();
    plugin->destroyedFlag = &destroyed;
    const auto id = rackSpace->addNode (std::move (plugin))->nodeId;
    graph.addConnection (rackSpace->getAudioInputNodeId(), 0, id, 0);
    graph.addConnection (id, 0, rackSpace->getAudioOutputNodeId(), 0);
    // Built explicitly, so that the sequence taken up by the next processBlock() surely contains
    // the plug-in.
    graph.buildRenderingSequence();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The test's own thread plays the audio thread here, which makes the moment of each handover
    // exact.
    graph.processBlock (buffer, midi); // the audio thread now runs the sequence with the node

    EXPECT_TRUE (rackSpace->removeNode (id));
    // The new sequence lacks the node but is only waiting; the previous one stays in use until the
    // next block.
    graph.buildRenderingSequence();
    EXPECT_FALSE (destroyed.load()) << "the running sequence still holds it";

    graph.processBlock (buffer, midi); // takes up the new sequence and leaves the old one
    // The deletion may come later through the message loop, so the test dispatches messages until
    // the flag is set instead of checking straight after the block.
    EXPECT_TRUE (test::dispatchUntil ([&] { return destroyed.load(); }));
}

} // namespace
} // namespace vux
