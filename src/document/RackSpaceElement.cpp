/*
 * Turns a live rackspace into a RACKSPACE element and rebuilds a live one from such an element.
 * Writing goes through create, which gathers attributes, the input and output blocks, nodes,
 * connections, panel, variations and script in one pass. Reading goes through restore, which
 * empties the rackspace first and then refills it in a fixed order: attributes, blocks,
 * connections, panel, variations, script. The order matters because connections refer to nodes by
 * id and the script names blocks and widgets. A single node can also be written or added by
 * itself, in which case a copy gives up the stored id and handle.
 */
#include "document/RackSpaceElement.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "document/ProcessorElement.h"
#include "document/RackSpaceManager.h"
#include "internal/audio/InternalPlugin.h"
#include "plugins/PluginServices.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "document/RackSpacePanel.h"
#include "internal/InternalPluginFormat.h"
#include "internal/audio/IOAudioProcessor.h"
#include "app/NumberText.h"

namespace vux
{

namespace
{
// The text is JUCE's own base64 form, which begins with the byte count, so it has to be read back
// with MemoryBlock's matching decoder, as decodeState does.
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

// A block that is absent, or has no processor, gets no element at all; readIOElement takes the
// missing element as a sign to leave its block alone. A property that was never set converts to
// false and is written as 0.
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

// Applies the stored state to a block that already exists; it never creates one. The element, the
// node and its processor must all be there, otherwise nothing changes.
void readIOElement (const juce::XmlElement& parent, const char* tag, RackSpace& rackSpace, juce::uint32 nodeId)
{
    const auto* element = parent.getChildByName (tag);
    auto* node = rackSpace.getGraph().getNodeForId (nodeId);

    if (element == nullptr || node == nullptr || node->getProcessor() == nullptr)
        return;

    const auto state = decodeState (*element, false);
    node->getProcessor()->setStateInformation (state.getData(), (int) state.getSize());

    const auto handle = element->getStringAttribute ("handle");

    // The state is already applied here, so a missing or refused handle costs only the handle and
    // the two switches below. OSC and script access are turned on only for a block whose handle
    // the rackspace accepted.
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

    // Counting starts at 2 because the first two nodes are taken to be the input and output
    // blocks, which were written above under their own tags. Writing them here as well would make
    // restore add them a second time.
    for (int i = 2; i < graph.getNumNodes(); ++i)
        element->addChildElement (createNodeXml (*graph.getNode (i), uncompressedState).release());

    for (int i = 0; i < graph.getNumConnections(); ++i)
    {
        // Both ends are stored as node ids, so the links can be rebuilt only if the nodes come
        // back under the same ids.
        const auto* c = graph.getConnection (i);
        auto* connection = element->createNewChildElement ("CONNECTION");
        connection->setAttribute ("srcID", (int) c->sourceNodeId);
        connection->setAttribute ("srcChannel", c->sourceChannelIndex);
        connection->setAttribute ("dstID", (int) c->destNodeId);
        connection->setAttribute ("dstChannel", c->destChannelIndex);
    }

    element->addChildElement (rackSpace.getPanel().createXml().release());

    auto& variations = rackSpace.getVariations();

    // Widget changes made since the variation was selected would otherwise be missing from its
    // element. The range check covers a current variation of -1, which readVariations sets for a
    // moment. In setlist mode the variations are written with the values they already hold.
    if (! rackSpace.getGlobals().isSetlistMode() && juce::isPositiveAndBelow (rackSpace.getCurrentVariation(), variations.size()))
        variations[rackSpace.getCurrentVariation()]->captureWidgetValues();

    for (auto* variation : variations)
        element->addChildElement (variation->createXml().release());

    // Its presence also tells restore that the element carries variations; without this attribute
    // they are not read.
    element->setAttribute ("activePreset", rackSpace.getCurrentVariation());
    element->createNewChildElement ("SCRIPT_CONTENT")->addTextElement (rackSpace.scriptText);
    return element;
}

std::unique_ptr<juce::XmlElement> RackSpaceElement::createNodeXml (const AudioProcessorGraph::Node& node, bool uncompressedState)
{
    return ProcessorElement::createNodeXml (node, uncompressedState);
}

std::unique_ptr<juce::AudioPluginInstance> RackSpaceElement::createPlugin (const RackSpace& rackSpace, PluginDescription& description,
                                                                          double sampleRate, int blockSize)
{
    // The format name is compared without regard to case. A built-in block needs only the
    // rackspace's globals, so it can be made even when the rackspace belongs to no show.
    if (description.pluginFormatName.equalsIgnoreCase ("Internal"))
    {
        const InternalPluginFormat format { rackSpace.getGlobals() };
        juce::String error;
        return format.createBlock (description, sampleRate, blockSize, error);
    }

    auto* manager = rackSpace.getShow();
    // Hosted plug-ins come only from the show, so a rackspace outside one gets null here.
    return manager != nullptr ? manager->createPluginInstance (description) : nullptr;
}

bool RackSpaceElement::createNodeFromXml (RackSpace& rackSpace, const juce::XmlElement& element, bool assignNewId)
{
    // Loading is not put off on this path, and the result says only whether the rackspace took the
    // node.
    return createNodeFromXml (rackSpace, element, false, assignNewId) != nullptr;
}

AudioProcessorGraph::Node* RackSpaceElement::createNodeFromXml (RackSpace& rackSpace, const juce::XmlElement& element,
                                                                bool deferPluginLoading, bool assignNewId)
{
    auto& graph = rackSpace.getGraph();
    // A graph that has not been prepared yet may report zero for either value; 44100 Hz and 512
    // samples then stand in, so that the plug-in is never created with a rate or block size of
    // zero.
    const auto sampleRate = graph.getSampleRate() > 0.0 ? graph.getSampleRate() : 44100.0;
    const auto blockSize = graph.getBlockSize() > 0 ? graph.getBlockSize() : 512;

    PluginDescription description;
    // createPlugin is handed over as a callback rather than called here, which leaves it to
    // ProcessorElement whether a real plug-in is asked for. The callback refers to the rackspace,
    // which therefore has to outlive this call.
    auto instance = ProcessorElement::createInstance (element, deferPluginLoading,
                                                      [&rackSpace, sampleRate, blockSize] (PluginDescription& d)
                                                      {
                                                          return createPlugin (rackSpace, d, sampleRate, blockSize);
                                                      },
                                                      description, sampleRate, blockSize);

    // A copy passes 0 instead of the stored id, which the original may still be using. A restored
    // node must keep its id, because the CONNECTION elements name it by that number.
    auto* node = rackSpace.addNode (std::move (instance), assignNewId ? 0 : (juce::uint32) NumberText::intAttribute (element, "id"));

    if (node == nullptr)
        return nullptr;

    // restoreHandle works entirely on the node's properties, so they have to be filled in from the
    // element first.
    ProcessorElement::restoreNode (*node, element);
    restoreHandle (rackSpace, *node, assignNewId);
    return node;
}

// Settles which handle the node has, then passes its stored OSC and script switches on to the
// rackspace. The properties are both the input and the place where the outcome is kept, so a
// handle found under an older property name is saved under nodeHandleName from then on.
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
        // nodeOSCHandle is tried first and also switches OSC on. For example, a node with
        // nodeOSCHandle "Amp" ends up with the handle "Amp" and OSC enabled, while a name found
        // only in nodeObjectScriptingName leaves both switches as they were stored.
        handle = node.properties["nodeOSCHandle"].toString();

        if (handle.isNotEmpty())
            node.properties.set ("nodeOSCEnabled", true);
        else
            handle = node.properties["nodeObjectScriptingName"].toString();

        if (handle.isNotEmpty())
            node.properties.set ("nodeHandleName", handle);
    }

    // Without a handle neither switch is passed on, whatever the properties say.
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
                                bool keepOwnUid, bool deferPluginLoading, bool ignoreProgramChanges)
{
    // May be null: a rackspace can be restored outside a show, and each use below has its own
    // fallback.
    auto* manager = rackSpace.getShow();

    // The old script goes before the blocks and widgets it names; the new one is compiled
    // once the rackspace is whole.
    rackSpace.compileAllowed = false;
    rackSpace.UnloadScript();

    // Widgets and nodes of the former content are cleared before anything is read, so stored node
    // ids cannot meet old nodes that still hold them.
    rackSpace.getPanel().removeAll();
    rackSpace.deactivate (true, false);
    rackSpace.removeAllNodes();

    // The rackspace's own current name must not make the element's name look taken.
    rackSpace.name = rackSpace.uid;
    const auto proposedName = element.getStringAttribute ("name");
    rackSpace.name = (manager != nullptr ? manager->makeUniqueRackSpaceName (proposedName)
                                         : (proposedName.isEmpty() ? juce::String ("Rackspace") : proposedName)).trim();

    // The stored uid is adopted only if no rackspace of the show has it, which keeps uids unique
    // when the same element is loaded twice. If the lookup finds this very rackspace, its uid is
    // already the right one.
    if (const auto uid = element.getStringAttribute ("uid");
        ! keepOwnUid && uid.isNotEmpty() && (manager == nullptr || manager->getRackSpaceByUid (uid) == nullptr))
        rackSpace.uid = uid;

    readAttributes (rackSpace, element);

    readIOElement (element, "PROCESSORSTATE_IN", rackSpace, rackSpace.getAudioInputNodeId());
    readIOElement (element, "PROCESSORSTATE_OUT", rackSpace, rackSpace.getAudioOutputNodeId());

    // Reset before the loop, so that it reflects only the blocks of this element.
    rackSpace.restoredDelayedLoadingPlugin = false;

    for (auto* processor : element.getChildWithTagNameIterator ("PROCESSOR"))
    {
        if (rackSpace.createNodeFromXml (*processor, deferPluginLoading, false))
            rackSpace.restoredDelayedLoadingPlugin = true;

        rackSpace.changed();
    }

    // Runs after the loop above, since a connection can be made only between nodes that exist.
    readConnections (rackSpace, element, requiredInputs, requiredOutputs);

    // Variations carry widget values, so the panel's widgets are rebuilt before readVariations
    // selects one.
    if (auto* rackView = element.getChildByName ("RACKVIEW"))
        rackSpace.getPanel().restoreFromXml (*rackView);

    // Program changes are taken over only when the rackspace also accepts the element's identity
    // and the caller did not ask to ignore them.
    if (element.hasAttribute ("activePreset"))
        readVariations (rackSpace, element, ! keepOwnUid && ! ignoreProgramChanges);

    rackSpace.setLoadingState (deferPluginLoading ? RackSpace::placeholdersWaiting : RackSpace::loaded);
    rackSpace.updateMidiInNodeNames();

    // An element without any SCRIPT_CONTENT leaves the present script text in place, while an
    // empty one clears it. Several are joined in file order into one script.
    if (element.getChildByName ("SCRIPT_CONTENT") != nullptr)
    {
        juce::String text;

        for (auto* part : element.getChildWithTagNameIterator ("SCRIPT_CONTENT"))
            text += part->getAllSubText();

        rackSpace.scriptText = text;
    }

    // Must be set before compileScript, as it has been false since the start of restore.
    rackSpace.compileAllowed = true;
    compileScript (rackSpace);
    fitNodePositionsOfNewerMajorVersion (rackSpace);
}

// Needs both a show, for the version, and a main window, for the view size; without either the
// stored positions stay. A file of exactly version 4.0 is left alone too.
void RackSpaceElement::fitNodePositionsOfNewerMajorVersion (RackSpace& rackSpace)
{
    const auto* manager = rackSpace.getShow();
    const auto* window = rackSpace.getGlobals().getMainWindow();

    if (manager == nullptr || window == nullptr || ! (manager->getLoadedVersion() > 4.0f))
        return;

    // Such a file places its blocks on a zoomable view: they are spread anew over the
    // diagram, each counted as a box of 320 by 60 around its position. A view that has no
    // size yet counts as 1024 square, so that the blocks do not fall onto one point.
    const auto area = window->getDiagramViewArea();
    const auto width = area.getWidth() > 0 ? area.getWidth() : 1024;
    const auto height = area.getHeight() > 0 ? area.getHeight() : 1024;

    auto& graph = rackSpace.getGraph();
    const auto position = [] (const AudioProcessorGraph::Node& node, const char* axis)
    {
        // A node without a stored position counts as lying at 0.
        const auto& value = node.properties[axis];
        return value.isVoid() ? 0.0 : (double) value;
    };

    // The edges start inside out, with minimum above maximum, so that the first node replaces
    // them. All nodes are measured, including the input and output blocks.
    int minLeft = width + 1, maxRight = 0, minTop = height + 1, maxBottom = 0;

    for (int i = 0; i < graph.getNumNodes(); ++i)
    {
        const auto& node = *graph.getNode (i);
        const auto left = (int) (position (node, "x") * width - 160.0);
        const auto top = (int) (position (node, "y") * height - 30.0);
        minLeft = juce::jmin (minLeft, left);
        maxRight = juce::jmax (maxRight, left + 320);
        minTop = juce::jmin (minTop, top);
        maxBottom = juce::jmax (maxBottom, top + 60);
    }

    // With only the input and output blocks there is nothing to spread. The other two tests keep
    // the divisors below above zero.
    if (graph.getNumNodes() > 2 && maxRight > minLeft && maxBottom > minTop)
    {
        for (int i = 2; i < graph.getNumNodes(); ++i)
        {
            auto& node = *graph.getNode (i);
            const auto x = position (node, "x"), y = position (node, "y");
            // The stored position is the middle of the box, measured here from the left edge of
            // the whole group. With a width of 1024 and outermost blocks at 0.25 and 0.75, the
            // group runs from 96 to 928, so they move to 160 / 832 = 0.19 and 672 / 832 = 0.81. If
            // all blocks share one point, the result is 160 / 320 = 0.5.
            node.properties.set ("x", (x * width - minLeft) / (double) (maxRight - minLeft));
            node.properties.set ("y", (y * height - minTop) / (double) (maxBottom - minTop));
        }
    }

    // Done last and in every case: these two blocks had a part in the measurement above, but their
    // own positions are dropped.
    for (const auto id : { rackSpace.getAudioInputNodeId(), rackSpace.getAudioOutputNodeId() })
    {
        if (auto* node = graph.getNodeForId (id))
        {
            node->properties.set ("x", 0);
            node->properties.set ("y", 0);
        }
    }
}

// A script that fails to compile does not stop the restore; the user is told and the rackspace
// stays loaded. The show's setting can silence the warning.
void RackSpaceElement::compileScript (RackSpace& rackSpace)
{
    const auto result = rackSpace.CompileAndRun();
    auto* manager = rackSpace.getShow();

    if (result.status != ScriptCompileResult::failed
        || (manager != nullptr && manager->boolSetting ("VXScript_IgnoreScriptErrorsWhenLoading", false)))
        return;

    const auto title = "Script error in rackspace: " + rackSpace.name;
    const auto text = "The script associated with this rackspace has errors and cannot be compiled.\n\n"
                      "After the vuxfile has finished loading, please review the script for this rackspace.\n\n"
                      + result.message;

    // Loading goes on while the box is up.

    if (manager != nullptr && manager->prompts.showWarning != nullptr)
        manager->prompts.showWarning (title, text);
    else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
}

// Reads into locals first, so the rackspace never holds an unchecked tempo or time signature.
void RackSpaceElement::readAttributes (RackSpace& rackSpace, const juce::XmlElement& element)
{
    auto bpm = (float) NumberText::doubleAttribute (element, "bpm", 120.0);
    auto timeNum = NumberText::intAttribute (element, "timeNum", 4);
    auto timeDen = NumberText::intAttribute (element, "timeDen", 4);

    // Values a damaged file could carry that would stop the transport or divide by zero.
    if (! (bpm >= 20.0f && bpm <= 999.0f))
        bpm = 120.0f;

    // The denominator must be a power of two: 8 & 7 is 0 and passes, 6 & 5 is 4 and does not. One
    // bad half resets both, so 7/6 becomes 4/4 rather than 7/4.
    if (timeNum < 1 || timeNum > 64 || timeDen < 1 || timeDen > 64 || (timeDen & (timeDen - 1)) != 0)
        timeNum = timeDen = 4;

    rackSpace.bpm = bpm;
    rackSpace.timeNum = timeNum;
    rackSpace.timeDen = timeDen;
    rackSpace.scriptWindowPos = element.getStringAttribute ("scriptWindowPos");
    // A missing attribute counts as true here, whereas syncClock and usePatchPersist are false
    // when missing.
    rackSpace.resetTimeInfo = element.getStringAttribute ("resetTimeInfo").isEmpty() || element.getBoolAttribute ("resetTimeInfo");
    rackSpace.syncClock = element.getBoolAttribute ("syncClock");
    // Out-of-range values are pulled to the nearest limit, so 90 becomes 60; the default of 2.5
    // applies to a missing attribute.
    rackSpace.maxDeactivationTime = juce::jlimit (0.0f, 60.0f, (float) NumberText::doubleAttribute (element, "maxDeactivationTime", 2.5));
    rackSpace.usePatchPersist = element.getBoolAttribute ("usePatchPersist");
}

// The two counts are both input and output: they are only ever raised, so what the caller passes
// in acts as a minimum.
void RackSpaceElement::readConnections (RackSpace& rackSpace, const juce::XmlElement& element,
                                        int& requiredInputs, int& requiredOutputs)
{
    auto& graph = rackSpace.getGraph();

    for (auto* connection : element.getChildWithTagNameIterator ("CONNECTION"))
    {
        // A negative id becomes 0 before the cast; cast directly, -1 would turn into 4294967295.
        const auto source = (juce::uint32) juce::jmax (0, NumberText::intAttribute (*connection, "srcID"));
        const auto sourceChannel = NumberText::intAttribute (*connection, "srcChannel");
        const auto dest = (juce::uint32) juce::jmax (0, NumberText::intAttribute (*connection, "dstID"));
        const auto destChannel = NumberText::intAttribute (*connection, "dstChannel");

        if (sourceChannel < 0 || destChannel < 0)
            continue;

        graph.addConnection (source, sourceChannel, dest, destChannel);
        rackSpace.changed();

        // Channels count from 0, so a connection leaving input channel 3 raises requiredInputs to
        // 4.
        if (source == rackSpace.getAudioInputNodeId() && requiredInputs <= sourceChannel)
            requiredInputs = sourceChannel + 1;
        else if (dest == rackSpace.getAudioOutputNodeId() && requiredOutputs <= destChannel)
            requiredOutputs = destChannel + 1;
    }

    // A final sweep over the whole graph, once all the stored connections have been tried.
    graph.removeIllegalConnections();
}

// Replaces all variations with those of the element, then makes one of them current. Program
// changes are entered in the show, by rackspace and variation index, so without a show they are
// skipped.
void RackSpaceElement::readVariations (RackSpace& rackSpace, const juce::XmlElement& element, bool assignProgramChanges)
{
    auto* manager = rackSpace.getShow();
    auto& variations = rackSpace.getVariations();
    variations.clear();

    const auto rackSpaceIndex = manager != nullptr ? manager->indexOfRackSpace (&rackSpace) : -1;

    for (auto* presetElement : element.getChildWithTagNameIterator ("PRESET"))
    {
        // Starts at -1, meaning no program change, for each PRESET anew, so one variation's number
        // cannot carry over to the next.
        int programChange = -1;
        variations.add (Preset::createFromXml (*presetElement, rackSpace, programChange).release());

        if (! assignProgramChanges || manager == nullptr)
            continue;

        const auto variationIndex = variations.size() - 1;

        if (programChange < 0)
            manager->assignProgramChange (rackSpaceIndex, variationIndex, -1, 0, true);
        else
            manager->assignProgramChange (rackSpaceIndex, variationIndex, programChange % 256, programChange / 256, true);
    }

    // A rackspace always keeps one variation, whatever the file holds.
    if (variations.isEmpty())
        variations.add (new Preset (&rackSpace, "Default"));

    // At least one variation exists by now, so the upper limit is never below 0. With three
    // variations a stored 9 becomes 2 and a stored -1 becomes 0.
    const auto active = juce::jlimit (0, variations.size() - 1, NumberText::intAttribute (element, "activePreset"));
    // The old index belongs to the list that was just cleared, so it is dropped before selecting;
    // the new one is recorded once the selection is done.
    rackSpace.setCurrentVariation (-1);
    rackSpace.selectVariation (active, false, true);
    rackSpace.setCurrentVariation (active);
}

} // namespace vux
