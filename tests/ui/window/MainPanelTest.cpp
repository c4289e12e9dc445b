// The main panel in the real main window: its layout at 1280 x 800, the status messages, the
// three views and the bottom area's collapse.
#include "app/AppSettings.h"
#include "app/NotificationNames.h"
#include "document/RackSpace.h"
#include "setlist/Setlist.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "support/MainWindowFixture.h"
#include "support/MessageLoop.h"
#include "ui/common/ActivityIndicatorComponent.h"
#include "ui/window/MainPanelBottomControls.h"
#include "widgets/MeterComponent.h"
#include "widgets/VuxRackSlider.h"

namespace vux
{
namespace
{
/** The first component of that name under the parent, at any depth. */
juce::Component* findNamed (juce::Component& parent, const juce::String& name)
{
    // The search is depth first: a child's own name is tested before its subtree, and that subtree
    // before the next sibling. With duplicate names the earliest in that order wins. The parent's
    // own name is not tested.
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;

        if (auto* found = findNamed (*child, name))
            return found;
    }

    return nullptr;
}

// Records the action messages sent while it is in scope. The broadcaster delivers through the
// message loop, so a test creates this before the action and runs the pending messages before it
// counts.
class Notifications final : public juce::ActionListener
{
public:
    Notifications()  { Globals::getInstance().getActionBroadcaster().addActionListener (this); }
    // The broadcaster outlives this object, so it must not keep a pointer to it.
    ~Notifications() override { Globals::getInstance().getActionBroadcaster().removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { received.add (message); }

    // Counts exact, case-sensitive matches. A message sent twice counts twice, which is how a test
    // tells work done once from work repeated.
    int count (const juce::String& message) const
    {
        int n = 0;

        for (const auto& m : received)
            n += m == message ? 1 : 0;

        return n;
    }

    juce::StringArray received;
};

class MainPanelTest : public test::MainWindowFixture
{
protected:
    // Returns a reference so that the tests can chain calls. A missing name records a failure but
    // does not stop the test, hence the need for a component to hand back.
    juce::Component& child (const juce::String& name)
    {
        auto* found = findNamed (panel(), name);

        if (found == nullptr)
        {
            ADD_FAILURE() << "no child " << name;
            // Static, because the returned reference must stay valid after this call ends.
            static juce::Component none;
            return none;
        }

        return *found;
    }

    // The cast to a reference throws std::bad_cast when the child is no button. That includes the
    // empty component handed back for a missing name, so such a test ends here.
    juce::Button& button (const juce::String& name) { return dynamic_cast<juce::Button&> (child (name)); }

    void layOutAt1280x800()
    {
        panel().setSize (1280, 800);
        // setSize lays out by itself when the size changes. The explicit call makes sure of a
        // fresh layout when the panel already had this size.
        panel().resized();
    }

    /** Clicks a button as the mouse would, on the message loop. */
    static void click (juce::Button& b)
    {
        // triggerClick posts the click instead of performing it, so the button's handler has not
        // run until the pending messages have.
        b.triggerClick();
        test::runPendingMessages();
    }
};

//==============================================================================
TEST_F (MainPanelTest, TheTopBarAndBottomAreaTakeTheirPlacesAt1280x800)
{
    layOutAt1280x800();

    EXPECT_EQ (child ("pnlTop").getBounds(), juce::Rectangle<int> (0, 0, 1280, 56));
    EXPECT_EQ (child ("btnFront").getBounds(), juce::Rectangle<int> (16, 12, 32, 32));
    EXPECT_EQ (child ("btnBack").getBounds(), juce::Rectangle<int> (52, 12, 32, 32));
    EXPECT_EQ (child ("btnSongView").getBounds(), juce::Rectangle<int> (88, 12, 32, 32));
    EXPECT_EQ (child ("btnTuner").getBounds(), juce::Rectangle<int> (128, 16, 24, 24));
    // The label takes what the fixed parts leave: 1280 - 160 on the left - 214 on the right = 906
    // wide.
    EXPECT_EQ (child ("lblRackspaceName").getBounds(), juce::Rectangle<int> (160, 16, 1280 - 214 - 160, 24));

    // The strips start at y = 800 - 114 = 686 and are 1280 - 96 - 7 = 1177 wide. The main area
    // below begins at 56 and is 630 high, so it ends at 686 too, without gap or overlap.
    const auto bottom = child ("pnlBottom").getBounds();
    EXPECT_EQ (bottom, juce::Rectangle<int> (96, 800 - 114, 1280 - 96 - 7, 114)) << "the strips right of the recorder";
    EXPECT_EQ (child ("pnlMain").getBounds(), juce::Rectangle<int> (0, 56, 1280, 800 - 56 - 114));

    const auto arrow = child ("btnShrinkExpandBottomControls").getBounds();
    EXPECT_EQ (arrow.getWidth(), 20);
    EXPECT_EQ (arrow.getHeight(), 10);
    // At 10 high and centred on 686, the arrow reaches from 681 to 691, half over the main area
    // and half over the strips.
    EXPECT_EQ (arrow.getCentreY(), bottom.getY()) << "centred on the strips' top edge";
    EXPECT_EQ (arrow.getCentreX(), bottom.getCentreX());

    EXPECT_EQ (panel().getSplitter().getSplitPosition(), 300);
    // A position past the limit is clamped, not refused: asking for 500 gives 360, not the former
    // 300.
    panel().getSplitter().setSplitPosition (500);
    EXPECT_EQ (panel().getSplitter().getSplitPosition(), 360) << "the left pane is at most 360 wide";
}

TEST_F (MainPanelTest, CollapsingTheBottomAreaGrowsTheMainAreaAndSurvivesARestart)
{
    layOutAt1280x800();
    auto& strips = panel().getBottomPanelControls();
    // The click below toggles, so the checks after it hold only if the area starts expanded.
    ASSERT_FALSE (strips.isCollapsed());
    EXPECT_EQ (strips.getIOLabel (true).getText(), "I\nN") << "expanded: one letter per line";

    click (button ("btnShrinkExpandBottomControls"));

    EXPECT_TRUE (strips.isCollapsed());
    // The strips shrink from 114 to 24, and the main area gains those 90 pixels: 630 becomes 720.
    EXPECT_EQ (child ("pnlBottom").getBounds(), juce::Rectangle<int> (96, 800 - 24, 1280 - 96 - 7, 24));
    EXPECT_EQ (child ("pnlMain").getHeight(), 800 - 56 - 24);
    EXPECT_EQ (strips.getIOLabel (true).getText(), "IN");
    EXPECT_EQ (strips.getIOLabel (false).getText(), "OUT");
    // The default is false, so a setting that was not written fails here as well.
    EXPECT_TRUE (AppSettings::getInstance().userSettings->getBoolValue ("bottomCollapsed", false));

    // Stops the test if there is no output strip, since the lines below use strip 0 through
    // pointers.
    ASSERT_GT (strips.getNumStrips (false), 0);
    EXPECT_FALSE (strips.getSlider (false, 0)->isVisible()) << "collapsed: no sliders";
    EXPECT_FALSE (strips.getMeter (false, 0)->isVisible()) << "collapsed: no meters";
    EXPECT_TRUE (strips.getChannelNumber (false, 0)->isVisible()) << "the numbers stay";
    EXPECT_TRUE (strips.getLight (false, 0)->isVisible()) << "the lights stay";

    // The old window goes before the new one is made, and the strips reference above goes with it.
    // That is why the last check asks the new panel again.
    window.reset();
    createWindow();
    EXPECT_TRUE (panel().getBottomPanelControls().isCollapsed()) << "read from the setting at construction";
}

//==============================================================================
TEST_F (MainPanelTest, QueuedMessagesShowOneAfterAnotherThenTheNameReturns)
{
    auto& name = panel().getRackspaceNameLabel();

    for (auto* text : { "one", "two", "three", "two" })
        panel().showMessage (text);

    EXPECT_TRUE (panel().isMessageShowing());
    EXPECT_FALSE (name.isVisible()) << "the name label gives way while a message shows";
    // The list of messages shown is a history that keeps past texts, while the queue holds just
    // those still waiting.
    EXPECT_EQ (panel().getMessagesShown(), juce::StringArray ({ "one" }));
    EXPECT_EQ (panel().getMessageQueue(), juce::StringArray ({ "two", "three", "two" }));

    // Each expiry of the 2-second message timer brings the next one.
    for (int i = 0; i < 3; ++i)
        panel().messageTimerCallback (0);

    EXPECT_EQ (panel().getMessagesShown(), juce::StringArray ({ "one", "two", "three", "two" })) << "a repeated text shows twice";
    EXPECT_FALSE (name.isVisible());

    // The fourth expiry finds the queue empty, so it ends the display instead of bringing another
    // text.
    panel().messageTimerCallback (0);
    EXPECT_FALSE (panel().isMessageShowing());
    EXPECT_TRUE (name.isVisible());
}

TEST_F (MainPanelTest, AnImmediateMessageCutsInAndTheQueueFollows)
{
    panel().showMessage ("first");
    panel().showMessage ("queued");
    panel().showMessage ("urgent", true);

    // The urgent text skips the queue without clearing it. The interrupted "first" is not put
    // back, so the history at the end holds it once.
    EXPECT_EQ (panel().getMessagesShown(), juce::StringArray ({ "first", "urgent" }));
    EXPECT_EQ (panel().getMessageQueue(), juce::StringArray ({ "queued" }));

    panel().messageTimerCallback (0);
    EXPECT_EQ (panel().getMessagesShown().joinIntoString (","), "first,urgent,queued");
}

TEST_F (MainPanelTest, TheMessageTimerRunsForTwoSecondsOnTheRealClock)
{
    panel().showMessage ("only");
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (test::dispatchUntil ([this] { return ! panel().isMessageShowing(); }, 10000));
    // The clock is read after the message was shown, so the measured time can fall slightly short
    // of the timer's period; 50 ms allow for that. Unsigned subtraction stays right even if the
    // counter wraps in between.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) MainPanel::messageMilliseconds - 50);
    EXPECT_TRUE (panel().getRackspaceNameLabel().isVisible());
}

//==============================================================================
TEST_F (MainPanelTest, TheNameLabelShowsRackspaceAndVariation)
{
    // The name is set before the switch, so the label finds it when it is updated.
    show().getRackSpace (show().createNewRackSpace (true))->name = "Piano";
    ASSERT_TRUE (show().switchToRackSpace (show().getNumRackSpaces() - 1, -1, false));
    ASSERT_TRUE (test::dispatchUntil ([this] { return panel().getRackspaceNameLabel().getText().startsWith ("Piano : "); }));

    auto* rackSpace = show().getCurrentRackSpace (false);
    // The variation's name is read from the rackspace after the switch, so the test does not
    // depend on what a new variation is called.
    const auto variation = rackSpace->getVariations()[rackSpace->getCurrentVariation()]->name;
    EXPECT_EQ (panel().getRackspaceNameLabel().getText(), "Piano : " + variation);
}

TEST_F (MainPanelTest, ShowingTheSetlistViewTwiceDoesTheWorkOnce)
{
    Notifications notifications;
    panel().showSetlistView (true);
    panel().showSetlistView (true);
    test::runPendingMessages();

    // The second call finds the view already showing and sends nothing. A count of 0 would mean
    // that no switch was announced at all.
    EXPECT_EQ (notifications.count (MSG_SWITCH_TO_SETLIST_VIEW), 1);
    EXPECT_TRUE (panel().isSetlistViewShowing());
    EXPECT_EQ (panel().getLeftPanePage(), 2);
    EXPECT_TRUE (Globals::getInstance().isSetlistMode());
    EXPECT_TRUE (AppSettings::getInstance().userSettings->getBoolValue ("songViewStart", false));
}

TEST_F (MainPanelTest, TheSetlistButtonFromTheWiringViewSelectsTheFrontPageFirst)
{
    click (button ("btnBack"));
    ASSERT_EQ (panel().getCurrentTab(), 1);
    EXPECT_TRUE (button ("btnBack").getToggleState());
    EXPECT_FALSE (button ("btnFront").getToggleState());

    click (button ("btnSongView"));

    // One click makes two changes: the tab goes from 1 back to 0, and the setlist view opens on
    // it. The front button stays off although its tab is selected, because the three view buttons
    // show one state at a time.
    EXPECT_EQ (panel().getCurrentTab(), 0);
    EXPECT_TRUE (panel().isSetlistViewShowing());
    EXPECT_TRUE (button ("btnSongView").getToggleState());
    EXPECT_FALSE (button ("btnFront").getToggleState());
    EXPECT_FALSE (button ("btnBack").getToggleState());

    click (button ("btnFront"));
    EXPECT_FALSE (panel().isSetlistViewShowing());
    EXPECT_TRUE (button ("btnFront").getToggleState());
    EXPECT_FALSE (button ("btnSongView").getToggleState());
}

TEST_F (MainPanelTest, LeavingTheSetlistViewSwitchesToTheCurrentPartsRackspace)
{
    // Three new rackspaces guarantee that index 2 exists, whatever the show began with.
    for (int i = 0; i < 3; ++i)
        show().getRackSpace (show().createNewRackSpace (true))->name = "R" + juce::String (i);

    auto& master = setlists().getMasterList();
    auto* song = master.createSong ("Song");
    // The part gets its rackspace before the view is shown, because showing the view is what makes
    // the part play.
    song->parts[0]->rackspace = 2;
    song->parts[0]->variation = 0;

    panel().showSetlistView (true);
    ASSERT_TRUE (test::dispatchUntil ([this] { return show().getActiveIndex() == 2; })) << "the part plays";

    // Something else takes over meanwhile; leaving goes back to the part's rackspace.
    ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
    // Without the detour to rackspace 0 the index would still be 2, and the wait below would pass
    // even if leaving did nothing.
    panel().showSetlistView (false);
    EXPECT_TRUE (test::dispatchUntil ([this] { return show().getActiveIndex() == 2; }));
    EXPECT_EQ (panel().getLeftPanePage(), 0);
    EXPECT_FALSE (Globals::getInstance().isSetlistMode());
}

TEST_F (MainPanelTest, TheTunerButtonShowsAndHidesTheTunerOverTheMainArea)
{
    layOutAt1280x800();
    test::runPendingMessages();
    auto& tuner = child ("TunerView");
    EXPECT_FALSE (tuner.isVisible());
    // The bounds are set while the tuner is still hidden. Its 744 pixels cover the main area's 630
    // and the strips' 114.
    EXPECT_EQ (tuner.getBounds(), juce::Rectangle<int> (0, 56, 1280, 800 - 56)) << "everything below the top bar";

    click (button ("btnTuner"));
    EXPECT_TRUE (tuner.isVisible());
    EXPECT_TRUE (button ("btnTuner").getToggleState());

    // The same toggle arrives as a broadcast message instead of a click. It is delivered later,
    // hence the wait, and the button's state must follow it too.
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_TOGGLE_TUNER_VIEW);
    ASSERT_TRUE (test::dispatchUntil ([&tuner] { return ! tuner.isVisible(); }));
    EXPECT_FALSE (button ("btnTuner").getToggleState());
}

TEST_F (MainPanelTest, AShowWiredBeyondTheDeviceShowsAStripForEveryChannelOnceVirtualOnesAreOn)
{
    ASSERT_EQ (Globals::getInstance().getNumOutputChannels(), 2);
    auto& strips = panel().getBottomPanelControls();
    ASSERT_EQ (strips.getNumStrips (false), 2);

    juce::StringArray questions;
    // Stands in for the dialogs: it answers yes to each question and keeps the titles, so their
    // order can be checked.
    show().prompts.askYesNo = [&questions] (const juce::String& title, const juce::String&)
    {
        questions.add (title);
        return true;
    };
    show().prompts.showProgressWindow = false;

    const juce::TemporaryFile file (".vux");
    // Channels in the file count from 0, so source channel 3 needs four inputs and destination
    // channel 9 needs ten outputs, more than the two the device has.
    file.getFile().replaceWithText ("<VUXRACK><RACKSPACE name=\"Wide\">"
                                    "<CONNECTION srcID=\"1\" srcChannel=\"3\" dstID=\"2\" dstChannel=\"9\"/>"
                                    "</RACKSPACE></VUXRACK>");
    ASSERT_TRUE (show().loadFrom (file.getFile(), false).wasOk());
    test::runPendingMessages();

    EXPECT_EQ (questions, juce::StringArray ({ "Enable virtual audio channels?", "Route virtual outputs to physical?" }));
    EXPECT_EQ (strips.getNumStrips (true), 4);
    EXPECT_EQ (strips.getNumStrips (false), 10) << "output 10 has its strip";

    auto* tenth = strips.getSlider (false, 9);
    ASSERT_NE (tenth, nullptr);
    EXPECT_EQ (tenth->getRackSpace(), show().getCurrentRackSpace (false)) << "the strips serve the loaded show";
    // The globals are shared by the tests in this process, and others expect to start with two
    // outputs.
    Globals::getInstance().setVirtualChannels (0, 0, false);
}

TEST_F (MainPanelTest, ANewShowRebuildsTheStripsForTheChannelsThereAreNow)
{
    ASSERT_EQ (Globals::getInstance().getNumOutputChannels(), 2);
    auto& strips = panel().getBottomPanelControls();
    ASSERT_EQ (strips.getNumStrips (false), 2);

    // Channels taken on while the strips were not rebuilt (as the audio page's apply does
    // later); a new show lays the strips out afresh.
    Globals::getInstance().setVirtualChannels (1, 6, false);
    show().newDocument();
    test::runPendingMessages();

    // The device's two inputs and one virtual make 3; its two outputs and six virtual make 8, so
    // the last output strip has index 7.
    EXPECT_EQ (strips.getNumStrips (true), 3);
    EXPECT_EQ (strips.getNumStrips (false), 8);

    auto* last = strips.getSlider (false, 7);
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->getRackSpace(), show().getCurrentRackSpace (false)) << "the strips serve the new show's rackspace";
    Globals::getInstance().setVirtualChannels (0, 0, false);
    // Changing the channel counts does not rebuild the strips by itself, so they are refreshed
    // once the virtual channels are gone.
    Globals::getInstance().refreshChannelStrips();
}

TEST_F (MainPanelTest, WithoutAnAudioDeviceTheTunerButtonDoesNothing)
{
    Globals::getInstance().getAudioDeviceManager().closeAudioDevice();
    click (button ("btnTuner"));
    EXPECT_FALSE (child ("TunerView").isVisible());
    // The button must not stay lit after a click that showed nothing.
    EXPECT_FALSE (button ("btnTuner").getToggleState());
}

} // namespace
} // namespace vux
