#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <memory>

namespace vux
{

/** Records the MIDI that arrives from every input device during a take, one track per
    device, and writes it as a standard MIDI file in the take's folder when the take ends.

    The file is of format 1 at 480 ticks per quarter note: a tempo track first ("Tempo",
    holding the starting tempo and every tempo change), then one track per device in the
    order of the devices' names, each named after its device ("Unknown" for messages without
    one). The file is named after the number of device tracks: "2_MIDI_Tracks.mid".

    Positions are counted in ticks from the start at the tempo in force: a tempo change adds
    a set-tempo event at the tick it happened, and later positions are counted on from there
    at the new tempo, so that the file plays back the MIDI when it came.

    Messages arrive on the MIDI input thread and tempo changes on any thread; both take a
    short lock of the recorder's own, never held while a file is written. writeFile() runs
    once the MIDI thread no longer hands messages to the recorder.
*/
class MidiRecorder
{
public:
    static constexpr int ticksPerQuarterNote = 480;

    /** Starts counting now (the high-resolution millisecond counter) at the given tempo. */
    MidiRecorder (const juce::File& takeFolder, double bpm);

    /** As above, with the millisecond time the take started. */
    MidiRecorder (const juce::File& takeFolder, double bpm, double startMilliseconds);

    /** Writes the file when writeFile() has not run. */
    ~MidiRecorder();

    /** MIDI input thread: files a copy of the message on the device's track at the current
        tick. An empty device name files it under "Unknown". */
    void recordMessage (const juce::String& deviceName, const juce::MidiMessage& message);
    void recordMessageAt (const juce::String& deviceName, const juce::MidiMessage& message, double milliseconds);

    /** Any thread: a new tempo from now on. The same tempo again changes nothing; a tempo
        that is not a number above 0 is ignored. */
    void setTempo (double bpm);
    void setTempoAt (double bpm, double milliseconds);

    /** The tick a millisecond time stands for, given the tempo changes so far. */
    double tickAt (double milliseconds) const;

    /** Writes the file (once; later calls answer as the first did). False when it could not
        be written completely. */
    bool writeFile();

    /** The file writeFile() writes, named after the device tracks recorded so far. */
    juce::File getFile() const;

    int getNumDeviceTracks() const;

private:
    double tickAtLocked (double milliseconds) const noexcept;

    const juce::File folder;
    juce::File writtenFile;
    juce::CriticalSection lock;
    juce::MidiMessageSequence tempoTrack;
    std::map<juce::String, std::unique_ptr<juce::MidiMessageSequence>> deviceTracks;
    double tempo = 120.0;
    double millisecondsPerTick = 0.0;
    double lastTempoChangeTime = 0.0;
    double lastTempoChangeTick = 0.0;
    bool written = false, writtenOk = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRecorder)
};

} // namespace vux
