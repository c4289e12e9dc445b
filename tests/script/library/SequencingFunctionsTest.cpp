/*
 * Loads standard MIDI files into a script's sequence, steps through them and checks what each step
 * collects. A step is a collect call followed by reading one track's current events, and the
 * sequence's position and step decide which ticks it covers. The first test needs the csvmidi and
 * midicsv tools, whose listing is turned into the same tuples as the collected messages; the
 * others write their own files. The global transpose is shared by the process, so the test that
 * sets it puts it back to 0.
 */
#include "LibraryMidiFiles.h"
#include "LibraryTestSupport.h"

#include "document/RackSpaceManager.h"
#include "script/runtime/MidiFileManager.h"
#include "script/runtime/MidiSequence.h"

#include <set>
#include <tuple>

// Stepping through standard MIDI files: loading (and the paths that load nothing), the grid,
// track channels and transposition, and a file made by csvmidi played step by step to its end
// and compared with what midicsv lists.

namespace vux::test
{
namespace
{

// Gives the tool's output if it exits with 0, otherwise a text in angle brackets, so that a failed
// tool shows up in the caller's comparison with its reason.
juce::String runTool (const juce::StringArray& arguments)
{
    juce::ChildProcess tool;

    if (! tool.start (arguments))
        return "<could not start " + arguments[0] + ">";

    // Reading comes before waiting: a tool that fills its output pipe would otherwise block and
    // not exit.
    auto output = tool.readAllProcessOutput();
    tool.waitForProcessToFinish (30000);
    return tool.getExitCode() == 0 ? output : "<" + arguments[0] + " failed: " + output + ">";
}

/** One channel message of a track: (track index, tick, status, first data byte, second). */
using Event = std::tuple<int, int, int, int, int>;

/** The channel messages midicsv lists for the file, with the changes the script asked for. */
std::multiset<Event> listedEvents (const juce::String& csv, int mappedTrack, int mappedChannel, int transposedTrack, int transpose)
{
    // A multiset ignores the order of events but still counts duplicates, so two equal messages at
    // one tick must both be collected.
    std::multiset<Event> events;

    for (const auto& line : juce::StringArray::fromLines (csv))
    {
        // Quoted text stays one field even if it holds commas, which keeps the later fields in
        // place.
        auto fields = juce::StringArray::fromTokens (line, ",", "\"");
        fields.trim();

        // A channel message has at least track, tick, kind, channel and one value; a line such as
        // "1, 0, Start_track" ends sooner.
        if (fields.size() < 5)
            continue;

        // The status bytes have their channel bits clear, so the channel can be put in with an or.
        // Longer lines of other kinds, such as the header or a tempo, are not found here and are
        // skipped.
        static const std::map<juce::String, int> kinds { { "Note_off_c", 0x80 }, { "Note_on_c", 0x90 }, { "Poly_aftertouch_c", 0xA0 },
                                                          { "Control_c", 0xB0 }, { "Program_c", 0xC0 }, { "Pitch_bend_c", 0xE0 } };
        const auto kind = kinds.find (fields[2]);

        if (kind == kinds.end())
            continue;

        // midicsv counts tracks from 1 and channels from 0, while the script counts tracks from 0
        // and channels from 1. Mapping to channel 6 therefore gives 5, and a note on becomes 0x95.
        const int track = fields[0].getIntValue() - 1;
        const int channel = track == mappedTrack ? mappedChannel - 1 : fields[3].getIntValue();
        int data1 = fields[4].getIntValue();
        // A program change has a single value, so its second byte is taken as 0.
        int data2 = fields.size() > 5 ? fields[5].getIntValue() : 0;

        // midicsv lists a pitch bend as one 14-bit number, but the message carries it as two 7-bit
        // bytes, low one first: 8192 becomes 0 and 64.
        if (kind->second == 0xE0)
        {
            data2 = (data1 >> 7) & 0x7F;
            data1 &= 0x7F;
        }

        // Only note off, note on and poly aftertouch have a note number in the first byte, and
        // these are the kinds up to 0xA0. The mask wraps past the top: 126 raised by 3 gives 1.
        if (track == transposedTrack && kind->second <= 0xA0)
            data1 = (data1 + transpose) & 0x7F;

        events.insert ({ track, fields[1].getIntValue(), kind->second | channel, data1, data2 });
    }

    return events;
}

TEST (SequencingFunctions, AFileMadeByCsvmidiPlaysToItsEndAsMidicsvListsIt)
{
    const juce::TemporaryFile midiFile (".mid");
    const auto csv = juce::File (VUX_TEST_SOURCE_DIR).getChildFile ("fixtures/midi/three-tracks.csv");
    // An empty result means that csvmidi succeeded and printed nothing, warnings included.
    ASSERT_EQ (runTool ({ "csvmidi", csv.getFullPathName(), midiFile.getFile().getFullPathName() }), "");
    const auto listing = runTool ({ "midicsv", midiFile.getFile().getFullPathName() });
    // Format 1, three tracks and 480 ticks to the quarter note; the steps and windows below rely
    // on the 480.
    ASSERT_TRUE (listing.contains ("Header, 1, 3, 480")) << listing;

    RackSpaceManager::createInstance().setGlobalTranspose (3, false);

    // Track 1 is sent to channel 6 and follows the transpose; track 2 keeps its channels and opts
    // out. Loading has its own function, so that stepOnce can be called again and again without
    // starting over.
    LibraryScript script ("var seq : MidiSequence\nvar count : Integer\nvar done : Boolean\nvar bar : Integer\nvar beat : Integer\n"
                          "var first : MidiMessage Array\nvar second : MidiMessage Array\n"
                          "Function load() count = MidiSequence_LoadMidiFile(seq, \"" + midiFile.getFile().getFullPathName() + "\")\n"
                          "  MidiSequence_MapOutputChannel(seq, 1, 6) MidiSequence_FollowGlobalTranspose(seq, 2, False) End\n"
                          "Function stepOnce() MidiSequence_CollectEventsNow(seq) first = MidiSequence_GetCurrentEvents(seq, 1)\n"
                          "  second = MidiSequence_GetCurrentEvents(seq, 2) bar = MidiSequence_GetCurrentBar(seq)\n"
                          "  beat = MidiSequence_GetCurrentBeat(seq) done = MidiSequence_EndOfSong(seq) End");
    ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;

    script.call ("load");
    EXPECT_EQ (script.valueOf ("count"), "3");
    EXPECT_EQ (script.object<MidiSequence> ("seq").step, 480);

    std::multiset<Event> collected;
    juce::StringArray barsAndBeats;

    // The limit of 20 only stops a sequence that never reports its end; the song itself takes
    // seven steps.
    for (int step = 0; step < 20 && script.valueOf ("done") != "1"; ++step)
    {
        // Each step takes the events within half a step of its point, so step 1, at 480, covers
        // ticks 241 to 720. The lower bound is left out, so an event exactly halfway belongs to
        // the earlier step and is not collected twice.
        const int collectionPoint = 480 * step;
        script.call ("stepOnce");
        barsAndBeats.add (script.valueOf ("bar") + "." + script.valueOf ("beat"));

        for (auto [name, track] : { std::pair ("first", 1), std::pair ("second", 2) })
        {
            auto& events = script.object<VXSDynamicArrayInstance<juce::MidiMessage>> (name);

            for (int i = 0; i < events.count; ++i)
            {
                const auto& m = events.items[i];
                const int tick = (int) m.getTimeStamp();
                EXPECT_TRUE (tick > collectionPoint - 240 && tick <= collectionPoint + 240) << tick << " at " << collectionPoint;
                collected.insert ({ track, tick, m.getRawData()[0], ScriptMidiValue::readByte (m, 1), ScriptMidiValue::readByte (m, 2) });
            }
        }
    }

    EXPECT_EQ (script.valueOf ("done"), "1");
    // A fixed count keeps the comparison below from passing with two empty sets.
    EXPECT_EQ (collected.size(), 14u);
    // Track 0 is not read above, so the sets are equal only if the listing has no channel messages
    // there.
    EXPECT_EQ (collected, listedEvents (listing, 1, 6, 1, 3));
    EXPECT_EQ (barsAndBeats, juce::StringArray ({ "1.1", "1.2", "1.3", "2.1", "2.2", "2.3", "3.1" })) << "three beats to the bar";

    RackSpaceManager::getInstance()->setGlobalTranspose (0, false);
}

TEST (SequencingFunctions, PathsThatNameNoFileRaiseAndFilesThatHoldNoMidiLoadNothing)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The file lies in the home directory so that "~/song.mid" and the absolute path name the same
    // one.
    writeThreeTrackFile (home.getChildFile ("song.mid"));
    home.getChildFile ("notes.txt").replaceWithText ("not a MIDI file");
    const auto absolute = home.getChildFile ("song.mid").getFullPathName();

    struct Case { juce::String path; juce::String result; int trackCount; int step; };
    // A relative name and a directory count as not found and raise; an existing file that holds no
    // MIDI returns 0 without raising.
    const Case cases[] = {
        { "~/song.mid", "3", 3, 480 },
        { absolute, "3", 3, 480 },
        { "", "VXScript System Function Exception: MidiSequence_LoadMidiFile. File not found: ", 0, 1 },
        { "song.mid", "VXScript System Function Exception: MidiSequence_LoadMidiFile. File not found: song.mid", 0, 1 },
        { "~/missing.mid", "VXScript System Function Exception: MidiSequence_LoadMidiFile. File not found: ~/missing.mid", 0, 1 },
        { "~/notes.txt", "0", 0, 1 },
        { home.getFullPathName(), "VXScript System Function Exception: MidiSequence_LoadMidiFile. File not found: " + home.getFullPathName(), 0, 1 },
    };

    for (const auto& c : cases)
    {
        // A good file is loaded first, so 0 tracks and a step of 1 afterwards show that a failed
        // load also clears what was there.
        LibraryScript script ("var seq : MidiSequence\nvar r : Integer\nFunction main() r = MidiSequence_LoadMidiFile(seq, \"" + absolute
                              + "\") r = MidiSequence_LoadMidiFile(seq, \"" + c.path + "\") End");
        const auto error = script.callCatching ("main");
        // The error goes first, because after a raise r still holds the 3 of the first load.
        EXPECT_EQ (error.isEmpty() ? script.valueOf ("r") : error, c.result) << c.path;
        EXPECT_EQ (script.object<MidiSequence> ("seq").getPlayer().getTrackCount(), c.trackCount) << c.path;
        EXPECT_EQ (script.object<MidiSequence> ("seq").step, c.step) << c.path;
    }
}

TEST (SequencingFunctions, GridChannelsAndTrackNumbersAreCheckedAndKept)
{
    const juce::TemporaryFile file (".mid");
    writeThreeTrackFile (file.getFile());

    LibraryScript script ("var seq : MidiSequence\nvar r : Integer\nvar ev : MidiMessage Array\n"
                          "Function load() r = MidiSequence_LoadMidiFile(seq, \"" + file.getFile().getFullPathName() + "\") End\n"
                          "Function grid() MidiSequence_Quantize(seq, 4) End\n"
                          "Function noGrid() MidiSequence_Quantize(seq, 0) End\n"
                          "Function channels() MidiSequence_MapOutputChannel(seq, 0, 16) MidiSequence_MapOutputChannel(seq, 1, 0)\n"
                          "  MidiSequence_MapOutputChannel(seq, 2, -3) MidiSequence_MapOutputChannel(seq, 3, 5) End\n"
                          "Function collect() MidiSequence_CollectEventsNow(seq) ev = MidiSequence_GetCurrentEvents(seq, 1) End\n"
                          "Function reset() MidiSequence_ResetToStart(seq) End\n"
                          "Function bad() ev = MidiSequence_GetCurrentEvents(seq, -1) End\n"
                          "Function beyond() ev = MidiSequence_GetCurrentEvents(seq, 3) End");
    ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;
    auto& sequence = script.object<MidiSequence> ("seq");
    auto& player = sequence.getPlayer();

    // With nothing loaded the lack of tracks is reported before the number is looked at; the same
    // call names the bad number once a file is in.
    EXPECT_EQ (script.callCatching ("bad"), "VXScript System Function Exception: MidiSequence_GetCurrentEvents. No tracks available.");

    script.call ("load");
    EXPECT_FALSE (player.isEndOfSong());
    EXPECT_EQ (script.callCatching ("bad"), "VXScript System Function Exception: MidiSequence_GetCurrentEvents. Invalid track number: -1");
    EXPECT_EQ (script.callCatching ("beyond"), "VXScript System Function Exception: MidiSequence_GetCurrentEvents. Invalid track number: 3");

    script.call ("channels");
    // Channels 1 to 16 are kept, while 0 and -3 fall back to the track's own channels.
    EXPECT_EQ (player.getOutputChannel (0), 16);
    EXPECT_EQ (player.getOutputChannel (1), MidiFileManager::ownChannels);
    EXPECT_EQ (player.getOutputChannel (2), MidiFileManager::ownChannels);

    script.call ("grid");
    // Four steps to the quarter note: 480 / 4 = 120 ticks, and half of that on either side.
    EXPECT_EQ (player.getGridStep(), 120);
    EXPECT_EQ (player.getHalfGridStep(), 60);
    EXPECT_EQ (sequence.step, 120);

    // Below the collection point nothing is collected and the events stay.
    script.call ("collect");
    // In hex, a note on for channel 1, note 60, velocity 100. This collect, at position 0, also
    // moves the collection point to 120.
    EXPECT_EQ (script.valueOf ("ev"), "90 3c 64");
    sequence.position = 60;
    script.call ("collect");
    EXPECT_EQ (script.valueOf ("ev"), "90 3c 64");
    EXPECT_EQ (player.getCollectionPoint(), 120);

    // Without a grid the sequence moves tick by tick, so collecting at 500 puts the next point at
    // 501.
    script.call ("noGrid");
    EXPECT_EQ (sequence.step, 1);
    sequence.position = 500;
    script.call ("collect");
    EXPECT_EQ (player.getCollectionPoint(), 501);

    script.call ("reset");
    EXPECT_EQ (sequence.position, 0);
    EXPECT_EQ (player.getCollectionPoint(), 0);
    EXPECT_EQ (player.getCurrentBar(), 0);
    // The -1 is what quantizing by 0 left behind; a reset that also restored the grid would give
    // another value.
    EXPECT_EQ (player.getGridStep(), -1) << "a reset keeps the grid";
}

TEST (SequencingFunctions, EventsBeyondTheLimitOfOneStepComeWithTheNext)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (96);
    juce::MidiMessageSequence crowded;

    // All 130 events share tick 0, so the limit alone splits them: 127 in the first step and 3 in
    // the second. The remainder keeps the controller value within 0 to 127.
    for (int i = 0; i < 130; ++i)
        crowded.addEvent (juce::MidiMessage::controllerEvent (1, 1, i % 128), 0.0);

    midi.addTrack (crowded);
    const juce::TemporaryFile file (".mid");
    {
        // The inner block closes the stream, so the whole file is on disk before the script loads
        // it.
        juce::FileOutputStream out (file.getFile());
        midi.writeTo (out, 1);
    }

    LibraryScript script ("var seq : MidiSequence\nvar r : Integer\nvar ev : MidiMessage Array\n"
                          "Function main() r = MidiSequence_LoadMidiFile(seq, \"" + file.getFile().getFullPathName()
                          + "\") MidiSequence_CollectEventsNow(seq) ev = MidiSequence_GetCurrentEvents(seq, 0) r = Size(ev) End\n"
                          "Function next() MidiSequence_CollectEventsNow(seq) ev = MidiSequence_GetCurrentEvents(seq, 0) r = Size(ev) End");
    script.call ("main");
    EXPECT_EQ (script.valueOf ("r"), "127");
    script.call ("next");
    EXPECT_EQ (script.valueOf ("r"), "3") << "the rest come with the next step, none lost";
    // Reaching the limit is not an error and leaves no line in the log.
    EXPECT_EQ (script.log.getLines(), juce::StringArray());
}

} // namespace
} // namespace vux::test
