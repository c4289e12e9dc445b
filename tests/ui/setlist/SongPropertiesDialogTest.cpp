// The song properties dialog on the program's own songs, run modally and answered as a user
// would: what Apply and Cancel store, the lyrics file, the key and the numbers it corrects.
#include "ui/setlist/SetlistViewFixture.h"
#include "ui/setlist/SongPropertiesDialog.h"

namespace vux
{
namespace
{
using test::ModalAnswers;

// Each test makes one song, opens the dialog on it and compares the song's fields before and
// after. Two tests go through the modal show() and queue their answers first, because the call
// returns only once the dialog has been answered. The others build the dialog directly and call
// apply() themselves, so they can read a control and then the stored field without clicking
// anything.
class SongPropertiesDialogTest : public test::SetlistViewFixture
{
protected:
    Song& makeSong()
    {
        makeSongs (master(), { "Tune" });
        return *master().getSong (0);
    }

    /** Answers the dialog with the steps, run on the dialog itself. */
    static ModalAnswers::Answer withDialog (std::function<void (SongPropertiesDialog&)> steps)
    {
        // The steps are captured by value because they run later, when the dialog is open and
        // withDialog() has long returned.
        return [steps] (juce::Component& modal)
        {
            if (auto* dialog = ModalAnswers::find<SongPropertiesDialog> (modal))
                steps (*dialog);
            else
                ADD_FAILURE() << "no song dialog in " << modal.getName();
        };
    }
};

TEST_F (SongPropertiesDialogTest, ClearThenCancelKeepsTheLyricsFileAndClearThenApplyEmptiesIt)
{
    auto& song = makeSong();
    song.songCordsLyrics = "/songs/tune.cho";

    ModalAnswers answers;
    answers.then (withDialog ([] (SongPropertiesDialog& dialog)
    {
        EXPECT_EQ (dialog.lblChordProFile.getText(), "/songs/tune.cho");
        dialog.btnClearChordPro.triggerClick();
        test::runPendingMessages();   // a click arrives through the message loop
        EXPECT_EQ (dialog.lblChordProFile.getText(), "<none>");
        dialog.btnCancel.triggerClick();
    }));
    // Clear had already emptied the label when Cancel was pressed, so the unchanged path shows
    // that the label is only a pending edit until Apply.
    SongPropertiesDialog::show (window->getServices(), song);
    EXPECT_EQ (song.songCordsLyrics, "/songs/tune.cho");
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Song Properties" }));

    answers.then (withDialog ([] (SongPropertiesDialog& dialog)
    {
        dialog.btnClearChordPro.triggerClick();
        // Both clicks are posted and delivered in this order, so the file is cleared before Apply
        // stores it.
        dialog.btnApply.triggerClick();
    }));
    SongPropertiesDialog::show (window->getServices(), song);
    EXPECT_EQ (song.songCordsLyrics, "");
}

TEST_F (SongPropertiesDialogTest, ARootNoteOutsideTheOctaveShowsNoKeyAndIsWrittenAsMinusOne)
{
    auto& song = makeSong();
    // Twelve is one past the last note: the octave runs from 0 to 11, and 4 is E further down.
    song.rootNote = 12;

    SongPropertiesDialog dialog (window->getServices(), song);
    EXPECT_EQ (dialog.cbSongRootNote.getText(), "");
    // Nothing is selected, so apply() stores -1 even though the user never touched the key.
    dialog.apply();
    EXPECT_EQ (song.rootNote, -1);

    song.rootNote = 4;
    song.usesMinorKey = false;
    SongPropertiesDialog again (window->getServices(), song);
    EXPECT_EQ (again.cbSongRootNote.getText(), "E");
    // Id 2 is the minor key; the root note must stay 4 while only the mode changes.
    again.cbMajorMinor.setSelectedId (2);
    again.apply();
    EXPECT_EQ (song.rootNote, 4);
    EXPECT_TRUE (song.usesMinorKey);
}

TEST_F (SongPropertiesDialogTest, ApplyWritesTheFieldsAndNeverAZeroNumerator)
{
    auto& song = makeSong();
    // Programs are stored from 0 but shown from 1 here: 0 reads as 1, and the 10 set below is
    // stored as 9.
    song.pcToSend = 0;
    // The slider stops at 640 and apply() writes what it shows, so 900 becomes 640 although the
    // tempo is never edited.
    song.bpm = 900.0f;

    SongPropertiesDialog dialog (window->getServices(), song);
    EXPECT_EQ (dialog.sliderPCNumber.getValue(), 1.0) << "counting from 1";
    EXPECT_EQ (dialog.sliderBPM.getValue(), 640.0) << "shown clamped";

    dialog.edtName.setText ("Renamed");
    dialog.edtArtist.setText ("Band");
    dialog.sliderTranspose.setValue (-3);
    dialog.lblNumerator.setText ("0", juce::dontSendNotification);
    // The id is not the denominator itself: id 4 is stored as 8.
    dialog.cbDenominator.setSelectedId (4);
    dialog.sliderPCNumber.setValue (10);
    dialog.sliderBank.setValue (300);
    dialog.toggleSendPC.setToggleState (true, juce::dontSendNotification);
    dialog.apply();

    EXPECT_EQ (song.songName, "Renamed");
    EXPECT_EQ (song.songArtist, "Band");
    EXPECT_EQ (song.transpose, -3);
    EXPECT_EQ (song.sigNum, 1) << "a numerator of 0 becomes 1";
    EXPECT_EQ (song.sigDen, 8);
    EXPECT_EQ (song.pcToSend, 9);
    EXPECT_EQ (song.bankToSend, 300);
    EXPECT_TRUE (song.sendPC);
    EXPECT_EQ (song.bpm, 640.0f);

    SongPropertiesDialog empty (window->getServices(), song);
    empty.lblNumerator.setText ("", juce::dontSendNotification);
    empty.apply();
    EXPECT_EQ (song.sigNum, 1);
}

TEST_F (SongPropertiesDialogTest, CountingFromZeroShowsAndWritesTheStoredProgram)
{
    // This has to be set before the dialog is built, as its slider range is checked straight after
    // construction.
    settings().setValue ("zeroBasedPC", true);
    auto& song = makeSong();
    song.pcToSend = 0;

    SongPropertiesDialog dialog (window->getServices(), song);
    EXPECT_EQ (dialog.sliderPCNumber.getValue(), 0.0);
    EXPECT_EQ (dialog.sliderPCNumber.getMinimum(), 0.0);
    dialog.apply();
    EXPECT_EQ (song.pcToSend, 0);
}

TEST_F (SongPropertiesDialogTest, ApplyLeavesASongRemovedMeanwhileAlone)
{
    auto& song = makeSong();
    SongPropertiesDialog dialog (window->getServices(), song);
    dialog.edtName.setText ("Ghost");

    // The check below asks the list and not the song reference, which must not be used once the
    // song is removed.
    master().removeSong (0);   // as OSC or a script would, while the dialog is open
    dialog.apply();
    EXPECT_EQ (master().getNumSongs(), 0);
}

TEST_F (SongPropertiesDialogTest, ApplyOnTheActiveSongEntersItAgain)
{
    auto& song = makeSong();
    // The song just made is number 0. Being active is what carries its new transpose of 5 on to
    // the show's global transpose.
    master().activeSong = 0;

    ModalAnswers answers;
    answers.then (withDialog ([] (SongPropertiesDialog& dialog)
    {
        dialog.sliderTranspose.setValue (5);
        dialog.btnApply.triggerClick();
    }));
    SongPropertiesDialog::show (window->getServices(), song);
    EXPECT_EQ (song.transpose, 5);
    EXPECT_EQ (show().getGlobalTranspose(), 5);
}

} // namespace
} // namespace vux
