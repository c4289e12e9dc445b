// The variation and rackspace property dialogs, run modally as the navigator runs them and
// answered as a user would: program-number conflicts and confirmations checked before
// anything is stored, names, the numerator, the tail length and the clock toggle.
#include "app/AppSettings.h"
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "support/CommandTestSupport.h"
#include "support/MainWindowFixture.h"
#include "ui/browser/PresetProperties.h"
#include "ui/browser/RackspaceProperties.h"
#include "ui/browser/RacksAndVariations.h"

namespace vux
{
namespace
{
using test::click;

/** The dialog behind the modal component: the dialog window, or a value box of one of its
    sliders, which opens for typing as the dialog's first values arrive. */
template <typename Dialog>
Dialog* dialogOf (juce::Component& modal)
{
    // The search goes down from the modal component first, then up through its parents, because
    // the modal component may be the dialog itself or a value box inside it. A null result means
    // that neither way led to a Dialog.
    if (auto* inside = test::ModalAnswers::find<Dialog> (modal))
        return inside;

    return modal.findParentComponentOfClass<Dialog>();
}

// Each test starts with three rackspaces: "Piano" at index 0, whose variation "Soft" holds program
// 4 in bank 0, then "Organ" at 1 and "Pad" at 2, both without numbers. "Organ" is the current one
// and the one most tests edit, with "Piano" and "Pad" as the neighbours it can clash with.
class RackspacePropertyDialogsTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();

        for (auto name : { "Piano", "Organ", "Pad" })
        {
            const auto index = show().createNewRackSpace (true);
            show().getRackSpace (index)->name = name;
            // Clearing gives a known start: the tests read -1 as "no number", and only the
            // assignment to "Soft" below may cause a conflict.
            show().clearProgramChanges (index);
        }

        show().getRackSpace (0)->getVariations()[0]->name = "Soft";
        // Stored programs count from zero, so this 4 appears in the dialog as 5.
        show().assignProgramChange (0, 0, 4, 0, true);
        ASSERT_TRUE (show().switchToRackSpace (1, -1, false));
    }

    void TearDown() override
    {
        // The settings object is shared by the whole process, so the zero-based option one test
        // turns on would shift the numbers in later tests. Resetting it here also covers a test
        // that stopped early on a failed assertion.
        AppSettings::getInstance().userSettings->setValue ("zeroBasedPC", false);
        MainWindowFixture::TearDown();
    }

    /** An answer that sets the variation dialog's number, then clicks "Apply". */
    static test::ModalAnswers::Answer applyNumber (int shownProgram, int bank, bool usePC = true)
    {
        // The values are captured by copy because the answer runs later, inside the modal loop,
        // when this function has long returned.
        return [=] (juce::Component& modal)
        {
            auto* dialog = dialogOf<PresetProperties> (modal);
            ASSERT_NE (dialog, nullptr);
            // The toggle notifies at once, so the dialog has reacted to it before the numbers are
            // set. The sliders change silently, which leaves it to Apply to read them.
            dialog->toggleUsePC.setToggleState (usePC, juce::sendNotificationSync);
            dialog->sliderPCNumber.setValue (shownProgram, juce::dontSendNotification);
            dialog->sliderBank.setValue (bank, juce::dontSendNotification);
            // triggerClick only posts the click, so the answer returns before Apply is handled,
            // and a box that Apply opens meets the next answer in the queue.
            dialog->btnApply.triggerClick();
        };
    }

    /** Gives an answer that looks at the dialog, then clicks one of its buttons. */
    template <typename Dialog, typename Edit>
    static test::ModalAnswers::Answer edit (Edit&& change, const juce::String& button)
    {
        // The edit is copied into the answer, but whatever it captured by reference must outlive
        // the modal run. It is called as a const object, so a mutable lambda would not compile
        // here.
        return [change, button] (juce::Component& modal)
        {
            auto* dialog = dialogOf<Dialog> (modal);
            ASSERT_NE (dialog, nullptr);
            change (*dialog);
            test::ModalAnswers::clickButton (*dialog, button);
        };
    }
};

// The three answers follow one pass through the dialog: Apply with a taken number, OK on the
// refusal, then Cancel in the dialog that is still open. The new name is typed along with the
// number to show that a refused Apply stores no part of the edit.
TEST_F (RackspacePropertyDialogsTest, ATakenNumberIsRefusedAndNothingOfTheEditIsStored)
{
    const auto nameBefore = show().getRackSpace (1)->getVariations()[0]->name;
    juce::String refusal;
    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal)
    {
        auto* dialog = dialogOf<PresetProperties> (modal);
        dialog->edtName.setText ("Changed");
        applyNumber (5, 0) (modal);
    });
    answers.then ([&refusal] (juce::Component& modal)
    {
        refusal = test::messageOf (modal);
        test::ModalAnswers::clickButton (modal, "OK");
    });
    answers.then ([] (juce::Component& modal) { dialogOf<PresetProperties> (modal)->btnCancel.triggerClick(); });

    RacksAndVariations::showVariationProperties (window->getServices(), nullptr, 1, 0);
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("Variation Properties", "Assignment conflict.", "Variation Properties"));
    // The message names the number as the user sees it, 5, although the show stores it as 4.
    EXPECT_EQ (refusal, "Program number 5 is already in use by:\n\"Piano\" : Soft\n\nPlease select a different PC number!");
    EXPECT_EQ (show().getRackSpace (1)->getVariations()[0]->name, nameBefore) << "Cancel left the name";
    EXPECT_EQ (show().getProgramChangeForVariation (1, 0), -1);
}

// The same program is tried in two banks. In bank 0 it meets the automatic number of "Pad" and
// brings up a question; in bank 1 it is stored without one.
TEST_F (RackspacePropertyDialogsTest, AnotherRackspacesAutomaticNumberAsksOnBankZeroOnly)
{
    // Program 2 (shown 3) is the automatic number of "Pad", which has no numbers of its own.
    test::ModalAnswers answers;
    answers.then (applyNumber (3, 0));
    // "No" returns to the open dialog, which is why the third answer finds the properties again
    // and can choose another bank.
    answers.then (click ("No"));
    answers.then (applyNumber (3, 1));

    RacksAndVariations::showVariationProperties (window->getServices(), nullptr, 1, 0);
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("Variation Properties", "Please confirm?", "Variation Properties"));
    // A stored number is bank * 256 + program, so bank 1 with shown program 3 gives 256 + 2 = 258.
    EXPECT_EQ (show().getProgramChangeForVariation (1, 0), 1 * 256 + 2) << "stored once bank 1 was chosen";
}

// Shown 1 in bank 7 is stored as 7 * 256 + 0 = 1792. With the zero-based option on, the same
// stored number must then be shown as 0.
TEST_F (RackspacePropertyDialogsTest, ShownNumbersCountFromOneUnlessZeroBased)
{
    test::ModalAnswers answers;
    answers.then (applyNumber (1, 7));
    RacksAndVariations::showVariationProperties (window->getServices(), nullptr, 1, 0);
    EXPECT_EQ (show().getProgramChangeForVariation (1, 0), 7 * 256 + 0) << "1 is stored as 0";

    AppSettings::getInstance().userSettings->setValue ("zeroBasedPC", true);
    int shown = -1;
    answers.then ([&shown] (juce::Component& modal)
    {
        // The slider is read before applyNumber overwrites it, so this is the value the dialog
        // itself filled in.
        shown = (int) dialogOf<PresetProperties> (modal)->sliderPCNumber.getValue();
        // With the toggle off, the 0 and the bank 7 passed here are not stored; Apply clears the
        // number instead.
        applyNumber (0, 7, false) (modal);
    });
    RacksAndVariations::showVariationProperties (window->getServices(), nullptr, 1, 0);
    EXPECT_EQ (shown, 0);
    EXPECT_EQ (show().getProgramChangeForVariation (1, 0), -1) << "the toggle off removes the number";
}

// The dialog is opened for index 1, and removing "Organ" moves "Pad" into that index. A dialog
// that wrote by index alone would give "Pad" program 8, the stored form of the shown 9.
TEST_F (RackspacePropertyDialogsTest, ARackspaceRemovedWhileTheDialogIsOpenIsNotWritten)
{
    test::ModalAnswers answers;
    answers.then ([this] (juce::Component& modal)
    {
        show().removeRackSpace (1);   // as OSC or a script might
        applyNumber (9, 0) (modal);
        // Both clicks are queued in order, Apply first, so Cancel can end the dialog if Apply
        // leaves it open.
        dialogOf<PresetProperties> (modal)->btnCancel.triggerClick();
    });

    RacksAndVariations::showVariationProperties (window->getServices(), nullptr, 1, 0);
    EXPECT_EQ (show().getRackSpace (1)->getName(), "Pad");
    EXPECT_EQ (show().getProgramChangeForVariation (1, 0), -1) << "Pad, now at index 1, was left alone";
}

// This dialog is given a rackspace pointer instead of an index, and its target is removed after
// the fields have been changed but before Apply is handled.
TEST_F (RackspacePropertyDialogsTest, ARackspaceRemovedWhileItsPropertiesAreOpenIsNotWritten)
{
    auto* pad = show().getRackSpace (2);
    const auto padTempo = pad->bpm;
    test::ModalAnswers answers;
    answers.then ([this] (juce::Component& modal)
    {
        auto* dialog = dialogOf<RackspaceProperties> (modal);
        ASSERT_NE (dialog, nullptr);
        dialog->edtName.setText ("Changed");
        dialog->sliderBPM.setValue (90.0, juce::dontSendNotification);
        show().removeRackSpace (1);   // as OSC or a script might; "Pad" moves to index 1
        dialog->btnApply.triggerClick();
        dialog->btnCancel.triggerClick();
    });

    RacksAndVariations::showRackspaceProperties (window->getServices(), show().getRackSpace (1));
    // Checking that index 1 holds the same "Pad" object as before comes first, since the checks
    // below read through that pointer.
    ASSERT_EQ (show().getRackSpace (1), pad);
    EXPECT_EQ (pad->getName(), "Pad");
    EXPECT_FLOAT_EQ (pad->bpm, padTempo);
}

//==============================================================================
TEST_F (RackspacePropertyDialogsTest, RenamingTrimsKeepsACaseChangeAndMakesACollisionUnique)
{
    // " piano " loses its spaces and keeps its lower case, since matching its own old name is no
    // collision. "Organ" belongs to another rackspace, so its expected column is not used.
    const struct { const char* typed; const char* expected; } cases[] = {
        { " piano ", "piano" },
        { "Piano", "Piano" },
        { "Organ", "Organ" },
    };

    show().getRackSpace (0)->name = "Piano";

    for (const auto& c : cases)
    {
        // Every pass renames the rackspace, so each case starts again from "Piano".
        show().getRackSpace (0)->name = "Piano";
        test::ModalAnswers answers;
        answers.then (edit<RackspaceProperties> ([&c] (RackspaceProperties& d) { d.edtName.setText (c.typed); }, "Apply"));
        RacksAndVariations::showRackspaceProperties (window->getServices(), show().getRackSpace (0));

        // The test only asks that the name differs from "Organ"; it leaves open how it is made
        // unique.
        if (juce::String (c.typed) == "Organ")
            EXPECT_NE (show().getRackSpace (0)->getName(), "Organ") << "made unique";
        else
            EXPECT_EQ (show().getRackSpace (0)->getName(), c.expected) << c.typed;
    }
}

TEST_F (RackspacePropertyDialogsTest, FieldsShowTailLengthAndKeepTheNumeratorAboveZero)
{
    juce::String tailAtZero, numeratorAfterZero, numeratorAfterEmpty;
    int maxLength = -1;
    test::ModalAnswers answers;
    answers.then (edit<RackspaceProperties> ([&] (RackspaceProperties& d)
    {
        // The synchronous notification updates the label before the next line reads it.
        d.sliderRackspaceDeactivationTimeout.setValue (0.0, juce::sendNotificationSync);
        tailAtZero = d.lblDeactivationTimeoutText.getText();
        d.lblNumerator.showEditor();
        auto* editor = d.lblNumerator.getCurrentTextEditor();
        editor->insertTextAtCaret ("123");
        maxLength = editor->getText().length();
        editor->setText ("0");
        // Passing false keeps the typed text, so the label receives "0" and has to correct it to
        // "1".
        d.lblNumerator.hideEditor (false);
        numeratorAfterZero = d.lblNumerator.getText();
        // An empty text set on the label directly, without the editor, must be corrected in the
        // same way.
        d.lblNumerator.setText ({}, juce::sendNotificationSync);
        numeratorAfterEmpty = d.lblNumerator.getText();
    }, "Apply"));

    RacksAndVariations::showRackspaceProperties (window->getServices(), show().getRackSpace (1));
    EXPECT_EQ (tailAtZero, "0.0s");
    EXPECT_EQ (maxLength, 2) << "a third digit is refused";
    EXPECT_EQ (numeratorAfterZero, "1");
    EXPECT_EQ (numeratorAfterEmpty, "1");
    EXPECT_EQ (show().getRackSpace (1)->timeNum, 1);
    EXPECT_FLOAT_EQ (show().getRackSpace (1)->maxDeactivationTime, 0.0f);
}

// Three runs on the same rackspace, each with its own answer queued just before it: the toggle
// changed but cancelled, another field applied, and the toggle changed and applied. Only the last
// may clear syncClock.
TEST_F (RackspacePropertyDialogsTest, ApplyKeepsSyncClockUnlessItsToggleChangedAndCancelWritesNothing)
{
    auto* organ = show().getRackSpace (1);
    organ->setSyncClock (true);

    // Link would be switched on here in a show that uses it; the toggle would then show off.
    test::ModalAnswers answers;
    answers.then (edit<RackspaceProperties> ([] (RackspaceProperties& d) { d.tglExternalClock.setToggleState (false, juce::dontSendNotification); },
                                             "Cancel"));
    RacksAndVariations::showRackspaceProperties (window->getServices(), organ);
    EXPECT_TRUE (organ->syncClock) << "Cancel";

    answers.then (edit<RackspaceProperties> ([] (RackspaceProperties& d) { d.sliderBPM.setValue (90.0); }, "Apply"));
    RacksAndVariations::showRackspaceProperties (window->getServices(), organ);
    EXPECT_TRUE (organ->syncClock) << "toggle untouched";
    EXPECT_FLOAT_EQ (organ->bpm, 90.0f);

    answers.then (edit<RackspaceProperties> ([] (RackspaceProperties& d) { d.tglExternalClock.setToggleState (false, juce::dontSendNotification); },
                                             "Apply"));
    RacksAndVariations::showRackspaceProperties (window->getServices(), organ);
    EXPECT_FALSE (organ->syncClock);
}

} // namespace
} // namespace vux
