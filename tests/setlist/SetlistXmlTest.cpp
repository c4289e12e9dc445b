// The SETLISTS element of a show: writing and reading back songs, parts, keys and setlists,
// the checks of rackspace references, and the reading rules for damaged values.
#include "SetlistTestSupport.h"

namespace vux
{
namespace
{
// Checks what the setlists write into a show and what they make of a show they read. Tests either
// send the current setlists through roundTrip, which writes, clears and restores them, or hand XML
// text of their own to read. Both paths end in restoreFromXml, and the results are looked up
// afresh in the master list and the setlists. Part references are checked against the rackspaces
// of the live show, so makeRackSpaces has to run before reading wherever those references matter.
struct SetlistXml : test::SetlistFixture
{
    /** Writes the setlists into a show root, clears them and reads the root back. */
    static void roundTrip()
    {
        // Going through text instead of handing the element tree over also covers the escaping and
        // the formatting of numbers.
        juce::XmlElement root ("VUXRACK");
        root.addChildElement (setlists().createXml().release());
        const auto text = root.toString();
        // Clearing ensures that whatever is found afterwards came from the text. The rackspaces
        // stay, so references to them can still be matched.
        setlists().clear();
        setlists().restoreFromXml (*juce::parseXML (text));
    }

    static void read (const juce::String& setlistsText)
    {
        // Nothing is cleared beforehand: a SETLISTS element replaces the songs that are there,
        // while a root without one leaves them alone.
        setlists().restoreFromXml (*juce::parseXML ("<VUXRACK>" + setlistsText + "</VUXRACK>"));
    }
};

TEST_F (SetlistXml, SongsPartsAndKeysSurviveWritingAndReading)
{
    // Three rackspaces with variations 0 to 2 make every reference below valid; one that failed
    // its check would read back as -1.
    makeRackSpaces (3);

    for (int i = 0; i < 4; ++i)
        makeSong ("S" + juce::String (i), { 0, 1, 2 });

    auto& song = *master().getSong (3);
    song.bpm = 92.5f;
    song.songArtist = "Band";
    song.overrideTime = true;
    song.sigNum = 7;
    song.sigDen = 8;
    song.rootNote = 9;
    song.usesMinorKey = true;
    song.transpose = -2;
    song.backingTrack = "track.wav";
    song.locked = true;
    song.sendPC = true;
    song.pcToSend = 12;
    song.bankToSend = 300;
    song.songCordsLyrics = "/songs/s3.cho";
    song.parts[1]->bpm = 140.5f;
    song.parts[1]->overrideTime = true;
    song.parts[2]->variation = 2;
    song.parts[2]->setMidiOut ("x: 0xC0 4");
    master().setPartProgram (3, 1, 44, 1, false);
    // A copy of the string, since clearing the setlists inside roundTrip comes before the
    // comparison.
    const auto uid = song.uid;

    const auto element = song.createXml();
    // The key is written as one number with the bank included, 44 + 256 = 300, and only on the
    // part that holds it.
    EXPECT_EQ (element->getChildElement (1)->getStringAttribute ("partPC"), "300");
    EXPECT_FALSE (element->getChildElement (0)->hasAttribute ("partPC"));
    EXPECT_EQ (element->getChildElement (2)->getStringAttribute ("rackspaceID"), show().getRackSpace (2)->uid);

    roundTrip();
    ASSERT_EQ (master().getNumSongs(), 4);
    const auto& read = *master().getSong (3);
    EXPECT_EQ (read.bpm, 92.5f);
    EXPECT_EQ (read.parts[1]->bpm, 140.5f);
    EXPECT_TRUE (read.parts[1]->overrideTime);
    EXPECT_EQ (read.uid, uid);
    EXPECT_EQ (read.songArtist, "Band");
    EXPECT_EQ (std::tuple (read.sigNum, read.sigDen, read.rootNote, read.transpose), std::tuple (7, 8, 9, -2));
    EXPECT_TRUE (read.overrideTime && read.usesMinorKey && read.locked && read.sendPC);
    EXPECT_EQ (std::tuple (read.pcToSend, read.bankToSend), std::tuple (12, 300));
    EXPECT_EQ (read.backingTrack, "track.wav");
    EXPECT_EQ (read.songCordsLyrics, "/songs/s3.cho");
    EXPECT_EQ (std::tuple (read.parts[2]->rackspace, read.parts[2]->variation), std::tuple (2, 2));
    EXPECT_EQ (read.parts[2]->midiOut, "x: 0xC0 4");
    EXPECT_EQ (read.parts[2]->midiMessages.size(), 1);
    EXPECT_EQ (master().getPartProgram (3, 1), 300);
    EXPECT_EQ (master().activeSong, 0) << "the master list's active song is not saved";
}

TEST_F (SetlistXml, SetlistsKeepTheirSongsKeysAndActiveSong)
{
    for (int i = 0; i < 3; ++i)
        makeSong ("S" + juce::String (i), { 0, 0 });

    auto& gig = *setlists().createSetlist ("Gig");
    // The gig lists the songs in another order than the master list, so a reader that mixed up the
    // two sets of indexes would be noticed.
    gig.addSong (master().getSong (2), false);
    gig.addSong (master().getSong (0), false);
    gig.setPartProgram (1, 1, 5, 2, false);
    gig.activeSong = 0;
    auto& empty = *setlists().createSetlist ("Empty");
    juce::ignoreUnused (empty);
    // Index 0 is the master list, so 1 is the gig and 2 the empty setlist.
    setlists().selectSetlist (1);

    roundTrip();
    ASSERT_EQ (setlists().getNumSetlists(), 3);
    EXPECT_EQ (setlists().getActiveSetlistIndex(), 1);
    const auto& readGig = *setlists().getSetlist (1);
    EXPECT_EQ (readGig.name, "Gig");
    ASSERT_EQ (readGig.getNumSongs(), 2);
    // The same object, not an equal one: setlists refer to the songs of the master list.
    EXPECT_EQ (readGig.getSong (0), master().getSong (2));
    EXPECT_EQ (readGig.getPartProgram (1, 1), 5 + 2 * 256);
    EXPECT_EQ (readGig.activeSong, 0);
    EXPECT_EQ (setlists().getSetlist (2)->activeSong, -1);
}

TEST_F (SetlistXml, ActiveSongOfASetlistAsRead)
{
    makeSong ("A", { 0 });
    makeSong ("B", { 0 });
    const auto a = master().getSong (0)->uid, b = master().getSong (1)->uid;
    const auto songs = "<SONG uid=\"" + a + "\"/><SONG uid=\"" + b + "\"/><SONG uid=\"unknown\"/>";

    // Indexes outside the list, -1 and 7, leave the last song read active, which is index 1
    // because the unknown uid adds nothing. A missing attribute counts as 0.
    const std::pair<juce::String, int> cases[] = {
        { "activeSong=\"-1\"", 1 },   // each song read became active in turn
        { "activeSong=\"7\"", 1 },
        { "", 0 },
        { "activeSong=\"1\"", 1 },
    };

    // Taken before any further setlist exists and parsed anew for each case, because each root
    // owns and deletes its child. Every restore thus starts from the master list plus one setlist.
    const auto masterOnly = setlists().createXml()->toString();

    for (const auto& [attribute, expected] : cases)
    {
        juce::XmlElement root ("VUXRACK");
        auto* element = juce::parseXML (masterOnly).release();
        root.addChildElement (element);
        element->addChildElement (juce::parseXML ("<SETLIST name=\"L\" " + attribute + ">" + songs + "</SETLIST>").release());
        setlists().restoreFromXml (root);

        ASSERT_EQ (setlists().getNumSetlists(), 2);
        EXPECT_EQ (setlists().getSetlist (1)->getNumSongs(), 2) << "a song of no known uid is skipped";
        EXPECT_EQ (setlists().getSetlist (1)->activeSong, expected) << attribute;
    }
}

TEST_F (SetlistXml, RackspaceReferencesAreCheckedAgainstTheirUid)
{
    makeRackSpaces (4, 3);
    const auto uidOf = [] (int i) { return show().getRackSpace (i)->uid; };

    // The uid only confirms the index: when rackspace 2 carries the uid of rackspace 3, the
    // reference is dropped and not redirected to 3. One failed check resets rackspace and
    // variation together, as with variation 3, where 2 is the highest.
    const struct { juce::String attributes; int rackspace, variation; } cases[] = {
        { "rackspace=\"2\" variation=\"1\" rackspaceID=\"" + uidOf (3) + "\"", -1, -1 },
        { "rackspace=\"2\" variation=\"1\" rackspaceID=\"" + uidOf (2) + "\"", 2, 1 },
        { "rackspace=\"2\" variation=\"3\" rackspaceID=\"" + uidOf (2) + "\"", -1, -1 },
        { "rackspace=\"9\" variation=\"0\" rackspaceID=\"" + uidOf (2) + "\"", -1, -1 },
        { "rackspace=\"9\" variation=\"0\"", 9, 0 },   // an index alone stays unchecked
        { "", -1, -1 },
    };

    for (const auto& c : cases)
    {
        read ("<SETLISTS><SONG songName=\"S\"><SONG_PART " + c.attributes + "/></SONG></SETLISTS>");
        const auto& part = *master().getSong (0)->parts[0];
        EXPECT_EQ (std::tuple (part.rackspace, part.variation), std::tuple (c.rackspace, c.variation)) << c.attributes;
    }
}

TEST_F (SetlistXml, DamagedValuesReadByTheRulesAndTimeNeverZero)
{
    // Lower-case element names are accepted, and so are spaces before a value. Numbers are read up
    // to the first character that does not fit, so " -5semitones" gives -5 and "abc" gives 0. A
    // tempo of 0 becomes 120, and -2 over 6 becomes 4/4.
    read ("<SETLISTS activeSetlist=\"x\"><song songName=\"S\" bpm=\"0\" sigNum=\"-2\" sigDen=\"6\" sendPC=\" yes\" "
          "locked=\"no\" transpose=\" -5semitones\" pcToSend=\"abc\"><SONG_PART songPartName=\"A\" overrideTime=\"T\"/>"
          "<SONG_PART songPartName=\"B\" bpm=\"90\" sigNum=\"5\" sigDen=\"8\"/></song></SETLISTS>");

    ASSERT_EQ (master().getNumSongs(), 1);
    const auto& song = *master().getSong (0);
    EXPECT_TRUE (song.sendPC);
    EXPECT_FALSE (song.locked);
    EXPECT_EQ (song.transpose, -5);
    EXPECT_EQ (song.pcToSend, 0);
    EXPECT_EQ (std::tuple (song.bpm, song.sigNum, song.sigDen), std::tuple (120.0f, 4, 4));

    const auto& a = *song.parts[0];
    EXPECT_TRUE (a.overrideTime);
    // Part A takes the song's time after its repair, so it gets 120 and not the 0 in the text.
    EXPECT_EQ (std::tuple (a.bpm, a.sigNum, a.sigDen), std::tuple (120.0f, 4, 4)) << "a part without time takes the song's";
    const auto& b = *song.parts[1];
    EXPECT_EQ (std::tuple (b.bpm, b.sigNum, b.sigDen), std::tuple (90.0f, 5, 8));
}

TEST_F (SetlistXml, SongsWithoutPartsOrUidAndShowsWithoutSetlists)
{
    // Replaces the three default parts from SetUp, which sets them again for the next test.
    settings().setValue ("defaultParts", "A,B");
    read ("<SETLISTS><SONG songName=\"Bare\"/></SETLISTS>");
    const auto& song = *master().getSong (0);
    EXPECT_TRUE (song.parts.isEmpty()) << "whatever defaultParts says";
    EXPECT_EQ (song.uid.length(), 32) << "a song without uid keeps its fresh one";

    // The song left by the previous read is still there, hence the count of 1.
    read ("");
    EXPECT_EQ (master().getNumSongs(), 1) << "a show without SETLISTS changes nothing here";
}

TEST_F (SetlistXml, DuplicatedSongsAreCopiesWithANewIdentityAndNoKeys)
{
    makeRackSpaces (2);
    auto& song = makeSong ("Tune", { 1, 0 });
    song.bpm = 101.0f;
    master().setPartProgram (0, 0, 3, 0, false);

    // The name "Tune" is taken, so the copy gets a number. The copy belongs to the caller and is
    // in no list until addSong below takes it over.
    auto copy = setlists().duplicateSong (song, "Tune");
    EXPECT_EQ (copy->songName, "Tune 1");
    EXPECT_NE (copy->uid, song.uid);
    EXPECT_EQ (copy->bpm, 101.0f);
    ASSERT_EQ (copy->parts.size(), 2);
    EXPECT_EQ (copy->parts[0]->rackspace, 1);
    EXPECT_FALSE (setlists().isImporting());
    master().addSong (copy.release(), false);
    // Index 1 is the copy; key 3 stays with the original at index 0, since one key cannot belong
    // to two parts.
    EXPECT_EQ (master().getPartProgram (1, 0), -1);
}

} // namespace
} // namespace vux
