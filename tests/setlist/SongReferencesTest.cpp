// Song parts after a rackspace or variation of the show goes away, and the question whether
// songs use a rackspace.
#include "SetlistTestSupport.h"

namespace vux
{
namespace
{
using SongReferences = test::SetlistFixture;

TEST_F (SongReferences, RemovingARackspaceMovesThePartsOnAndAfterIt)
{
    useAudioDevice();
    makeRackSpaces (3, 3);
    auto& song = makeSong ("S", { 0, 1, 2 });
    // Variation 2 is neither the default nor the neighbour's current one, so the check below shows
    // that it was really replaced.
    song.parts[1]->variation = 2;
    song.parts[1]->snapshot = std::make_unique<Preset> (show().getRackSpace (1), "internal");
    show().switchToRackSpace (1, 0, false);
    // The part that loses its rackspace should take this variation. With 0 it could not be told
    // from a plain reset.
    show().getRackSpace (2)->setCurrentVariation (1);

    show().removeRackSpace (1);
    const auto active = show().getActiveIndex();
    ASSERT_EQ (active, 1) << "the neighbour became active";

    EXPECT_EQ (std::tuple (song.parts[0]->rackspace, song.parts[0]->variation), std::tuple (0, 0));
    EXPECT_EQ (std::tuple (song.parts[1]->rackspace, song.parts[1]->variation), std::tuple (active, 1))
        << "the active rackspace and its current variation";
    EXPECT_EQ (song.parts[1]->snapshot, nullptr);
    // This part follows its own rackspace from index 2 to 1 and keeps variation 0, while the part
    // before it landed on the same rackspace with variation 1.
    EXPECT_EQ (std::tuple (song.parts[2]->rackspace, song.parts[2]->variation), std::tuple (1, 0));
}

TEST_F (SongReferences, RemovingAVariationMovesThePartsOnAndAfterIt)
{
    makeRackSpaces (2, 4);
    auto& song = makeSong ("S", { 0, 0, 0, 1 });
    const int variations[] = { 3, 2, 1, 3 };

    for (int i = 0; i < 4; ++i)
        song.parts[i]->variation = variations[i];

    // The variation is taken straight out of the container, so the test tells the setlists itself.
    // The current variation is set before that call because parts on the removed one move to it.
    // Parts on 3 slide to 2, and parts on 1 stay.
    show().getRackSpace (0)->getVariations().remove (2);
    show().getRackSpace (0)->setCurrentVariation (0);
    setlists().variationRemoved (0, 2);

    EXPECT_EQ (song.parts[0]->variation, 2);
    EXPECT_EQ (song.parts[1]->variation, 0) << "the rackspace's current variation";
    EXPECT_EQ (song.parts[2]->variation, 1);
    EXPECT_EQ (song.parts[3]->variation, 3) << "other rackspaces are untouched";
}

TEST_F (SongReferences, UsedInSongsCountsEachSongOnce)
{
    makeRackSpaces (3, 3);
    makeSong ("First", { 1, 1, 1 });
    makeSong ("Second", { 0, 1 });
    master().getSong (1)->parts[1]->variation = 2;
    makeSong ("Third", { 2 });

    // Variation -1 stands for any variation. Rackspace 1 has four parts in two songs and counts 2,
    // with the first song's name returned. Rackspace 2 with variation 1 has no part, so the name
    // comes back empty.
    const struct { int rackspace, variation, count; const char* first; } cases[] = {
        { 1, -1, 2, "First" }, { 1, 2, 1, "Second" }, { 2, -1, 1, "Third" }, { 2, 1, 0, "" },
    };

    for (const auto& c : cases)
    {
        // Both start values differ from every expected result, so an output that is left unwritten
        // shows up as a failure.
        int count = -1;
        juce::String first = "x";
        EXPECT_EQ (setlists().isRackspaceUsedInSongs (c.rackspace, c.variation, count, first), c.count > 0);
        EXPECT_EQ (count, c.count) << c.rackspace << "/" << c.variation;
        EXPECT_EQ (first, juce::String (c.first));
    }
}

} // namespace
} // namespace vux
