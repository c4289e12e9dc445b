#pragma once

#include "midi/MIDIControlListener.h"
#include "internal/midi/MidiRecorder.h"

namespace vux
{

/** Hands every incoming MIDI message to a take's MIDI recorder, on the MIDI input thread,
    while the MIDI control listener holds it as its recorder observer. */
class MidiRecordingFeed final : public MIDIControlListener::InputObserver
{
public:
    MidiRecordingFeed (const juce::File& folder, double bpm) : recorder (folder, bpm) {}

    void midiMessageArrived (const juce::String& deviceName, const juce::MidiMessage& message) override
    {
        recorder.recordMessage (deviceName, message);
    }

    MidiRecorder recorder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRecordingFeed)
};

} // namespace vux
