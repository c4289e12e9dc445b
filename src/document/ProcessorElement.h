#pragma once

#include "engine/AudioProcessorGraph.h"
#include "plugins/PluginDescription.h"
#include "plugins/PluginStateText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace vux
{

/** The parts of a node's PROCESSOR element that do not depend on the rackspace: the
    prefixed node properties, the plug-in's state block (plain or zlib-compressed base-64
    text) and the bus layout.

    Everything read from a file is bounded before it is used: a state's byte count cannot
    exceed what its text can hold, an inflated state stops at maxStateBytes, and bus indexes
    and channel counts stop at maxBuses and maxChannelsPerBus, so a damaged or hostile file
    can neither exhaust memory nor reach outside the layout.
*/
struct ProcessorElement
{
    static constexpr int maxBuses = 64;
    static constexpr int maxChannelsPerBus = 64;
    static constexpr size_t maxStateBytes = PluginStateText::maxBytes;

    //==============================================================================
    /** One attribute per property whose value is an integer, a double, a string or a bool,
        named "prop_int_", "prop_dbl_", "prop_str_" or "prop_bool_" + the property's name.
    */
    static void writeProperties (juce::XmlElement& processor, const juce::NamedValueSet& properties);

    /** Sets a property for every prefixed attribute, in document order. */
    static void readProperties (const juce::XmlElement& processor, juce::NamedValueSet& properties);

    //==============================================================================
    /** Writes `cmp` and appends PROCESSORSTATEZ (zlib level 9, then base-64) or, with
        `uncompressed`, PROCESSORSTATE (base-64).
    */
    static void writeState (juce::XmlElement& processor, const juce::MemoryBlock& state, bool uncompressed);

    /** The state block the element holds, inflated when it was written compressed; nothing
        when it has no usable state child or the text is out of bounds.
    */
    static std::optional<juce::MemoryBlock> readState (const juce::XmlElement& processor);

    /** The class library's base-64 text (byte count, a point, the characters), decoded only
        when the count fits the text; nothing otherwise.
    */
    static std::optional<juce::MemoryBlock> decodeBase64 (const juce::String& text) { return PluginStateText::decodeBase64 (text); }

    /** Inflates a zlib stream, giving up beyond `limit` bytes. */
    static std::optional<juce::MemoryBlock> inflate (const juce::MemoryBlock& compressed, size_t limit = maxStateBytes);

    //==============================================================================
    /** Appends PROCESSORLAYOUT with BUSINPUTS and BUSOUTPUTS. */
    static void writeBusLayout (juce::XmlElement& processor, const juce::AudioProcessor::BusesLayout& layout);

    /** Overwrites one direction of `layout` from the BUSINPUTS or BUSOUTPUTS element found
        among `firstChild` and its following siblings. Buses beyond the current count are
        appended up to the index named (bounded by maxBuses).
    */
    static void readBusLayoutFromXml (juce::AudioProcessor::BusesLayout& layout, const juce::XmlElement* firstChild, bool inputs);

    /** Both directions from the element's first PROCESSORLAYOUT child into `layout`; false
        when there is none.
    */
    static bool readBusLayout (const juce::XmlElement& processor, juce::AudioProcessor::BusesLayout& layout);

    //==============================================================================
    /** Makes the hosted plug-in of a description, or null (the instance factory). */
    using InstanceCreator = std::function<std::unique_ptr<juce::AudioPluginInstance> (PluginDescription&)>;

    /** The description a node's processor gives of itself; a placeholder gives the missing
        plug-in's, flags included.
    */
    static PluginDescription describe (const juce::AudioProcessor& processor);

    /** True when the processor's bus layout goes into the show with it. */
    static bool storesLayoutOf (const juce::AudioProcessor& processor);

    /** A whole PROCESSOR element for the node: id, bypass, properties, PLUGIN, the state
        (compressed unless `uncompressedState`) and, where it matters, the bus layout.
    */
    static std::unique_ptr<juce::XmlElement> createNodeXml (const AudioProcessorGraph::Node& node, bool uncompressedState);

    /** The first PLUGIN child's description; an empty one when there is none. */
    static PluginDescription readDescription (const juce::XmlElement& processor);

    /** The processor for an element: the real plug-in from `create`, with the stored bus
        layout applied (a refused layout leaves the plug-in's own), or, when loading is put
        off or the plug-in cannot be made, a placeholder that keeps description, state and
        layout. `description` is the one read (the creator may point it elsewhere).
    */
    static std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::XmlElement& processor,
                                                                      bool deferPluginLoading,
                                                                      const InstanceCreator& create,
                                                                      PluginDescription& description,
                                                                      double sampleRate, int blockSize);

    /** After the node was added: its properties, its plug-in's state and its bypass. An
        exception the plug-in throws while taking its state is caught.
    */
    static void restoreNode (AudioProcessorGraph::Node& node, const juce::XmlElement& processor);
};

} // namespace vux
