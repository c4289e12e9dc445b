#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux::test
{

/** A format-1 file at 480 ticks per quarter note: a tempo track and two note tracks.
    Track 1 plays C4 (60) on channel 1 at 0 and E4 (64) on channel 1 at 960; track 2 plays G4
    (67) on channel 2 at 240. Each note lasts 240 ticks. */
inline juce::File writeThreeTrackFile (const juce::File& file)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);

    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    midi.addTrack (tempo);

    juce::MidiMessageSequence first, second;
    first.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    first.addEvent (juce::MidiMessage::noteOff (1, 60), 240.0);
    first.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 960.0);
    first.addEvent (juce::MidiMessage::noteOff (1, 64), 1200.0);
    second.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 80), 240.0);
    second.addEvent (juce::MidiMessage::noteOff (2, 67), 480.0);
    midi.addTrack (first);
    midi.addTrack (second);

    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

} // namespace vux::test
