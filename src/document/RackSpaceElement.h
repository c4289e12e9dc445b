#pragma once

#include "engine/AudioProcessorGraph.h"

namespace vux
{

class RackSpace;

/** Writes a rackspace as its `RACKSPACE` element and rebuilds it from one.

    Stand-in until the show document is built: it carries the rackspace's attributes, the
    states and handles of its audio input and output blocks, its built-in blocks with their
    properties, bypass and state (`PROCESSOR`), its connections, its variation names and its
    script text. Front panels, stored widget values, hosted plug-ins and their placeholders
    come with their subsystems; a `PROCESSOR` that names a plug-in no built-in block stands
    for is left out.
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
};

} // namespace vux
