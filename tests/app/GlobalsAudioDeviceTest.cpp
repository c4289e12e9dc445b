// Start-up against a real JACK server: opening the device from the saved state and the
// audio callback on the server that all tests share (scripts/test starts it), and the device
// going away and coming back on a server of the test's own that it stops and starts again.
// Each test runs in its own process, and so with its own Globals.
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "midi/MIDIControlListener.h"
#include "midi/RigManager.h"
#include "app/MasterVolumeCurve.h"
#include "app/NotificationNames.h"
#include "application/ApplicationStartup.h"
#include "document/RackSpaceManager.h"
#include "document/BackgroundRackspace.h"
#include "document/RackSpace.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "platform/MidiDevices.h"
#include "platform/TimeLimitedDeviceType.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"
#include "script/ScriptRuntimeTestSupport.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/SettingsFileReader.h"
#include "widgets/VuxRackKnob.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace vux
{
namespace
{
using test::dispatchUntil;

// Keeps every action message in order of arrival. A juce::ActionBroadcaster delivers through the
// message loop, so a test has to dispatch messages before it can count on seeing one here.
class NotificationRecorder final : public juce::ActionListener
{
public:
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    int count (const juce::String& message) const
    {
        int n = 0;

        for (const auto& m : messages)
            n += m == message ? 1 : 0;

        return n;
    }

    juce::StringArray messages;
};

// Prepares what start-up needs but leaves the call of InitializeInternally to each test, which
// first puts its saved settings, servers and virtual ports in place. The questions and reports of
// start-up go to the members below instead of to a user.
class GlobalsStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RackSpaceManager::createInstance();
        globals().setStartupServices (std::make_unique<ApplicationStartup> (AppSettings::getInstance()));

        AudioDeviceStartup::Answers answers;
        // The return value decides how start-up goes on: true continues with another device, false
        // quits.
        answers.continueWithoutInterface = [this] (const juce::String& name)
        {
            askedAbout.add (name);
            return continueWhenAsked;
        };
        answers.reportNoInterface = [this] (const juce::String& reason)
        {
            reportedNoInterface = true;
            noInterfaceReason = reason;
        };
        answers.reportTimeout = [this] (const juce::String& message) { reportedTimeouts.add (message); };
        // Only notes the status, so the process lives on and start-up has to return by itself for
        // the test to look at what it left.
        answers.endProcess = [this] (int status) { exitStatus = status; };
        globals().setAudioStartupAnswers (answers);
        // Added before any start-up runs, so the messages of start-up itself are recorded too. A
        // test that counts later ones may have to clear them first.
        globals().getActionBroadcaster().addActionListener (&notifications);
    }

    void TearDown() override
    {
        // The recorder is a member of the fixture and goes with it, so it is taken off before
        // closing the device can cause further messages.
        globals().getActionBroadcaster().removeActionListener (&notifications);
        globals().getAudioDeviceManager().closeAudioDevice();

        // Start-up's own thread (the knob picture's decoder) is joined when its owner goes,
        // which would otherwise outlive the test.
        globals().setStartupServices (nullptr);
    }

    static Globals& globals()                 { return Globals::getInstance(); }
    static juce::PropertiesFile& settings()   { return *AppSettings::getInstance().userSettings; }

    // The background rackspace counts the blocks it processes, which serves as the sign that the
    // audio callback is running. -1 means there is no such rackspace.
    static juce::int64 blocksProcessed()
    {
        auto* background = RackSpaceManager::getInstance()->getBackgroundRackspace();
        return background != nullptr ? background->getNumBlocksProcessed() : -1;
    }

    /** Waits until the audio callback has run a few more blocks than now. */
    static bool audioCallbackRuns()
    {
        // With a count of 100 now, the wait ends at 105. If there is no background rackspace,
        // start is -1 and the condition can't become true.
        const auto start = blocksProcessed();
        return dispatchUntil ([start] { return start >= 0 && blocksProcessed() > start + 4; });
    }

    // Only the start and end of the port name are compared, because JACK may add a suffix to a
    // client name that is already taken.
    static bool hasProgramPorts (const test::PrivateJackServer& server)
    {
        for (const auto& port : server.listPorts())
            if (port.startsWith ("Vuxstage") && port.endsWith (":out_1"))
                return true;

        return false;
    }

    /** Gives the show's current rackspace a script that prints its activations and
        deactivations; the log then starts empty. */
    void markActivationsOfTheCurrentRackspace()
    {
        auto* current = RackSpaceManager::getInstance()->getCurrentRackSpace (false);
        ASSERT_NE (current, nullptr) << "start-up makes a first rackspace";
        current->scriptText = "On Activate Print(\"activate\") End\nOn Deactivate Print(\"deactivate\") End";
        // A failed ASSERT leaves only this helper, and needs it to return void; the calling test
        // carries on.
        ASSERT_EQ (current->CompileAndRun().status, 2);
        // Reads and drops whatever has been printed so far, so the next call returns only marks
        // made after this point.
        scriptMarks();
    }

    /** What the scripts printed since the last call, once every callback queued so far has run. */
    juce::String scriptMarks()
    {
        juce::WaitableEvent done;
        // The closure is queued behind the callbacks already waiting, so its signal means that
        // they have finished and their output is in the log.
        ScriptCallbackScheduler::getInstance()->scheduleClosure ([] (void* e) { static_cast<juce::WaitableEvent*> (e)->signal(); }, &done);
        EXPECT_TRUE (done.wait (10000));
        // The lines are joined in the order they were printed, so a test can check sequence as
        // well as presence, as in "deactivate|activate".
        return scriptLog.takeLines().joinIntoString ("|");
    }

    test::CapturingLogSink scriptLog;
    NotificationRecorder notifications;
    juce::StringArray askedAbout;
    // Read when the question is asked, so a test that wants to quit sets it to false before
    // starting up.
    bool continueWhenAsked = true;
    bool reportedNoInterface = false;
    juce::String noInterfaceReason;
    juce::StringArray reportedTimeouts;
    // Stays empty unless start-up asks to end the process, which keeps "never asked" apart from an
    // end with status 0.
    std::optional<int> exitStatus;
};

TEST_F (GlobalsStartup, FirstStartOpensTheJackServerAndRunsTheAudioCallback)
{
    globals().InitializeInternally();

    auto* device = globals().getAudioDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "JACK");
    EXPECT_EQ (globals().getDeviceSetup().outputDeviceName, "system");
    EXPECT_TRUE (globals().isAudioDevicePresent());
    // The channel count follows the connected ports, and connections may show up after start-up
    // has returned, so the test dispatches messages until it is right.
    EXPECT_TRUE (dispatchUntil ([] { return globals().getNumOutputChannels() == 2; }))
        << "both outputs get connected";
    EXPECT_TRUE (askedAbout.isEmpty());
    EXPECT_NE (globals().getOutputLevelMeter(), nullptr);

    EXPECT_TRUE (audioCallbackRuns());
}

TEST_F (GlobalsStartup, AServerThatDoesNotAnswerIsReportedAndStartUpGoesOnWithoutAudio)
{
    test::PrivateJackServer server;
    ASSERT_TRUE (server.start()) << server.getStartFailure().toStdString();
    // Paused and not stopped: a stopped server would be noticed as missing, while this one is
    // there and leaves its callers waiting.
    server.pause(); // every call of the client library now waits for ever

    const auto start = juce::Time::getMillisecondCounterHiRes();
    globals().InitializeInternally();
    // Taken before the server resumes, so it measures start-up giving up by itself and not an
    // answer that came late.
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    server.resume();

    // The call left behind ends once the server answers again (it would hold up the exit).
    for (int i = 0; i < 300 && TimeLimitedDeviceType::getNumCallsRunning() > 0; ++i)
        juce::Thread::sleep (100);

    // One wait is limited to 8.0 seconds. The bound leaves room for a slow machine, yet three
    // waits in a row, 24 seconds, would fail.
    EXPECT_LT (seconds, 20.0);
    EXPECT_EQ (globals().getAudioDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_FALSE (globals().isAudioDevicePresent());
    ASSERT_EQ (reportedTimeouts.size(), 1);
    EXPECT_TRUE (reportedTimeouts[0].startsWith ("The audio device did not answer within 8.0 seconds")) << reportedTimeouts[0];
    EXPECT_FALSE (reportedNoInterface);
    EXPECT_FALSE (exitStatus.has_value()) << "the program goes on";
    EXPECT_NE (RackSpaceManager::getInstance(), nullptr);
}

TEST_F (GlobalsStartup, SavedDeviceStateIsRestored)
{
    // The channel masks are binary text with the first channel on the right: "10" sets only bit 1,
    // the second channel, and "1" only bit 0. The lambda below prints the device's masks in the
    // same form.
    settings().setValue ("audioDeviceState",
                         "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\""
                         " audioDeviceRate=\"48000.0\" audioDeviceOutChans=\"10\" audioDeviceInChans=\"1\"/>");
    globals().InitializeInternally();

    auto* device = globals().getAudioDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);

    // The device counts a channel as active once the server shows its port connected, which
    // a busy server may do a cycle or more after the connection was asked for.
    const auto channels = [device] { return device->getActiveOutputChannels().toString (2) + "/" + device->getActiveInputChannels().toString (2); };
    // The result is ignored on purpose: if the masks never match, the EXPECT below fails and shows
    // what they were.
    dispatchUntil ([&] { return channels() == "10/1"; });
    // The device's masks can be right before Globals has heard of the change. Running the waiting
    // messages lets its channel count catch up before it is checked.
    test::runPendingMessages();
    EXPECT_EQ (channels(), "10/1") << "only the second output and the first input, as saved";
    EXPECT_EQ (globals().getNumOutputChannels(), 1);
    EXPECT_TRUE (askedAbout.isEmpty());
    EXPECT_TRUE (audioCallbackRuns());
}

TEST_F (GlobalsStartup, MissingSavedInterfaceAsksAndContinuesWithTheDefaultDevice)
{
    // With audioDeviceName empty, the output device's name is the one asked about. The next test
    // saves only audioDeviceName and reaches the same question.
    settings().setValue ("audioDeviceState",
                         "<DEVICESETUP deviceType=\"JACK\" audioDeviceName=\"\" audioOutputDeviceName=\"Stage Rack 8\"/>");
    globals().InitializeInternally();

    EXPECT_EQ (askedAbout, juce::StringArray ({ "Stage Rack 8" }));
    EXPECT_FALSE (exitStatus.has_value());
    ASSERT_NE (globals().getAudioDeviceManager().getCurrentAudioDevice(), nullptr);
    // The saved name is given up once the user agrees to continue, and the server's own device is
    // opened in its place.
    EXPECT_EQ (globals().getDeviceSetup().outputDeviceName, "system");
    EXPECT_TRUE (audioCallbackRuns());
}

TEST_F (GlobalsStartup, QuitAtTheMissingInterfaceQuestionEndsWithStatusZeroBeforeAnyMidiPortOpens)
{
    // Gives start-up a port that it could open. Without one, the empty list of inputs below would
    // prove nothing.
    Globals::getInstance().getMidiDevices().addVirtualInput ("Quit Test Keys");
    settings().setValue ("audioDeviceState", "<DEVICESETUP deviceType=\"JACK\" audioDeviceName=\"Stage Rack 8\"/>");
    continueWhenAsked = false;
    globals().InitializeInternally();

    // Status 0 is the user's own choice to quit; start-up uses 1 when there is no audio interface
    // at all.
    EXPECT_EQ (exitStatus, std::optional<int> (0));
    EXPECT_TRUE (globals().getMidiInputNames().isEmpty());
    EXPECT_FALSE (globals().getAudioDeviceManager().isMidiInputEnabled ("Quit Test Keys"));
}

TEST_F (GlobalsStartup, WithoutAnyAudioInterfaceStartUpReportsItAndEndsWithStatusOne)
{
    if (juce::File ("/dev/snd").isDirectory())
        GTEST_SKIP() << "this machine has sound cards, which ALSA would open";

    // A server name that nobody runs: JACK offers no device, and without sound cards ALSA none.
    const test::ScopedEnvironmentVariable noServer ("JACK_DEFAULT_SERVER", "vuxtest-none-" + juce::String ((int) ::getpid()));
    globals().InitializeInternally();

    EXPECT_TRUE (reportedNoInterface);
    EXPECT_TRUE (noInterfaceReason.contains ("no JACK server is running")) << noInterfaceReason;
    EXPECT_EQ (exitStatus, std::optional<int> (1));
    EXPECT_EQ (globals().getAudioDeviceManager().getCurrentAudioDevice(), nullptr);
}

TEST_F (GlobalsStartup, StoppingTheServerReportsTheDeviceGoneAndRestartingBringsItBack)
{
    test::PrivateJackServer jack;
    ASSERT_TRUE (jack.start()) << jack.getStartFailure();
    globals().InitializeInternally();
    ASSERT_TRUE (audioCallbackRuns());
    // The ports are looked up on the server itself, which shows that the program joined this
    // private server and not the one the tests share.
    ASSERT_TRUE (dispatchUntil ([&jack] { return hasProgramPorts (jack); })) << jack.listPorts().joinIntoString (" ");
    // Must come after start-up, which makes the rackspace that gets the script, and before the
    // stop, so that everything the outage causes is in the log.
    markActivationsOfTheCurrentRackspace();

    jack.stop();
    // The count runs from the fixture's set-up, so exactly one message also means that start-up
    // sent none. The first message stands for the loss and the second, below, for the return.
    ASSERT_TRUE (dispatchUntil ([this] { return notifications.count (MSG_AUDIO_DEVICE_CONNECTION_CHANGED) == 1; }));
    EXPECT_FALSE (globals().isAudioDevicePresent());

    ASSERT_TRUE (jack.start()) << jack.getStartFailure();
    // The test makes no call to reopen anything: the program has to notice the returned server by
    // itself.
    ASSERT_TRUE (dispatchUntil ([this] { return notifications.count (MSG_AUDIO_DEVICE_CONNECTION_CHANGED) == 2; }));
    EXPECT_TRUE (globals().isAudioDevicePresent());
    EXPECT_TRUE (audioCallbackRuns()) << "the background rackspace plays again";
    EXPECT_TRUE (dispatchUntil ([&jack] { return hasProgramPorts (jack); })) << jack.listPorts().joinIntoString (" ");
    // There is no "deactivate" in front, so losing the server does not run the script's
    // deactivation. A device reset, tested further down, prints both.
    EXPECT_EQ (scriptMarks(), "activate") << "the current rackspace is activated again";

    // The device goes before its server, as at a quit. Closing a device whose server has
    // gone is what the server's stop above already did.
    globals().getAudioDeviceManager().closeAudioDevice();
}

TEST_F (GlobalsStartup, DisabledMidiPortsStayClosedAtStart)
{
    auto& devices = Globals::getInstance().getMidiDevices();

    // Virtual ports have to exist before start-up looks for devices. Each direction gets one port
    // to open and one to leave closed.
    for (const auto* name : { "Start Keys", "Start Pads" })
        devices.addVirtualInput (name);

    for (const auto* name : { "Start Synth", "Start Lights" })
        devices.addVirtualOutput (name);

    // The list names only what stays closed; ports it doesn't mention, such as "Start Keys" and
    // "Start Synth", are opened.
    settings().setValue ("disabledMIDIDevices",
                         "<DISABLED_MIDI_PORTS><INPUTDEVICE name=\"Start Pads\"/><OUTPUTDEVICE name=\"Start Lights\"/></DISABLED_MIDI_PORTS>");
    globals().InitializeInternally();

    EXPECT_EQ (globals().getExcludedMidiInputs(), juce::StringArray ({ "Start Pads" }));
    // A disabled port is left out of the index as well as kept closed, and -1 is the answer for a
    // name that is not in it.
    EXPECT_EQ (globals().getMidiInputIndex ("Start Pads"), -1);
    EXPECT_FALSE (globals().getAudioDeviceManager().isMidiInputEnabled ("Start Pads"));
    EXPECT_GE (globals().getMidiInputIndex ("Start Keys"), 0);
    EXPECT_TRUE (globals().getAudioDeviceManager().isMidiInputEnabled ("Start Keys"));

    // For outputs the connections are counted at the device end, which shows that the disabled
    // port was never left open and that the other was opened once.
    EXPECT_EQ (devices.getNumOpenConnections ("Start Lights"), 0);
    EXPECT_EQ (devices.getNumOpenConnections ("Start Synth"), 1);
    EXPECT_EQ (globals().getMidiOutputIndex ("Start Lights"), -1);
}

TEST_F (GlobalsStartup, ProgramChangesComeOnlyFromTheSavedAllowedDevicesAndSwitchNothingOnTheMidiThread)
{
    auto& devices = Globals::getInstance().getMidiDevices();

    for (const auto* name : { "PC Keys", "PC Pads" })
        devices.addVirtualInput (name);

    settings().setValue ("acceptPCFrom", "<ALLOWED_MIDI_PC_DEV><DEVICE name=\"PC Keys\"/></ALLOWED_MIDI_PC_DEV>");
    // Accepting from any device is turned off, so that the list of allowed devices is what
    // decides.
    settings().setValue ("acceptAnyPCMessages", false);
    globals().InitializeInternally();
    auto* manager = RackSpaceManager::getInstance();

    // Sent from a thread of its own, as a MIDI input thread would.
    auto sendFromDeviceThread = [&devices] (const char* device, int program)
    {
        std::thread sender ([&devices, device, program] { devices.sendFromVirtualInput (device, juce::MidiMessage::programChange (1, program)); });
        // Joining means that the message has been handed over in full, so the tests below can look
        // at the result at once without dispatching anything.
        sender.join();
    };

    const auto activeBefore = manager->getActiveIndex();
    // The device that is not allowed goes first, while the last program change is still -1, the
    // value for none received. After an accepted one, -1 could no longer show this.
    sendFromDeviceThread ("PC Pads", 7);
    EXPECT_EQ (manager->getLastProgramChange(), -1) << "the program change from the device not allowed never arrives";

    sendFromDeviceThread ("PC Keys", 3);
    EXPECT_EQ (manager->getLastProgramChange(), 3);
    // No messages have been dispatched since the program change came in, so a different index here
    // could only come from a switch made on the sending thread.
    EXPECT_EQ (manager->getActiveIndex(), activeBefore) << "nothing switches on the MIDI thread";
}

TEST_F (GlobalsStartup, TheStoredRigSetupMappingsAndProgramChangeSettingsAreTakenAtStart)
{
    // The rigs are counted from 0, so currentRig 1 is the second, "Stage". Uid 7 ties the parts
    // together: it names the control "Tap", the rig item refers to it by nameUid, and the tap
    // tempo mapping below stores it as its alias.
    settings().setValue ("rig_setup", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RIG_SETUP currentRig=\"1\">"
                                      "<CONTROL uid=\"7\" data=\"Tap\"/><RIG name=\"Home\"/><RIG name=\"Stage\"><DEVICE/>"
                                      "<CONTROL><RIG_ITEM type=\"2\" nameUid=\"7\" midiDevice=\"Pads\""
                                      " midiMessage=\"Pads : Note ON C1, Channel 10\" midiData=\"9353\"/></CONTROL>"
                                      "<MIDIOUTLIST/></RIG></RIG_SETUP>");
    // Only the alias is stored, with no message or device of its own, so the assignment can come
    // only from the current rig.
    settings().setValue ("tapTempoMidiAlias", "7");
    settings().setValue ("ProgramBankNumber", 300);
    settings().setValue ("IgnoreBankSwitchMessages", true);
    settings().setValue ("UseSpecficMIDIChannelForPCMessages", true);
    settings().setValue ("SpecificPCMIDIChannelNumber", 5);
    settings().setValue ("setlistAlwaysMidi", true);
    globals().InitializeInternally();

    auto& rigs = globals().getRigManager();
    ASSERT_EQ (rigs.rigs.size(), 2);
    EXPECT_EQ (rigs.getCurrentRig()->name, "Stage");

    // The mapping names only the rig's control: the rig gives it its message.
    auto& tap = *globals().getMidiControlListener().getGlobalListener (MIDIControlListener::GlobalMIDIListener::tapTempo);
    EXPECT_EQ (tap.getMessageText(), "Pads : Note ON C1, Channel 10");
    // Note 36 on channel 10 is the "Note ON C1, Channel 10" of the rig item, so a real message
    // from the pads is recognised, not just the text.
    EXPECT_TRUE (globals().getMidiControlListener().isAssigned ("Pads", juce::MidiMessage::noteOn (10, 36, 1.0f)));

    const auto& pc = globals().getMidiControlListener().getProgramChangeSettings();
    EXPECT_EQ (pc.programBank.load(), 300);
    EXPECT_TRUE (pc.ignoreBankSwitch.load());
    EXPECT_TRUE (pc.useSpecificChannel.load());
    // The channel is given as 5 because using a specific channel is switched on above.
    EXPECT_EQ (pc.getChannel(), 5);
    EXPECT_TRUE (pc.setlistAlwaysMidi.load());
}

TEST_F (GlobalsStartup, ADamagedStoredRigSetupLeavesTheDefaultRig)
{
    // The text breaks off inside an attribute value, so it can't be parsed. Nothing of it is kept,
    // not even the rig whose name had begun.
    settings().setValue ("rig_setup", "<RIG_SETUP><RIG name=\"Half");
    globals().InitializeInternally();

    auto& rigs = globals().getRigManager();
    ASSERT_EQ (rigs.rigs.size(), 1);
    EXPECT_EQ (rigs.getCurrentRig()->name, "Default");
}

TEST_F (GlobalsStartup, DeviceResetReopensTheDeviceAndTurnsAwayASecondResetMeanwhile)
{
    globals().InitializeInternally();
    ASSERT_TRUE (audioCallbackRuns());
    // Start-up may have messages still on their way. They are delivered first and then cleared, so
    // none can be mistaken for the result of a reset.
    test::runPendingMessages();
    notifications.messages.clear(); // start-up's own, for its first rackspace
    markActivationsOfTheCurrentRackspace();

    // Both are posted; the second is delivered while the first waits for the driver.
    globals().resetAudioDevice();
    globals().resetAudioDevice();

    ASSERT_TRUE (dispatchUntil ([this] { return notifications.count (MSG_RACK_SPACE_CHANGED) == 1; }));
    // The wait above ends at the first message. Running the rest gives a second reset the chance
    // to show itself before the count is checked again.
    test::runPendingMessages();
    EXPECT_EQ (notifications.count (MSG_RACK_SPACE_CHANGED), 1);

    auto* device = globals().getAudioDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (device->isOpen());
    EXPECT_TRUE (audioCallbackRuns()) << "the background rackspace plays again";
    EXPECT_EQ (scriptMarks(), "deactivate|activate") << "the current rackspace leaves the device and comes back";
}

TEST_F (GlobalsStartup, MasterVolumeKnobStartsAtUnityAndDrivesTheMasterGain)
{
    globals().InitializeInternally();
    auto* knob = globals().getMasterVolumeKnob();
    ASSERT_NE (knob, nullptr);

    // The knob's value runs from 0 to 1 and its slider from 0 to 100, hence the division below.
    // Unity gain sits at about 0.7075 and not at the end of the travel, and a double click on the
    // slider returns there.
    EXPECT_NEAR (knob->getValue(), 0.7075, 5.0e-4);
    EXPECT_NEAR (knob->getSlider().getDoubleClickReturnValue() / 100.0, 0.7075, 5.0e-4);
    EXPECT_FLOAT_EQ (globals().getMasterGain(), 1.0f);

    // A start-up volume of 1.0 puts the knob at unity too.
    globals().setMasterVolume (MasterVolumeCurve::positionForGain (1.0));
    EXPECT_NEAR (knob->getValue(), 0.7075, 5.0e-4);

    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // gain can be read straight away. The top of the travel is +6 dB: 10^(6/20) is about 1.9953.
    knob->getSlider().setValue (100.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (globals().getMasterGain(), 1.9952623f) << "turning the knob sets the gain";
}

TEST_F (GlobalsStartup, SuspendedAudioTakesTheShowsRackspacesOffTheDeviceAndResumingPlaysThemAgain)
{
    globals().InitializeInternally();
    ASSERT_TRUE (audioCallbackRuns());

    auto& show = *RackSpaceManager::getInstance();
    // Both pointers are kept across suspend and resume, so the checks below show that the same
    // rackspaces come back into use and not new ones.
    auto* current = show.getCurrentRackSpace (false);
    auto* background = show.getBackgroundRackspace();
    ASSERT_NE (current, nullptr) << "start-up makes a first rackspace";
    ASSERT_NE (background, nullptr);

    globals().suspendAudio();
    // Suspending closes the device altogether, and the rackspaces must be inactive by the time the
    // call returns, since no messages are dispatched in between.
    EXPECT_EQ (globals().getAudioDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_FALSE (current->isActive());
    EXPECT_FALSE (background->isActive());

    globals().resumeAudio();
    EXPECT_NE (globals().getAudioDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (current->isActive()) << "the current rackspace plays again";
    EXPECT_TRUE (background->isActive());
    // Being active is only a state; the rising block count shows that the reopened device really
    // calls back.
    EXPECT_TRUE (audioCallbackRuns()) << "the background rackspace plays again";
}

} // namespace
} // namespace vux
