/*
 * Converts millisecond times into ticks and gathers the messages in memory, one sequence per
 * device, until a single write turns them into a file. The tempo state is an anchor, the tick and
 * time of the last tempo change, from which later positions are measured. The public calls without
 * a time read the clock and pass it to their "At" versions, which take the lock. Once the written
 * flag is set under that lock, messages and tempo changes are ignored and the file name is fixed.
 */
#include "internal/midi/MidiRecorder.h"

#include <cmath>

namespace vux
{

namespace
{
bool isUsableTempo (double bpm) noexcept
{
    return std::isfinite (bpm) && bpm > 0.0;
}

double millisecondsPerTickAt (double bpm) noexcept
{
    return 60000.0 / bpm / MidiRecorder::ticksPerQuarterNote;
}

juce::MidiMessage tempoEvent (double bpm, double tick)
{
    // The event holds whole microseconds per quarter note: 120 bpm gives 60000 / 120 * 1000 =
    // 500000.
    auto event = juce::MidiMessage::tempoMetaEvent ((int) (60000.0 / bpm * 1000.0));
    event.setTimeStamp (tick);
    return event;
}
} // namespace

MidiRecorder::MidiRecorder (const juce::File& takeFolder, double bpm)
    : MidiRecorder (takeFolder, bpm, juce::Time::getMillisecondCounterHiRes())
{
}

// An unusable tempo becomes 120 before millisecondsPerTick is derived from it, so the division
// never meets zero; this relies on tempo being declared ahead of millisecondsPerTick.
MidiRecorder::MidiRecorder (const juce::File& takeFolder, double bpm, double startMilliseconds)
    : folder (takeFolder),
      tempo (isUsableTempo (bpm) ? bpm : 120.0),
      millisecondsPerTick (millisecondsPerTickAt (tempo)),
      lastTempoChangeTime (startMilliseconds)
{
    tempoTrack.addEvent (juce::MidiMessage::textMetaEvent (3, "Tempo"), 0.0);
    tempoTrack.addEvent (tempoEvent (tempo, 0.0));
}

MidiRecorder::~MidiRecorder()
{
    writeFile();
}

// The caller holds the lock. At 120 bpm a tick lasts 500 / 480 ms, so 1000 ms after the start is
// tick 960; after a change to 60 bpm there, 2000 ms is 960 + 480 = 1440.
double MidiRecorder::tickAtLocked (double milliseconds) const noexcept
{
    return lastTempoChangeTick + (milliseconds - lastTempoChangeTime) / millisecondsPerTick;
}

double MidiRecorder::tickAt (double milliseconds) const
{
    const juce::ScopedLock sl (lock);
    return tickAtLocked (milliseconds);
}

void MidiRecorder::recordMessage (const juce::String& deviceName, const juce::MidiMessage& message)
{
    recordMessageAt (deviceName, message, juce::Time::getMillisecondCounterHiRes());
}

void MidiRecorder::recordMessageAt (const juce::String& deviceName, const juce::MidiMessage& message, double milliseconds)
{
    const auto name = deviceName.isNotEmpty() ? deviceName : juce::String ("Unknown");
    const juce::ScopedLock sl (lock);

    if (written)
        return;

    auto& track = deviceTracks[name];

    if (track == nullptr)
    {
        track = std::make_unique<juce::MidiMessageSequence>();
        track->addEvent (juce::MidiMessage::textMetaEvent (3, name), 0.0);
    }

    auto copy = message;
    // A time before the take's start would give a negative tick, so it is held at 0.
    copy.setTimeStamp (juce::jmax (0.0, tickAtLocked (milliseconds)));
    track->addEvent (copy);
}

void MidiRecorder::setTempo (double bpm)
{
    setTempoAt (bpm, juce::Time::getMillisecondCounterHiRes());
}

void MidiRecorder::setTempoAt (double bpm, double milliseconds)
{
    const juce::ScopedLock sl (lock);

    if (! isUsableTempo (bpm) || bpm == tempo || written)
        return;

    // The tick is worked out at the old tempo, so this must come before the anchor moves; it never
    // falls behind the previous change.
    const auto tick = juce::jmax (lastTempoChangeTick, tickAtLocked (milliseconds));
    tempoTrack.addEvent (tempoEvent (bpm, tick));
    tempo = bpm;
    millisecondsPerTick = millisecondsPerTickAt (bpm);
    lastTempoChangeTick = tick;
    lastTempoChangeTime = milliseconds;
}

int MidiRecorder::getNumDeviceTracks() const
{
    const juce::ScopedLock sl (lock);
    return (int) deviceTracks.size();
}

juce::File MidiRecorder::getFile() const
{
    const juce::ScopedLock sl (lock);

    if (written)
        return writtenFile;

    return folder.getChildFile (juce::String ((int) deviceTracks.size()) + "_MIDI_Tracks.mid");
}

bool MidiRecorder::writeFile()
{
    juce::MidiFile midiFile;

    {
        // Later messages are refused, so the tracks can be read without the lock.
        const juce::ScopedLock sl (lock);

        if (written)
            return writtenOk;

        written = true;
        // The name is settled here because the tracks it counts are cleared at the end.
        writtenFile = folder.getChildFile (juce::String ((int) deviceTracks.size()) + "_MIDI_Tracks.mid");
    }

    midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);
    midiFile.addTrack (tempoTrack);

    for (const auto& [name, track] : deviceTracks)
        midiFile.addTrack (*track);

    const auto file = writtenFile;
    juce::FileOutputStream stream (file, 16384);

    // The stream opens an existing file at its end, so it is rewound and cut to nothing first.
    writtenOk = stream.openedOk() && stream.setPosition (0) && stream.truncate().wasOk()
                && midiFile.writeTo (stream, 1);

    // Flushing before the status is read brings out errors from bytes still in the buffer.
    stream.flush();
    writtenOk = writtenOk && stream.getStatus().wasOk();

    if (! writtenOk)
        juce::Logger::writeToLog ("The take's MIDI could not be written to " + file.getFullPathName()
                                  + ": " + stream.getStatus().getErrorMessage());

    deviceTracks.clear();
    return writtenOk;
}

} // namespace vux
