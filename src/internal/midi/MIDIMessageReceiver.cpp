#include "internal/midi/MIDIMessageReceiver.h"

namespace vux
{

MIDIMessageReceiver::MIDIMessageReceiver (const juce::String& deviceNameToUse)
    : deviceName (deviceNameToUse)
{
    setPlayConfigDetails (0, 0, 44100.0, 512);
    storeState (juce::XmlElement ("PLUGINSTATE"), storedState);
}

MIDIMessageReceiver::~MIDIMessageReceiver() = default;

void MIDIMessageReceiver::setDeviceName (const juce::String& newDeviceName)
{
    const auto wasConnected = connected;
    disconnectMidiInput();
    deviceName = newDeviceName;

    if (wasConnected)
        connectMidiInput();
}

void MIDIMessageReceiver::connectMidiInput()
{
    connected = deviceName != "OSC";
}

void MIDIMessageReceiver::disconnectMidiInput()
{
    connected = false;
}

bool MIDIMessageReceiver::rackspaceDeactivating (bool)
{
    disconnectMidiInput();
    return false; // holds no notes
}

const juce::String MIDIMessageReceiver::getName() const
{
    return "MIDI In (" + deviceName + ")";
}

void MIDIMessageReceiver::fillInPluginDescription (juce::PluginDescription& description) const
{
    fillInCommonDescription (description);
    description.name = getName();
    description.descriptiveName = deviceName;
    description.category = "MIDI IN Processor";
    description.fileOrIdentifier = "424242";
    description.uniqueId = 424242;
    description.numInputChannels = 0;
    description.numOutputChannels = 0;
}

void MIDIMessageReceiver::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    midi.clear();
}

void MIDIMessageReceiver::getStateInformation (juce::MemoryBlock& destination)
{
    destination = storedState;
}

void MIDIMessageReceiver::setStateInformation (const void* data, int sizeInBytes)
{
    if (getXmlFromBinary (data, sizeInBytes) != nullptr)
        storedState = juce::MemoryBlock (data, (size_t) sizeInBytes);
}

} // namespace vux
