#include "internal/midi/MIDIMonitorProcessor.h"


namespace vux
{

MIDIMonitorProcessor::MIDIMonitorProcessor()
    : InternalPlugin (InternalBlockTable::get (InternalBlockTable::Kind::midiMonitor))
{
    setPlayConfigDetails (0, 0, 44100.0, 512);
}

MIDIMonitorProcessor::~MIDIMonitorProcessor() = default;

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

} // namespace vux
