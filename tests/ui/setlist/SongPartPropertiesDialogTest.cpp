// The song part properties dialog on the program's own setlist: program numbers with their
// conflicts and the setlist's automatic mapping, the extra MIDI text, and that nothing is
// stored while the dialog stays open or after Cancel.
#include "ui/setlist/SetlistViewFixture.h"
#include "ui/setlist/SongPartPropertiesDialog.h"

namespace vux
{
namespace
{
using test::ModalAnswers;

// Exercises the dialog that edits one song part, over three songs whose parts all use the first
// rackspace. The dialog keeps the edits in its controls until apply() has checked them; a refused
// edit returns false and leaves the part and the setlist's program assignments as they were.
// Program numbers are typed from 1 but stored from 0, with 256 added for each bank, and -1 means
// no assignment. Expected message boxes have their answers registered before apply() or show() is
// called.
class SongPartPropertiesDialogTest : public test::SetlistViewFixture
{
protected:
    void SetUp() override
    {
        SetlistViewFixture::SetUp();

        // A skip in the base SetUp only leaves that function, so it has to be tested here before
        // the window and its setlists are used.
        if (IsSkipped())
            return;

        makeRackSpaces (1);
        makeSongs (master(), { "Opener", "Ballad", "Encore" });
        setlists().selectSetlist (0);

        // Points each part at a rackspace that exists; the MIDI check names the part's rackspace
        // in its message.
        for (auto* song : master().songs)
            for (auto* part : song->parts)
                part->setRackspaceAndVariation (0, 0, true);
    }

    // Also makes the part the current one of its song, which the removal tests rely on:
    // removeCurrentPart() then removes exactly the edited part.
    SongPart& part (int song, int index)
    {
        auto& owner = *master().getSong (song);
        owner.currentPart = index;
        return *owner.parts[index];
    }

    /** Sets the dialog's program number as typed (counting from 1) on the bank. */
    static void choose (SongPartPropertiesDialog& dialog, int typed, int bank)
    {
        // The toggle is switched with a synchronous notification, so the dialog has reacted before
        // the numbers are set. Typed 100 on bank 3 is stored as 3 * 256 + 99 = 867.
        dialog.toggleUsePC.setToggleState (true, juce::sendNotificationSync);
        dialog.sliderPCNumber.setValue (typed);
        dialog.sliderBank.setValue (bank);
    }
};

TEST_F (SongPartPropertiesDialogTest, ATakenNumberIsRefusedAndNothingOfTheEditIsStored)
{
    // Stored program 4 is what the user sees as 5, so typing 5 below collides with it.
    master().setPartProgram (1, 2, 4, 0, true);   // "Ballad" : Chorus holds program 5
    auto& edited = part (0, 0);

    SongPartPropertiesDialog dialog (window->getServices(), edited);
    dialog.edtName.setText ("Changed");
    dialog.lblNumerator.setText ("7", juce::dontSendNotification);
    choose (dialog, 5, 0);

    ModalAnswers answers;
    juce::String text;
    answers.then ([&text] (juce::Component& modal)
    {
        text = test::messageOf (modal);
        ModalAnswers::clickButton (modal, "OK");
    });

    EXPECT_FALSE (dialog.apply()) << "the dialog stays open";
    // The conflict box may still be waiting when apply() returns, so the loop runs until it is
    // answered; only then is the text filled in.
    ASSERT_TRUE (test::dispatchUntil ([&answers] { return answers.allAnswered(); }));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Assignment conflict." }));
    EXPECT_EQ (text, "Program number 5 is already in use by:\n\"Ballad\" : Chorus\n\nPlease select a different PC number!");
    // Name, numerator and program were all edited, and one refused number keeps every one of them
    // from being stored.
    EXPECT_EQ (edited.songPartName, "Intro");
    EXPECT_EQ (edited.sigNum, 4);
    EXPECT_EQ (master().getPartProgram (0, 0), -1);
    EXPECT_EQ (master().getPartProgram (1, 2), 4);
}

TEST_F (SongPartPropertiesDialogTest, OverridingTheAutomaticMappingAsksOnBankZeroOnly)
{
    auto& edited = part (0, 1);

    {
        SongPartPropertiesDialog dialog (window->getServices(), edited);
        dialog.edtName.setText ("Changed");
        choose (dialog, 2, 0);   // program 1 selects "Ballad" by its position

        ModalAnswers answers;
        juce::String question;
        answers.then ([&question] (juce::Component& modal)
        {
            question = test::messageOf (modal);
            ModalAnswers::clickButton (modal, "No");
        });

        // Unlike the conflict notice, this question decides the result, so its answer is known
        // when apply() returns.
        EXPECT_FALSE (dialog.apply());
        EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Please confirm?" }));
        EXPECT_EQ (question, "Program number 2 is automatically assigned to:\n\"Ballad\"\n\n"
                             "Assigning this PC message here will override the automatic mapping to that Song(Part).\n"
                             "Are you sure you want to do this?");
        EXPECT_EQ (edited.songPartName, "Verse") << "a No stores nothing";
        EXPECT_EQ (master().getPartProgram (0, 1), -1);
    }

    {
        SongPartPropertiesDialog dialog (window->getServices(), edited);
        // The automatic mapping by song position covers bank 0 only. Typed 2 on bank 1 is stored
        // as 256 + 1 = 257 and takes nothing from "Ballad".
        choose (dialog, 2, 1);
        ModalAnswers answers;
        EXPECT_TRUE (dialog.apply());
        EXPECT_EQ (answers.getNumAnswered(), 0) << "no question on bank 1";
        EXPECT_EQ (master().getPartProgram (0, 1), 256 + 1);
    }

    {
        SongPartPropertiesDialog dialog (window->getServices(), edited);
        choose (dialog, 1, 0);   // program 0 is the part's own song: no question
        ModalAnswers answers;
        EXPECT_TRUE (dialog.apply());
        // No answer was registered, and the count of 0 shows that no box asked for one.
        EXPECT_EQ (answers.getNumAnswered(), 0);
        EXPECT_EQ (master().getPartProgram (0, 1), 0) << "typed 1 stores program 0";
    }
}

TEST_F (SongPartPropertiesDialogTest, AYesToTheQuestionAssignsAndTheToggleOffRemoves)
{
    auto& edited = part (0, 0);

    {
        SongPartPropertiesDialog dialog (window->getServices(), edited);
        // Typed 3 is program 2, the position of "Encore", so the dialog asks before it takes the
        // number.
        choose (dialog, 3, 0);
        ModalAnswers answers;
        answers.then (test::click ("Yes"));
        EXPECT_TRUE (dialog.apply());
        EXPECT_EQ (master().getPartProgram (0, 0), 2);
    }

    // A new dialog reads the stored assignment back and turns program 2 into the typed 3 again.
    SongPartPropertiesDialog dialog (window->getServices(), edited);
    EXPECT_TRUE (dialog.toggleUsePC.getToggleState());
    EXPECT_EQ (dialog.sliderPCNumber.getValue(), 3.0);
    dialog.toggleUsePC.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (dialog.sliderPCNumber.isEnabled());
    // Applying with the toggle off takes away the existing assignment, whatever number the
    // disabled slider still shows.
    EXPECT_TRUE (dialog.apply());
    EXPECT_EQ (master().getPartProgram (0, 0), -1);
}

TEST_F (SongPartPropertiesDialogTest, AMissingMidiTargetIsReportedWithTheRackspaceName)
{
    auto& edited = part (2, 0);
    SongPartPropertiesDialog dialog (window->getServices(), edited);
    // The text is well formed and only its target is absent, which is reported but does not stop
    // it from being stored.
    dialog.txtMIDIOut.setText ("mySynth: xB0 07 64");

    ModalAnswers answers;
    juce::String text;
    answers.then ([&text] (juce::Component& modal)
    {
        text = test::messageOf (modal);
        ModalAnswers::clickButton (modal, "OK");
    });

    dialog.apply();
    ASSERT_TRUE (test::dispatchUntil ([&answers] { return answers.allAnswered(); }));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Error in midi out data." }));
    EXPECT_EQ (text, "Block or device: 'mySynth' does not exist in rackspace: '" + show().getRackSpace (0)->getName() + "'");
    EXPECT_EQ (edited.midiOut, "mySynth: xB0 07 64") << "kept for a device that is not there now";
}

TEST_F (SongPartPropertiesDialogTest, MidiTextThatDoesNotParseKeepsTheDialogOpenAndStoresNothing)
{
    auto& edited = part (2, 1);
    SongPartPropertiesDialog dialog (window->getServices(), edited);
    dialog.edtName.setText ("Changed");
    // "ZZ" is not a hexadecimal number, so the text cannot be read at all. In contrast to a
    // missing target this refuses the whole edit, including the valid new name.
    dialog.txtMIDIOut.setText ("mySynth: xZZ");

    ModalAnswers answers;
    answers.then (test::click ("OK"));
    EXPECT_FALSE (dialog.apply());
    ASSERT_TRUE (test::dispatchUntil ([&answers] { return answers.allAnswered(); }));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Error in midi out data." }));
    EXPECT_EQ (edited.songPartName, "Verse");
    EXPECT_EQ (edited.midiOut, "");
}

TEST_F (SongPartPropertiesDialogTest, CancelLeavesThePartAsItWasAndApplyStoresTheTime)
{
    auto& edited = part (1, 0);

    ModalAnswers answers;
    // Runs while show() is waiting in the modal dialog. The ASSERT leaves only this callback, and
    // the queued click on Cancel is handled after it returns.
    answers.then ([] (juce::Component& modal)
    {
        auto* dialog = ModalAnswers::find<SongPartPropertiesDialog> (modal);
        ASSERT_NE (dialog, nullptr);
        dialog->edtName.setText ("Nope");
        dialog->btnCancel.triggerClick();
    });
    SongPartPropertiesDialog::show (window->getServices(), &edited);
    EXPECT_EQ (edited.songPartName, "Intro");

    // The same answers object serves the second dialog, so its list of titles ends up with one
    // entry for each of the two.
    answers.then ([] (juce::Component& modal)
    {
        auto* dialog = ModalAnswers::find<SongPartPropertiesDialog> (modal);
        ASSERT_NE (dialog, nullptr);
        dialog->edtName.setText ("Start");
        dialog->tglChangeTimeInfo.setToggleState (true, juce::dontSendNotification);
        dialog->sliderBPM.setValue (96.5);
        dialog->lblNumerator.setText ("", juce::dontSendNotification);
        // The id is the position in the list, not the denominator: id 5 is stored as 16.
        dialog->cbDenominator.setSelectedId (5);
        dialog->btnApply.triggerClick();
    });
    SongPartPropertiesDialog::show (window->getServices(), &edited);
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Song Part Properties", "Song Part Properties" }));
    EXPECT_EQ (edited.songPartName, "Start");
    EXPECT_TRUE (edited.overrideTime);
    // The slider works in double and the part stores a float, hence the comparison with tolerance.
    EXPECT_FLOAT_EQ (edited.bpm, 96.5f);
    EXPECT_EQ (edited.sigNum, 1) << "an empty numerator becomes 1";
    EXPECT_EQ (edited.sigDen, 16);
}

TEST_F (SongPartPropertiesDialogTest, ApplyLeavesAPartRemovedMeanwhileAlone)
{
    auto& edited = part (0, 2);
    SongPartPropertiesDialog dialog (window->getServices(), edited);
    choose (dialog, 100, 3);

    // Removes the part the dialog was opened for, so from here on the reference must not be read,
    // neither by the dialog nor by the test.
    master().getSong (0)->removeCurrentPart();   // as OSC or a script would
    EXPECT_TRUE (dialog.apply());
    EXPECT_EQ (master().getPartProgram (0, 2), -1);
    // Looks for the number itself, 867 for typed 100 on bank 3, because another part could have
    // received it in place of the removed one.
    EXPECT_EQ (master().programLookup.count (3 * 256 + 99), 0u);
}

TEST_F (SongPartPropertiesDialogTest, APartRemovedWhileTheQuestionIsOpenIsNotWritten)
{
    SongPartPropertiesDialog dialog (window->getServices(), part (0, 1));
    dialog.edtName.setText ("Changed");
    choose (dialog, 2, 0);   // program 1 selects "Ballad" by its position: the dialog asks

    ModalAnswers answers;
    answers.then ([this] (juce::Component& modal)
    {
        // The removal happens while apply() waits for the answer, so a check made before the
        // question is not enough. The part after it moves up to index 1 and must not inherit the
        // edit.
        master().getSong (0)->removeCurrentPart();   // as OSC or a script would
        ModalAnswers::clickButton (modal, "Yes");
    });

    // The Yes comes too late: with its part gone, apply() reports false and stores neither program
    // 1 nor the name.
    EXPECT_FALSE (dialog.apply());
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Please confirm?" }));
    EXPECT_EQ (master().programLookup.count (1), 0u) << "no part that took its place gets the number";

    for (auto* left : master().getSong (0)->parts)
        EXPECT_NE (left->songPartName, "Changed");
}

} // namespace
} // namespace vux
