#include "document/RackSpaceElement.h"

#include "app/Globals.h"
#include "engine/InternalPluginFormat.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "internal/audio/IOAudioProcessor.h"

namespace vux
{

namespace
{
juce::String encodeState (juce::AudioProcessor& processor, bool compressed)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    if (! compressed)
        return state.toBase64Encoding();

    juce::MemoryOutputStream packed;
    {
        juce::GZIPCompressorOutputStream zipper (packed, 9, 0);
        zipper.write (state.getData(), state.getSize());
    }
    return packed.getMemoryBlock().toBase64Encoding();
}

juce::MemoryBlock decodeState (const juce::XmlElement& stateElement, bool compressed)
{
    juce::MemoryBlock decoded;
    decoded.fromBase64Encoding (stateElement.getAllSubText());

    const auto* bytes = static_cast<const juce::uint8*> (decoded.getData());

    if (! compressed || decoded.getSize() < 2 || bytes[0] != 0x78 || bytes[1] != 0xda)
        return decoded;

    juce::MemoryInputStream packed (decoded, false);
    juce::GZIPDecompressorInputStream unzipper (packed);
    juce::MemoryBlock inflated;
    juce::MemoryOutputStream out (inflated, false);
    out.writeFromInputStream (unzipper, -1);
    out.flush();
    return inflated;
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
    element->addTextElement (encodeState (*node->getProcessor(), false));
}

void readIOElement (const juce::XmlElement& parent, const char* tag, RackSpace& rackSpace, juce::uint32 nodeId)
{
    const auto* element = parent.getChildByName (tag);
    auto* node = rackSpace.getGraph().getNodeForId (nodeId);

    if (element == nullptr || node == nullptr || node->getProcessor() == nullptr)
        return;

    const auto state = decodeState (*element, false);
    node->getProcessor()->setStateInformation (state.getData(), (int) state.getSize());

    const auto handle = element->getStringAttribute ("handle");

    if (handle.isEmpty() || rackSpace.setNodeHandleName (nodeId, handle).failed())
        return;

    if (element->getBoolAttribute ("osc"))
        rackSpace.setNodeOSCEnabled (nodeId, true);

    if (element->getBoolAttribute ("vxscript"))
        rackSpace.setNodeScriptEnabled (nodeId, true);
}

void writeProperty (juce::XmlElement& element, const juce::Identifier& propertyName, const juce::var& value)
{
    const auto key = propertyName.toString();

    if (value.isBool())
        element.setAttribute ("prop_bool_" + key, (bool) value ? 1 : 0);
    else if (value.isInt() || value.isInt64())
        element.setAttribute ("prop_int_" + key, (int) value);
    else if (value.isDouble())
        element.setAttribute ("prop_dbl_" + key, (double) value);
    else if (value.isString())
        element.setAttribute ("prop_str_" + key, value.toString());
}

void readProperties (const juce::XmlElement& element, juce::NamedValueSet& properties)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto attribute = element.getAttributeName (i);
        const auto text = element.getAttributeValue (i);

        if (attribute.startsWith ("prop_int_"))
            properties.set (attribute.substring (9), text.getIntValue());
        else if (attribute.startsWith ("prop_dbl_"))
            properties.set (attribute.substring (9), text.getDoubleValue());
        else if (attribute.startsWith ("prop_str_"))
            properties.set (attribute.substring (9), text);
        else if (attribute.startsWith ("prop_bool_"))
            properties.set (attribute.substring (10), element.getBoolAttribute (attribute));
    }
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
    auto element = std::make_unique<juce::XmlElement> ("PROCESSOR");
    auto* processor = node.getProcessor();

    element->setAttribute ("id", (int) node.nodeId);
    element->setAttribute ("bypass", processor != nullptr && processor->isSuspended() ? 1 : 0);

    for (const auto& property : node.properties)
        writeProperty (*element, property.name, property.value);

    if (auto* instance = dynamic_cast<juce::AudioPluginInstance*> (processor))
    {
        juce::PluginDescription description;
        instance->fillInPluginDescription (description);
        element->addChildElement (description.createXml().release());
    }

    if (processor != nullptr)
    {
        element->setAttribute ("cmp", uncompressedState ? 0 : 1);
        element->createNewChildElement (uncompressedState ? "PROCESSORSTATE" : "PROCESSORSTATEZ")
               ->addTextElement (encodeState (*processor, ! uncompressedState));
    }

    return element;
}

bool RackSpaceElement::createNodeFromXml (RackSpace& rackSpace, const juce::XmlElement& element, bool assignNewId)
{
    juce::PluginDescription description;

    for (auto* child : element.getChildIterator())
        if (description.loadFromXml (*child))
            break;

    auto& graph = rackSpace.getGraph();
    InternalPluginFormat format;
    juce::String error;
    auto instance = format.createBlock (description, graph.getSampleRate(), graph.getBlockSize(), error);

    if (instance == nullptr)
        return false;

    auto* processor = instance.get();
    auto* node = rackSpace.addNode (std::move (instance), assignNewId ? 0 : (juce::uint32) element.getIntAttribute ("id"));

    if (node == nullptr)
        return false;

    readProperties (element, node->properties);
    const auto handle = node->properties["nodeHandleName"].toString();

    if (assignNewId && handle.isNotEmpty())
    {
        node->properties.set ("nodeHandleName", juce::String());
        node->properties.set ("nodeOSCEnabled", false);
        node->properties.set ("nodeVXScriptEnabled", false);
    }

    const auto compressed = element.getBoolAttribute ("cmp");
    const auto* stateElement = compressed ? element.getChildByName ("PROCESSORSTATEZ") : nullptr;

    if (stateElement == nullptr)
        stateElement = element.getChildByName ("PROCESSORSTATE");

    if (stateElement != nullptr)
    {
        const auto state = decodeState (*stateElement, compressed);
        processor->setStateInformation (state.getData(), (int) state.getSize());
    }

    if (! assignNewId && handle.isNotEmpty())
    {
        if ((bool) node->properties["nodeOSCEnabled"])
            rackSpace.setNodeOSCEnabled (node->nodeId, true);

        if ((bool) node->properties["nodeVXScriptEnabled"])
            rackSpace.setNodeScriptEnabled (node->nodeId, true);
    }

    if (element.getBoolAttribute ("bypass"))
        processor->suspendProcessing (true);

    return true;
}

//==============================================================================
void RackSpaceElement::restore (RackSpace& rackSpace, const juce::XmlElement& element,
                                int& requiredInputs, int& requiredOutputs,
                                bool keepOwnUid, bool, bool)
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
        createNodeFromXml (rackSpace, *processor, false);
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
