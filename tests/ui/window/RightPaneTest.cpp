// The right pane's strip over the program's own show: the time signature fields, the tempo
// and beat unit, the Link switch with its peer count, "COMPARE" on a song part's snapshot, the
// metronome, and the layout of the strip.
#include "app/ModifierKeyState.h"
#include "app/NotificationNames.h"
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "setlist/Setlist.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "support/MainWindowFixture.h"
#include "support/ModalAnswers.h"
#include "support/WidgetTestSupport.h"
#include "ui/window/RightPane.h"

namespace vux
{
namespace
{
// Works the controls of the right pane and compares them with the show behind them, in both
// directions. The fixture adds a rackspace named Piano and switches to it, so there is something
// to play and to capture from. Values set with synchronous notification, and handlers called
// directly, reach the show before the call returns. Changes coming back from the show, broadcast
// messages and triggerClick() travel through the message queue, so a test calls pump() before it
// reads the pane again.
class RightPaneTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: show() and the pane used below belong to it.
        MainWindowFixture::SetUp();
        show().getRackSpace (show().createNewRackSpace (true))->name = "Piano";
        ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
    }

    RightPane& pane() { return panel().getRightPane(); }

    // Runs the message loop for 50 ms, which delivers queued action messages and the clicks posted
    // by triggerClick().
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

    static void mouse (juce::Component& c, bool down)
    {
        // A made-up single click at the component's origin. The handler is called directly, so
        // neither the real pointer nor the component's visibility matters.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &c, &c, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        down ? c.mouseDown (e) : c.mouseUp (e);
    }

    /** Types into the numerator's editor as keys would, then leaves it. */
    void typeNumerator (const juce::String& text)
    {
        auto& label = pane().lblNumerator;
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // Selecting everything makes the typed text replace the old number instead of joining it.
        editor->selectAll();
        editor->insertTextAtCaret (text);
        // False keeps what was typed, so leaving the editor commits it as the label's new text.
        label.hideEditor (false);
    }
};

TEST_F (RightPaneTest, TheNumeratorTakesTwoDigitsAndNeverZero)
{
    // The third digit of "123" is dropped, which leaves 12, and "0" is raised to 1. The last case
    // leaves 7, the value the label is checked for after the loop.
    const struct { const char* typed; int beats; } cases[] = { { "12", 12 }, { "0", 1 }, { "123", 12 }, { "7", 7 } };

    for (const auto& c : cases)
    {
        typeNumerator (c.typed);
        EXPECT_EQ (show().getTimeSigNumerator(), c.beats) << c.typed;
    }

    pump();
    EXPECT_EQ (pane().lblNumerator.getText(), "7") << "the label follows the manager";
}

TEST_F (RightPaneTest, TheBeatUnitAndTempoGoToTheShowAndComeBackFromIt)
{
    // The synchronous notification runs the pane's handler inside this call, so the show can be
    // read on the next line without pumping.
    pane().cbDenominator.setText ("16", juce::sendNotificationSync);
    EXPECT_EQ (show().getTimeSigDenominator(), 16);

    pane().sliderBPM.setValue (95.5, juce::sendNotificationSync);
    EXPECT_NEAR (show().getTempo(), 95.5, 1.0e-4);

    // A change made elsewhere shows without being sent back.
    ASSERT_TRUE (show().setTimeSignatureDenominator (8));
    ASSERT_TRUE (show().setTempo (130.0));
    pump();
    EXPECT_EQ (pane().cbDenominator.getText(), "8");
    EXPECT_NEAR (pane().sliderBPM.getValue(), 130.0, 1.0e-4);
    EXPECT_NEAR (show().getTempo(), 130.0, 1.0e-4);
}

TEST_F (RightPaneTest, LinkShowsItsPeersOnlyWhileLit)
{
    // Link itself is never switched on here: its discovery would leave the machine.
    std::vector<bool> requests;
    int peers = 3;
    pane().link.setEnabled = [&requests] (bool on) { requests.push_back (on); };
    // Captured by reference, so assigning peers later changes what the pane is told at its next
    // refresh.
    pane().link.getNumPeers = [&peers] { return peers; };

    // This message makes the pane refresh its strip. Three peers are on offer, but the unlit
    // button must not show them.
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_TIME_PROPERTIES_CHANGED);
    pump();
    EXPECT_EQ (pane().btnLink.getButtonText(), "Link") << "unlit";

    pane().btnLink.triggerClick();
    pump();
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_TIME_PROPERTIES_CHANGED);
    pump();
    EXPECT_EQ (pane().btnLink.getButtonText(), "Link [3]");

    // Lit but alone: a count of zero gives the bare word and not "Link [0]".
    peers = 0;
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_TIME_PROPERTIES_CHANGED);
    pump();
    EXPECT_EQ (pane().btnLink.getButtonText(), "Link");

    // Two peers are put on show before switching off; with the count still at zero the text would
    // already read "Link" and the last check would prove nothing.
    peers = 2;
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_TIME_PROPERTIES_CHANGED);
    pump();
    pane().btnLink.triggerClick();
    pump();
    EXPECT_EQ (pane().btnLink.getButtonText(), "Link") << "switching off shows Link at once";
    // One request for each click: the refreshes in between, with their changing peer counts, must
    // not switch Link themselves.
    EXPECT_EQ (requests, (std::vector<bool> { true, false }));
}

TEST_F (RightPaneTest, CompareShowsTheVariationWhileHeldAndTheSnapshotAfter)
{
    auto* rackSpace = show().getRackSpace (0);
    auto& knob = test::addWidget (*rackSpace);
    knob.setWidgetValue ({}, 0.2f);
    // The variation keeps 0.2 and the snapshot taken further down keeps 0.8, so the knob's value
    // tells which of the two is in force.
    rackSpace->getVariations()[0]->captureWidgetValues();

    Globals::getInstance().setSetlistMode (true);
    auto& master = setlists().getMasterList();
    auto* song = master.createSong ("Song");
    // The current part is found through the active song, so without this the pane would have no
    // part to compare.
    master.activeSong = 0;
    auto* part = song->parts[song->currentPart];
    // Ties the part to the rackspace and variation that hold the knob.
    part->rackspace = 0;
    part->variation = 0;
    knob.setWidgetValue ({}, 0.8f);
    ASSERT_TRUE (part->takeSnapshot());
    pump();
    EXPECT_TRUE (pane().btnOverriden.getToggleState());

    // Holding is a press and a release sent separately, with the knob read in between.
    mouse (pane().lblCompare, true);
    pump();
    EXPECT_NEAR (knob.getValue(), 0.2f, 1.0e-4f) << "the variation's own value";

    mouse (pane().lblCompare, false);
    pump();
    EXPECT_NEAR (knob.getValue(), 0.8f, 1.0e-4f) << "the snapshot again";
}

TEST_F (RightPaneTest, CaptureAndRemoveActOnTheCurrentPartAndRemovingAsksFirst)
{
    auto* rackSpace = show().getRackSpace (0);
    auto& knob = test::addWidget (*rackSpace);
    knob.setWidgetValue ({}, 0.3f);

    Globals::getInstance().setSetlistMode (true);
    auto& master = setlists().getMasterList();
    auto* song = master.createSong ("Song");
    auto* part = song->parts[song->currentPart];
    part->rackspace = 0;
    part->variation = 0;

    // No active song: no current part, nothing to capture into.
    master.activeSong = -1;
    // Calling the handler directly does the work before it returns, so the snapshot is checked
    // without pumping.
    pane().buttonClicked (&pane().btnCaptureNow);
    EXPECT_EQ (part->snapshot, nullptr);

    master.activeSong = 0;
    pane().buttonClicked (&pane().btnCaptureNow);
    ASSERT_NE (part->snapshot, nullptr);
    pump();
    EXPECT_TRUE (pane().btnOverriden.getToggleState());
    EXPECT_TRUE (pane().btnClearOverride.isVisible());
    EXPECT_TRUE (pane().lblCompare.isVisible());

    // Cancel has to come first, since OK removes the snapshot that both rounds need.
    for (const auto* answer : { "Cancel", "OK" })
    {
        test::ModalAnswers answers;
        // Queued before the click, because the question is modal and buttonClicked() returns only
        // once it has been answered.
        answers.then ([answer] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, answer); });
        pane().buttonClicked (&pane().btnClearOverride);
        EXPECT_TRUE (answers.allAnswered()) << answer;
        EXPECT_EQ (answers.getTitlesSeen()[0], "Are you sure?");
        EXPECT_EQ (part->snapshot != nullptr, juce::String (answer) == "Cancel") << answer;
    }

    pump();
    EXPECT_FALSE (pane().btnOverriden.getToggleState());
    EXPECT_FALSE (pane().btnClearOverride.isVisible());
    EXPECT_FALSE (pane().lblCompare.isVisible());
}

TEST_F (RightPaneTest, PlayStartsAndStopsThePlayHeadAndBlinksWhileTheStartWaits)
{
    pane().buttonClicked (&pane().btnPlayStop);
    EXPECT_TRUE (show().isPlayheadEnabled());
    EXPECT_TRUE (pane().btnPlayStop.getToggleState());

    // A start that waits for its beat blinks the button on every half beat.
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_ABOUT_TO_START);
    pump();
    EXPECT_FALSE (pane().btnPlayStop.getToggleState());

    pane().buttonClicked (&pane().btnPlayStop);
    EXPECT_FALSE (show().isPlayheadEnabled());
    EXPECT_FALSE (pane().btnPlayStop.getToggleState());

    // A blink may have left the button in either state; this refresh sets it from the show, whose
    // playhead is now off.
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_TIME_PROPERTIES_CHANGED);
    pump();
    EXPECT_FALSE (pane().btnPlayStop.getToggleState()) << "the show's state again";
}

TEST_F (RightPaneTest, TheMetronomeButtonFollowsTheShow)
{
    pane().btnMetronome.triggerClick();
    pump();
    EXPECT_TRUE (show().isMetronomeActive());
    EXPECT_TRUE (pane().btnMetronome.getToggleState());

    show().setMetronomeActive (false);
    pump();
    EXPECT_FALSE (pane().btnMetronome.getToggleState());

    // With Shift held the button opens the options instead, and the metronome stays off.
    setModifierKeySource ([] { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier); });
    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal)
    {
        // The key press is posted rather than sent at once, so it arrives after this answer has
        // returned and the dialog is still there to take it.
        juce::MessageManager::callAsync ([&modal] { modal.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    });
    pane().buttonClicked (&pane().btnMetronome);
    // Put back only after the modal call has ended, and before the checks, so the simulated Shift
    // does not reach later tests.
    setModifierKeySource (nullptr);
    EXPECT_TRUE (answers.allAnswered());
    EXPECT_EQ (answers.getTitlesSeen()[0], "Options");
    EXPECT_FALSE (show().isMetronomeActive());
    EXPECT_FALSE (pane().btnMetronome.getToggleState());
}

TEST_F (RightPaneTest, TheStripIsLaidOutFromTheRightEdge)
{
    // All places follow from this size. The beat unit ends at 742 + 48 = 790, ten pixels from the
    // right edge, and the tabs get the 500 - 32 = 468 pixels below the strip.
    pane().setSize (800, 500);
    EXPECT_EQ (pane().btnLink.getBounds(), juce::Rectangle<int> (439, 4, 64, 24));
    EXPECT_EQ (pane().sliderBPM.getBounds(), juce::Rectangle<int> (640, -2, 54, 31));
    EXPECT_EQ (pane().cbDenominator.getBounds(), juce::Rectangle<int> (742, 13, 48, 16));
    EXPECT_EQ (pane().getTabs().getBounds(), juce::Rectangle<int> (0, 32, 800, 468));
    EXPECT_EQ (pane().getTabs().getTabNames(), juce::StringArray ("Layout", "Diagram", "Log"));
}

} // namespace
} // namespace vux
