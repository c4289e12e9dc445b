// The plug-in node operations of a rackspace with real hosted plug-ins: the project's VST3
// test instrument and, end to end, the MDA ePiano found by a scan of the Debian folders.
#include "RackSpaceTestBlocks.h"
#include "osc/OSCServer.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "engine/GraphTestProcessors.h"
#include "internal/audio/ChameleonAudioProcessor.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "plugins/HostedPluginSupport.h"
#include "platform/MidiDevices.h"
#include "plugins/PluginServices.h"
#include "support/NullAudioDevice.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using Connection = AudioProcessorGraph::Connection;

// Exercises the plug-in side of a rackspace by adding, replacing, duplicating, bypassing,
// re-laying out and saving nodes, then reading back ids, names, connections and state. The fixture
// gives each of its tests a fresh rackspace on the shared Globals, with two virtual channels each
// way and a description of the scanned test plug-in. The two tests that listen for sound build
// their own rackspace instead. They open the null audio device, wire and activate the rackspace,
// pump messages until the shared probe measures a peak, and deactivate the rackspace before the
// device is closed.
struct RackSpacePluginNodes : ::testing::Test
{
    // The channel counts are set before the rackspace is constructed, because the tests wire its
    // output block's channels 0 and 1.
    RackSpacePluginNodes()
    {
        Globals::getInstance().setVirtualChannels (2, 2, false);
        rackSpace = std::make_unique<RackSpace> ("Keys", Globals::getInstance(), OSCServer::getInstance());

        juce::VST3PluginFormat vst3;
        // If the scan finds nothing, the description stays blank and construction goes on. A
        // constructor cannot use ASSERT, so the tests check the id that addTestTone gives them.
        testTone = test::scanOne (vst3, test::getTestVst3Bundle().getFullPathName()).value_or (PluginDescription());
    }

    ~RackSpacePluginNodes() override
    {
        // The rackspace is destroyed by hand because members outlive the destructor body. Without
        // this line the channel counts would drop to 0 while the rackspace still existed.
        rackSpace.reset();
        Globals::getInstance().setVirtualChannels (0, 0, false);
    }

    // Gives RackSpace::invalidNodeId when the plug-in cannot be made, so a caller checks the id
    // before using it to reach a node.
    juce::uint32 addTestTone()
    {
        return rackSpace->addPluginFromDescription (&testTone, 0);
    }

    /** Output channels 0 and 1 of the node to the audio output block. */
    void connectToOutput (juce::uint32 id)
    {
        // A failed ASSERT leaves this helper but not the test that called it. The test then runs
        // on with a connection short.
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_TRUE (rackSpace->addConnection (id, ch, rackSpace->getAudioOutputNodeId(), ch));
    }

    // Asks the graph itself and not the rackspace, so that a test sees what addConnection and the
    // layout changes really left there. Direction counts: the source comes first.
    bool hasConnection (juce::uint32 source, int sourceChannel, juce::uint32 dest, int destChannel) const
    {
        return rackSpace->getGraph().getConnectionBetween (source, sourceChannel, dest, destChannel) != nullptr;
    }

    // Adds a block that has a plug-in's description but no plug-in behind it, so any category and
    // format can be tried without an installed file. The rackspace takes ownership of the
    // processor.
    juce::uint32 addPlaceholder (const juce::String& category, bool instrument, const juce::String& format = "VST3")
    {
        PluginDescription description;
        description.name = "Stand-in " + category;
        description.category = category;
        description.isInstrument = instrument;
        description.pluginFormatName = format;
        description.numOutputChannels = 2;
        return rackSpace->addNode (std::make_unique<ChameleonAudioProcessor> (description.name, description, false))->nodeId;
    }

    // This initialiser runs before the constructor body, so the manager exists by the time the
    // rackspace is built. The bypass test also reads its changed flag.
    RackSpaceManager& manager = RackSpaceManager::createInstance();
    std::unique_ptr<RackSpace> rackSpace;
    PluginDescription testTone;
};

TEST_F (RackSpacePluginNodes, AddingAPluginThatCannotBeMadeChangesNothing)
{
    auto missing = testTone;
    missing.fileOrIdentifier = "/nowhere/Missing.vst3";
    missing.manufacturerName = "Nobody";
    // The count is taken from the graph because a new rackspace already holds its own MIDI and
    // audio blocks.
    const auto nodesBefore = rackSpace->getGraph().getNumNodes();

    EXPECT_EQ (rackSpace->addPluginFromDescription (&missing, 0), RackSpace::invalidNodeId);
    EXPECT_EQ (rackSpace->addPluginFromDescription (nullptr, 0), RackSpace::invalidNodeId);
    EXPECT_EQ (rackSpace->getGraph().getNumNodes(), nodesBefore);

    // A good description still works after the two failures, so they left the rackspace usable.
    const auto id = addTestTone();
    ASSERT_NE (id, RackSpace::invalidNodeId);
    EXPECT_EQ (rackSpace->getNodeDisplayName (id), "VuxTestTone");
    EXPECT_FALSE (rackSpace->isPlaceholderNode (id));
}

TEST_F (RackSpacePluginNodes, StereoToMonoOutputKeepsChannelZerosConnectionAndDropsChannelOnes)
{
    const auto id = addTestTone();
    ASSERT_NE (id, RackSpace::invalidNodeId);
    connectToOutput (id);
    ASSERT_TRUE (rackSpace->addConnection (rackSpace->getMidiInNodeId(), AudioProcessorGraph::midiChannelIndex,
                                           id, AudioProcessorGraph::midiChannelIndex));

    // The pointer is kept across both layout changes, which relies on setNodeBusesLayout altering
    // the processor inside the same node.
    auto* node = rackSpace->getGraph().getNodeForId (id);

    // A layout the plug-in refuses (three channels) leaves everything as it was.
    juce::AudioProcessor::BusesLayout refused;
    refused.inputBuses = { juce::AudioChannelSet::createLCR() };
    refused.outputBuses = { juce::AudioChannelSet::createLCR() };
    rackSpace->setNodeBusesLayout (node, refused);
    EXPECT_EQ (node->getProcessor()->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (hasConnection (id, 0, rackSpace->getAudioOutputNodeId(), 0));
    EXPECT_TRUE (hasConnection (id, 1, rackSpace->getAudioOutputNodeId(), 1));

    // Going from two channels to one leaves channel 0 as the single valid output, so the
    // connection 0 to 0 can stay and 1 to 1 has nothing left to start from.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses = { juce::AudioChannelSet::mono() };
    mono.outputBuses = { juce::AudioChannelSet::mono() };
    rackSpace->setNodeBusesLayout (node, mono);

    EXPECT_EQ (node->getProcessor()->getTotalNumOutputChannels(), 1);
    EXPECT_TRUE (hasConnection (id, 0, rackSpace->getAudioOutputNodeId(), 0));
    EXPECT_FALSE (hasConnection (id, 1, rackSpace->getAudioOutputNodeId(), 1));
    EXPECT_TRUE (hasConnection (rackSpace->getMidiInNodeId(), AudioProcessorGraph::midiChannelIndex,
                                id, AudioProcessorGraph::midiChannelIndex)) << "MIDI survives every layout change";
    // Both the block and the graph must be running again after the change. Either one left
    // suspended would keep the rackspace silent.
    EXPECT_FALSE (node->getProcessor()->isSuspended());
    EXPECT_FALSE (rackSpace->getGraph().isSuspended());
}

TEST_F (RackSpacePluginNodes, ALayoutChangeKeepsConnectionsOnTheirBusesWhenTheBusesAreWiredInAnotherOrder)
{
    // Has to stay in scope for the whole test, since the wired channel numbers expected below
    // depend on the second bus coming first at both layout changes.
    const test::SecondOutputBusFirst order;
    auto* node = rackSpace->addNode (std::make_unique<test::TwoOutputBuses>());
    const auto id = node->nodeId, out = rackSpace->getAudioOutputNodeId();

    // Wired: 0 and 1 are the second bus, 2 and 3 the first.
    ASSERT_TRUE (rackSpace->addConnection (id, 1, out, 1));
    // Channel 2 is the left channel of the first bus and goes to output 0, while channel 1 above
    // is the right channel of the second bus. Each bus thus has one connection to follow.
    ASSERT_TRUE (rackSpace->addConnection (id, 2, out, 0));

    juce::AudioProcessor::BusesLayout firstMono;
    // The second bus keeps channels 0 and 1, and the first shrinks from 2 and 3 to 2 alone, so
    // both connections keep their numbers. Counting in declared order would put the first bus at 0
    // and the second at 1 and 2, and move the wires to the wrong channels.
    firstMono.outputBuses = { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() };
    rackSpace->setNodeBusesLayout (node, firstMono);
    ASSERT_EQ (node->getProcessor()->getTotalNumOutputChannels(), 3);

    EXPECT_TRUE (hasConnection (id, 1, out, 1)) << "the second bus's right channel stays where it was";
    EXPECT_TRUE (hasConnection (id, 2, out, 0)) << "the first bus's only channel stays where it was";

    juce::AudioProcessor::BusesLayout secondMono;
    // The second bus now has channel 0 alone and the first has 1 and 2. The first bus's left
    // channel moves from 2 to 1, so its connection 2 to 0 must become 1 to 0, and the wire from
    // the second bus's right channel goes.
    secondMono.outputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() };
    rackSpace->setNodeBusesLayout (node, secondMono);

    EXPECT_FALSE (hasConnection (id, 1, out, 1)) << "the second bus has no right channel now";
    EXPECT_TRUE (hasConnection (id, 1, out, 0)) << "the first bus now starts after the second's one channel";
}

TEST_F (RackSpacePluginNodes, ReplaceMakesTheNewPluginFirstAndKeepsIdPropertiesHandleAndConnections)
{
    const auto id = rackSpace->addNode (std::make_unique<test::HostedTestPlugin> ("Old Synth"))->nodeId;
    connectToOutput (id);
    ASSERT_TRUE (rackSpace->setNodeHandleName (id, "lead").wasOk());
    // A property set on the node itself, to show that a replacement carries over more than the
    // name and the wiring.
    rackSpace->getGraph().getNodeForId (id)->properties.set ("x", 0.5);

    // The failing replacement comes first, while the old block is fully wired, to show that the
    // new plug-in has to exist before the old one is given up.
    auto missing = testTone;
    missing.fileOrIdentifier = "/nowhere/Missing.vst3";
    missing.manufacturerName = "Nobody";
    EXPECT_FALSE (rackSpace->replaceNode (id, missing));
    EXPECT_EQ (rackSpace->getNodeDisplayName (id), "Old Synth") << "the old block stays when the new plug-in cannot be made";
    EXPECT_TRUE (hasConnection (id, 1, rackSpace->getAudioOutputNodeId(), 1));

    // No node has this id, so there is nothing to replace and the answer is false even though the
    // plug-in itself can be made.
    EXPECT_FALSE (rackSpace->replaceNode (9999, testTone));

    ASSERT_TRUE (rackSpace->replaceNode (id, testTone));
    // Looked up again by id, because a pointer taken before the replacement need not point at the
    // node that is there now.
    auto* node = rackSpace->getGraph().getNodeForId (id);
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getProcessor()->getName(), "VuxTestTone");
    EXPECT_EQ (rackSpace->getNodeDisplayName (id), "VuxTestTone");
    EXPECT_EQ (rackSpace->getNodeHandleName (id), "lead");
    EXPECT_DOUBLE_EQ ((double) node->properties["x"], 0.5);
    EXPECT_TRUE (hasConnection (id, 0, rackSpace->getAudioOutputNodeId(), 0));
    EXPECT_TRUE (hasConnection (id, 1, rackSpace->getAudioOutputNodeId(), 1));
}

TEST_F (RackSpacePluginNodes, DuplicateCopiesStateAndLayoutButNoHandleOrConnections)
{
    const auto id = addTestTone();
    ASSERT_NE (id, RackSpace::invalidNodeId);
    connectToOutput (id);
    ASSERT_TRUE (rackSpace->setNodeHandleName (id, "lead").wasOk());
    auto* original = rackSpace->getGraph().getNodeForId (id);
    // Set before the copy is made, so the duplicate has to pick the value up from the original's
    // current state. The comparison below allows for small rounding on the way.
    original->getProcessor()->getParameters()[0]->setValue (0.25f);

    const auto copyId = rackSpace->duplicateNode (original);
    ASSERT_NE (copyId, RackSpace::invalidNodeId);
    ASSERT_NE (copyId, id);

    auto* copy = rackSpace->getGraph().getNodeForId (copyId);
    EXPECT_NEAR (copy->getProcessor()->getParameters()[0]->getValue(), 0.25f, 1.0e-4f);
    EXPECT_EQ (rackSpace->getNodeDisplayName (copyId), "VuxTestTone (1)");
    // A handle leads back to one node through getNodeIdForHandleName, so a copy that shared "lead"
    // would make that lookup ambiguous.
    EXPECT_TRUE (rackSpace->getNodeHandleName (copyId).isEmpty());
    EXPECT_TRUE (rackSpace->getConnectionsOfNode (copyId).isEmpty());
    EXPECT_EQ (rackSpace->getConnectionsOfNode (id).size(), 2);
}

TEST_F (RackSpacePluginNodes, OlderShowsNameTheHandleInTheirOwnProperties)
{
    struct Case
    {
        const char* what;
        juce::uint32 id;
        std::vector<std::pair<const char*, const char*>> attributes;
        const char* handle;
        bool osc;
    };

    // The cases all load into one rackspace, so each has its own id and its own handle. In the
    // last case the older OSC handle is passed over entirely: it neither names the block nor turns
    // OSC on.
    const Case cases[] = {
        { "an OSC handle turns OSC on", 40, { { "prop_str_nodeOSCHandle", "Pad" } }, "Pad", true },
        { "a scripting name leaves OSC as it was", 41,
          { { "prop_str_nodeObjectScriptingName", "Keys" }, { "prop_bool_nodeOSCEnabled", "0" } }, "Keys", false },
        { "the OSC handle comes before the scripting name", 42,
          { { "prop_str_nodeOSCHandle", "Strings" }, { "prop_str_nodeObjectScriptingName", "Other" } }, "Strings", true },
        { "a handle of this version wins", 43,
          { { "prop_str_nodeHandleName", "Lead" }, { "prop_str_nodeOSCHandle", "Old" } }, "Lead", false },
    };

    // An internal block serves as the saved plug-in, so the nodes can be made from XML without any
    // plug-in file.
    juce::PluginDescription gain;
    GainControlAudioProcessor (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()).fillInPluginDescription (gain);

    for (const auto& c : cases)
    {
        juce::XmlElement element ("PROCESSOR");
        // The cast picks the int overload of setAttribute, as an unsigned value would be
        // ambiguous. The node must come back under this same id.
        element.setAttribute ("id", (int) c.id);
        element.setAttribute ("bypass", 0);

        for (const auto& [name, value] : c.attributes)
            element.setAttribute (name, value);

        // The element takes ownership of its child, hence the release.
        element.addChildElement (gain.createXml().release());
        rackSpace->createNodeFromXml (element, false, false);

        ASSERT_NE (rackSpace->getGraph().getNodeForId (c.id), nullptr) << c.what;
        EXPECT_EQ (rackSpace->getNodeHandleName (c.id), juce::String (c.handle)) << c.what;
        EXPECT_EQ (rackSpace->getNodeIdForHandleName (c.handle), c.id) << c.what;
        EXPECT_EQ (rackSpace->isNodeOSCEnabled (c.id), c.osc) << c.what;
    }
}

TEST_F (RackSpacePluginNodes, BypassResetsOnlyWhenAHostedPluginComesBackAndRepeatsDoNothing)
{
    auto plugin = std::make_unique<test::HostedTestPlugin>();
    // The graph owns the plug-in after the move. This pointer is good for as long as the node
    // stays in the rackspace.
    auto* hosted = plugin.get();
    const auto id = rackSpace->addNode (std::move (plugin))->nodeId;
    // Adding the block may already have reset it, so the test counts from here and not from zero.
    const auto resetsBefore = hosted->resetCount.load();

    rackSpace->setNodeBypassed (id, true);
    EXPECT_TRUE (hosted->isSuspended());
    EXPECT_EQ (hosted->resetCount.load(), resetsBefore) << "bypassing keeps the tails";

    // The first bypass may have marked the show as changed. Clearing the flag lets the repeated
    // call show that it does not mark it again.
    manager.setChangedFlag (false);
    rackSpace->setNodeBypassed (id, true);
    EXPECT_FALSE (manager.hasChangedSinceSaved()) << "bypassing a bypassed block does nothing";

    rackSpace->setNodeBypassed (id, false);
    EXPECT_FALSE (hosted->isSuspended());
    EXPECT_EQ (hosted->resetCount.load(), resetsBefore + 1);

    // Bypass is saved with the block.
    rackSpace->setNodeBypassed (id, true);
    EXPECT_EQ (RackSpace::createNodeXml (*rackSpace->getGraph().getNodeForId (id), true)->getIntAttribute ("bypass"), 1);
}

TEST_F (RackSpacePluginNodes, CategoriesTooltipsAndPlaceholdersAsTheWiringViewShowsThem)
{
    struct Case { const char* category; bool instrument; const char* format; int expected; };
    // "fxDelay" and "FX" both give 1, so that match ignores case, while "Global" gives 7 and
    // "global" 0, so that one is exact. The two "Reverb" rows differ in the instrument flag, which
    // gives 2 where the category says nothing; the plain one falls to 0.
    const Case cases[] = { { "Effect", false, "VST3", 1 }, { "fxDelay", false, "VST", 1 }, { "FX", false, "VST", 1 },
                           { "midi tools", false, "VST3", 3 }, { "Gain Control", false, "Internal", 4 },
                           { "analysis", false, "Internal", 4 }, { "Instrument|Synth", false, "VST3", 2 },
                           { "synth", false, "LV2", 2 }, { "Media Player", false, "Internal", 2 },
                           { "Global", false, "Internal", 7 }, { "global", false, "Internal", 0 },
                           { "Reverb", true, "VST", 2 }, { "Reverb", false, "VST", 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (rackSpace->getNodeCategory (addPlaceholder (c.category, c.instrument, c.format)), c.expected) << c.category;

    EXPECT_EQ (rackSpace->getNodeCategory (rackSpace->getAudioInputNodeId()), 5);
    EXPECT_EQ (rackSpace->getNodeCategory (rackSpace->getAudioOutputNodeId()), 6);
    // An id without a node gets the same 0 as a category that matches nothing, so 0 does not prove
    // that the block exists.
    EXPECT_EQ (rackSpace->getNodeCategory (12345), 0);

    const auto placeholder = addPlaceholder ("Delay", false);
    EXPECT_TRUE (rackSpace->isPlaceholderNode (placeholder));
    EXPECT_EQ (rackSpace->getNodeDisplayName (placeholder), "Stand-in Delay (MISSING)");
    // The same placeholder changes its suffix from missing to loading when its plug-in is merely
    // delayed. The tooltip below shows the plain name with no suffix.
    dynamic_cast<ChameleonAudioProcessor*> (rackSpace->getGraph().getNodeForId (placeholder)->getProcessor())->setDelayedLoading (true);
    EXPECT_EQ (rackSpace->getNodeDisplayName (placeholder), "Stand-in Delay (LOADING...)");
    EXPECT_FALSE (rackSpace->isPlaceholderNode (rackSpace->getAudioInputNodeId()));
    EXPECT_FALSE (rackSpace->isPlaceholderNode (12345));
    EXPECT_EQ (rackSpace->getNodeTooltip (placeholder).getText(), "Name:\tStand-in Delay\nType:\tDelay\nFormat:\tVST3");
    EXPECT_EQ (rackSpace->getNodeTooltip (12345).getText(), "Unknown");
}

TEST_F (RackSpacePluginNodes, MidiInBlocksMoveToAnotherDeviceAndFollowItsNameWhileTheyCarryTheDefault)
{
    // A block shows its device in its name while the device is among the inputs.
    for (const auto* device : { "Keys", "Pads", "Drums" })
    {
        // The devices are added and included before any block is pointed at them, because the
        // names expected below depend on their being among the inputs.
        Globals::getInstance().getMidiDevices().addVirtualInput (device);
        Globals::getInstance().includeMidiDevice (device, true);
    }

    const auto midiIn = rackSpace->getMidiInNodeId();
    rackSpace->setMidiNodeDevice (midiIn, "Keys");
    EXPECT_EQ (rackSpace->getNodeDisplayName (midiIn), "MIDI In (Keys)");

    // "KEYS" finds the block set to "Keys", so the old device is matched without regard to case.
    // The default name then follows the new device.
    rackSpace->replaceMidiDeviceInNodes ("KEYS", "Pads");
    EXPECT_EQ (rackSpace->getNodeDisplayName (midiIn), "MIDI In (Pads)");

    rackSpace->setNodeName (midiIn, "My Controller");
    // "my" is just the start of "My Controller" in another case, so the block is picked by a loose
    // match on its name.
    rackSpace->setMidiInDeviceForNodesNamed ("my", "Drums");
    EXPECT_EQ (rackSpace->getNodeDisplayName (midiIn), "My Controller") << "a name the user gave stays";

    PluginDescription midiInDescription;
    midiInDescription.name = "MIDI In";
    midiInDescription.descriptiveName = "OMNI";
    // A MIDI In block is not swapped for a new one: the call returns false and the node must still
    // be there under its old id.
    EXPECT_FALSE (rackSpace->replaceNode (midiIn, midiInDescription)) << "only the device changes";
    EXPECT_NE (rackSpace->getGraph().getNodeForId (midiIn), nullptr);
}

TEST (RackSpacePluginNodesPlaying, BusLayoutChangesWhileTheRackspacePlaysKeepTheSoundComing)
{
    RackSpaceManager::createInstance();
    auto& globals = Globals::getInstance();
    ASSERT_TRUE (test::NullAudioDeviceType::openOn (globals.getAudioDeviceManager()));
    auto& probe = test::NullAudioDeviceType::getProbe();
    // The plug-in is fed from the audio input, so the sound heard is this signal passing through.
    // The peak waited for, 0.1, lies well below it.
    probe.inputAmplitude = 0.25f;

    juce::VST3PluginFormat vst3;
    const auto testTone = test::scanOne (vst3, test::getTestVst3Bundle().getFullPathName());
    ASSERT_TRUE (testTone.has_value());

    {
        RackSpace rackSpace ("Live", Globals::getInstance(), OSCServer::getInstance());
        const auto id = rackSpace.addPluginFromDescription (&*testTone, 0);
        ASSERT_NE (id, RackSpace::invalidNodeId);

        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_TRUE (rackSpace.addConnection (rackSpace.getAudioInputNodeId(), ch, id, ch));
            ASSERT_TRUE (rackSpace.addConnection (id, ch, rackSpace.getAudioOutputNodeId(), ch));
        }

        // The graph works out its rendering order after the wiring is done and before activation,
        // so playing starts with the connections in place.
        rackSpace.getGraph().buildRenderingSequence();
        rackSpace.activate();
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return probe.lastOutputPeak.load() > 0.1f; }, 30000));

        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses = { juce::AudioChannelSet::mono() };
        mono.outputBuses = { juce::AudioChannelSet::mono() };

        for (int round = 0; round < 5; ++round)
        {
            auto* node = rackSpace.getGraph().getNodeForId (id);
            // Rounds 0, 2 and 4 ask for mono. Rounds 1 and 3 hand back the layout the block
            // already has, so the change is also tried where nothing differs, and the block ends
            // with one channel.
            rackSpace.setNodeBusesLayout (node, round % 2 == 0 ? mono : node->getProcessor()->getBusesLayout());
            // Lets the audio thread render between changes, so each one meets a graph that is
            // really playing.
            ASSERT_TRUE (test::NullAudioDeviceType::waitForBlocks (4));
        }

        // Cleared so that a peak from before the changes cannot pass for sound after them.
        probe.lastOutputPeak = 0.0f;
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return probe.lastOutputPeak.load() > 0.1f; }, 30000))
            << "the block and the graph play again after the change";
        EXPECT_EQ (rackSpace.getGraph().getNodeForId (id)->getProcessor()->getTotalNumOutputChannels(), 1);

        // Stops playing before the scope ends and destroys the rackspace. The device is closed
        // only after that.
        rackSpace.deactivate (true, false);
    }

    globals.getAudioDeviceManager().closeAudioDevice();
}

//==============================================================================
/** Makes a MIDI note once, when asked: stands in for a player at the keys. */
class NoteSource : public InternalPlugin
{
public:
    // No audio channels in or out: the block has nothing but MIDI to pass on.
    NoteSource() { setPlayConfigDetails (0, 0, 48000.0, 256); }

    // Atomic because the test's thread sets it and the audio thread takes it back in processBlock.
    std::atomic<bool> playNote { false };

    const juce::String getName() const override             { return "Note Source"; }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = getName(); d.pluginFormatName = "Internal"; }
    void prepareToPlay (double, int) override               {}
    bool acceptsMidi() const override                       { return false; }
    bool producesMidi() const override                      { return true; }
    int getNumPrograms() override                           { return 1; }
    int getCurrentProgram() override                        { return 0; }
    const juce::String getProgramName (int) override        { return {}; }
    void getStateInformation (juce::MemoryBlock&) override  {}
    void setStateInformation (const void*, int) override    {}
    void setRackSpace (BlockHost*) override                 {}
    float getParameterValue (int) const override            { return 0.0f; }
    juce::String getParameterValueText (int) const override { return {}; }
    juce::String getParameterNameOf (int) const override    { return {}; }

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        // The buffer is both input and output, so anything left in it would be sent on to the next
        // block.
        midi.clear();

        // Reading and clearing in one step gives one note for each request, and a request made
        // just afterwards waits for the next block. No note-off follows, so the note is held.
        if (playNote.exchange (false))
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
    }

    using InternalPlugin::processBlock;

protected:
    // Stores nothing and hands the index back, as this block has no parameters to write.
    int writeParameter (int index, float) override { return index; }
};

TEST (RackSpaceWithScannedPlugins, ScanFindsTheMdaSetAndTheEPianoSoundsInARackspaceAndKeepsItsStateThroughItsNode)
{
    if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
        GTEST_SKIP() << "mda-lv2 is not installed";

    auto& globals = Globals::getInstance();
    auto& settings = *AppSettings::getInstance().userSettings;
    test::ScopedTempFolder emptyFolder;
    // The paths must be set before the scan starts. The VST and VST3 searches get an empty folder,
    // so other plug-ins installed on the machine do not slow the scan or alter its result.
    settings.setValue ("lastPluginScanPath_LV2", "/usr/lib/lv2");
    settings.setValue ("lastPluginScanPath_VST", emptyFolder.get().getFullPathName());
    settings.setValue ("lastPluginScanPath_VST3", emptyFolder.get().getFullPathName());

    // The scan, as start-up runs it, through the scanner program the build made.
    auto& services = globals.getPluginServices();
    services.getKnownPluginList().setCustomScanner (std::make_unique<VuxRackPluginScanner> (test::getBuiltScannerProgram(), AppSettings::getInstance().userSettings));
    // The progress callback has nothing to do. The scan goes on after this call returns, so the
    // test pumps messages until it is over before looking up any type.
    services.getPluginManager().startScanning ([] (float, const juce::String&) {});
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! services.getPluginManager().isScanning(); }));

    const auto ePiano = services.findKnownType (test::mdaEPiano);
    ASSERT_NE (ePiano, nullptr);
    ASSERT_NE (services.findKnownType (test::mdaDelay), nullptr);
    EXPECT_TRUE (AppSettings::getInstance().userSettings->getValue ("pluginList").contains ("MDA ePiano"))
        << "the list is stored in the settings";

    // A rackspace on a running (in-process) audio device: note source -> ePiano -> output.
    RackSpaceManager::createInstance();
    ASSERT_TRUE (test::NullAudioDeviceType::openOn (globals.getAudioDeviceManager()));
    auto& probe = test::NullAudioDeviceType::getProbe();
    // The probe is shared between tests and the playing test leaves it at 0.25. With the input at
    // zero, any sound must come from the ePiano.
    probe.inputAmplitude = 0.0f;

    {
        RackSpace rackSpace ("Piano", Globals::getInstance(), OSCServer::getInstance());
        const auto pianoId = rackSpace.addPluginFromDescription (ePiano.get(), 0);
        ASSERT_NE (pianoId, RackSpace::invalidNodeId);

        auto sourceOwner = std::make_unique<NoteSource>();
        auto* source = sourceOwner.get();
        const auto sourceId = rackSpace.addNode (std::move (sourceOwner))->nodeId;
        ASSERT_TRUE (rackSpace.addConnection (sourceId, AudioProcessorGraph::midiChannelIndex, pianoId, AudioProcessorGraph::midiChannelIndex));

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_TRUE (rackSpace.addConnection (pianoId, ch, rackSpace.getAudioOutputNodeId(), ch));

        rackSpace.getGraph().buildRenderingSequence();
        rackSpace.activate();
        // Enough blocks pass for a stray sound to show itself, so the peak measured after the note
        // can be put down to the note.
        ASSERT_TRUE (test::NullAudioDeviceType::waitForBlocks (20));
        EXPECT_LT (probe.lastOutputPeak.load(), 1.0e-4f) << "silent before the note";

        source->playNote = true;
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return probe.lastOutputPeak.load() > 0.01f; }, 30000))
            << "the ePiano sounds at the rackspace's output";

        // Its state survives writing and reading its node.
        auto* piano = rackSpace.getGraph().getNodeForId (pianoId);
        auto* decay = piano->getProcessor()->getParameters()[0];
        decay->setValueNotifyingHost (0.2f);
        // Gives the running plug-in a few blocks to take in the new value before its state is
        // written.
        ASSERT_TRUE (test::NullAudioDeviceType::waitForBlocks (5));

        // Saved while the node still exists. Removing it ends the use of piano and decay, and the
        // XML carries the id, so the restored block is found again under pianoId.
        const auto saved = RackSpace::createNodeXml (*piano, false);
        rackSpace.removeNode (pianoId);
        rackSpace.createNodeFromXml (*saved, false, false);

        auto* restored = rackSpace.getGraph().getNodeForId (pianoId);
        ASSERT_NE (restored, nullptr);
        // A placeholder under the same id would also be a node, so this check tells a reloaded
        // plug-in from a missing one.
        EXPECT_FALSE (rackSpace.isPlaceholderNode (pianoId));
        EXPECT_NEAR (restored->getProcessor()->getParameters()[0]->getValue(), 0.2f, 1.0e-3f);

        rackSpace.deactivate (true, false);
    }

    globals.getAudioDeviceManager().closeAudioDevice();
}

} // namespace
} // namespace vux
