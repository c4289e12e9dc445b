// Songs inside the show: a show file with its setlists, snapshots of widget values that travel
// with the show and replace a variation's values, and the song parts after rackspaces and
// variations move or go away.
#include "SetlistTestSupport.h"

#include "support/WidgetTestSupport.h"
#include "widgets/VuxRackWidget.h"

namespace vux
{
namespace
{
// Adds a temporary folder to the setlist fixture, for tests that go through a show file on disk,
// and helpers for widgets with known values.
struct SongShow : test::SetlistFixture
{
    void TearDown() override
    {
        folder.deleteRecursively();
        SetlistFixture::TearDown();
    }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        // createTempFile only picks an unused path and creates nothing, so the folder has to be
        // made before the first file goes into it.
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    /** Saves the show and loads it back. */
    void saveAndLoad()
    {
        folder.createDirectory();
        const auto file = folder.getChildFile ("show.vux");
        // These assertions end only this helper when they fail; the calling test carries on with
        // its next line.
        ASSERT_EQ (show().saveAs (file, false, false, false), juce::FileBasedDocument::savedOk);
        ASSERT_TRUE (show().loadFrom (file, false).wasOk());
    }

    /** Rackspaces with two widgets each, at 0.25 and 0.5. */
    static void makeRackSpacesWithWidgets (int count)
    {
        makeRackSpaces (count, 2);

        for (int i = 0; i < count; ++i)
        {
            auto& rackSpace = *show().getRackSpace (i);
            test::addWidget (rackSpace).setWidgetValue ({}, 0.25f);
            test::addWidget (rackSpace).setWidgetValue ({}, 0.5f);
        }
    }

    // Looks the widget up anew on each call, so it still finds the right one after a show has been
    // loaded. Both indexes must exist, because the results are dereferenced unchecked.
    static VuxRackWidget& widget (int rackSpace, int index)
    {
        return *show().getRackSpace (rackSpace)->getPanelWidgets()[index];
    }

    juce::File folder { juce::File::createTempFile ("show") };
};

TEST_F (SongShow, AShowWithSetlistsFromBeforeLoadsWithItsSongs)
{
    useAudioDevice();
    makeRackSpaces (1);
    Globals::getInstance().setSetlistMode (true);
    // The Verse part contradicts itself: index 1 is rackspace r1, but its uid says r0. It is
    // expected to load without a rackspace, so neither value wins over the other. Friday lists the
    // songs in reverse, which puts Opener at index 1, and gives its first part program 5 in place
    // of the song's own 300.
    const auto file = write ("older.vux",
        "<VUXRACK activeRackSpace=\"0\" gbpm=\"120\" version=\"3.4\">"
        "<RACKSPACE name=\"A\" uid=\"r0\"/><RACKSPACE name=\"B\" uid=\"r1\"/>"
        "<SETLISTS activeSetlist=\"1\">"
        "<SONG songName=\"Opener\" uid=\"s1\" bpm=\"92.5\">"
        "<SONG_PART songPartName=\"Intro\" bpm=\"92.5\" sigNum=\"4\" sigDen=\"4\" rackspace=\"1\" rackspaceID=\"r1\" variation=\"0\" partPC=\"300\"/>"
        "<SONG_PART songPartName=\"Verse\" bpm=\"92.5\" sigNum=\"4\" sigDen=\"4\" rackspace=\"1\" rackspaceID=\"r0\" variation=\"0\"/>"
        "</SONG><SONG songName=\"Closer\" uid=\"s2\"/>"
        "<SETLIST name=\"Friday\" activeSong=\"0\"><SONG uid=\"s2\"/><SONG uid=\"s1\"><SONG_PART partIndex=\"0\" partPC=\"5\"/></SONG></SETLIST>"
        "</SETLISTS></VUXRACK>");

    ASSERT_TRUE (show().loadFrom (file, false).wasOk());
    ASSERT_EQ (master().getNumSongs(), 2);
    const auto& opener = *master().getSong (0);
    EXPECT_EQ (opener.bpm, 92.5f);
    EXPECT_EQ (std::tuple (opener.parts[0]->rackspace, opener.parts[0]->variation), std::tuple (1, 0));
    EXPECT_EQ (std::tuple (opener.parts[1]->rackspace, opener.parts[1]->variation), std::tuple (-1, -1))
        << "its uid names another rackspace";
    EXPECT_EQ (master().getPartProgram (0, 0), 300);

    ASSERT_EQ (setlists().getActiveSetlistIndex(), 1);
    const auto& friday = *setlists().getActiveSetlist();
    EXPECT_EQ (friday.getPartProgram (1, 0), 5);
    EXPECT_EQ (friday.activeSong, 0);

    // Song 1 of Friday is Opener, whose first part sits on rackspace 1. The file starts with
    // rackspace 0 active, so the switch can be seen.
    setlists().getActiveSetlist()->selectSong (1, 0);
    EXPECT_EQ (show().getActiveIndex(), 1) << "in setlist mode the part switches to its rackspace";
}

TEST_F (SongShow, SnapshotsTravelWithTheShowAndReplaceTheVariationsValues)
{
    useAudioDevice();
    makeRackSpacesWithWidgets (2);
    auto& song = makeSong ("S", { 1, 0 });
    widget (1, 0).setWidgetValue ({}, 0.9f);
    ASSERT_TRUE (song.parts[0]->takeSnapshot());
    // Index 7 has no rackspace, so there are no widgets to take values from and takeSnapshot
    // returns false.
    song.parts[1]->rackspace = 7;
    EXPECT_FALSE (song.parts[1]->takeSnapshot());

    saveAndLoad();
    // The part is fetched from the loaded show, not through the reference made before loading.
    auto& part = *master().getSong (0)->parts[0];
    ASSERT_NE (part.snapshot, nullptr);
    ASSERT_EQ (part.snapshot->values.size(), 2);
    EXPECT_EQ (part.snapshot->values[0].value, 0.9f);
    EXPECT_EQ (part.snapshot->values[0].widget, &widget (1, 0)) << "matched to the loaded widgets";

    Globals::getInstance().setSetlistMode (true);
    // The live value now differs from the snapshot's 0.9. Going through part 1 makes the choice of
    // part 0 a real change of part, which is what brings the snapshot's value back.
    widget (1, 0).setWidgetValue ({}, 0.1f);
    master().getSong (0)->selectPart (1);
    master().getSong (0)->selectPart (0);
    EXPECT_EQ (show().getActiveIndex(), 1);
    EXPECT_EQ (widget (1, 0).getValue(), 0.9f) << "the snapshot's value, not the variation's";
}

TEST_F (SongShow, PushingASnapshotWritesItIntoTheVariation)
{
    makeRackSpacesWithWidgets (2);
    auto& part = *makeSong ("S", { 1 }).parts[0];
    widget (1, 0).setWidgetValue ({}, 0.8f);
    widget (1, 1).ignoresVariations = true;
    ASSERT_TRUE (part.takeSnapshot());
    widget (1, 0).setWidgetValue ({}, 0.2f);
    widget (1, 1).setWidgetValue ({}, 0.3f);

    // Pushing uses the snapshot up. The first widget goes from 0.2 back to the stored 0.8, while
    // the second stays at 0.3 because it ignores variations.
    part.pushSnapshotToRackspace();
    EXPECT_EQ (part.snapshot, nullptr);
    EXPECT_EQ (widget (1, 0).getValue(), 0.8f);
    EXPECT_EQ (widget (1, 1).getValue(), 0.3f) << "a widget that ignores variations keeps its value";
    // Reads the values stored in the variation itself: the widget showing 0.8 would not prove that
    // they were written.
    const auto& variation = *show().getRackSpace (1)->getVariations()[show().getRackSpace (1)->getCurrentVariation()];
    EXPECT_EQ (variation.values[0].value, 0.8f);
}

TEST_F (SongShow, RemovedWidgetsLeaveTheSnapshotsOfTheirRackspaceOnly)
{
    makeRackSpacesWithWidgets (2);
    auto& song = makeSong ("S", { 0, 1 });

    for (auto* part : song.parts)
        ASSERT_TRUE (part->takeSnapshot());

    // The snapshot object stays with its part and only loses the entries of the removed widgets.
    // The other part's two entries belong to rackspace 0 and must survive.
    show().getRackSpace (1)->getPanel().removeAll();
    EXPECT_TRUE (song.parts[1]->snapshot->values.isEmpty());
    EXPECT_EQ (song.parts[0]->snapshot->values.size(), 2);
}

TEST_F (SongShow, PartsFollowMovedRackspacesAndVariations)
{
    makeRackSpaces (3, 3);
    auto& song = makeSong ("S", { 0, 1, 2 });

    // Rackspaces A B C become B C A, so the parts on 0, 1 and 2 now find theirs at 2, 0 and 1.
    show().moveRackSpace (0, 2, false);
    EXPECT_EQ (std::tuple (song.parts[0]->rackspace, song.parts[1]->rackspace, song.parts[2]->rackspace), std::tuple (2, 0, 1));

    for (int v = 0; v < 3; ++v)
        song.parts[v]->variation = v;

    for (auto* part : song.parts)
        part->rackspace = 1;

    // All three parts are on rackspace 1 here, with variations 0, 1 and 2. Moving the last
    // variation to the front pushes the other two up by one, giving 1, 2 and 0.
    show().moveVariation (show().getRackSpace (1), 2, 0);
    EXPECT_EQ (std::tuple (song.parts[0]->variation, song.parts[1]->variation, song.parts[2]->variation), std::tuple (1, 2, 0));

    // Parts on the deleted variation take the current one, so it is fixed at 0 first. The first
    // part goes from 1 to 0, the second slides from 2 to 1 and the third stays at 0.
    show().getRackSpace (1)->setCurrentVariation (0);
    ASSERT_TRUE (show().getRackSpace (1)->deleteVariation (1));
    EXPECT_EQ (std::tuple (song.parts[0]->variation, song.parts[1]->variation, song.parts[2]->variation), std::tuple (0, 1, 0));
}

TEST_F (SongShow, PredictiveLoadingInSetlistModeWantsTheRackspacesAroundTheActiveSong)
{
    makeRackSpaces (6, 1);
    makeSong ("S0", { 0 });
    makeSong ("S1", { 1, 2, 1 });
    makeSong ("S2", { 3 });
    makeSong ("S3", { 4, 5 });
    master().activeSong = 1;

    // The active song S1 comes first, with its repeated rackspace 1 listed once, even when its two
    // rackspaces exceed a limit of 1. Then the next song S2 adds 3, the previous song S0 adds 0,
    // and S3, two songs away, adds 4 and 5.
    const struct { int maxRackSpaces; juce::Array<int> wanted; } cases[] = {
        { 1, { 1, 2 } },          // a song's rackspaces come whole
        { 3, { 1, 2, 3 } },
        { 7, { 1, 2, 3, 0, 4, 5 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (setlists().getWantedRackSpaces (c.maxRackSpaces), c.wanted) << c.maxRackSpaces;

    // The new setlist becomes active and has no songs, so nothing is wanted although the show
    // still has six rackspaces.
    setlists().createSetlist ("Empty");
    EXPECT_TRUE (setlists().getWantedRackSpaces (7).isEmpty());
}

} // namespace
} // namespace vux
