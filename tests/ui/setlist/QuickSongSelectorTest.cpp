// The quick song selector on the program's own setlists: filtering by name and artist, the
// keys of its filter field, jumping to a song and adding songs to a setlist.
#include "ui/setlist/QuickSongSelector.h"
#include "ui/setlist/SetlistViewFixture.h"

namespace vux
{
namespace
{
using test::ModalAnswers;

// Runs the song selector against a master list of four songs, in jump mode (second argument false)
// and in add mode (true). Some tests build a QuickSongSelector and call its methods directly.
// Others go through show(), for which ModalAnswers must be queued beforehand, because the answers
// act on the selector while it is open. Results are read from the master list's active song or
// from the songs of the active setlist.
class QuickSongSelectorTest : public test::SetlistViewFixture
{
protected:
    void SetUp() override
    {
        SetlistViewFixture::SetUp();

        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the master list is used.
        if (IsSkipped())
            return;

        makeSongs (master(), { "Forever Young", "Blue", "X", "Green" });
        // Gives "X" an artist, so that "ver" finds one song by name (Forever Young) and one by
        // artist, shown as "X (Verve)".
        master().getSong (2)->songArtist = "Verve";
    }

    static juce::StringArray rows (const QuickSongSelector& selector)
    {
        juce::StringArray texts;

        for (int i = 0; i < selector.getNumFilteredRows(); ++i)
            texts.add (selector.getRowText (i));

        return texts;
    }

    /** Types into the open selector's filter field and presses Return there. */
    static ModalAnswers::Answer typeAndReturn (const juce::String& text, int returns = 1, bool thenClose = false)
    {
        // Captures by value, because the answer runs after this function has returned.
        return [=] (juce::Component& modal)
        {
            auto* selector = ModalAnswers::find<QuickSongSelector> (modal);
            ASSERT_NE (selector, nullptr);
            selector->teFilter.insertTextAtCaret (text);

            // The field tells its listeners about the text on the message loop, as typing does.
            juce::MessageManager::callAsync ([=, safe = juce::Component::SafePointer<QuickSongSelector> (selector)]
            {
                // The pointer is checked before each key, since a Return can close the selector
                // and the next pass must not touch a deleted one.
                for (int i = 0; i < returns && safe != nullptr; ++i)
                    safe->teFilter.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

                if (thenClose && safe != nullptr)
                    safe->btnClose.triggerClick();
            });
        };
    }
};

TEST_F (QuickSongSelectorTest, TheFilterMatchesNameAndArtistIgnoringCase)
{
    QuickSongSelector selector (window->getServices(), false);
    EXPECT_EQ (rows (selector).size(), 4);
    EXPECT_EQ (selector.songList.getSelectedRow(), 0);

    for (auto filter : { "ver", "VER", "Ver" })
    {
        selector.applyFilter (filter);
        EXPECT_EQ (rows (selector), juce::StringArray ({ "Forever Young", "X (Verve)" })) << filter;
        EXPECT_EQ (selector.songList.getSelectedRow(), 0);
    }

    selector.applyFilter ("nothing like it");
    EXPECT_EQ (selector.getNumFilteredRows(), 0);
    EXPECT_EQ (selector.songList.getSelectedRow(), -1);
    // With no row selected there is no song to jump to, so the active song must be the same
    // afterwards.
    const auto active = master().activeSong;
    selector.chooseSelectedSong();   // only moves the focus
    EXPECT_EQ (master().activeSong, active);
}

TEST_F (QuickSongSelectorTest, ArrowKeysMoveTheSelectionButNotPastTheEnds)
{
    QuickSongSelector selector (window->getServices(), false);
    const auto up = juce::KeyPress (juce::KeyPress::upKey), down = juce::KeyPress (juce::KeyPress::downKey);

    // False means the key was not used. The selection starts at row 0, so Up has nowhere to go.
    EXPECT_FALSE (selector.keyPressed (up, &selector.teFilter)) << "Up at the first row";
    EXPECT_TRUE (selector.keyPressed (down, &selector.teFilter));
    EXPECT_EQ (selector.songList.getSelectedRow(), 1);
    EXPECT_FALSE (selector.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0),
                                       &selector.teFilter)) << "not with a modifier";

    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey), &selector.teFilter));
    // Page Down from row 1 stops at the last of the four rows, index 3.
    EXPECT_EQ (selector.songList.getSelectedRow(), 3);
    EXPECT_FALSE (selector.keyPressed (down, &selector.teFilter)) << "Down at the last row";
}

TEST_F (QuickSongSelectorTest, ReturnJumpsToTheFirstMatchAndCloses)
{
    ModalAnswers answers;
    // One answer for each show() call, used in order.
    answers.then (typeAndReturn ("ver"));
    answers.then (typeAndReturn ("green"));

    QuickSongSelector::show (window->getServices(), false);
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Quick song finder" }));
    EXPECT_EQ (master().activeSong, 0);

    QuickSongSelector::show (window->getServices(), false);
    // "Green" is row 0 of the filtered list but song 3 of the master list, so the row has to be
    // mapped back to the song's own index.
    EXPECT_EQ (master().activeSong, 3);
    EXPECT_EQ (master().getSong (3)->currentPart, 0);
}

TEST_F (QuickSongSelectorTest, AddModeAddsEachSongOnceAndStaysOpen)
{
    auto* gig = setlists().createSetlist ("Gig");
    // Index 0 is the master list, so the new setlist is 1. It must be active, as add mode adds to
    // the active setlist.
    setlists().selectSetlist (1);

    ModalAnswers answers;
    // The second Return picks "Blue" again and must not add it twice. The selector stays open
    // after a Return in this mode, so the answer also clicks Close to let show() end.
    answers.then (typeAndReturn ("blue", 2, true));
    QuickSongSelector::show (window->getServices(), true);

    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Add songs to setlist" }));
    ASSERT_EQ (gig->getNumSongs(), 1);
    EXPECT_EQ (gig->getSong (0)->songName, "Blue");
}

TEST_F (QuickSongSelectorTest, AddModeGreysASongOnceItIsInTheSetlist)
{
    setlists().createSetlist ("Gig");
    setlists().selectSetlist (1);
    QuickSongSelector selector (window->getServices(), true);
    selector.applyFilter ("blue");
    ASSERT_EQ (selector.getNumFilteredRows(), 1);

    // The brightest pixel of the row's text, painted unselected on black.
    const auto brightestText = [&selector]
    {
        juce::Image row (juce::Image::RGB, 300, 24, true);
        {
            // The inner scope destroys the Graphics before any pixel is read, so that the drawing
            // is finished by then.
            juce::Graphics g (row);
            g.fillAll (juce::Colours::black);
            // Painted as unselected, so that a selection background cannot count as the brightest
            // pixel.
            selector.paintListBoxItem (0, g, row.getWidth(), row.getHeight(), false);
        }

        int brightest = 0;

        for (int y = 0; y < row.getHeight(); ++y)
            for (int x = 0; x < row.getWidth(); ++x)
                brightest = juce::jmax (brightest, (int) row.getPixelAt (x, y).getRed(), (int) row.getPixelAt (x, y).getGreen());

        return brightest;
    };

    // Measured before the song is chosen; the same row is painted again afterwards, so only its
    // state in the setlist differs.
    const auto before = brightestText();
    selector.chooseSelectedSong();
    ASSERT_EQ (setlists().getActiveSetlist()->getNumSongs(), 1);
    const auto after = brightestText();

    EXPECT_GT (before, 0x55) << "the list's own text colour";
    EXPECT_LE (after, 0x55) << "dark grey once the song is in the setlist";
}

TEST_F (QuickSongSelectorTest, AddModeOpensNothingWhileTheMasterListIsActive)
{
    setlists().selectSetlist (0);
    ModalAnswers answers;
    // Waits for a window that should not come. If one did open, this would close it and the count
    // below would no longer be 0.
    answers.then (test::click ("Close"));
    QuickSongSelector::show (window->getServices(), true);
    test::runPendingMessages();
    EXPECT_EQ (answers.getNumAnswered(), 0);
}

} // namespace
} // namespace vux
