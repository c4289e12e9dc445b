// The plug-in node operations of a rackspace: adding, connecting, copying and replacing
// blocks, their bus layouts and bypass, the queries the wiring view draws with, and the
// MIDI block device operations.
#include "document/RackSpace.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/ProcessorElement.h"
#include "document/RackSpaceElement.h"
#include "document/RackSpaceGraph.h"
#include "document/RackSpaceManager.h"
#include "engine/ProcessorChannelOrder.h"
#include "internal/audio/ChameleonAudioProcessor.h"
#include "internal/audio/InternalPlugin.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "internal/midi/MIDIMessageSender.h"
#include "plugins/KnownPluginList.h"
#include "plugins/PluginServices.h"
#include "plugins/PluginDescription.h"

namespace vux
{

namespace
{
/** The channel that channel `channel` of the old buses becomes in the new ones; -1 when its
    bus is gone or too narrow now. */
int mapChannelThroughBuses (int channel, const juce::Array<juce::AudioChannelSet>& oldBuses,
                            const juce::Array<juce::AudioChannelSet>& newBuses)
{
    // Channels are numbered through all buses in a row, so each bus has a start in the old layout
    // and one in the new. Example: old buses stereo and stereo, new ones mono and stereo. Channel
    // 3 is offset 1 of bus 1, whose new start is 1, so it becomes channel 2. Channel 1 is offset 1
    // of bus 0, which now has one channel, so it gives -1.
    int oldStart = 0, newStart = 0;

    for (int bus = 0; bus < oldBuses.size(); ++bus)
    {
        const auto oldSize = oldBuses.getReference (bus).size();

        if (channel >= oldStart && channel < oldStart + oldSize)
        {
            const auto offset = channel - oldStart;

            if (bus >= newBuses.size() || offset >= newBuses.getReference (bus).size())
                return -1;

            return newStart + offset;
        }

        oldStart += oldSize;

        // Once the new layout has run out of buses its start stays put. That does no harm, because
        // a channel found in a later old bus is turned away by the bus check above before newStart
        // is used.
        if (bus < newBuses.size())
            newStart += newBuses.getReference (bus).size();
    }

    // Reached by a negative channel or by one past the last old bus.
    return -1;
}

/** As above for a channel as connections number it, which may be another order of the buses
    than the processor's own (ProcessorChannelOrder): `wiredBefore` and `wiredAfter` give the
    number of each of the processor's own channels before and after the change. */
int mapWiredChannelThroughBuses (int channel, const std::vector<int>& wiredBefore, const std::vector<int>& wiredAfter,
                                 const juce::Array<juce::AudioChannelSet>& oldBuses,
                                 const juce::Array<juce::AudioChannelSet>& newBuses)
{
    // The table is indexed by the processor's own channel and holds the connection's number, so
    // the own channel is found by searching for the value and taking its position.
    const auto own = std::find (wiredBefore.begin(), wiredBefore.end(), channel);

    if (own == wiredBefore.end())
        return -1;

    const auto mapped = mapChannelThroughBuses ((int) (own - wiredBefore.begin()), oldBuses, newBuses);
    // The range check turns away both a -1 from the mapping and an index past the new table.
    // Example: with wiredAfter {2, 3, 0, 1}, own channel 1 is wired as 3.
    return juce::isPositiveAndBelow (mapped, (int) wiredAfter.size()) ? wiredAfter[(size_t) mapped] : -1;
}

void setSuspended (juce::AudioProcessor& processor, bool shouldBeSuspended)
{
    // Takes the processor's callback lock, so the audio thread sees a consistent flag.
    processor.suspendProcessing (shouldBeSuspended);
}

const juce::AudioPluginInstance* instanceOf (const RackSpace::Node* node)
{
    // A dynamic_cast of a null pointer gives null, so a missing node, a node without a processor
    // and a processor that is no plug-in instance all end the same way for the callers.
    return node != nullptr ? dynamic_cast<const juce::AudioPluginInstance*> (node->getProcessor()) : nullptr;
}

int categoryOf (const juce::String& category)
{
    // The tests run in order and the first match wins. Some compare the whole text and others only
    // its start, so "Fx|Reverb" gives 1 and "Instrument|Synth" gives 2, while "Synth|Pad" matches
    // nothing and gives 0.
    if (category.equalsIgnoreCase ("Effect") || category.startsWithIgnoreCase ("Fx"))
        return 1;

    if (category.equalsIgnoreCase ("Gain Control") || category.equalsIgnoreCase ("Audio Mixer")
        || category.equalsIgnoreCase ("Analysis"))
        return 4;

    if (category.startsWithIgnoreCase ("MIDI"))
        return 3;

    if (category.startsWithIgnoreCase ("Instrument") || category.equalsIgnoreCase ("Synth")
        || category.equalsIgnoreCase ("Media Player"))
        return 2;

    // Unlike the tests above, this one is case sensitive. Anything not recognised, such as
    // "Unknown" or an empty category, is 0.
    return category == "Global" ? 7 : 0;
}
} // namespace

//==============================================================================
juce::uint32 RackSpace::addPluginFromDescription (const PluginDescription* description, juce::uint32 nodeId)
{
    if (description == nullptr)
        return invalidNodeId;

    // Creation works on a copy, so the caller's description stays as it was and can still be read
    // for the checks below. A graph that has no sample rate or block size yet is stood in for by
    // 44100 and 512.
    auto toCreate = *description;
    auto instance = RackSpaceElement::createPlugin (*this, toCreate, graph->getSampleRate() > 0.0 ? graph->getSampleRate() : 44100.0,
                                                    graph->getBlockSize() > 0 ? graph->getBlockSize() : 512);

    if (instance == nullptr)
        return invalidNodeId;

    // The instance is moved away here, so from now on the processor is reached through the node
    // only.
    auto* node = addNode (std::move (instance), nodeId);

    if (node == nullptr)
        return invalidNodeId;

    // The id is read back from the node, not taken from the argument, so the calls below and the
    // return value name the node that was really made.
    const auto id = node->nodeId;
    auto* receiver = dynamic_cast<MIDIMessageReceiver*> (node->getProcessor());
    auto* rackSpaceManager = getShow();

    // Only the rackspace that is current now connects its input here; a block added to another
    // rackspace is left unconnected by this method.
    if (receiver != nullptr && description->pluginFormatName.equalsIgnoreCase ("Internal")
        && rackSpaceManager != nullptr && rackSpaceManager->getCurrentRackSpace (false) == this)
    {
        receiver->connectMidiInput();

        // Nested in the test above, so an OSC block gets its handle and its OSC switch only when
        // it is added to the current rackspace.
        if (description->descriptiveName.equalsIgnoreCase ("OSC"))
        {
            setNodeHandleName (id, "midi_osc");
            setNodeOSCEnabled (id, true);
        }
    }

    changed();
    broadcast (MSG_RACK_SPACE_CHANGED);
    return id;
}

bool RackSpace::addConnection (juce::uint32 sourceNodeId, int sourceChannel, juce::uint32 destNodeId, int destChannel)
{
    // Both ends are checked first, so an unknown node returns before the rackspace is marked as
    // changed.
    if (graph->getNodeForId (sourceNodeId) == nullptr || graph->getNodeForId (destNodeId) == nullptr)
        return false;

    const auto added = graph->addConnection (sourceNodeId, sourceChannel, destNodeId, destChannel);
    changed();
    return added;
}

juce::uint32 RackSpace::duplicateNode (Node* node)
{
    if (node == nullptr)
        return invalidNodeId;

    // The copy is made by writing the node to XML and reading it back. The display name is fetched
    // first and set on the copy afterwards, so the copy shows the same name as its source.
    const auto displayName = getNodeDisplayName (node->nodeId);
    const auto element = createNodeXml (*node, false);
    // Loading is not deferred, so the plug-in is there at once, and a new id is assigned, since
    // the source keeps its own. No connections are made for the copy here.
    auto* copy = RackSpaceElement::createNodeFromXml (*this, *element, false, true);

    if (copy == nullptr)
        return invalidNodeId;

    setNodeName (copy->nodeId, displayName);

    if (auto* receiver = dynamic_cast<MIDIMessageReceiver*> (copy->getProcessor()))
        if (auto* m = getShow(); m != nullptr && m->getCurrentRackSpace (false) == this)
            receiver->connectMidiInput();

    return copy->nodeId;
}

void RackSpace::restoreConnections (const juce::Array<AudioProcessorGraph::Connection>& connections)
{
    for (auto& c : connections)
    {
        // The list may have been taken from a different processor, so each connection is tested
        // again. One that no longer fits is dropped silently and the others are still made.
        if (graph->canConnect (c.sourceNodeId, c.sourceChannelIndex, c.destNodeId, c.destChannelIndex))
        {
            graph->addConnection (c.sourceNodeId, c.sourceChannelIndex, c.destNodeId, c.destChannelIndex);
            changed();
        }
    }
}

bool RackSpace::replaceNode (juce::uint32 nodeId, const PluginDescription& description)
{
    auto* node = graph->getNodeForId (nodeId);

    if (node == nullptr)
        return false;

    // A MIDI In block that is to become another MIDI In block keeps its node, connections and
    // properties, and only its device is switched. The result is false here too, so a caller must
    // not read false as "nothing has changed".
    if (dynamic_cast<MIDIMessageReceiver*> (node->getProcessor()) != nullptr && description.name.startsWith ("MIDI In"))
    {
        setMidiNodeDevice (nodeId, description.descriptiveName);
        changed();
        return false;
    }

    // The new plug-in is made before anything of the old block goes: a plug-in that cannot
    // be made leaves the block as it was.
    auto toCreate = description;
    auto instance = RackSpaceElement::createPlugin (*this, toCreate, graph->getSampleRate() > 0.0 ? graph->getSampleRate() : 44100.0,
                                                    graph->getBlockSize() > 0 ? graph->getBlockSize() : 512);

    if (instance == nullptr)
    {
        changed();
        return false;
    }

    // These are copies, taken while the old block still stands. The new node is added under the
    // same id, so the old node pointer must not be used after addNode; everything carried over
    // comes from these three.
    const auto connections = getConnectionsOfNode (nodeId);
    const auto properties = node->properties;
    const auto handle = getNodeHandleName (nodeId);

    auto* replacement = addNode (std::move (instance), nodeId);

    // The connections and whatever else refers to this block go by its id, so a replacement under
    // another id does not count as one.
    if (replacement == nullptr || replacement->nodeId != nodeId)
    {
        changed();
        return false;
    }

    changed();
    broadcast (MSG_RACK_SPACE_CHANGED);

    // The whole property set is overwritten, so this has to come before the name and the handle
    // are set, or the old block's values could cover them.
    replacement->properties = properties;
    setNodeName (nodeId, getProcessorName (*replacement->getProcessor()));

    if (handle.isNotEmpty())
    {
        // The copied properties can already hold the handle. It is blanked first, so that
        // setNodeHandleName gives it to a node that has none yet.
        replacement->properties.set ("nodeHandleName", juce::String());
        setNodeHandleName (nodeId, handle);
    }

    // Channel numbers are used as they were, without mapping. Going from a stereo block to a mono
    // one, a connection on channel 1 is lost if the graph finds no such channel.
    restoreConnections (connections);
    changed();
    return true;
}

//==============================================================================
void RackSpace::applyBusesLayout (Node& node, juce::AudioProcessor& processor, const juce::AudioProcessor::BusesLayout& layout)
{
    // The layout, both channel orders and the connections must be read before the layout is set,
    // because afterwards the processor can only report the new state and the old numbers could not
    // be translated.
    const auto oldLayout = processor.getBusesLayout();
    const auto wiredInputsBefore = ProcessorChannelOrder::getWiredChannels (processor, true);
    const auto wiredOutputsBefore = ProcessorChannelOrder::getWiredChannels (processor, false);
    const auto connections = getConnectionsOfNode (node.nodeId);

    // Counts down because removing an entry moves the later ones forward; counting up would skip
    // the neighbour of each one removed. The copies in the list above are not affected.
    for (int i = graph->getNumConnections(); --i >= 0;)
        if (auto* c = graph->getConnection (i); c != nullptr && (c->sourceNodeId == node.nodeId || c->destNodeId == node.nodeId))
            graph->removeConnection (i);

    changed();

    // A refused layout leaves the one in force: the connections are mapped through the
    // layout the processor really has afterwards, so they stay where they were.
    processor.setBusesLayoutWithoutEnabling (layout);
    const auto newLayout = processor.getBusesLayout();
    const auto wiredInputsAfter = ProcessorChannelOrder::getWiredChannels (processor, true);
    const auto wiredOutputsAfter = ProcessorChannelOrder::getWiredChannels (processor, false);

    // Taken by value, since the channel numbers are rewritten below. MIDI connections use a
    // special channel index that belongs to no bus, so they pass the mapping by and are put back
    // unchanged.
    for (auto c : connections)
    {
        if (c.sourceChannelIndex != AudioProcessorGraph::midiChannelIndex
            && c.destChannelIndex != AudioProcessorGraph::midiChannelIndex)
        {
            if (c.sourceNodeId == node.nodeId)
                c.sourceChannelIndex = mapWiredChannelThroughBuses (c.sourceChannelIndex, wiredOutputsBefore, wiredOutputsAfter,
                                                                    oldLayout.outputBuses, newLayout.outputBuses);
            else
                c.destChannelIndex = mapWiredChannelThroughBuses (c.destChannelIndex, wiredInputsBefore, wiredInputsAfter,
                                                                  oldLayout.inputBuses, newLayout.inputBuses);

            // A -1 from the mapping means that the channel's bus is gone or too narrow, so this
            // connection is left out. After stereo to mono, what was wired to the second channel
            // ends here.
            if (c.sourceChannelIndex < 0 || c.destChannelIndex < 0)
                continue;
        }

        if (graph->canConnect (c.sourceNodeId, c.sourceChannelIndex, c.destNodeId, c.destChannelIndex))
        {
            graph->addConnection (c.sourceNodeId, c.sourceChannelIndex, c.destNodeId, c.destChannelIndex);
            changed();
        }
    }
}

void RackSpace::setNodeBusesLayout (Node* node, const juce::AudioProcessor::BusesLayout& layout)
{
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;

    if (processor == nullptr)
        return;

    // The audio thread stays out while buses and connections change: both the block and
    // the graph are suspended under their callback locks until they are prepared again.
    const bool wasSuspended = processor->isSuspended();

    // The suspended flag is also the bypass state (see setNodeBypassed). A block that was already
    // bypassed keeps its flag here and at the end; clearing it then would switch the block back
    // on.
    if (! wasSuspended)
    {
        setSuspended (*processor, true);
        processor->releaseResources();
    }

    setSuspended (*graph, true);
    graph->releaseResources();

    // Belongs between releasing and preparing: buses must not change while a processor is
    // prepared, and prepareToPlay is where buffers are sized for the new channel count.
    applyBusesLayout (*node, *processor, layout);

    processor->prepareToPlay (processor->getSampleRate() > 0.0 ? processor->getSampleRate() : 44100.0,
                              processor->getBlockSize() > 0 ? processor->getBlockSize() : 512);

    // The block is released before the graph. The graph is still suspended, so the block is not
    // rendered until the graph has been prepared as well.
    if (! wasSuspended)
        setSuspended (*processor, false);

    // The graph runs at the device's rate and buffer size. With no device open it takes the values
    // of the block just prepared.
    auto* device = deviceManager.getCurrentAudioDevice();
    graph->prepareToPlay (device != nullptr ? device->getCurrentSampleRate() : processor->getSampleRate(),
                          device != nullptr ? device->getCurrentBufferSizeSamples() : processor->getBlockSize());
    setSuspended (*graph, false);
}

void RackSpace::setNodeBypassed (juce::uint32 nodeId, bool bypassed)
{
    auto* node = graph->getNodeForId (nodeId);
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;

    // Asking for the state already in force does nothing at all: no reset, no broadcast, no change
    // mark.
    if (processor == nullptr || processor->isSuspended() == bypassed)
        return;

    // A hosted plug-in keeps its tails while bypassed and starts clean when it comes back.
    if (dynamic_cast<InternalPlugin*> (processor) != nullptr || ! bypassed)
        processor->reset();

    // A MIDI In block that is playing sends what its reset queued (notes off) in one more
    // block and then suspends itself, announcing it from the message thread.
    if (auto* receiver = dynamic_cast<MIDIMessageReceiver*> (processor); receiver != nullptr && bypassed && playerRegistered)
    {
        // The flag is not set yet when this returns, so isSuspended() goes on saying false until
        // that block has run. Without a registered player no further block would come, which is
        // why such a block is suspended directly below.
        receiver->suspendAfterNextBlock();
        changed();
        return;
    }

    setSuspended (*processor, bypassed);
    broadcast (MSG_PLUGIN_BYPASS_CHANGED);
    changed();
}

//==============================================================================
bool RackSpace::isNodeScriptEnabled (juce::uint32 nodeId) const
{
    auto* node = graph->getNodeForId (nodeId);
    // A property that was never set reads as a void var, which converts to false, so a script or
    // OSC switch is off until it is set.
    return node != nullptr && (bool) node->properties["nodeVXScriptEnabled"];
}

bool RackSpace::isNodeOSCEnabled (juce::uint32 nodeId) const
{
    auto* node = graph->getNodeForId (nodeId);
    return node != nullptr && (bool) node->properties["nodeOSCEnabled"];
}

bool RackSpace::isPlaceholderNode (juce::uint32 nodeId) const
{
    auto* node = graph->getNodeForId (nodeId);
    return node != nullptr && dynamic_cast<ChameleonAudioProcessor*> (node->getProcessor()) != nullptr;
}

int RackSpace::getNodeCategory (juce::uint32 nodeId) const
{
    // The audio input and output are told by their fixed ids, ahead of any look at their
    // descriptions, which could give them another number.
    if (nodeId == audioInputNodeId)
        return 5;

    if (nodeId == audioOutputNodeId)
        return 6;

    const auto* instance = instanceOf (graph->getNodeForId (nodeId));

    if (instance == nullptr)
        return categoryOf ("Unknown");

    const auto description = ProcessorElement::describe (*instance);
    // The instrument flag goes before the category text: an instrument whose category reads "Fx"
    // is 2, not 1.
    return description.isInstrument ? 2 : categoryOf (description.category);
}

juce::AttributedString RackSpace::getNodeTooltip (juce::uint32 nodeId) const
{
    juce::AttributedString tooltip;
    tooltip.setJustification (juce::Justification::left);
    tooltip.setLineSpacing (0.0f);

    const auto* instance = instanceOf (graph->getNodeForId (nodeId));

    if (instance == nullptr)
    {
        tooltip.setWordWrap (juce::AttributedString::byWord);
        tooltip.append ("Unknown");
        return tooltip;
    }

    const auto description = ProcessorElement::describe (*instance);
    tooltip.setWordWrap (juce::AttributedString::none);
    tooltip.append ("Name:\t" + getProcessorName (*instance) + "\n"
                    + "Type:\t" + description.category + "\n"
                    + "Format:\t" + description.pluginFormatName);
    return tooltip;
}

juce::Array<AudioProcessorGraph::Connection> RackSpace::getConnectionsOfNode (juce::uint32 nodeId) const
{
    // The result holds copies, so it stays valid while the graph's own connections are removed, as
    // applyBusesLayout does. A connection from the node to itself is listed once.
    juce::Array<AudioProcessorGraph::Connection> result;

    for (int i = 0; i < graph->getNumConnections(); ++i)
        if (auto* c = graph->getConnection (i); c->sourceNodeId == nodeId || c->destNodeId == nodeId)
            result.add (*c);

    return result;
}

std::unique_ptr<juce::XmlElement> RackSpace::createNodeXml (const Node& node, bool uncompressedState)
{
    return ProcessorElement::createNodeXml (node, uncompressedState);
}

bool RackSpace::createNodeFromXml (const juce::XmlElement& element, bool deferPluginLoading, bool assignNewId)
{
    // The result is not about success: it says whether the known plug-in list marks this type for
    // delayed loading. A type missing from the list gives false, and the node is created in either
    // case.
    const auto description = ProcessorElement::readDescription (element);
    bool delayedLoading = false;

    if (const auto known = globals.getPluginServices().findKnownType (description.fileOrIdentifier))
        delayedLoading = known->useDelayedLoading;

    RackSpaceElement::createNodeFromXml (*this, element, deferPluginLoading, assignNewId);
    return delayedLoading;
}

//==============================================================================
void RackSpace::setMidiNodeDevice (juce::uint32 nodeId, const juce::String& device)
{
    auto* node = graph->getNodeForId (nodeId);

    if (node == nullptr)
        return;

    if (auto* receiver = dynamic_cast<MIDIMessageReceiver*> (node->getProcessor()))
    {
        // The old device name is read before it is replaced, to tell an automatic block name from
        // a chosen one. With old device "Keys", a block shown as "MIDI In (Keys)" is renamed along
        // with the device, while one shown as "Lead" keeps its name.
        const auto old = receiver->getDeviceName();
        receiver->setDeviceName (device);

        if (getNodeDisplayName (nodeId) == "MIDI In (" + old + ")")
            setNodeName (nodeId, receiver->getName());
    }
    else if (auto* sender = dynamic_cast<MIDIMessageSender*> (node->getProcessor()))
    {
        // The same rule for outputs, with the "MIDI Out" form of the automatic name.
        const auto old = sender->getDeviceName();
        sender->setDeviceName (device);

        if (getNodeDisplayName (nodeId) == "MIDI Out (" + old + ")")
            setNodeName (nodeId, sender->getName());
    }

    changed();
}

void RackSpace::replaceMidiDeviceInNodes (const juce::String& oldDevice, const juce::String& newDevice)
{
    // Goes through input blocks only. The old name is matched without regard to case but the new
    // one exactly, so a block holding "keys" that is given "Keys" takes the full path and marks a
    // change.
    for (int i = 0; i < graph->getNumNodes(); ++i)
        if (auto* receiver = dynamic_cast<MIDIMessageReceiver*> (graph->getNode (i)->getProcessor()))
            if (receiver->getDeviceName().equalsIgnoreCase (oldDevice))
            {
                // A device back under the name the block already has: the block takes it
                // again, and nothing in the show has changed.
                if (receiver->getDeviceName() == newDevice)
                    receiver->setDeviceName (newDevice);
                else
                    setMidiNodeDevice (graph->getNode (i)->nodeId, newDevice);
            }
}

void RackSpace::setMidiInDeviceForNodesNamed (const juce::String& namePrefix, const juce::String& device)
{
    for (int i = 0; i < graph->getNumNodes(); ++i)
    {
        // The choice goes by display name, which a user may have changed, so the type is checked
        // as well; an output block with a matching name is passed over. An empty prefix matches
        // every MIDI In block.
        const auto id = graph->getNode (i)->nodeId;

        if (getNodeDisplayName (id).startsWithIgnoreCase (namePrefix)
            && dynamic_cast<MIDIMessageReceiver*> (graph->getNode (i)->getProcessor()) != nullptr)
            setMidiNodeDevice (id, device);
    }
}

void RackSpace::resetMidiNodes()
{
    // A receiver's reset queues notes off for the next block, and a suspended graph renders none,
    // so receivers are then left alone. Senders are reset in both cases.
    const auto suspended = graph->isSuspended();

    for (int i = 0; i < graph->getNumNodes(); ++i)
    {
        auto* processor = graph->getNode (i)->getProcessor();

        if (auto* receiver = dynamic_cast<MIDIMessageReceiver*> (processor); receiver != nullptr && ! suspended)
            receiver->reset();
        else if (auto* sender = dynamic_cast<MIDIMessageSender*> (processor))
            sender->reset();
    }
}

void RackSpace::setMidiOutNodesAvailable (const juce::String& deviceName, bool available)
{
    // The name must match exactly, case included, unlike in replaceMidiDeviceInNodes. Only the
    // senders' connected state is set; the rackspace is not marked as changed.
    for (int i = 0; i < graph->getNumNodes(); ++i)
        if (auto* sender = dynamic_cast<MIDIMessageSender*> (graph->getNode (i)->getProcessor()))
            if (sender->getDeviceName() == deviceName)
                sender->setDeviceConnected (available);
}

void RackSpace::setSyncClock (bool on)
{
    // The rackspace keeps its wish even when it has no show or the play head does not grant it.
    syncClock = on;

    if (auto* m = getShow())
    {
        // The clock is followed only while Ableton Link is off; the play head knows.
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        // The play head's state may be touched off the audio thread only under this lock. It is
        // recursive, so taking it again further down does not deadlock.
        m->setClockFollowing (on);
    }
}

} // namespace vux
