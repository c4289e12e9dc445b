#include "internal/audio/InternalPlugin.h"

#include "app/GuardedXmlReader.h"
#include "app/Utf8Text.h"

namespace vux
{

/** What the host sees of a numbered parameter: every call goes to the block. */
class InternalPlugin::Parameter final : public juce::AudioPluginInstance::HostedParameter
{
public:
    Parameter (InternalPlugin& ownerToUse, int indexToUse) : owner (ownerToUse), index (indexToUse) {}

    float getValue() const override                      { return owner.getParameterValue (index); }
    void setValue (float newValue) override              { owner.writeParameter (index, newValue); }
    float getDefaultValue() const override               { return 0.0f; }
    juce::String getName (int maximumLength) const override { return owner.getParameterNameOf (index).substring (0, maximumLength); }
    juce::String getLabel() const override               { return {}; }
    juce::String getText (float, int maximumLength) const override { return owner.getParameterValueText (index).substring (0, maximumLength); }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
    juce::String getParameterID() const override          { return juce::String (index); }

private:
    InternalPlugin& owner;
    const int index;

    JUCE_DECLARE_NON_COPYABLE (Parameter)
};

//==============================================================================
InternalPlugin::InternalPlugin() = default;
InternalPlugin::InternalPlugin (const BusesProperties& buses) : juce::AudioPluginInstance (buses) {}
InternalPlugin::~InternalPlugin() = default;

bool InternalPlugin::registerOSCCallbacks (const juce::String&)   { return false; }
bool InternalPlugin::wantsEveryParameterChange (int)              { return false; }
bool InternalPlugin::rackspaceDeactivating (bool)                 { return false; }

void InternalPlugin::createParameters (int count)
{
    for (int index = 0; index < count; ++index)
        addHostedParameter (std::make_unique<Parameter> (*this, index));
}

void InternalPlugin::setParameterValue (int index, float value)
{
    notifyParameterListeners (writeParameter (index, value), value);
}

void InternalPlugin::notifyParameterListeners (int index, float value)
{
    if (auto* parameter = getParameters()[index])
        parameter->sendValueChangedMessageToListeners (value);
}

void InternalPlugin::storeState (const juce::XmlElement& state, juce::MemoryBlock& destination)
{
    copyXmlToBinary (state, destination);
}

std::unique_ptr<juce::XmlElement> InternalPlugin::readXmlState (const void* data, int size)
{
    // storeState()'s layout: the magic number, the text's length and the text, then a zero.
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
        return {};

    const auto declared = (juce::int32) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declared <= 0)
        return {};

    const auto length = (size_t) juce::jmin (size - 8, declared);
    return GuardedXmlReader::parseText (Utf8Text::toString (static_cast<const char*> (data) + 8, length));
}

std::unique_ptr<juce::XmlElement> InternalPlugin::readState (const void* data, int size, const juce::String& tag)
{
    auto state = readXmlState (data, size);

    if (state == nullptr || ! state->hasTagName (tag))
        return {};

    return state;
}

void InternalPlugin::fillInCommonDescription (juce::PluginDescription& description)
{
    description.pluginFormatName = "Internal";
    description.manufacturerName = "Kelvrin";
    description.version = "1.0";
    description.isInstrument = false;
    description.lastFileModTime = {};
    description.hasSharedContainer = false;
}

} // namespace vux
