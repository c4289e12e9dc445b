// The MIDI recorder: the file a take writes, read back by other tools (mido, midicsv): its
// tracks, their order and names, positions in ticks, tempo changes while it records, and a
// file that cannot be written.
#include "internal/midi/MidiRecorder.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Messages and tempo changes go into a recorder at explicit millisecond times, and external
// programs then decode the file it writes into text that the assertions compare. Because no clock
// is involved, the expected ticks can be worked out by hand: at 480 ticks a quarter note, 120 bpm
// gives 0.96 ticks per millisecond. The fixture supplies a fresh folder per test, and a recorder
// local to a test body is destroyed before that folder is removed.
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;

    // The arguments travel as an array, so a path with spaces stays one argument. A failed start
    // is returned as text and so appears in the message of the assertion that trips over it.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "could not start " + command[0];

    return process.readAllProcessOutput();
}

/** mido's view of a file: the type, the resolution, then per track its name and every
    event as "kind tick" (absolute ticks), and tempo events with their microseconds. */
juce::String readWithMido (const juce::File& file)
{
    // Walking a track adds up its delta ticks, while walking the whole file yields the tracks
    // merged, with deltas already converted to seconds through the tempo map. The track lines are
    // therefore printed first and the "at" lines after them.
    static const char* const script = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('type', f.type, 'ticks', f.ticks_per_beat)
for t in f.tracks:
    tick = 0
    line = []
    for m in t:
        tick += m.time
        if m.type == 'track_name': line.append('name=' + m.name)
        elif m.type == 'set_tempo': line.append('tempo=%d@%d' % (m.tempo, tick))
        elif not m.is_meta: line.append('%s@%d' % (m.type, tick))
    print(' '.join(line))
seconds = 0.0
for m in f:
    seconds += m.time
    if not m.is_meta: print('at %.4f %s' % (seconds, m.type))
)";
    return run ({ "/usr/bin/python3", "-c", script, file.getFullPathName() });
}

/** The tick of the first message of a kind on a track line of readWithMido's answer. */
int tickOf (const juce::String& line, const juce::String& kind)
{
    // From "name=A note_on@960 note_off@1200" the kind "note_on" leaves "960". A kind that is
    // absent gives 0, which looks the same as an event at tick 0.
    return line.fromFirstOccurrenceOf (kind + "@", false, false).upToFirstOccurrenceOf (" ", false, false).getIntValue();
}

struct MidiRecording : public ::testing::Test
{
    // Must be declared before folder, which is initialised from it.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (MidiRecording, DevicesGetTracksInNameOrderAfterTheTempoTrack)
{
    MidiRecorder recorder (folder, 120.0, 0.0);
    recorder.recordMessageAt ("B", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    recorder.recordMessageAt ("A", juce::MidiMessage::noteOn (2, 62, (juce::uint8) 100), 1000.0);
    // The empty device name comes out as a track called "Unknown", sorted after A and B.
    recorder.recordMessageAt ("", juce::MidiMessage::controllerEvent (1, 7, 64), 1500.0);
    recorder.recordMessageAt ("A", juce::MidiMessage::noteOff (2, 62), 1250.0);

    ASSERT_TRUE (recorder.writeFile());
    // The number in the name counts the device tracks without the tempo track: three here, though
    // the header checked below says four.
    const auto file = folder.getChildFile ("3_MIDI_Tracks.mid");
    ASSERT_EQ (recorder.getFile(), file);
    ASSERT_TRUE (file.existsAsFile());

    const auto lines = juce::StringArray::fromLines (readWithMido (file).trim());
    ASSERT_GE (lines.size(), 5) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "type 1 ticks 480");
    EXPECT_EQ (lines[1], "name=Tempo tempo=500000@0");
    EXPECT_TRUE (lines[2].startsWith ("name=A ")) << lines[2];
    // 1000 ms * 0.96 is tick 960, and the release at 1250 ms is tick 1200.
    EXPECT_NEAR (tickOf (lines[2], "note_on"), 960, 10) << "1000 ms at 120 bpm is two quarter notes in";
    EXPECT_NEAR (tickOf (lines[2], "note_off"), 1200, 10) << "a message that came late still goes in time order";
    EXPECT_EQ (lines[3], "name=B note_on@0");
    EXPECT_EQ (lines[4], "name=Unknown control_change@1440") << "a message without a device";

    // midicsv, an independent reader, agrees on the header.
    const auto csv = run ({ "midicsv", file.getFullPathName() });
    EXPECT_TRUE (csv.contains ("0, 0, Header, 1, 4, 480")) << csv;
    EXPECT_TRUE (csv.contains ("1, 0, Title_t, \"Tempo\"")) << csv;
}

TEST_F (MidiRecording, ATakeWithoutMidiWritesTheTempoTrackAlone)
{
    {
        // No call to writeFile here: leaving this scope destroys the recorder, and that has to
        // produce the file.
        MidiRecorder recorder (folder, 90.0);
    }

    const auto file = folder.getChildFile ("0_MIDI_Tracks.mid");
    ASSERT_TRUE (file.existsAsFile()) << "the recorder writes its file when it goes";
    const auto csv = run ({ "midicsv", file.getFullPathName() });
    EXPECT_TRUE (csv.contains ("0, 0, Header, 1, 1, 480")) << csv;
    // 60,000,000 / 90 is 666,666.67 microseconds a quarter note, so the fraction is cut off, not
    // rounded up.
    EXPECT_TRUE (csv.contains ("1, 0, Tempo, 666666")) << csv;
}

TEST_F (MidiRecording, ATempoChangeIsKeptAndLaterMessagesPlayBackWhenTheyCame)
{
    MidiRecorder recorder (folder, 120.0, 0.0);
    recorder.recordMessageAt ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1000.0);
    recorder.setTempoAt (60.0, 1500.0);
    // The same tempo again and a tempo that is not a number must both leave the map as it was, so
    // the only event so far is the one at 1500 ms.
    recorder.setTempoAt (60.0, 1700.0);
    recorder.setTempoAt (std::numeric_limits<double>::quiet_NaN(), 1800.0);
    // 1500 ms at 120 bpm is 1440 ticks; the next 1000 ms at 60 bpm add 480, which makes 1920.
    EXPECT_DOUBLE_EQ (recorder.tickAt (1500.0), 1440.0);
    EXPECT_DOUBLE_EQ (recorder.tickAt (2500.0), 1920.0) << "at 60 bpm a second is 480 ticks";
    recorder.recordMessageAt ("Keys", juce::MidiMessage::noteOff (1, 60), 2500.0);
    // Falls on tick 1440 + 2000 * 0.48 = 2400, where the last tempo event is expected.
    recorder.setTempoAt (240.0, 3500.0);
    recorder.recordMessageAt ("Keys", juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 4000.0);

    ASSERT_TRUE (recorder.writeFile());

    const auto answer = readWithMido (folder.getChildFile ("1_MIDI_Tracks.mid"));
    const auto lines = juce::StringArray::fromLines (answer.trim());
    ASSERT_GE (lines.size(), 6) << answer;
    EXPECT_EQ (lines[1], "name=Tempo tempo=500000@0 tempo=1000000@1440 tempo=250000@2400")
        << "one event per real change, none for the same tempo again";

    // mido plays the file with its tempo map: every message comes when it arrived.
    const double arrivals[] = { 1.0, 2.5, 4.0 };

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (lines[3 + i].startsWith ("at ")) << answer;
        // Skips "at "; the number parsing then stops at the space before the message type.
        EXPECT_NEAR (lines[3 + i].substring (3).getDoubleValue(), arrivals[i], 0.01) << lines[3 + i];
    }
}

TEST_F (MidiRecording, AFileThatCannotBeWrittenIsReported)
{
    // This folder is never created, and the recorder must not create it either, as the last check
    // confirms.
    const auto missing = folder.getChildFile ("gone");
    MidiRecorder recorder (missing, 120.0, 0.0);
    recorder.recordMessageAt ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10.0);

    EXPECT_FALSE (recorder.writeFile());
    EXPECT_FALSE (recorder.writeFile()) << "asked again, the answer stays";
    recorder.recordMessageAt ("Keys", juce::MidiMessage::noteOff (1, 60), 20.0);
    EXPECT_FALSE (missing.exists());
}

} // namespace
} // namespace vux
