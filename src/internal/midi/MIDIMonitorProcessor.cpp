#include "internal/midi/MIDIMonitorProcessor.h"

#include "internal/midi/MIDIMonitorProcessorEditor.h"

namespace vux
{

MIDIMonitorProcessor::MIDIMonitorProcessor()
{
    setPlayConfigDetails (0, 0, 44100.0, 512);
}

MIDIMonitorProcessor::~MIDIMonitorProcessor() = default;

void MIDIMonitorProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    fillInCommonDescription (description);
    description.name = getName();
    description.descriptiveName = "Midi Monitor";
    description.category = "MIDI Utility";
    description.fileOrIdentifier = "424262";
    description.uniqueId = 424252;
    description.numInputChannels = 0;
    description.numOutputChannels = 1;
}

void MIDIMonitorProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    setPlayConfigDetails (0, 0, sampleRate, maximumExpectedSamplesPerBlock);
}

void MIDIMonitorProcessor::editorOpened() noexcept
{
    // What the audio thread wrote for an earlier editor is not shown to this one.
    messages.discardAll();
    ++openEditors;
}

void MIDIMonitorProcessor::editorClosed() noexcept
{
    --openEditors;
}

void MIDIMonitorProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    if (isSuspended() || openEditors.load() <= 0 || midi.isEmpty())
        return;

    // Every message of the block carries the time the block was processed.
    const auto now = juce::Time::getMillisecondCounterHiRes() / 1000.0;

    for (const auto event : midi)
        messages.push (event.data, event.numBytes, now);
}

juce::AudioProcessorEditor* MIDIMonitorProcessor::createEditor()
{
    return new MIDIMonitorProcessorEditor (*this);
}

void MIDIMonitorProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    storeState (juce::XmlElement ("PLUGINSTATE"), destination);
}

} // namespace vux
