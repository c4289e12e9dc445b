#include "document/RackSpaceElement.h"

#include "app/Globals.h"
#include "document/ProcessorElement.h"
#include "document/RackSpaceManager.h"
#include "engine/InternalPluginFormat.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "internal/audio/IOAudioProcessor.h"

namespace vux
{

namespace
{
juce::String encodePlainState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state.toBase64Encoding();
}

void writeIOElement (juce::XmlElement& parent, const char* tag, RackSpace& rackSpace, juce::uint32 nodeId)
{
    auto* node = rackSpace.getGraph().getNodeForId (nodeId);

    if (node == nullptr || node->getProcessor() == nullptr)
        return;

    auto* element = parent.createNewChildElement (tag);
    element->setAttribute ("handle", rackSpace.getNodeHandleName (nodeId));
    element->setAttribute ("vxscript", (bool) node->properties["nodeVXScriptEnabled"] ? 1 : 0);
    element->setAttribute ("osc", (bool) node->properties["nodeOSCEnabled"] ? 1 : 0);
    element->addTextElement (encodePlainState (*node->getProcessor()));
}

void readIOElement (const juce::XmlElement& parent, const char* tag, RackSpace& rackSpace, juce::uint32 nodeId)
{
    const auto* element = parent.getChildByName (tag);
    auto* node = rackSpace.getGraph().getNodeForId (nodeId);

    if (element == nullptr || node == nullptr || node->getProcessor() == nullptr)
        return;

    if (const auto state = ProcessorElement::decodeBase64 (element->getAllSubText().trim()))
        node->getProcessor()->setStateInformation (state->getData(), (int) state->getSize());

    const auto handle = element->getStringAttribute ("handle");

    if (handle.isEmpty() || rackSpace.setNodeHandleName (nodeId, handle).failed())
        return;

    if (element->getBoolAttribute ("osc"))
        rackSpace.setNodeOSCEnabled (nodeId, true);

    if (element->getBoolAttribute ("vxscript"))
        rackSpace.setNodeScriptEnabled (nodeId, true);
}

} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> RackSpaceElement::create (RackSpace& rackSpace, bool uncompressedState)
{
    auto element = std::make_unique<juce::XmlElement> ("RACKSPACE");
    element->setAttribute ("name", rackSpace.getName());
    element->setAttribute ("uid", rackSpace.uid);
    element->setAttribute ("bpm", (double) rackSpace.bpm);
    element->setAttribute ("timeNum", rackSpace.timeNum);
    element->setAttribute ("timeDen", rackSpace.timeDen);
    element->setAttribute ("resetTimeInfo", rackSpace.resetTimeInfo ? 1 : 0);
    element->setAttribute ("syncClock", rackSpace.syncClock ? 1 : 0);
    element->setAttribute ("maxDeactivationTime", (double) rackSpace.maxDeactivationTime);
    element->setAttribute ("scriptWindowPos", rackSpace.scriptWindowPos);
    element->setAttribute ("usePatchPersist", rackSpace.usePatchPersist ? 1 : 0);

    writeIOElement (*element, "PROCESSORSTATE_IN", rackSpace, rackSpace.getAudioInputNodeId());
    writeIOElement (*element, "PROCESSORSTATE_OUT", rackSpace, rackSpace.getAudioOutputNodeId());

    auto& graph = rackSpace.getGraph();

    for (int i = 2; i < graph.getNumNodes(); ++i)
        element->addChildElement (createNodeXml (*graph.getNode (i), uncompressedState).release());

    for (int i = 0; i < graph.getNumConnections(); ++i)
    {
        const auto* c = graph.getConnection (i);
        auto* connection = element->createNewChildElement ("CONNECTION");
        connection->setAttribute ("srcID", (int) c->sourceNodeId);
        connection->setAttribute ("srcChannel", c->sourceChannelIndex);
        connection->setAttribute ("dstID", (int) c->destNodeId);
        connection->setAttribute ("dstChannel", c->destChannelIndex);
    }

    element->createNewChildElement ("RACKVIEW");

    for (auto* variation : rackSpace.getVariations())
        element->createNewChildElement ("PRESET")->setAttribute ("name", variation->name);

    element->setAttribute ("activePreset", rackSpace.getCurrentVariation());
    element->createNewChildElement ("SCRIPT_CONTENT")->addTextElement (rackSpace.scriptText);
    return element;
}

std::unique_ptr<juce::XmlElement> RackSpaceElement::createNodeXml (const AudioProcessorGraph::Node& node, bool uncompressedState)
{
    return ProcessorElement::createNodeXml (node, uncompressedState);
}

std::unique_ptr<juce::AudioPluginInstance> RackSpaceElement::createPlugin (PluginDescription& description,
                                                                          double sampleRate, int blockSize)
{
    if (description.pluginFormatName.equalsIgnoreCase ("Internal"))
    {
        InternalPluginFormat format;
        juce::String error;
        return format.createBlock (description, sampleRate, blockSize, error);
    }

    auto* manager = RackSpaceManager::getInstance();
    return manager != nullptr ? manager->createPluginInstance (description) : nullptr;
}

bool RackSpaceElement::createNodeFromXml (RackSpace& rackSpace, const juce::XmlElement& element, bool assignNewId)
{
    return createNodeFromXml (rackSpace, element, false, assignNewId) != nullptr;
}

AudioProcessorGraph::Node* RackSpaceElement::createNodeFromXml (RackSpace& rackSpace, const juce::XmlElement& element,
                                                                bool deferPluginLoading, bool assignNewId)
{
    auto& graph = rackSpace.getGraph();
    const auto sampleRate = graph.getSampleRate() > 0.0 ? graph.getSampleRate() : 44100.0;
    const auto blockSize = graph.getBlockSize() > 0 ? graph.getBlockSize() : 512;

    PluginDescription description;
    auto instance = ProcessorElement::createInstance (element, deferPluginLoading,
                                                      [=] (PluginDescription& d) { return createPlugin (d, sampleRate, blockSize); },
                                                      description, sampleRate, blockSize);

    auto* node = rackSpace.addNode (std::move (instance), assignNewId ? 0 : (juce::uint32) element.getIntAttribute ("id"));

    if (node == nullptr)
        return nullptr;

    ProcessorElement::restoreNode (*node, element);
    restoreHandle (rackSpace, *node, assignNewId);
    return node;
}

void RackSpaceElement::restoreHandle (RackSpace& rackSpace, AudioProcessorGraph::Node& node, bool assignNewId)
{
    auto handle = node.properties["nodeHandleName"].toString();

    // A copy has no handle, no OSC and no script access of its own.
    if (assignNewId && handle.isNotEmpty())
    {
        node.properties.set ("nodeHandleName", juce::String());
        node.properties.set ("nodeOSCEnabled", false);
        node.properties.set ("nodeVXScriptEnabled", false);
        return;
    }

    // Shows of older versions name the handle in other properties.
    if (handle.isEmpty())
    {
        handle = node.properties["nodeOSCHandle"].toString();

        if (handle.isNotEmpty())
            node.properties.set ("nodeOSCEnabled", true);
        else
            handle = node.properties["nodeObjectScriptingName"].toString();

        if (handle.isNotEmpty())
            node.properties.set ("nodeHandleName", handle);
    }

    if (handle.isEmpty())
        return;

    if ((bool) node.properties["nodeOSCEnabled"])
        rackSpace.setNodeOSCEnabled (node.nodeId, true);

    if ((bool) node.properties["nodeVXScriptEnabled"])
        rackSpace.setNodeScriptEnabled (node.nodeId, true);
}

//==============================================================================
void RackSpaceElement::restore (RackSpace& rackSpace, const juce::XmlElement& element,
                                int& requiredInputs, int& requiredOutputs,
                                bool keepOwnUid, bool deferPluginLoading, bool)
{
    rackSpace.deactivate (true, false);
    rackSpace.removeAllNodes();

    rackSpace.name = element.getStringAttribute ("name").trim();

    if (const auto uid = element.getStringAttribute ("uid"); ! keepOwnUid && uid.isNotEmpty())
        rackSpace.uid = uid;

    rackSpace.bpm = (float) element.getDoubleAttribute ("bpm", 120.0);
    rackSpace.timeNum = element.getIntAttribute ("timeNum", 4);
    rackSpace.timeDen = element.getIntAttribute ("timeDen", 4);
    rackSpace.scriptWindowPos = element.getStringAttribute ("scriptWindowPos");
    rackSpace.resetTimeInfo = element.getStringAttribute ("resetTimeInfo").isEmpty() || element.getBoolAttribute ("resetTimeInfo");
    rackSpace.syncClock = element.getBoolAttribute ("syncClock");
    rackSpace.maxDeactivationTime = (float) element.getDoubleAttribute ("maxDeactivationTime", 2.5);
    rackSpace.usePatchPersist = element.getBoolAttribute ("usePatchPersist");

    readIOElement (element, "PROCESSORSTATE_IN", rackSpace, rackSpace.getAudioInputNodeId());
    readIOElement (element, "PROCESSORSTATE_OUT", rackSpace, rackSpace.getAudioOutputNodeId());

    for (auto* processor : element.getChildWithTagNameIterator ("PROCESSOR"))
    {
        createNodeFromXml (rackSpace, *processor, deferPluginLoading, false);
        rackSpace.changed();
    }

    auto& graph = rackSpace.getGraph();

    for (auto* connection : element.getChildWithTagNameIterator ("CONNECTION"))
    {
        const auto source = (juce::uint32) connection->getIntAttribute ("srcID");
        const auto sourceChannel = connection->getIntAttribute ("srcChannel");
        const auto dest = (juce::uint32) connection->getIntAttribute ("dstID");
        const auto destChannel = connection->getIntAttribute ("dstChannel");

        graph.addConnection (source, sourceChannel, dest, destChannel);
        rackSpace.changed();

        if (source == rackSpace.getAudioInputNodeId() && requiredInputs <= sourceChannel)
            requiredInputs = sourceChannel + 1;
        else if (dest == rackSpace.getAudioOutputNodeId() && requiredOutputs <= destChannel)
            requiredOutputs = destChannel + 1;
    }

    graph.removeIllegalConnections();

    if (element.hasAttribute ("activePreset"))
    {
        auto& variations = rackSpace.getVariations();
        variations.clear();

        for (auto* preset : element.getChildWithTagNameIterator ("PRESET"))
            variations.add (new Preset (preset->getStringAttribute ("name")));

        if (variations.isEmpty())
            variations.add (new Preset ("Default"));

        rackSpace.setCurrentVariation (juce::jlimit (0, variations.size() - 1, element.getIntAttribute ("activePreset")));
    }

    rackSpace.updateMidiInNodeNames();

    const auto* script = element.getChildByName ("SCRIPT_CONTENT");

    if (script != nullptr)
    {
        juce::String text;

        for (auto* part : element.getChildWithTagNameIterator ("SCRIPT_CONTENT"))
            text += part->getAllSubText();

        rackSpace.scriptText = text;
    }
}

} // namespace vux
