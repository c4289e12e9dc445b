// The main panel's channel strips and the disconnection banner against a JACK dummy server of
// the test's own with 20 capture and 16 playback ports, and its recorder controls.
#include "app/AppSettings.h"
#include "support/ProgramServicesForTests.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "application/ApplicationStartup.h"
#include "document/RackSpaceManager.h"
#include "document/BackgroundRackspace.h"
#include "document/RackSpace.h"
#include "internal/audio/IOAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ModalAnswers.h"
#include "support/PrivateJackServer.h"
#include "ui/common/ActivityIndicatorComponent.h"
#include "ui/window/MainPanelBottomControls.h"
#include "ui/options/OptionsRecording.h"
#include "widgets/MeterComponent.h"
#include "widgets/VuxRackSlider.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::dispatchUntil;
using Strips = MainPanel::BottomPanelControls;

// An unset DISPLAY and an empty one both count as no display.
bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

/** The program started on its own JACK server, with the main panel laid out at 1280 x 800. */
class MainPanelOnJack : public ::testing::Test
{
protected:
    // The order matters: the server runs before the program opens its device, and a rackspace is
    // current before the panel is built on both. A failed ASSERT or the skip leaves panel null.
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        ASSERT_TRUE (jack.start()) << jack.getStartFailure();
        RackSpaceManager::createInstance().settleMillisecondsPerRackSpace = 0;
        // Has to be in place before InitializeInternally, which does the startup.
        Globals::getInstance().setStartupServices (std::make_unique<ApplicationStartup> (AppSettings::getInstance()));
        Globals::getInstance().InitializeInternally();
        ASSERT_NE (Globals::getInstance().getAudioDeviceManager().getCurrentAudioDevice(), nullptr);

        if (show().getNumRackSpaces() == 0)
            show().createNewRackSpace (true);

        // rackSpace() dereferences the current rackspace, so there must be one before a test body
        // runs.
        ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
        panel = std::make_unique<MainPanel> (test::programServices());
        panel->setSize (1280, 800);
        // Delivers what the startup and the new panel have posted, so that the tests begin with a
        // settled panel.
        test::runPendingMessages();
    }

    // GoogleTest calls this after a skipped or failed SetUp too, when panel is still null. The
    // panel goes before the device it shows, and the server, a member, is destroyed after both.
    void TearDown() override
    {
        panel.reset();
        Globals::getInstance().getAudioDeviceManager().closeAudioDevice();
    }

    static RackSpaceManager& show() { return *RackSpaceManager::getInstance(); }
    Strips& strips() { return panel->getBottomPanelControls(); }
    RackSpace& rackSpace() { return *show().getCurrentRackSpace (false); }

    // Reads the numbers from the labels that are visible, so the result is the page on show and
    // not the count of strips.
    static juce::Array<int> shownNumbers (Strips& s, bool isInput)
    {
        juce::Array<int> numbers;

        for (int i = 0; i < s.getNumStrips (isInput); ++i)
            if (s.getChannelNumber (isInput, i)->isVisible())
                numbers.add (s.getChannelNumber (isInput, i)->getText().getIntValue());

        return numbers;
    }

    // Both ends are included: range (17, 20) holds four numbers.
    static juce::Array<int> range (int first, int last)
    {
        juce::Array<int> numbers;

        for (int n = first; n <= last; ++n)
            numbers.add (n);

        return numbers;
    }

    // 20 inputs are more than one group of 16, while 16 outputs fill one exactly, so the two sides
    // cover both cases of paging.
    test::PrivateJackServer jack { 20, 16 };
    std::unique_ptr<MainPanel> panel;
};

TEST_F (MainPanelOnJack, TwentyInputsPageInGroupsOfSixteenAndSixteenOutputsDoNot)
{
    ASSERT_EQ (strips().getNumStrips (true), 20);
    ASSERT_EQ (strips().getNumStrips (false), 16);

    // The first argument picks the inputs, the second the button that goes back towards channel 1.
    auto& up = strips().getPagingButton (true, true);
    auto& down = strips().getPagingButton (true, false);
    EXPECT_EQ (shownNumbers (strips(), true), range (1, 16));
    EXPECT_TRUE (up.isVisible());
    EXPECT_FALSE (up.isEnabled());
    EXPECT_TRUE (down.isEnabled());
    EXPECT_FALSE (strips().getPagingButton (false, true).isVisible()) << "16 outputs fit one group";
    EXPECT_FALSE (strips().getPagingButton (false, false).isVisible());
    EXPECT_EQ (shownNumbers (strips(), false), range (1, 16));

    // triggerClick only posts the click, so the page changes when the messages run.
    down.triggerClick();
    test::runPendingMessages();
    // The last page holds the remainder, 20 - 16 = 4 strips, and is not filled up with earlier
    // channels.
    EXPECT_EQ (shownNumbers (strips(), true), range (17, 20));
    EXPECT_FALSE (down.isEnabled());
    EXPECT_TRUE (up.isEnabled());

    up.triggerClick();
    test::runPendingMessages();
    EXPECT_EQ (shownNumbers (strips(), true), range (1, 16));

    // The outputs end 25 pixels before the right edge, 24 pixels apart.
    const auto width = strips().getWidth();
    // Index 15 is the sixteenth output. In strips 1280 wide it would start at 1280 - 25 - 24 =
    // 1231.
    EXPECT_EQ (strips().getChannelNumber (false, 15)->getX(), width - 25 - 24);
    EXPECT_EQ (strips().getChannelNumber (true, 0)->getX(), 25);
}

TEST_F (MainPanelOnJack, SliderNDrivesParameterNOfTheBlockAndDoubleClickReturnsToUnity)
{
    auto* input = rackSpace().getAudioInput();
    auto* output = rackSpace().getAudioOutput();
    ASSERT_NE (input, nullptr);
    ASSERT_NE (output, nullptr);

    struct Case { bool isInput; int index; double unity; };

    // The unity position differs between the two blocks, so one slider of each is tried.
    for (const auto& c : { Case { true, 2, 50.12 }, Case { false, 4, 70.74 } })
    {
        auto* block = c.isInput ? input : output;
        auto* slider = strips().getSlider (c.isInput, c.index);
        EXPECT_EQ (slider->getNodeId(), (int) (c.isInput ? rackSpace().getAudioInputNodeId() : rackSpace().getAudioOutputNodeId()));
        // Gain parameters count from 1 and getGain from 0: the slider at index 2 drives parameter
        // 3, whose gain is getGain (2).
        EXPECT_EQ (slider->getParamIndex(), c.index + 1);

        auto& inner = slider->getSlider();
        // The synchronous notification runs the slider's listeners inside setValue, so the
        // parameter can be read on the next line. The slider runs to 100 and the parameter to 1,
        // hence 25 gives 0.25.
        inner.setValue (25.0, juce::sendNotificationSync);
        EXPECT_NEAR (block->getParameterValue (c.index + 1), 0.25f, 0.001f) << "the channel's gain parameter follows";

        EXPECT_TRUE (inner.isDoubleClickReturnEnabled());
        EXPECT_NEAR (inner.getDoubleClickReturnValue(), c.unity, 0.01);
        // Setting the slider to its own return value checks that the number means unity to the
        // block too, and not just to the slider.
        inner.setValue (inner.getDoubleClickReturnValue(), juce::sendNotificationSync);
        EXPECT_NEAR (block->getGain (c.index), 1.0f, 0.01f) << "the double-click value is unity gain";
    }
}

TEST_F (MainPanelOnJack, ChannelNumbersMuteTheirChannelAndOneBeyondTheBlockAsksForAMute)
{
    auto* output = rackSpace().getAudioOutput();
    auto* number = strips().getChannelNumber (false, 2);
    const auto& s = strips();

    juce::ModifierKeys none;
    // Calls mouseDown directly with a hand-made event, so the test does not depend on where the
    // pointer is or on which window has the focus.
    const auto clickOn = [&none] (juce::Component& c)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, none, 0.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &c, &c, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        c.mouseDown (e);
    };

    clickOn (*number);
    // Strips are indexed from 0 and isChannelMuted counts from 1, so the strip at index 2 is
    // channel 3.
    EXPECT_TRUE (output->isChannelMuted (3));
    // The block is muted at once, but the label takes its colour from a later message.
    ASSERT_TRUE (dispatchUntil ([&] { return number->findColour (juce::Label::backgroundColourId) == s.mutedColour; }));

    clickOn (*number);
    EXPECT_FALSE (output->isChannelMuted (3));
    ASSERT_TRUE (dispatchUntil ([&] { return number->findColour (juce::Label::backgroundColourId) == s.normalColour; }));

    // The block was made for fewer channels than the strips show: clicking the last strip
    // asks to mute a channel the block does not have, which changes nothing and breaks nothing.
    Globals::getInstance().setVirtualChannels (0, 2, false);
    // The two extra outputs get strips when the strips are rebuilt; the block keeps the channels
    // it was made with.
    panel->rebuildChannelStrips();
    // With a block of 16 channels there are 18 strips, and the last one stands for channel 18.
    ASSERT_EQ (strips().getNumStrips (false), output->getNumChannels() + 2);
    auto* beyond = strips().getChannelNumber (false, strips().getNumStrips (false) - 1);
    clickOn (*beyond);
    EXPECT_FALSE (output->isChannelMuted (output->getNumChannels() + 2));
    test::runPendingMessages();
    // Checked after the messages have run, since a wrong change of colour would come with them.
    EXPECT_EQ (beyond->findColour (juce::Label::backgroundColourId), s.normalColour);
    // Globals outlives the test, so the extra channels have to be taken away again for the tests
    // that follow.
    Globals::getInstance().setVirtualChannels (0, 0, false);
}

TEST_F (MainPanelOnJack, ADoubleClickSetsEveryChannelAndTheCaptionsResetTheGains)
{
    auto* output = rackSpace().getAudioOutput();
    auto* input = rackSpace().getAudioInput();
    juce::Component* number = strips().getChannelNumber (false, 2);

    // The click count is part of the event: 1 for a first press, 2 for the second press and the
    // double click.
    const auto event = [] (juce::Component& c, int clicks)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, {}, now, clicks, false);
    };

    // A double click brings two presses first: each toggles channel 3, which is then back as
    // it was, and every channel takes the opposite of that.
    for (const auto allMuted : { true, false })
    {
        // Round one: channel 3 goes from unmuted to muted and back, then the double click mutes
        // all channels. Round two starts from muted, comes back to muted, and the double click
        // unmutes them all.
        number->mouseDown (event (*number, 1));
        number->mouseDown (event (*number, 2));
        number->mouseDoubleClick (event (*number, 2));

        for (int channel = 1; channel <= output->getNumChannels(); ++channel)
            EXPECT_EQ (output->isChannelMuted (channel), allMuted) << "channel " << channel;
    }

    // "IN" and "OUT" put every gain of their block back to 0 dB and mark the show changed.
    for (const auto isInput : { true, false })
    {
        auto* block = isInput ? input : output;
        // Two channels get different gains, so resetting the first channel alone would not pass.
        block->setGain (0, 0.5f);
        block->setGain (1, 0.25f);
        // Cleared after the gains are set, so that a flag found set below comes from the click on
        // the caption.
        show().setChangedFlag (false);

        juce::Component& caption = strips().getIOLabel (isInput);
        caption.mouseDown (event (caption, 1));
        EXPECT_FLOAT_EQ (block->getGain (0), 1.0f) << (isInput ? "IN" : "OUT");
        EXPECT_FLOAT_EQ (block->getGain (1), 1.0f) << (isInput ? "IN" : "OUT");
        EXPECT_TRUE (show().hasChangedSinceSaved()) << (isInput ? "IN" : "OUT");
    }
}

TEST_F (MainPanelOnJack, MeterFeedsRoundInputsCurveOnceAndLightAboveTheThreshold)
{
    auto& s = strips();
    // Two levels for 20 inputs: the meters past the end of the array must show 0 and not keep or
    // read something else.
    s.updateInputMeters ({ 0.004f, 0.25f });

    EXPECT_EQ (s.getMeter (true, 0)->getLevel(), 0.0f) << "0.004 shows as 0";
    // The light judges the level before it is rounded, so a signal too small for the meter can
    // still be seen.
    ASSERT_TRUE (dispatchUntil ([&] { return s.getLight (true, 0)->isLit(); })) << "but lights";

    // The meter applies its curve once: the strips hand it the plain level.
    MeterComponent reference (MeterComponent::vertical, 0, juce::Colours::red, juce::Colours::grey, MeterComponent::defaultMidPoint);
    // A separate meter fed the same 0.25 gives the expected value without repeating the curve
    // here. If the strips applied the curve as well, their meter would differ from it.
    reference.setLevel (0.25f);
    EXPECT_FLOAT_EQ (s.getMeter (true, 1)->getLevel(), reference.getLevel());
    EXPECT_GT (s.getMeter (true, 1)->getLevel(), 0.25f);

    EXPECT_EQ (s.getMeter (true, 2)->getLevel(), 0.0f) << "a short array feeds 0";
    // The light is switched by a message, so the queue has to be empty before its staying dark
    // proves anything.
    test::runPendingMessages();
    EXPECT_FALSE (s.getLight (true, 2)->isLit()) << "and lights nothing";

    s.updateOutputMeters ({ 0.004f });
    // The same 0.004 that an input meter shows as 0 must move an output meter.
    EXPECT_GT (s.getMeter (false, 0)->getLevel(), 0.0f) << "outputs are not rounded";
}

TEST_F (MainPanelOnJack, TheBannerComesWithTheDisconnectionAndGoesWithTheDevice)
{
    // Looks the banner up by its component name among the panel's children, which also tells that
    // it has been removed and not just hidden.
    const auto bannerShown = [this]
    {
        for (auto* c : panel->getChildren())
            if (c->getName() == "lblDisconnected")
                return true;

        return false;
    };
    EXPECT_FALSE (bannerShown());
    // Stopping the server is the disconnection; the panel has to notice it through the message
    // loop.
    jack.stop();
    ASSERT_TRUE (dispatchUntil (bannerShown));

    juce::Component* banner = nullptr;

    for (auto* c : panel->getChildren())
        if (c->getName() == "lblDisconnected")
            banner = c;

    // The banner is known to exist here, because the ASSERT above has seen it.
    EXPECT_EQ (banner->getBounds(), panel->getLocalBounds()) << "over the whole panel";
    EXPECT_TRUE (dynamic_cast<juce::Label*> (banner)->getText().startsWith ("Audio Interface Disconnected!"));

    // A second disconnection notice adds nothing.
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_AUDIO_DEVICE_CONNECTION_CHANGED);
    test::runPendingMessages();
    int count = 0;

    for (auto* c : panel->getChildren())
        count += c->getName() == "lblDisconnected" ? 1 : 0;

    // The notice comes while the banner is up, so the panel has to find the one it has and not add
    // another.
    EXPECT_EQ (count, 1);

    // Nothing else is done to reconnect: once the server is back, the program has to find its
    // device and the panel has to remove the banner.
    ASSERT_TRUE (jack.start()) << jack.getStartFailure();
    EXPECT_TRUE (dispatchUntil ([&] { return ! bannerShown(); }));
}

//==============================================================================
/** The recorder's controls on a panel of their own, with a clock the test sets. */
class RecorderControlsOnJack : public MainPanelOnJack
{
protected:
    void SetUp() override
    {
        MainPanelOnJack::SetUp();

        // A skip or a failed ASSERT in the base SetUp returns from that function alone, so this
        // one has to check for itself. The base builds the panel after its last ASSERT, so a null
        // panel means that it gave up.
        if (panel == nullptr)
            return;

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("takes", {});
        ASSERT_TRUE (folder.createDirectory());
        // Sends the takes to a folder of this test's own, which TearDown deletes.
        AppSettings::getInstance().userSettings->setValue ("recordFolder", folder.getFullPathName());
        // The panel reads the time through this function, so a test moves time by changing now. It
        // refers to the fixture, which is fine as TearDown destroys the panel first.
        panel->clock = [this] { return now; };
    }

    void TearDown() override
    {
        // A test may end while recording. The recorder stops before the base closes the device,
        // and the folder goes last, when nothing writes into it any more.
        if (auto* background = show().getBackgroundRackspace())
            background->stopRecording();

        MainPanelOnJack::TearDown();
        folder.deleteRecursively();
    }

    // Fails the test when the label is missing but still returns a label, since the callers need a
    // reference.
    juce::Label& label (const juce::String& name)
    {
        for (auto* c : panel->getChildren())
            if (c->getName() == name)
                return dynamic_cast<juce::Label&> (*c);

        static juce::Label none;
        ADD_FAILURE() << "no " << name;
        return none;
    }

    juce::Component& ledRecord()
    {
        for (auto* c : panel->getChildren())
            if (c->getName() == "ledRecord")
                return *c;

        return *panel;
    }

    /** Chooses "Delayed start" at that time in the "Recording Options" window and clicks "Start". */
    static void startDelayed (juce::Component& modal, int hour, int minute)
    {
        auto* page = test::ModalAnswers::find<OptionsRecording> (modal);
        // ASSERT needs a function returning void, and it leaves just this helper, not the test
        // that queued it.
        ASSERT_NE (page, nullptr);
        // Notifies at once, so the page has switched to a delayed start before the time is filled
        // in.
        page->getStartTypeBox().setSelectedId (OptionsRecording::startAtTime, juce::sendNotificationSync);
        page->getHoursSlider().setValue (hour);
        page->getMinutesSlider().setValue (minute);
        test::ModalAnswers::clickButton (modal, "Start");
    }

    // 20:00 in local time, as the last argument says, because the hours and minutes in the dialog
    // are local too. Milliseconds, like the panel's start time.
    juce::int64 now = juce::Time (2026, 11, 17, 20, 0, 0, 0, true).toMilliseconds();
    juce::File folder;
};

TEST (RecorderTexts, TimesAndChannels)
{
    struct Case { double seconds; const char* text; };

    // 35999 is 9 h 59 min 59 s, the last second before the hour needs its second digit. A negative
    // time is a countdown and gets "T-", 59.6 rounds up to a full minute, and 100 hours widen the
    // field.
    for (const auto& c : { Case { 0, "00:00:00" }, Case { 35999, "09:59:59" }, Case { 36000, "10:00:00" },
                           Case { -600, "T-00:10:00" }, Case { 59.6, "00:01:00" }, Case { 360000, "100:00:00" } })
        EXPECT_EQ (MainPanel::formatRecordTime (c.seconds), c.text) << c.seconds;

    juce::BigInteger channels;
    channels.setBit (0);
    channels.setBit (1);
    channels.setBit (8);
    // Bits 0, 1 and 8 are channels 1, 2 and 9. With 8 inputs bit 8 lies outside, so two are
    // counted; with 16 all three are.
    EXPECT_EQ (MainPanel::describeRecording (channels, 8, 16), "2ch / 16bit") << "channel 9 of 8 inputs does not count";
    EXPECT_EQ (MainPanel::describeRecording (channels, 16, 24), "3ch / 24bit");
}

TEST_F (RecorderControlsOnJack, ArmingCountsDownInYellowAndStartsRecordingAtZero)
{
    auto& time = label ("lblRecordTime");
    auto& info = label ("lblRecodInfo");
    EXPECT_EQ (time.getText(), "Recorder");
    EXPECT_FALSE (info.isVisible());

    // Arm for ten minutes ahead through the dialog.
    test::ModalAnswers answers;
    // Queued before the click, because recordButtonClicked returns only after the window has been
    // answered.
    answers.then ([] (juce::Component& modal) { startDelayed (modal, 20, 10); });

    panel->recordButtonClicked();
    ASSERT_TRUE (answers.allAnswered());
    EXPECT_TRUE (panel->isRecordingArmed());
    // The dialog's 20:10 against the clock's 20:00 is 600 seconds.
    EXPECT_EQ (panel->getRecordStartTime(), now + 600 * 1000);
    test::runPendingMessages();

    // Called by hand, so that the display follows the test's clock without waiting for the real
    // timer.
    panel->timerCallback();
    EXPECT_EQ (time.getText(), "T-00:10:00");
    const auto yellow = juce::Colours::yellow.darker (0.4f);
    EXPECT_EQ (time.findColour (juce::Label::textColourId), yellow);
    EXPECT_TRUE (info.isVisible());
    EXPECT_TRUE (ledRecord().isVisible());

    now += 1000;
    panel->timerCallback();
    EXPECT_EQ (time.getText(), "T-00:09:59");

    // 1 + 599 seconds bring the clock exactly to the start time, which must already count as
    // reached.
    now += 599 * 1000;
    panel->timerCallback();
    EXPECT_FALSE (panel->isRecordingArmed());
    EXPECT_EQ (time.findColour (juce::Label::textColourId), juce::Colours::red.brighter (0.4f));
    EXPECT_TRUE (show().getBackgroundRackspace()->isRecording()) << "recording started at zero";

    // A click while recording stops it; the recorder's notice brings the display back.
    panel->recordButtonClicked();
    EXPECT_FALSE (show().getBackgroundRackspace()->isRecording());
    // The recorder stops at once, but the panel changes back when the recorder's notice arrives.
    ASSERT_TRUE (dispatchUntil ([&] { return time.getText() == "Recorder"; }));
    EXPECT_FALSE (info.isVisible());
}

TEST_F (RecorderControlsOnJack, AClickWhileArmedDisarmsWithoutRecording)
{
    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal) { startDelayed (modal, 20, 30); });
    panel->recordButtonClicked();
    ASSERT_TRUE (panel->isRecordingArmed());

    // No answer is queued for this click: while armed, the button disarms and opens no window.
    panel->recordButtonClicked();
    EXPECT_FALSE (panel->isRecordingArmed());
    EXPECT_FALSE (panel->isTimerRunning());
    EXPECT_EQ (label ("lblRecordTime").getText(), "Recorder");
    EXPECT_FALSE (show().getBackgroundRackspace()->isRecording());

    // Closes the window with result 0 and without pressing a button.
    answers.then ([] (juce::Component& modal) { modal.exitModalState (0); });
    panel->recordButtonClicked();
    EXPECT_FALSE (panel->isRecordingArmed()) << "a window closed without \"Start\" leaves the recorder idle";
}

TEST_F (RecorderControlsOnJack, StartNowCountsFromTwoHundredMillisecondsBeforeTheNotice)
{
    // The string is read from the right: its last character is channel 1 and its first, the ninth,
    // channel 9. Set before the click, which starts the recording with it.
    AppSettings::getInstance().userSettings->setValue ("recordChannels", "100000011");   // channels 1, 2 and 9
    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "Start"); });
    panel->recordButtonClicked();
    ASSERT_TRUE (show().getBackgroundRackspace()->isRecording());
    // The panel learns of the start from the recorder's notice and sets its start time then, so
    // the checks below have to wait for this text.
    ASSERT_TRUE (dispatchUntil ([this] { return label ("lblRecordTime").getText() == "00:00:00"; }));

    // The clock stands still, so 0.2 seconds have passed on the display, which rounds to
    // "00:00:00".
    EXPECT_EQ (panel->getRecordStartTime(), now - 200);
    EXPECT_EQ (label ("lblRecodInfo").getText(), "3ch / 16bit") << "20 inputs: all three count";
    EXPECT_EQ (label ("lblRecordTime").findColour (juce::Label::textColourId), juce::Colours::red.brighter (0.4f));
    EXPECT_TRUE (panel->isTimerRunning());

    // Takes off the 200 ms already counted: the time since the start is then exactly 35999
    // seconds.
    now += 35999 * 1000 - 200;
    panel->timerCallback();
    EXPECT_EQ (label ("lblRecordTime").getText(), "09:59:59");
}

} // namespace
} // namespace vux
