// The MIDI file player of scripts, on files made by csvmidi: bar and beat markers from time
// signatures, the collection grid, output channels and transposition, crowded steps, rewinds,
// and files with odd or damaged time formats.
#include "script/runtime/MidiFileManager.h"

#include "document/RackSpaceManager.h"
#include "script/runtime/VXSDynamicArrayInstance.h"

#include "support/HostileFiles.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace vux
{
namespace
{

/** Turns the body of a one-track csvmidi listing (the lines between Start_track and
    End_track, track number 1) into a MIDI file. */
struct CsvMidiFile
{
    // A negative endTick puts End_track on the tick of the last listed event, while 0 or more is
    // used as given. The events must each end in a newline, since the End_track line is appended
    // straight after them.
    CsvMidiFile (const juce::String& events, int division = 480, int endTick = -1)
    {
        juce::String csv;
        csv << "0, 0, Header, 1, 1, " << division << "\n1, 0, Start_track\n" << events;

        auto last = 0;

        // The tick is the second field: for "1, 1920, Note_on_c, ..." the text after the first
        // comma starts with 1920, and getIntValue stops at the next comma. Taking the maximum
        // means the lines need not be in time order.
        for (const auto& line : juce::StringArray::fromLines (events))
            last = juce::jmax (last, line.fromFirstOccurrenceOf (",", false, false).getIntValue());

        csv << "1, " << (endTick >= 0 ? endTick : last) << ", End_track\n0, 0, End_of_file\n";
        // The listing is deleted when this constructor returns, so the wait below has to come
        // first or csvmidi could lose its input while reading.
        const juce::TemporaryFile text (".csv");
        text.getFile().replaceWithText (csv);

        juce::ChildProcess csvmidi;
        // A failed start is not reported here. The target is then never written, and the test's
        // own check of the loadMidiFile result shows it.
        if (csvmidi.start (juce::StringArray { "csvmidi", text.getFile().getFullPathName(), file.getFile().getFullPathName() }))
            csvmidi.waitForProcessToFinish (30000);
    }

    juce::String path() const { return file.getFile().getFullPathName(); }

    // The MIDI file is deleted together with this object, so the object has to live at least until
    // the player has loaded the path.
    juce::TemporaryFile file { ".mid" };
};

// Note numbers count up from 0 and wrap after 127, so 200 notes give 0 to 127 and then 0 to 71
// again. The channel is written as csvmidi counts it, from 0.
juce::String notesAt (int tick, int count, int channel = 0)
{
    juce::String lines;

    for (int i = 0; i < count; ++i)
        lines << "1, " << tick << ", Note_on_c, " << channel << ", " << (i % 128) << ", 100\n";

    return lines;
}

/** (tick, bar, beat) of every marker. */
std::vector<std::array<int, 3>> markersOf (const MidiFileManager& player)
{
    std::vector<std::array<int, 3>> markers;
    const auto& sequence = player.getBarsAndBeats();

    // Markers are stored as pairs on the same tick: a pitch wheel message whose value is the bar,
    // then a controller whose value is the beat. Testing i + 1 keeps the loop from reading past
    // the end should a pair be incomplete.
    for (int i = 0; i + 1 < sequence.getNumEvents(); i += 2)
    {
        const auto& bar = sequence.getEventPointer (i)->message;
        const auto& beat = sequence.getEventPointer (i + 1)->message;
        markers.push_back ({ (int) bar.getTimeStamp(), bar.getPitchWheelValue(), beat.getControllerValue() });
    }

    return markers;
}

// The index is not compared with the count of the collection here, so callers check the count
// themselves where it matters.
const juce::MidiMessage& eventOf (const MidiFileManager& player, int track, int index)
{
    return player.getCurrentEvents (track)->items[index];
}

TEST (MidiFileManager, MarkersFollowTheTimeSignatures)
{
    MidiFileManager player;
    const CsvMidiFile plain (notesAt (1920, 1));
    ASSERT_EQ (player.loadMidiFile (plain.path()), 1);

    // At 480 ticks a quarter note, a bar lasts 4 * 480 = 1920 ticks. The note at 1920 makes the
    // file long enough for a fifth marker, the first beat of bar 2.
    const std::vector<std::array<int, 3>> fourFour { { 0, 1, 1 }, { 480, 1, 2 }, { 960, 1, 3 }, { 1440, 1, 4 }, { 1920, 2, 1 } };
    EXPECT_EQ (markersOf (player), fourFour) << "four quarter-note beats to the bar without a signature";

    // The denominator of a time signature is a power of two: 3 means 2^3 = 8, so a beat is an
    // eighth of 240 ticks. With the first beat still 480 long, bar 2 starts at 480 + 5 * 240 =
    // 1680, just before the note at 1700.
    const CsvMidiFile sixEight ("1, 0, Time_signature, 6, 3, 24, 8\n" + notesAt (1700, 1));
    ASSERT_EQ (player.loadMidiFile (sixEight.path()), 1);
    const std::vector<std::array<int, 3>> expected { { 0, 1, 1 }, { 480, 1, 2 }, { 720, 1, 3 }, { 960, 1, 4 },
                                                     { 1200, 1, 5 }, { 1440, 1, 6 }, { 1680, 2, 1 } };
    EXPECT_EQ (markersOf (player), expected) << "the first beat keeps the starting length, then eighths";

    // Stepping beat by beat reports each marker's bar and beat.
    ASSERT_EQ (player.loadMidiFile (plain.path()), 1);
    // The bar and beat are read after each collection, so entry n belongs to position n * 480. The
    // loop ends once the collection at 1920 has handed over the last note, which gives five
    // entries.
    std::vector<std::pair<int, int>> reported;

    for (int position = 0; ! player.isEndOfSong(); position += 480)
    {
        player.collectEventsNow (position, true);
        reported.emplace_back (player.getCurrentBar(), player.getCurrentBeat());
    }

    EXPECT_EQ (reported, (std::vector<std::pair<int, int>> { { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 2, 1 } }));
}

TEST (MidiFileManager, ItsBarAndBeatListenerHearsEachCollectionThatPassesMarkers)
{
    // Keeps each call in order, so that missing, repeated and swapped reports all show up in one
    // comparison.
    struct Heard : MidiFileManager::BarBeatListener
    {
        void barBeatReached (int bar, int beat) override { calls.emplace_back (bar, beat); }
        std::vector<std::pair<int, int>> calls;
    } heard;

    MidiFileManager player;
    const CsvMidiFile file (notesAt (1920, 1));
    ASSERT_EQ (player.loadMidiFile (file.path()), 1);
    // This also uses up the marker at tick 0, which is why the expected calls further down start
    // with beat 2 and not with beat 1.
    player.collectEventsNow (0, true); // before a listener is set: nobody to tell
    player.setBarBeatListener (&heard);
    player.setQuantise (4);

    // Quarter-beat steps from the second beat on: only the steps that reach a marker report.
    for (int position = 480; position <= 1920; position += 120)
        player.collectEventsNow (position, true);

    // The loop makes 13 collections, from 480 to 1920 in steps of 480 / 4 = 120. Only those at
    // 480, 960, 1440 and 1920 reach a marker, so there are four calls.
    const std::vector<std::pair<int, int>> expected { { 1, 2 }, { 1, 3 }, { 1, 4 }, { 2, 1 } };
    EXPECT_EQ (heard.calls, expected);

    // Going back to the start puts the marker at tick 0 ahead again. The collection below
    // therefore passes a marker that a listener still in place would hear, and the player's own
    // bar must follow without one.
    player.resetToStart();
    player.setBarBeatListener (nullptr);
    player.collectEventsNow (0, true);
    EXPECT_EQ (heard.calls.size(), expected.size()) << "a removed listener hears nothing";
    EXPECT_EQ (player.getCurrentBar(), 1);
}

TEST (MidiFileManager, BarTwoHundredIsSentInTwoDataBytesAndReachedInOneJump)
{
    MidiFileManager player;
    // Bar 200 begins after 199 full bars of 1920 ticks, at tick 382080.
    const int bar200 = 199 * 1920;
    const CsvMidiFile file (notesAt (bar200, 1));
    ASSERT_EQ (player.loadMidiFile (file.path()), 1);

    const auto& markers = player.getBarsAndBeats();
    // The last pair takes up the final two events, so its bar half is the one before the last.
    const auto& last = markers.getEventPointer (markers.getNumEvents() - 2)->message;
    ASSERT_EQ (last.getTimeStamp(), (double) bar200);
    // A pitch wheel value is sent low seven bits first: 200 = 1 * 128 + 72, which gives 0x48 and
    // then 0x01. One data byte would end at 127.
    EXPECT_EQ (last.getRawData()[1], 0x48);
    EXPECT_EQ (last.getRawData()[2], 0x01);

    // Without a grid each collection reaches the point the last one set: one tick on.
    player.setQuantise (0);
    player.collectEventsNow (0, true);
    // This call still works up to the point set by the call at 0, so bar 1 remains, but it moves
    // the point on to 382080. The next call reaches that point and passes the remaining 199 * 4 =
    // 796 markers at once.
    player.collectEventsNow (bar200 - 1, true);
    EXPECT_EQ (player.getCurrentBar(), 1);
    player.collectEventsNow (bar200, true);
    EXPECT_EQ (player.getCurrentBar(), 200) << "hundreds of markers passed in one step still give the latest";
    EXPECT_EQ (player.getCurrentBeat(), 1);
    EXPECT_EQ (player.getCurrentEvents (0)->count, 1);
}

TEST (MidiFileManager, AGridTakesEventsWithinHalfAStepOfEachPoint)
{
    MidiFileManager player;
    // With four steps to a beat the grid is 120 ticks wide and half a step is 60. The three ticks
    // lie on an upper edge (60), one past it (61), and on the next upper edge (180).
    const CsvMidiFile file ("1, 60, Note_on_c, 0, 60, 100\n1, 61, Note_on_c, 0, 61, 100\n1, 180, Note_on_c, 0, 62, 100\n");
    ASSERT_EQ (player.loadMidiFile (file.path()), 1);
    player.setQuantise (4);

    std::vector<std::vector<int>> perCollection;

    for (int position = 0; position <= 240; position += 120)
    {
        player.collectEventsNow (position, true);
        std::vector<int> notes;

        // The list holds only what the latest collection took, so the notes are copied out before
        // the next one. The point at 240 takes ticks 181 to 300 and finds none.
        for (int i = 0; i < player.getCurrentEvents (0)->count; ++i)
            notes.push_back (eventOf (player, 0, i).getNoteNumber());

        perCollection.push_back (notes);
    }

    EXPECT_EQ (perCollection, (std::vector<std::vector<int>> { { 60 }, { 61, 62 }, {} }))
        << "tick 60 is half way and goes to 0; 61 goes to 120";
}

TEST (MidiFileManager, ChannelsAndTransposeChangeTheEventsAsSet)
{
    // The player is never handed this manager, yet its notes follow the transposition set on it.
    // That setting is therefore shared with other tests and is put back to 0 at the end.
    auto& manager = RackSpaceManager::createInstance();
    MidiFileManager player;
    const CsvMidiFile file ("1, 0, Note_on_c, 3, 120, 100\n1, 0, Control_c, 3, 7, 100\n");

    struct Case { int channel; bool follow; int transpose; std::vector<int> status; int note; };
    // Channels 1 to 16 replace the channel of the file, so 10 gives 0x99. Both 0 and 17 keep it,
    // and channel 3 of the listing, counted from 0, gives 0x93. Transposed notes wrap by 128: 120
    // + 12 = 132 becomes 4, and 120 - 121 = -1 becomes 127.
    const Case cases[] = {
        { 10, true, 0, { 0x99, 0xB9 }, 120 },
        { 0, true, 0, { 0x93, 0xB3 }, 120 },
        { 17, true, 12, { 0x93, 0xB3 }, 4 },     // wrapped within 0..127
        { 17, false, 12, { 0x93, 0xB3 }, 120 },  // the track does not follow
        { 16, true, -121, { 0x9F, 0xBF }, 127 },
    };

    for (const auto& c : cases)
    {
        // Loading again for each case starts from the file's own notes and from tick 0. The
        // settings follow the load and come before the collection whose events they change.
        ASSERT_EQ (player.loadMidiFile (file.path()), 1);
        player.mapOutputChannel (0, c.channel);
        player.setFollowGlobalTranspose (0, c.follow);
        manager.setGlobalTranspose (c.transpose, false);
        player.collectEventsNow (0, true);

        ASSERT_EQ (player.getCurrentEvents (0)->count, 2);
        EXPECT_EQ (eventOf (player, 0, 0).getRawData()[0], c.status[0]) << c.channel;
        EXPECT_EQ (eventOf (player, 0, 1).getRawData()[0], c.status[1]) << c.channel;
        EXPECT_EQ (eventOf (player, 0, 0).getNoteNumber(), c.note) << c.transpose;
        EXPECT_EQ (eventOf (player, 0, 1).getControllerNumber(), 7) << "controllers are never transposed";
    }

    manager.setGlobalTranspose (0, false);
}

TEST (MidiFileManager, ACrowdedStepHandsOverTheRestAtTheNextAndARewindForgetsHeldNotes)
{
    MidiFileManager player;
    const CsvMidiFile file (notesAt (0, 200) + "1, 480, Note_off_c, 0, 5, 0\n");
    ASSERT_EQ (player.loadMidiFile (file.path()), 1);

    player.collectEventsNow (0, true);
    // One collection hands over at most 127 events, so 200 - 127 = 73 notes wait for the next. The
    // first of them is the note with index 127.
    EXPECT_EQ (player.getCurrentEvents (0)->count, 127);
    EXPECT_EQ (eventOf (player, 0, 126).getNoteNumber(), 126);
    player.collectEventsNow (480, true);
    ASSERT_EQ (player.getCurrentEvents (0)->count, 74) << "the other 73 notes come first, then the note-off due now";
    EXPECT_EQ (eventOf (player, 0, 0).getNoteNumber(), 127);
    EXPECT_EQ (eventOf (player, 0, 0).getTimeStamp(), 0.0) << "each keeps its own time";
    EXPECT_TRUE (eventOf (player, 0, 73).isNoteOff());
    // Held notes are counted by note-on and not by pitch: note 5 was started twice, as index 5 and
    // as index 133, and its single note-off ends just one of them.
    EXPECT_EQ (player.getNumHeldNotes (0), 199);

    // The rewind has to clear the held notes and the collection point together. The next
    // collection starts with note 0 again, not with anything left over from the crowded step.
    player.resetToStart();
    EXPECT_EQ (player.getNumHeldNotes (0), 0);
    EXPECT_EQ (player.getCollectionPoint(), 0);
    player.collectEventsNow (0, true);
    EXPECT_EQ (eventOf (player, 0, 0).getNoteNumber(), 0) << "the file plays again from its start";
}

TEST (MidiFileManager, OddTimeFormatsAndDamagedFilesNeitherDivideByZeroNorHang)
{
    MidiFileManager player;

    // A division with its top bit set counts frames per second instead of ticks per quarter note.
    // 59176 is 0xE728: the high byte is -25 as a signed number and the low byte is 40.
    for (const int division : { 0, 59176 /* 25 frames of 40 ticks */ })
    {
        const CsvMidiFile file (notesAt (0, 1) + "1, 10, Time_signature, 3, 2, 24, 8\n" + notesAt (20, 1), division);
        ASSERT_EQ (player.loadMidiFile (file.path()), 1) << division;
        EXPECT_EQ (player.getBarsAndBeats().getNumEvents(), 0) << "no beats to mark: " << division;

        // A grid is a fraction of a beat, so asking for one where the file defines no beat length
        // is the case that could divide by zero.
        player.setQuantise (4);
        int collections = 0;

        // The limit of 100 turns a player that never reaches the end of the song into a failed
        // check instead of a hanging run.
        for (int position = 0; ! player.isEndOfSong() && collections < 100; ++position, ++collections)
            player.collectEventsNow (position, true);

        EXPECT_LT (collections, 100) << division;
        EXPECT_EQ (player.getCurrentTick(), 0);
    }

    const CsvMidiFile good (notesAt (0, 3) + notesAt (960, 3));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.file.getFile().loadFileAsData (bytes));
    // The edits below write to fixed offsets up to 22 and cut 7 bytes off the end, so the block
    // has to be longer than that.
    ASSERT_GT (bytes.getSize(), 30u);

    using Damage = std::function<void (juce::MemoryBlock&)>;
    // The offsets follow the standard layout: a 14-byte header with the track count in bytes 10
    // and 11, then the track's tag at 14, its length in bytes 18 to 21, and its events from 22 on.
    const Damage damaged[] = {
        [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 7); },                      // cut short
        [] (juce::MemoryBlock& b) { b[19] = (char) 0x7F; },                              // track length far too long
        [] (juce::MemoryBlock& b) { b[10] = (char) 0x7F; b[11] = (char) 0xFF; },          // 32767 tracks announced
        [] (juce::MemoryBlock& b) { b[0] = 'X'; },                                       // no header
        [] (juce::MemoryBlock& b) { for (size_t i = 22; i < b.getSize(); ++i) b[i] = (char) 0xFF; },
    };

    for (const auto& damage : damaged)
    {
        auto copy = bytes;
        damage (copy);
        const juce::TemporaryFile broken (".mid");
        broken.getFile().replaceWithData (copy.getData(), copy.getSize());
        const auto tracks = player.loadMidiFile (broken.getFile().getFullPathName());
        // A damaged file is still accepted with the tracks that could be read, possibly none. It
        // does not get the -1 of a path that cannot be opened as a file.
        EXPECT_GE (tracks, 0) << &damage - damaged;
        EXPECT_EQ (tracks, player.getTrackCount());

        // Playing on must also work when no track was loaded, so the collections run whatever the
        // count is.
        for (int position = 0; position < 2000; position += 120)
            player.collectEventsNow (position, true);
    }
}

TEST (MidiFileManager, AFolderOrANamedPipeIsRefusedWithoutWaiting)
{
    // Only the unique name is used here: the path becomes a folder that holds the refused targets.
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto refused = test::makeFolderAndPipe (folder, ".mid");
    MidiFileManager player;

    for (const auto& [target, expected] : refused)
    {
        test::LogCapture log;
        // Opening a pipe that has no writer would normally block, so the load runs under a helper
        // that is also given the pipe. The target is captured through a named reference because
        // C++17 lambdas cannot capture a structured binding directly.
        const auto tracks = test::returnsWithoutBlocking<int> ([&, &target = target] { return player.loadMidiFile (target.getFullPathName()); },
                                                               test::pipeOf (refused));
        EXPECT_EQ (tracks, -1) << expected;
        EXPECT_TRUE (log.getLines().contains ("MIDI file: " + expected)) << log.getLines().joinIntoString ("\n");
    }

    EXPECT_EQ (player.loadMidiFile (folder.getChildFile ("none.mid").getFullPathName()), -1);
    // The temporary file object cannot remove a folder that still has contents, so this is done by
    // hand.
    folder.deleteRecursively();
}

} // namespace
} // namespace vux
