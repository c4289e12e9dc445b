/*
 * Turns a graph node into its PROCESSOR element and rebuilds a processor from one. Saving runs
 * through createNodeXml, which gathers properties, description, state and bus layout from the live
 * processor, or the stored description and layout from a placeholder. Loading takes two steps:
 * createInstance reads the description and settles the bus layout, then, once the processor sits
 * in a node, restoreNode sets properties, state and bypass. That order matters, because
 * createInstance ends a layout change by resuming processing, which would undo a bypass set
 * earlier.
 */
#include "document/ProcessorElement.h"

#include "internal/audio/ChameleonAudioProcessor.h"
#include "app/NumberText.h"

namespace vux
{

namespace
{
constexpr const char* intPrefix = "prop_int_";
constexpr const char* doublePrefix = "prop_dbl_";
constexpr const char* stringPrefix = "prop_str_";
constexpr const char* boolPrefix = "prop_bool_";

// Tags are compared without regard to case and the first match wins, so a second child with the
// same tag is ignored.
const juce::XmlElement* findChild (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

// The search includes `first` itself, and a null `first` gives null, so the first child of an
// empty element can be passed in unchecked.
const juce::XmlElement* findSibling (const juce::XmlElement* first, const juce::String& tag)
{
    for (auto* e = first; e != nullptr; e = e->getNextElement())
        if (e->getTagName().equalsIgnoreCase (tag))
            return e;

    return nullptr;
}

// 0x78 0xda is the zlib header that the level 9 used by writeState produces; a stream with another
// header, such as 0x78 0x9c, is not recognised. The size is tested first so that a block shorter
// than two bytes is not indexed.
bool beginsWithZlibHeader (const juce::MemoryBlock& block)
{
    return block.getSize() >= 2 && (juce::uint8) block[0] == 0x78 && (juce::uint8) block[1] == 0xda;
}

// A value of another kind, such as an array or an object, gets null, and writeProperties then
// leaves that property out.
const char* prefixFor (const juce::var& value)
{
    if (value.isInt() || value.isInt64())  return intPrefix;
    if (value.isDouble())                  return doublePrefix;
    if (value.isString())                  return stringPrefix;
    if (value.isBool())                    return boolPrefix;
    return nullptr;
}

void writeBuses (juce::XmlElement& parent, const char* tag, const juce::Array<juce::AudioChannelSet>& buses)
{
    auto* direction = parent.createNewChildElement (tag);

    for (int i = 0; i < buses.size(); ++i)
    {
        auto* bus = direction->createNewChildElement ("PROCESSORBUS");
        bus->setAttribute ("index", i);
        // A disabled bus has no speakers and would give empty text, which readBusLayoutFromXml
        // skips. The word keeps the entry, and since it names no channel it reads back as an
        // empty, disabled set.
        bus->setAttribute ("layout", buses.getReference (i).isDisabled() ? juce::String ("disabled")
                                                                         : buses.getReference (i).getSpeakerArrangementAsString());
    }
}
} // namespace

//==============================================================================
void ProcessorElement::writeProperties (juce::XmlElement& processor, const juce::NamedValueSet& properties)
{
    for (auto& property : properties)
        if (const auto* prefix = prefixFor (property.value))
            processor.setAttribute (prefix + property.name.toString(), property.value.toString());
}

// The prefix alone decides the type of the value. A property already set under the same name is
// replaced, other properties stay, and attributes without a prefix, such as `id`, are passed over.
void ProcessorElement::readProperties (const juce::XmlElement& processor, juce::NamedValueSet& properties)
{
    for (int i = 0; i < processor.getNumAttributes(); ++i)
    {
        const auto name = processor.getAttributeName (i);
        const auto& text = processor.getAttributeValue (i);

        if (name.startsWith (intPrefix))
            properties.set (name.substring ((int) std::strlen (intPrefix)), NumberText::readInt (text));
        else if (name.startsWith (doublePrefix))
            properties.set (name.substring ((int) std::strlen (doublePrefix)), NumberText::readDouble (text));
        else if (name.startsWith (stringPrefix))
            properties.set (name.substring ((int) std::strlen (stringPrefix)), text);
        else if (name.startsWith (boolPrefix))
            properties.set (name.substring ((int) std::strlen (boolPrefix)), processor.getBoolAttribute (name));
    }
}

//==============================================================================
void ProcessorElement::writeState (juce::XmlElement& processor, const juce::MemoryBlock& state, bool uncompressed)
{
    processor.setAttribute ("cmp", uncompressed ? 0 : 1);

    if (uncompressed)
    {
        processor.createNewChildElement ("PROCESSORSTATE")->addTextElement (state.toBase64Encoding());
        return;
    }

    juce::MemoryOutputStream compressed;

    {
        // The inner scope ends the compressor before its output is read below, so the zlib stream
        // is complete when it is encoded.
        juce::GZIPCompressorOutputStream zlib (compressed, 9, 0);
        zlib.write (state.getData(), state.getSize());
        zlib.flush();
    }

    processor.createNewChildElement ("PROCESSORSTATEZ")->addTextElement (compressed.getMemoryBlock().toBase64Encoding());
}

std::optional<juce::MemoryBlock> ProcessorElement::inflate (const juce::MemoryBlock& compressed, size_t limit)
{
    // The stream reads `compressed` in place, without a copy, so the block has to stay unchanged
    // until the loop ends.
    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream zlib (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryOutputStream inflated;
    char chunk[8192];

    for (;;)
    {
        const auto numRead = zlib.read (chunk, (int) sizeof (chunk));

        if (numRead <= 0)
            break;

        // The test comes before the write, so the output cannot grow past the limit. With a limit
        // of 10000, a first chunk of 8192 bytes is kept, and a second full one would make 16384,
        // so the whole result is dropped.
        if (inflated.getDataSize() + (size_t) numRead > limit)
            return std::nullopt;

        inflated.write (chunk, (size_t) numRead);
    }

    return inflated.getMemoryBlock();
}

std::optional<juce::MemoryBlock> ProcessorElement::readState (const juce::XmlElement& processor)
{
    const bool compressed = processor.getBoolAttribute ("cmp");
    // The compressed child counts only when `cmp` is set. If it is set but that child is absent,
    // the plain child is tried instead; without `cmp`, a PROCESSORSTATEZ child is ignored.
    const juce::XmlElement* child = compressed ? findChild (processor, "PROCESSORSTATEZ") : nullptr;

    if (child == nullptr)
        child = findChild (processor, "PROCESSORSTATE");

    if (child == nullptr)
        return std::nullopt;

    auto block = decodeBase64 (child->getAllSubText().trim());

    // Both the flag and the header must agree before inflating. A block marked as compressed that
    // lacks the header is returned as decoded, and a plain state that happens to start with these
    // two bytes is left alone.
    if (block.has_value() && compressed && beginsWithZlibHeader (*block))
        return inflate (*block);

    return block;
}

//==============================================================================
void ProcessorElement::writeBusLayout (juce::XmlElement& processor, const juce::AudioProcessor::BusesLayout& layout)
{
    auto* element = processor.createNewChildElement ("PROCESSORLAYOUT");
    writeBuses (*element, "BUSINPUTS", layout.inputBuses);
    writeBuses (*element, "BUSOUTPUTS", layout.outputBuses);
}

void ProcessorElement::readBusLayoutFromXml (juce::AudioProcessor::BusesLayout& layout,
                                             const juce::XmlElement* firstChild, bool inputs)
{
    const auto* direction = findSibling (firstChild, inputs ? "BUSINPUTS" : "BUSOUTPUTS");

    if (direction == nullptr)
        return;

    auto& buses = inputs ? layout.inputBuses : layout.outputBuses;

    for (auto* bus : direction->getChildWithTagNameIterator ("PROCESSORBUS"))
    {
        const auto index = NumberText::intAttribute (*bus, "index");
        const auto text = bus->getStringAttribute ("layout");

        // A skipped entry leaves whatever `layout` already held for that bus. The channels are
        // counted as whitespace-separated names, so "L R" counts as two, before the text is
        // parsed.
        if (text.isEmpty() || ! juce::isPositiveAndBelow (index, maxBuses)
            || juce::StringArray::fromTokens (text, true).size() > maxChannelsPerBus)
            continue;

        const auto channels = juce::AudioChannelSet::fromAbbreviatedString (text);

        // A gap is filled with the layout of the bus that revealed it: with one bus present and
        // index 3 read, buses 1, 2 and 3 all get these channels. Entries for 1 or 2 that come
        // later overwrite theirs.
        if (index < buses.size())
            buses.getReference (index) = channels;
        else
            while (buses.size() <= index)
                buses.add (channels);
    }
}

// The result tells only whether a PROCESSORLAYOUT child exists. A direction missing inside it
// keeps what the caller put in `layout`, so callers fill in their defaults first.
bool ProcessorElement::readBusLayout (const juce::XmlElement& processor, juce::AudioProcessor::BusesLayout& layout)
{
    const auto* element = findChild (processor, "PROCESSORLAYOUT");

    if (element == nullptr)
        return false;

    readBusLayoutFromXml (layout, element->getFirstChildElement(), true);
    readBusLayoutFromXml (layout, element->getFirstChildElement(), false);
    return true;
}

//==============================================================================
PluginDescription ProcessorElement::describe (const juce::AudioProcessor& processor)
{
    // The placeholder is itself a plug-in instance, so it must be tested before the general case
    // below, which would ask it to describe itself instead of the plug-in it stands for.
    if (auto* placeholder = dynamic_cast<const ChameleonAudioProcessor*> (&processor))
        return placeholder->getStoredDescription();

    juce::PluginDescription filled;

    if (auto* instance = dynamic_cast<const juce::AudioPluginInstance*> (&processor))
        instance->fillInPluginDescription (filled);

    return PluginDescription (filled);
}

bool ProcessorElement::storesLayoutOf (const juce::AudioProcessor& processor)
{
    // A built-in block decides for itself; other processors always have their layout stored.
    if (auto* block = dynamic_cast<const InternalPlugin*> (&processor))
        return block->storesBusLayout;

    return true;
}

std::unique_ptr<juce::XmlElement> ProcessorElement::createNodeXml (const AudioProcessorGraph::Node& node, bool uncompressedState)
{
    auto element = std::make_unique<juce::XmlElement> ("PROCESSOR");
    auto* processor = node.getProcessor();

    element->setAttribute ("id", (int) node.nodeId);
    element->setAttribute ("bypass", processor != nullptr && processor->isSuspended() ? 1 : 0);
    writeProperties (*element, node.properties);

    // A node without a processor still yields a valid element with its id, a bypass of 0 and its
    // properties.
    if (processor == nullptr)
        return element;

    element->addChildElement (describe (*processor).createXml().release());

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    writeState (*element, state, uncompressedState);

    if (storesLayoutOf (*processor))
    {
        // A placeholder reports the layout it was given at load time, so saving a show with an
        // unloaded plug-in keeps that plug-in's buses.
        auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (processor);
        writeBusLayout (*element, placeholder != nullptr ? placeholder->getStoredLayout() : processor->getBusesLayout());
    }

    return element;
}

PluginDescription ProcessorElement::readDescription (const juce::XmlElement& processor)
{
    // Each child is tried with a fresh description, so nothing from a child that failed to load
    // carries over to the next.
    for (auto* child : processor.getChildIterator())
    {
        PluginDescription description;

        if (description.loadFromXml (*child))
            return description;
    }

    return {};
}

std::unique_ptr<juce::AudioPluginInstance> ProcessorElement::createInstance (const juce::XmlElement& processor,
                                                                             bool deferPluginLoading,
                                                                             const InstanceCreator& create,
                                                                             PluginDescription& description,
                                                                             double sampleRate, int blockSize)
{
    description = readDescription (processor);
    std::unique_ptr<juce::AudioPluginInstance> instance;

    // Built-in blocks are created even when loading is deferred, because `deferrable` can only be
    // asked of a finished instance; the check that follows discards those that should wait.
    if (! deferPluginLoading || description.pluginFormatName.equalsIgnoreCase ("Internal"))
        if (create != nullptr)
            instance = create (description);

    // A built-in block that takes part in delayed loading waits as a placeholder too.
    if (auto* block = dynamic_cast<InternalPlugin*> (instance.get()); block != nullptr && block->deferrable && deferPluginLoading)
        instance.reset();

    if (instance == nullptr)
    {
        // `stored` stays empty when the element has no layout, which lets the placeholder tell
        // that apart from a layout without buses.
        std::optional<juce::AudioProcessor::BusesLayout> stored;
        juce::AudioProcessor::BusesLayout layout;

        if (readBusLayout (processor, layout))
            stored = layout;

        return std::make_unique<ChameleonAudioProcessor> (description.name, description, deferPluginLoading, stored);
    }

    // Starting from the instance's own layout means that buses the element does not mention keep
    // the plug-in's arrangement.
    juce::AudioProcessor::BusesLayout layout = instance->getBusesLayout();

    if (storesLayoutOf (*instance) && readBusLayout (processor, layout))
    {
        // The layout changes only while processing is suspended and resources are released. The
        // instance is then prepared again, whether or not it accepted the layout, before
        // processing resumes.
        instance->suspendProcessing (true);
        instance->releaseResources();
        instance->setBusesLayout (layout); // a refusal leaves the plug-in's own layout
        instance->prepareToPlay (sampleRate, blockSize);
        instance->suspendProcessing (false);
    }

    return instance;
}

void ProcessorElement::restoreNode (AudioProcessorGraph::Node& node, const juce::XmlElement& processor)
{
    // Properties are restored first, so they are set even on a node that has no processor.
    readProperties (processor, node.properties);
    auto* target = node.getProcessor();

    if (target == nullptr)
        return;

    if (const auto state = readState (processor))
    {
        try
        {
            target->setStateInformation (state->getData(), (int) state->getSize());

            // The parameter list is refreshed after the state is set, since a new state can change
            // which parameters the plug-in offers.
            if (auto* instance = dynamic_cast<juce::AudioPluginInstance*> (target))
                instance->refreshParameterList();
        }
        catch (...)
        {
            juce::Logger::writeToLog ("Exception while setting state information");
        }
    }

    // This stands outside the try block, so a bypass is restored even when setting the state
    // threw. It only suspends and does not resume a processor that is already suspended.
    if (processor.getBoolAttribute ("bypass"))
        target->suspendProcessing (true);
}

} // namespace vux
