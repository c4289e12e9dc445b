/*
 * Supplies what the built-in blocks share as plug-in instances: descriptions from a table row,
 * numbered parameters, editor creation and state kept as XML. A derived block calls
 * createParameters and implements the parameter and state methods; the host's calls then arrive
 * there through Parameter or the state functions. A block without a table row gets empty or
 * default answers. Saving and loading use the same tag, and a state that cannot be read or carries
 * another tag is dropped before restoreState is reached.
 */
#include "internal/audio/InternalPlugin.h"

#include "app/GuardedXmlReader.h"
#include "app/Utf8Text.h"
#include "internal/BlockEditorFactory.h"

namespace vux
{

/** What the host sees of a numbered parameter: every call goes to the block. */
class InternalPlugin::Parameter final : public juce::AudioPluginInstance::HostedParameter
{
public:
    Parameter (InternalPlugin& ownerToUse, int indexToUse) : owner (ownerToUse), index (indexToUse) {}

    float getValue() const override                      { return owner.getParameterValue (index); }
    // Goes straight to the block without telling listeners; setParameterValue is the route that
    // writes and notifies.
    void setValue (float newValue) override              { owner.writeParameter (index, newValue); }
    float getDefaultValue() const override               { return 0.0f; }
    juce::String getName (int maximumLength) const override { return owner.getParameterNameOf (index).substring (0, maximumLength); }
    juce::String getLabel() const override               { return {}; }
    // Ignores the value passed in and describes the block's current one.
    juce::String getText (float, int maximumLength) const override { return owner.getParameterValueText (index).substring (0, maximumLength); }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
    // The id is the position, so inserting or reordering parameters changes the ids of those
    // behind them.
    juce::String getParameterID() const override          { return juce::String (index); }

private:
    InternalPlugin& owner;
    const int index;

    JUCE_DECLARE_NON_COPYABLE (Parameter)
};

//==============================================================================
InternalPlugin::InternalPlugin() = default;
InternalPlugin::InternalPlugin (const BusesProperties& buses) : juce::AudioPluginInstance (buses) {}
// Only the row's address is kept, so the table entry must outlive the block.
InternalPlugin::InternalPlugin (const InternalBlockTable::Entry& rowToUse) : row (&rowToUse) {}
InternalPlugin::InternalPlugin (const InternalBlockTable::Entry& rowToUse, const BusesProperties& buses)
    : juce::AudioPluginInstance (buses), row (&rowToUse)
{
}
InternalPlugin::~InternalPlugin() = default;

const juce::String InternalPlugin::getName() const  { return row != nullptr ? row->blockName : ""; }
bool InternalPlugin::acceptsMidi() const            { return row != nullptr && row->acceptsMidi; }
bool InternalPlugin::producesMidi() const           { return row != nullptr && row->producesMidi; }

void InternalPlugin::fillInPluginDescription (juce::PluginDescription& description) const
{
    if (row != nullptr)
        InternalBlockTable::describe (*row, description);
    else
        fillInCommonDescription (description);
}

void InternalPlugin::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement state (getStateTag());
    writeState (state);
    storeState (state, destination);
}

void InternalPlugin::setStateInformation (const void* data, int sizeInBytes)
{
    // On a null result the block keeps its present settings.
    if (const auto state = readState (data, sizeInBytes, getStateTag()))
        restoreState (*state);
}

// States are refused unless they carry this tag, so a changed tag makes states saved earlier
// unreadable.
juce::String InternalPlugin::getStateTag() const
{
    return row != nullptr ? row->stateTag : InternalBlockTable::defaultStateTag;
}

juce::AudioProcessorEditor* InternalPlugin::createEditor()
{
    const auto* factory = BlockEditorFactory::getRegistered();
    // Without a registered factory the block runs without an editor.
    return hasEditor() && factory != nullptr ? factory->createEditorFor (*this) : nullptr;
}

void InternalPlugin::showBlockChangeInEditor() const
{
    refreshEditor ([] (BlockEditorView& view) { view.blockChanged(); });
}

void InternalPlugin::showParameterInEditor (int index, float value) const
{
    refreshEditor ([index, value] (BlockEditorView& view) { view.parameterChanged (index, value); });
}

void InternalPlugin::showChannelNameInEditor (int channel) const
{
    refreshEditor ([channel] (BlockEditorView& view) { view.channelNameChanged (channel); });
}

bool InternalPlugin::registerOSCCallbacks (const juce::String&)   { return row != nullptr && row->handlesOwnOSC; }
bool InternalPlugin::wantsEveryParameterChange (int)              { return false; }
bool InternalPlugin::movesParameterItself (int) const             { return false; }
bool InternalPlugin::rackspaceDeactivating (bool)                 { return false; }

// Position in the host's list and index must agree, because notifyParameterListeners looks
// parameters up by position. A second call would append parameters that start again at index 0.
void InternalPlugin::createParameters (int count)
{
    for (int index = 0; index < count; ++index)
        addHostedParameter (std::make_unique<Parameter> (*this, index));
}

void InternalPlugin::setParameterValue (int index, float value)
{
    // The write finishes before the listeners are called, so one that reads the parameter back
    // sees the new state.
    notifyParameterListeners (writeParameter (index, value), value);
}

void InternalPlugin::notifyParameterListeners (int index, float value)
{
    // JUCE's array returns null for a position out of range, so an unknown index is ignored.
    if (auto* parameter = getParameters()[index])
        parameter->sendValueChangedMessageToListeners (value);
}

void InternalPlugin::storeState (const juce::XmlElement& state, juce::MemoryBlock& destination)
{
    copyXmlToBinary (state, destination);
}

// Returns null for anything that is not such a block. Requiring more than 8 bytes makes both
// header fields readable and leaves at least one byte of text.
std::unique_ptr<juce::XmlElement> InternalPlugin::readXmlState (const void* data, int size)
{
    // storeState()'s layout: the magic number, the text's length and the text, then a zero.
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
        return {};

    // Read as signed, so a length of 2^31 or more turns negative and is refused below.
    const auto declared = (juce::int32) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declared <= 0)
        return {};

    // The stored length cannot lead past the data: in a block of 50 bytes, a declared 100 is cut
    // to 42 and a declared 41 is kept.
    const auto length = (size_t) juce::jmin (size - 8, declared);
    return GuardedXmlReader::parseText (Utf8Text::toString (static_cast<const char*> (data) + 8, length));
}

// Unreadable data and a foreign tag both give null, so callers need a single check.
std::unique_ptr<juce::XmlElement> InternalPlugin::readState (const void* data, int size, const juce::String& tag)
{
    auto state = readXmlState (data, size);

    if (state == nullptr || ! state->hasTagName (tag))
        return {};

    return state;
}

void InternalPlugin::fillInCommonDescription (juce::PluginDescription& description)
{
    InternalBlockTable::fillInCommon (description);
}

} // namespace vux
