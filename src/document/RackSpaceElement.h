#pragma once

#include "engine/AudioProcessorGraph.h"
#include "plugins/PluginDescription.h"

namespace vux
{

class Globals;
class RackSpace;

/** Writes a rackspace as its `RACKSPACE` element and rebuilds it from one.

    The element carries the rackspace's attributes, the states and handles of its audio
    input and output blocks, its nodes (`PROCESSOR`), its connections, an empty front panel
    (the panel editor fills `RACKVIEW` once it exists), its variations with their program
    changes and its script text. Values read from a file that could stop the transport
    (tempo, time signature, release time) are checked and replaced by the defaults.
*/
struct RackSpaceElement
{
    static std::unique_ptr<juce::XmlElement> create (RackSpace& rackSpace, bool uncompressedState);

    static void restore (RackSpace& rackSpace, const juce::XmlElement& element,
                         int& requiredInputs, int& requiredOutputs,
                         bool keepOwnUid, bool deferPluginLoading, bool ignoreProgramChanges);

    /** One node as a `PROCESSOR` element: id, bypass, properties, description and state. */
    static std::unique_ptr<juce::XmlElement> createNodeXml (const AudioProcessorGraph::Node& node, bool uncompressedState);

    /** Adds the block a `PROCESSOR` element describes to the rackspace; false when no block
        could be made from it. */
    static bool createNodeFromXml (RackSpace& rackSpace, const juce::XmlElement& element, bool assignNewId);

    /** Adds the node a `PROCESSOR` element describes: the plug-in, or a placeholder when it
        cannot be made here or its loading is put off; properties, handle, state and bypass
        as stored. Null when the rackspace refused the node. */
    static AudioProcessorGraph::Node* createNodeFromXml (RackSpace& rackSpace, const juce::XmlElement& element,
                                                         bool deferPluginLoading, bool assignNewId);

    /** A built-in block through the built-in format, working with the rackspace's services,
        a hosted plug-in through the rackspace's show. */
    static std::unique_ptr<juce::AudioPluginInstance> createPlugin (const RackSpace& rackSpace, PluginDescription& description,
                                                                    double sampleRate, int blockSize);

private:
    static void restoreHandle (RackSpace& rackSpace, AudioProcessorGraph::Node& node, bool assignNewId);
    static void readAttributes (RackSpace& rackSpace, const juce::XmlElement& element);
    static void compileScript (RackSpace& rackSpace);
    static void fitNodePositionsOfNewerMajorVersion (RackSpace& rackSpace);
    static void readConnections (RackSpace& rackSpace, const juce::XmlElement& element,
                                 int& requiredInputs, int& requiredOutputs);
    static void readVariations (RackSpace& rackSpace, const juce::XmlElement& element, bool assignProgramChanges);
};

} // namespace vux
