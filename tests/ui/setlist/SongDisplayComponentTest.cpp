// The song display of the setlist view: the shape of its part grid from the settings, the
// cells, the highlight, the neighbouring songs and setlist mode.
#include "ui/window/MainPanel.h"
#include "ui/setlist/SetlistViewFixture.h"
#include "ui/setlist/SongDisplayComponent.h"
#include "ui/setlist/SongPartDisplayComponent.h"

namespace vux
{
namespace
{
// Checks the song display in the main window, from the shape of its part grid to the texts and
// highlights in the cells. Settings take effect through a rebuild message, and the active song and
// part through a switch message, so the helpers store the values first, send the message and then
// run the loop. Grid tests shape the grid before they bring in a song, then read the cells by part
// index, which counts from 0.
class SongDisplayComponentTest : public test::SetlistViewFixture
{
protected:
    SongDisplayComponent& display() { return panel().getSongDisplay(); }

    void rebuildWith (int perRow, int rows, bool inverted = false)
    {
        settings().setValue ("songPartsPerRow", perRow);
        settings().setValue ("songPartRows", rows);
        settings().setValue ("songPartsInverted", inverted);
        Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_REBUILD_SONG_PART_PANELS);
        test::runPendingMessages();
    }

    /** A song with that many parts, made the active song at the part. */
    Song& activeSongWithParts (int numParts, int currentPart)
    {
        // The new song starts with the fixture's three parts and is then filled up with "P4", "P5"
        // and so on. A numParts below 3 therefore still leaves three.
        makeSongs (master(), { "Long" });
        auto& song = *master().getSong (master().getNumSongs() - 1);

        while (song.parts.size() < numParts)
            song.parts.add (new SongPart (song, "P" + juce::String (song.parts.size() + 1)));

        song.currentPart = currentPart;
        // The song and part are set straight on the objects, so the message below has to tell the
        // display about them.
        master().activeSong = master().songs.indexOf (&song);
        Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_SONG_OR_PART_SWITCHED);
        test::runPendingMessages();
        return song;
    }
};

TEST_F (SongDisplayComponentTest, OutOfRangeGridSettingsFallBackToTheDefaults)
{
    struct Case { int perRow, rows, expectedPerRow, expectedRows; };

    // The first two cases lie just outside the limits: 9 or 2 per row and 0 or 4 rows give the
    // default of 5 by 1. The other two show that 3 and 8 per row, and 2 and 3 rows, are kept.
    for (const auto& c : { Case { 9, 0, 5, 1 }, Case { 2, 4, 5, 1 }, Case { 3, 3, 3, 3 }, Case { 8, 2, 8, 2 } })
    {
        rebuildWith (c.perRow, c.rows);
        EXPECT_EQ (display().getPartsPerRow(), c.expectedPerRow) << c.perRow;
        EXPECT_EQ (display().getNumRows(), c.expectedRows) << c.rows;
        EXPECT_EQ (display().getNumCells(), c.expectedPerRow * c.expectedRows);
        // The area above the grid takes 88 pixels and each row 66, so three rows need 88 + 198 =
        // 286.
        EXPECT_EQ (display().getPreferredHeight(), 88 + c.expectedRows * 66);
    }
}

TEST_F (SongDisplayComponentTest, CellsNumberThePartsFromOneWithTwoDigits)
{
    // Five by two gives ten cells, exactly one for each part, so the current part at index 9 falls
    // in the last cell.
    rebuildWith (5, 2);
    activeSongWithParts (10, 9);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (display().getCell (i)->lblPartNumber.getText(), juce::String (i + 1).paddedLeft ('0', 2));

    EXPECT_EQ (display().getCell (9)->lblPartName.getText(), "P10");
    EXPECT_TRUE (display().getCell (9)->isHighlighted());
    EXPECT_FALSE (display().getCell (0)->isHighlighted());
}

TEST_F (SongDisplayComponentTest, ACurrentPartBeyondTheGridHighlightsNoCell)
{
    rebuildWith (5, 1);
    // The current part has index 6, while the five cells cover only indexes 0 to 4.
    activeSongWithParts (7, 6);

    for (int i = 0; i < display().getNumCells(); ++i)
        EXPECT_FALSE (display().getCell (i)->isHighlighted()) << i;

    // The grid stays at the first part and does not scroll to the current one.
    EXPECT_EQ (display().getCell (4)->lblPartName.getText(), "P5") << "only the first parts show";
}

TEST_F (SongDisplayComponentTest, InvertedRowsPutTheFirstPartsBelow)
{
    panel().setSize (1280, 800);
    rebuildWith (4, 2, true);
    display().setSize (1000, display().getPreferredHeight());

    // The cell's parent holds its whole row, so its y tells where that row lies. Inverting moves
    // the rows but not the numbering: cell 0 still belongs to the first part.
    const auto firstRowY = display().getCell (0)->getParentComponent()->getY();
    const auto secondRowY = display().getCell (4)->getParentComponent()->getY();
    EXPECT_EQ (secondRowY, 88);
    // The lower row starts after the 88 pixels on top, one row of 64 and a gap of 2, at 154.
    EXPECT_EQ (firstRowY, 88 + 64 + 2);
}

TEST_F (SongDisplayComponentTest, TheEdgeSongsShowDashesForTheirMissingNeighbours)
{
    makeSongs (master(), { "First", "Middle", "Last" });
    master().selectSong (0, 0);
    test::runPendingMessages();
    EXPECT_EQ (display().lblSongName.getText(), "First");
    EXPECT_EQ (display().btnPrevSong.getButtonText(), "---");
    EXPECT_EQ (display().btnNextSong.getButtonText(), "Middle");

    // Both clicks are queued before either is handled, and together they lead from "First" over
    // "Middle" to "Last". The loop is run twice so that messages posted while handling the clicks
    // are dealt with too.
    display().btnNextSong.triggerClick();
    display().btnNextSong.triggerClick();
    test::runPendingMessages();
    test::runPendingMessages();
    EXPECT_EQ (display().lblSongName.getText(), "Last");
    EXPECT_EQ (display().btnPrevSong.getButtonText(), "Middle");
    EXPECT_EQ (display().btnNextSong.getButtonText(), "---");
}

TEST_F (SongDisplayComponentTest, ClickingACellSelectsItsPartAndBlankCellsDoNothing)
{
    rebuildWith (5, 1);
    auto& song = activeSongWithParts (3, 0);

    display().getCell (2)->btnMain.triggerClick();
    test::runPendingMessages();   // a click arrives through the message loop
    EXPECT_EQ (song.currentPart, 2);

    // Three parts fill cells 0 to 2, so cell 4 is blank and the click must leave part 2 current.
    display().getCell (4)->btnMain.triggerClick();
    test::runPendingMessages();
    EXPECT_EQ (song.currentPart, 2);
    EXPECT_EQ (display().getCell (4)->lblPartNumber.getText(), "");
}

TEST_F (SongDisplayComponentTest, WithoutASongEverythingShowsDashes)
{
    // A null song is valid input and empties the display; the cells then report -1 as their part
    // index.
    display().setSong (nullptr);
    EXPECT_EQ (display().lblSongName.getText(), "---");
    EXPECT_EQ (display().btnNextSong.getButtonText(), "---");
    EXPECT_EQ (display().getCell (0)->getPartIndex(), -1);
}

TEST_F (SongDisplayComponentTest, ShowingTheDisplayTurnsOnSetlistMode)
{
    // Switched off first, so that the true below can only come from showing the display.
    Globals::getInstance().setSetlistMode (false);
    panel().setSize (1280, 800);
    panel().showSetlistView (true);
    EXPECT_TRUE (display().isVisible());
    EXPECT_TRUE (Globals::getInstance().isSetlistMode());
    EXPECT_EQ (display().getHeight(), 88 + 66);

    // The mode follows the display's visibility in both directions.
    display().setVisible (false);
    EXPECT_FALSE (Globals::getInstance().isSetlistMode());
}

} // namespace
} // namespace vux
