// Songs and their parts: default parts, unique names, part edits and the MIDI text of parts.
#include "SetlistTestSupport.h"

namespace vux
{
namespace
{
using SongModel = test::SetlistFixture;

// The names come out in part order, so comparing the array checks order and count as well as
// spelling, and an empty name keeps its place.
juce::StringArray partNames (const Song& song)
{
    juce::StringArray names;

    for (auto* part : song.parts)
        names.add (part->songPartName);

    return names;
}

// Each comma or semicolon ends a name, and nothing is trimmed or dropped: "A;;B" gives three parts
// with an empty one in the middle, and " A ,B;" gives " A ", "B" and an empty last part. A setting
// that is empty or only spaces falls back to the single part "Part 1".
TEST_F (SongModel, DefaultPartsAreSplitAtCommasAndSemicolonsWithoutTrimming)
{
    const struct { const char* setting; juce::StringArray expected; } cases[] = {
        { "Intro,Verse,Chorus", { "Intro", "Verse", "Chorus" } },
        { "A;;B", { "A", "", "B" } },
        { " A ,B;", { " A ", "B", "" } },
        { "", { "Part 1" } },   // the settings never hand out an empty list
        { "  ", { "Part 1" } },
    };

    for (const auto& c : cases)
    {
        settings().setValue ("defaultParts", c.setting);
        // The song reads the setting while it is constructed, so it has to be built after setValue
        // in each pass.
        const Song song ("x");
        EXPECT_EQ (partNames (song), c.expected) << c.setting;
    }
}

TEST_F (SongModel, NewPartsTakeTheActiveRackspaceItsVariationAndTheSongsTime)
{
    useAudioDevice();
    makeRackSpaces (3);
    // This has to come before the song is created, because new parts copy the rackspace and
    // variation that are active at that moment. Both values differ from 0, so a part left at zero
    // would fail the checks below.
    show().switchToRackSpace (2, 1, false);

    auto& song = *master().createSong ("");
    ASSERT_EQ (song.parts.size(), 3);

    for (auto* part : song.parts)
    {
        EXPECT_EQ (part->rackspace, 2);
        EXPECT_EQ (part->variation, 1);
        EXPECT_EQ (part->bpm, 120.0f);
        EXPECT_EQ (part->sigNum, 4);
        EXPECT_EQ (part->sigDen, 4);
    }

    EXPECT_EQ (song.uid.length(), 32);
    EXPECT_TRUE (song.uid.containsOnly ("0123456789abcdef"));
    EXPECT_NE (song.uid, master().createSong ("")->uid);
}

// The steps build on each other, since every created song stays and takes its name. Names are
// compared without regard to case, but the asked spelling is kept: "song 1" collides with "Song 1"
// and becomes "song 1 1".
TEST_F (SongModel, CreatedSongsGetUniqueNames)
{
    const struct { const char* asked; const char* expected; } steps[] = {
        { "", "Song 1" }, { "", "Song 2" }, { "song 1", "song 1 1" }, { "Ballad", "Ballad" }, { "BALLAD", "BALLAD 1" },
    };

    for (const auto& step : steps)
        EXPECT_EQ (master().createSong (step.asked)->songName, juce::String (step.expected)) << step.asked;

    EXPECT_EQ (setlists().createSetlist ("")->name, "Setlist 1");
    // A new setlist becomes the active one. It gets index 1 because index 0 is already held by the
    // list whose name makes "all songs" collide below.
    EXPECT_EQ (setlists().getActiveSetlistIndex(), 1);
    EXPECT_EQ (setlists().createSetlist ("all songs")->name, "all songs 1");
}

TEST_F (SongModel, AddedPartStartsOnThePreviousPartsRackspaceAndBecomesCurrent)
{
    makeRackSpaces (3);
    auto& song = makeSong ("S", { 0, 2 });
    song.parts[1]->variation = 1;

    // The recorder starts only after the song is set up, so the messages it holds come from
    // addPart.
    test::NotificationRecorder notifications;
    auto* added = song.addPart ("Bridge");

    EXPECT_EQ (added->rackspace, 2);
    EXPECT_EQ (added->variation, 1);
    EXPECT_EQ (song.currentPart, 2);
    const auto messages = notifications.take();
    EXPECT_TRUE (messages.contains (MSG_SONG_OR_PART_SWITCHED));
    EXPECT_TRUE (messages.contains (MSG_SONG_PART_CHANGED));
}

TEST_F (SongModel, RemovingParts)
{
    auto& single = makeSong ("One", { 0 });
    // A song keeps at least one part, so removing the only one is refused and reported as false.
    EXPECT_FALSE (single.removeCurrentPart());
    EXPECT_EQ (single.parts.size(), 1);

    auto& song = makeSong ("Three", { 0, 0, 0 });
    auto* middle = song.parts[1];
    song.currentPart = 2;
    ASSERT_TRUE (song.removeCurrentPart());
    EXPECT_EQ (song.currentPart, 1) << "removing the last part while current makes the new last current";
    EXPECT_EQ (song.parts[1], middle);

    // With no current part there is nothing to remove. Two parts are left here, so this refusal is
    // not the rule about the only part.
    song.currentPart = -1;
    EXPECT_FALSE (song.removeCurrentPart());
}

TEST_F (SongModel, MovingPartsKeepsTheCurrentPartByIdentity)
{
    auto& song = makeSong ("S", { 0, 0, 0, 0 });
    auto* first = song.parts[0];
    auto* current = song.parts[2];
    song.currentPart = 2;

    // Parts a b c d become b c d a. The current part c slides from index 2 to 1, and currentPart
    // has to follow it or the song would jump to another part.
    song.movePart (0, 3);
    EXPECT_EQ (song.parts[3], first);
    EXPECT_EQ (song.currentPart, 1);
    EXPECT_EQ (song.parts[song.currentPart], current);

    // An index below zero, a target equal to the number of parts and a move onto itself are all
    // ignored.
    for (auto [from, to] : { std::pair { -1, 0 }, { 0, 4 }, { 2, 2 } })
    {
        song.movePart (from, to);
        EXPECT_EQ (song.parts[3], first) << from << " -> " << to << " changes nothing";
    }
}

TEST_F (SongModel, RackspaceAndVariationAreOnlySetWhenTheyExist)
{
    makeRackSpaces (2, 3);
    auto& song = makeSong ("S", { 0 });
    auto& part = *song.parts[0];
    test::NotificationRecorder notifications;

    // Three variations have the indexes 0 to 2, so 3 is out of range. The call is refused as a
    // whole: the rackspace stays at 0 although rackspace 1 exists.
    part.setRackspaceAndVariation (1, 3, false);
    EXPECT_EQ (part.rackspace, 0) << "a variation index equal to the count is refused";
    EXPECT_EQ (notifications.count (MSG_SONG_PART_CHANGED), 1) << "but still announced";

    part.setRackspaceAndVariation (1, -1, true);
    EXPECT_EQ (part.variation, 0);
    // Expecting 0 after the earlier 1 relies on count() starting afresh with each call.
    EXPECT_EQ (notifications.count (MSG_SONG_PART_CHANGED), 0) << "quiet";

    part.setRackspaceAndVariation (1, 2, false);
    EXPECT_EQ (part.rackspace, 1);
    EXPECT_EQ (part.variation, 2);
}

TEST_F (SongModel, CollectsEachUsedRackspaceOnceInPartOrder)
{
    makeRackSpaces (4);
    // Only indexes 0 to 3 exist, so 9 and -1 are skipped. The repeated 3 and 1 are collected at
    // their first use, which gives 3 then 1, not sorted order.
    auto& song = makeSong ("S", { 3, 1, 3, 9, -1, 1 });
    juce::Array<RackSpace*> used;
    song.collectRackspaces (used);
    EXPECT_EQ (used, juce::Array<RackSpace*> ({ show().getRackSpace (3), show().getRackSpace (1) }));
}

TEST_F (SongModel, RootNoteNames)
{
    // Notes outside 0 to 11 give "C" instead of wrapping round: -1 would otherwise be "B".
    const std::pair<int, const char*> cases[] = { { 0, "C" }, { 1, "C#/Db" }, { 6, "F#/Gb" }, { 11, "B" }, { 12, "C" }, { -1, "C" } };

    for (auto [note, name] : cases)
        EXPECT_EQ (Song::getRootNoteName (note), juce::String (name)) << note;
}

TEST_F (SongModel, MidiOutTextIsKeptAndItsTargetsChecked)
{
    makeRackSpaces (1);
    show().getRackSpace (0)->name = "Keys";
    auto& part = *makeSong ("S", { 0 }).parts[0];

    // The returned text is the error message, and an empty one means the text was accepted. The
    // name before the colon is looked up in the rackspace assigned to the part.
    EXPECT_EQ (part.setMidiOut ("mySynth: 0xB0 7 100"),
               "Block or device: 'mySynth' does not exist in rackspace: 'Keys'");
    EXPECT_EQ (part.midiOut, "mySynth: 0xB0 7 100") << "the text stays although it has errors";
    EXPECT_EQ (part.midiMessages.size(), 1);

    EXPECT_TRUE (part.setMidiOut ("0xB0 7 100").startsWith ("Error: no Midi Block defined before "));
    EXPECT_TRUE (part.setMidiOut ("").isEmpty());

    // Index 5 names no rackspace, which is reported in the same way as a part without one, before
    // the target "x" is looked at.
    part.rackspace = 5;
    EXPECT_EQ (part.setMidiOut ("x: 0xC0 1"), "No rackspace assigned. Please assign a rackspace to this song part.");
}

} // namespace
} // namespace vux
