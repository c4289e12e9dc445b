// The audio page on the program started on its own JACK dummy server: the show falls
// silent while the page exists and comes back when it goes; "Apply Settings" moves the
// page's set-up to the program and rebuilds the show; the device's control panel and reset
// on a device type of the tests (JACK and ALSA have no control panel).
#include "app/AppSettings.h"
#include "support/ProgramServicesForTests.h"
#include "app/Globals.h"
#include "app/VuxAudioDeviceManager.h"
#include "application/ApplicationStartup.h"
#include "document/RackSpaceManager.h"
#include "document/BackgroundRackspace.h"
#include "document/RackSpace.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistManager.h"
#include "support/LockHeldElsewhere.h"
#include "support/ModalAnswers.h"
#include "support/NullAudioDevice.h"
#include "support/PrivateJackServer.h"
#include "ui/window/MainPanel.h"
#include "ui/window/MainPanelBottomControls.h"
#include "ui/commands/CommandDispatcher.h"
#include "ui/window/MainWindow.h"
#include "ui/options/OptionsPageTesting.h"
#include "ui/options/OptionsAudio.h"
#include "ui/options/OptionsDialog.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::onDisk;
using test::settings;

/** A device of the tests that has a control panel: it runs the test device and counts how
    often it is opened and how often its panel is shown. */
class PanelDevice : public juce::AudioIODevice
{
public:
    // Static because the device manager creates and destroys the devices itself: a test has no
    // instance to ask, and the counts must outlast a reopened device. They are never set back, so
    // a test compares opens with an earlier reading.
    static inline std::atomic<int> opens { 0 }, panelsShown { 0 };

    // Takes over the wrapped device. The second name given to the base class is the type name and
    // has to match the one PanelDeviceType passes to its own base.
    explicit PanelDevice (std::unique_ptr<juce::AudioIODevice> deviceToWrap)
        : juce::AudioIODevice ("Panel Device", "Panel"), inner (std::move (deviceToWrap)) {}

    juce::StringArray getOutputChannelNames() override      { return inner->getOutputChannelNames(); }
    juce::StringArray getInputChannelNames() override       { return inner->getInputChannelNames(); }
    juce::Array<double> getAvailableSampleRates() override  { return inner->getAvailableSampleRates(); }
    juce::Array<int> getAvailableBufferSizes() override     { return inner->getAvailableBufferSizes(); }
    int getDefaultBufferSize() override                     { return inner->getDefaultBufferSize(); }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int block) override
    {
        // Counted before the call is passed on, so an attempt that fails counts too.
        ++opens;
        return inner->open (inputs, outputs, rate, block);
    }

    void close() override                                   { inner->close(); }
    bool isOpen() override                                  { return inner->isOpen(); }
    // The callback goes directly to the wrapped device, which then drives it; this class takes no
    // part in the audio.
    void start (juce::AudioIODeviceCallback* callback) override { inner->start (callback); }
    void stop() override                                    { inner->stop(); }
    bool isPlaying() override                               { return inner->isPlaying(); }
    juce::String getLastError() override                    { return inner->getLastError(); }
    int getCurrentBufferSizeSamples() override              { return inner->getCurrentBufferSizeSamples(); }
    double getCurrentSampleRate() override                  { return inner->getCurrentSampleRate(); }
    int getCurrentBitDepth() override                       { return inner->getCurrentBitDepth(); }
    juce::BigInteger getActiveOutputChannels() const override { return inner->getActiveOutputChannels(); }
    juce::BigInteger getActiveInputChannels() const override  { return inner->getActiveInputChannels(); }
    int getOutputLatencyInSamples() override                { return inner->getOutputLatencyInSamples(); }
    int getInputLatencyInSamples() override                 { return inner->getInputLatencyInSamples(); }
    // The page offers its control panel button only for a device that answers true here, which
    // JACK and ALSA devices do not.
    bool hasControlPanel() const override                   { return true; }

    bool showControlPanel() override
    {
        ++panelsShown;
        // In JUCE, true asks the caller to close and reopen the device. The panel test relies on
        // this for its extra open.
        return true;   // "the settings changed"
    }

private:
    std::unique_ptr<juce::AudioIODevice> inner;
};

// Offers exactly one device, at index 0, which serves input and output together. The names and
// indices the manager asks for are therefore fixed, and there is nothing to scan.
class PanelDeviceType : public juce::AudioIODeviceType
{
public:
    PanelDeviceType() : juce::AudioIODeviceType ("Panel") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Panel Device" }; }
    int getDefaultDeviceIndex (bool) const override         { return 0; }
    // By the JUCE convention -1 means no device; any other device is taken to be the single one.
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    // False makes the settings panel show a single "Device:" row and no box for an input device.
    bool hasSeparateInputsAndOutputs() const override       { return false; }

    // The caller owns the returned device, as JUCE requires of this method. The requested names
    // are ignored because there is only one device to give.
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String& input) override
    {
        test::NullAudioDeviceType nullType;
        std::unique_ptr<juce::AudioIODevice> inner (nullType.createDevice (test::NullAudioDeviceType::deviceName,
                                                                           test::NullAudioDeviceType::deviceName));
        juce::ignoreUnused (output, input);
        return new PanelDevice (std::move (inner));
    }
};

// Starts the program on a private JACK server and gives it a show to lose: at least two
// rackspaces, the first one active, and a setlist with two songs. Tests create the page inside a
// block, because its construction and destruction are themselves under test.
class OptionsAudioOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        // The server must be up before the program initialises below, since that is when its audio
        // device is opened.
        ASSERT_TRUE (jack.start()) << jack.getStartFailure();
        // Without this wait per rackspace the tests run quickly. The test that needs timers to run
        // during a rebuild sets it to 20.
        RackSpaceManager::createInstance().settleMillisecondsPerRackSpace = 0;
        // Has to be in place before InitializeInternally.
        Globals::getInstance().setStartupServices (std::make_unique<ApplicationStartup> (AppSettings::getInstance()));
        Globals::getInstance().InitializeInternally();
        ASSERT_NE (device().getCurrentAudioDevice(), nullptr);

        // A loop rather than two calls, because the start-up may already have made a rackspace.
        while (show().getNumRackSpaces() < 2)
            show().createNewRackSpace (true);

        ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
        auto* gig = SetlistManager::getInstance()->createSetlist ("Gig");
        gig->createSong ("First");
        gig->createSong ("Second");
        // Handles the messages queued during the set-up, so that they do not arrive in the middle
        // of a test.
        test::runPendingMessages();
    }

    void TearDown() override
    {
        // The device is closed while the server still runs: the jack member is destroyed only
        // after TearDown.
        device().closeAudioDevice();
    }

    static RackSpaceManager& show()           { return *RackSpaceManager::getInstance(); }
    static VuxAudioDeviceManager& device()    { return Globals::getInstance().getAudioDeviceManager(); }

    static int countSongs()
    {
        int songs = 0;
        auto& setlists = *SetlistManager::getInstance();

        // Starts at 1, so songs in the setlist at index 0 are left out. With the "Gig" setlist
        // from SetUp the total is 2.
        for (int i = 1; i < setlists.getNumSetlists(); ++i)
            songs += setlists.getSetlist (i)->getNumSongs();

        return songs;
    }

    // Declared in the fixture so that the server outlives everything a test body creates.
    test::PrivateJackServer jack;
};

TEST_F (OptionsAudioOnJack, TheShowIsSilentWhileThePageExistsAndComesBackWithoutApply)
{
    auto* current = show().getCurrentRackSpace (false);
    ASSERT_NE (current, nullptr);
    ASSERT_TRUE (current->isActive());
    // Read beforehand, because the page closes the program's device as soon as it is constructed.
    const auto deviceName = device().getCurrentAudioDevice()->getName();

    {
        OptionsAudio page (test::programServices());
        page.setSize (600, 560);
        EXPECT_EQ (device().getCurrentAudioDevice(), nullptr) << "the program's device is closed";
        EXPECT_FALSE (current->isActive());
        EXPECT_FALSE (show().getBackgroundRackspace()->isActive());

        // The page has a device manager of its own. Two managers are in play from here on: this
        // one is open while the program's is closed.
        auto* pageDevice = page.getPageDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (pageDevice, nullptr);
        EXPECT_EQ (pageDevice->getName(), deviceName) << "the page opens the program's set-up";
        EXPECT_FALSE (page.getApplyButton().isVisible()) << "nothing to apply yet";

        auto* buffers = page.getSettingsPanel()->getBufferSizeBox();
        ASSERT_NE (buffers, nullptr);
        // 256 samples at 48000 Hz last 256 / 48000 s, or 5.33 ms, which is shown with one decimal.
        EXPECT_EQ (buffers->getText(), "256 samples (5.3 ms)");
        EXPECT_EQ (page.getSettingsPanel()->getSampleRateBox()->getText(), "48000 Hz");

        // Every output off hides "Apply Settings"; one back on shows it.
        auto* outputs = page.getSettingsPanel()->getOutputChannels();
        ASSERT_NE (outputs, nullptr);
        ASSERT_EQ (outputs->getNumRows(), 2);
        // The set-up is changed directly, behind the panel's back, so the button has to be updated
        // by hand. Toggling a channel through the panel updates it without that call.
        page.getPendingSetup().outputChannels.clear();
        page.updateApplyButton();
        EXPECT_FALSE (page.getApplyButton().isVisible());
        outputs->toggleChannel (1);
        EXPECT_TRUE (page.getApplyButton().isVisible());
        // Choosing a channel by hand must also clear the default flag; with it set, JUCE would use
        // its default channels instead of the chosen ones.
        EXPECT_FALSE (page.getPendingSetup().useDefaultOutputChannels);

        // Apply with no device refuses, with the warning.
        page.getPageDeviceManager().closeAudioDevice();
        test::ModalAnswers answers;
        answers.then ([] (juce::Component& modal) { modal.exitModalState (0); });
        EXPECT_FALSE (page.applySettings());
        ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }));
        EXPECT_EQ (answers.getTitlesSeen()[0], "Error trying to apply settings!");
    }

    // The block has ended and the page is destroyed. That alone reopens the program's device and
    // activates the rackspaces, although the apply above was refused.
    ASSERT_NE (device().getCurrentAudioDevice(), nullptr) << "the program's device is open again";
    EXPECT_EQ (device().getCurrentAudioDevice()->getName(), deviceName);
    EXPECT_TRUE (current->isActive());
    EXPECT_TRUE (show().getBackgroundRackspace()->isActive());
}

TEST_F (OptionsAudioOnJack, ApplyMovesTheSetupToTheProgramAndKeepsTheShow)
{
    // Taken before the apply, which takes the whole show down and rebuilds it. The same totals
    // afterwards show that nothing was lost or doubled.
    const auto rackspaces = show().getNumRackSpaces();
    const auto songs = countSongs();
    ASSERT_EQ (songs, 2);

    {
        OptionsAudio page (test::programServices());
        page.setSize (600, 560);
        auto* outputs = page.getSettingsPanel()->getOutputChannels();
        ASSERT_NE (outputs, nullptr);
        // Only the first output: every output off, then the first one on.
        page.getPendingSetup().outputChannels.clear();
        // Channel 0 is bit 0 of the channel mask, so the mask reads 1.
        outputs->toggleChannel (0);
        ASSERT_EQ (page.getPendingSetup().outputChannels.toInteger(), 1);
        ASSERT_TRUE (page.getApplyButton().isVisible());
        ASSERT_TRUE (page.applySettings());

        // Applying hands the device over at once: the page's is closed and the program's is open
        // while the page still exists.
        EXPECT_EQ (page.getPageDeviceManager().getCurrentAudioDevice(), nullptr);
        ASSERT_NE (device().getCurrentAudioDevice(), nullptr);
    }

    // The set-up is held in two places, the device manager and Globals, and both must have the new
    // mask.
    EXPECT_EQ (device().getAudioDeviceSetup().outputChannels.toInteger(), 1);
    EXPECT_EQ (Globals::getInstance().getDeviceSetup().outputChannels.toInteger(), 1);
    EXPECT_EQ (show().getNumRackSpaces(), rackspaces);
    EXPECT_EQ (countSongs(), songs);
    ASSERT_NE (show().getCurrentRackSpace (false), nullptr);
    EXPECT_TRUE (show().getCurrentRackSpace (false)->isActive());

    const auto state = device().createStateXml();
    ASSERT_NE (state, nullptr);
    // JUCE writes the channel mask as binary digits, so "1" is the first output alone.
    EXPECT_TRUE (state->toString().contains ("audioDeviceOutChans=\"1\"")) << state->toString();
}

/** Looks, while "Apply Settings" rebuilds the show (its loading lets timers run), whether
    the main window's refresh timer runs while the channel strips are gone. */
struct RefreshDuringApplyProbe : juce::Timer
{
    // The shortest interval a juce::Timer takes, to get as many looks as possible into the short
    // time without strips.
    explicit RefreshDuringApplyProbe (MainWindow& windowToWatch) : window (windowToWatch) { startTimer (1); }

    // Timer callbacks come from the message loop, so this runs during the apply only when the
    // rebuild lets messages through.
    void timerCallback() override
    {
        auto& strips = window.getMainPanel()->getBottomPanelControls();

        if (strips.getNumStrips (false) == 0)
        {
            // Counts the looks that mattered. Without it, a probe that never met the gap would
            // pass as good news.
            ++looksWithoutStrips;
            // Once true it stays true, so a single bad look is enough to fail the test.
            refreshRanWithoutStrips = refreshRanWithoutStrips || window.isTimerRunning();
        }
    }

    MainWindow& window;
    int looksWithoutStrips = 0;
    bool refreshRanWithoutStrips = false;
};

TEST_F (OptionsAudioOnJack, ApplyHoldsTheMainWindowsRefreshWhileTheStripsAreRebuilt)
{
    // Declared outside the block so that it outlives the window, which refers to it. Globals holds
    // a plain pointer to it until the last line of the test.
    juce::ApplicationCommandManager commands;
    Globals::getInstance().setCommandManager (&commands);

    {
        MainWindow window (commands, test::programServices(), CommandDispatcher::forWindow);
        Globals::getInstance().refreshChannelStrips();
        // Started by hand, so that there is a running refresh for the apply to stop and start
        // again.
        window.startTimer (MainWindow::timerIntervalMs);
        // The strips must be there at first, otherwise the probe would count looks before anything
        // was taken down.
        ASSERT_GT (window.getMainPanel()->getBottomPanelControls().getNumStrips (false), 0);
        // With no wait the rebuild could finish before the probe's timer gets a turn; 20 ms per
        // rackspace leaves room for it.
        show().settleMillisecondsPerRackSpace = 20;

        {
            OptionsAudio page (test::programServices());
            page.setSize (600, 560);
            // Created last, so it is destroyed first and stops looking before the page goes.
            RefreshDuringApplyProbe probe (window);
            ASSERT_TRUE (page.applySettings());
            // Comes before the real check, which would prove nothing if the probe had seen no
            // moment without strips.
            ASSERT_GT (probe.looksWithoutStrips, 0) << "the rebuild lets timers run while the strips are gone";
            EXPECT_FALSE (probe.refreshRanWithoutStrips);
        }

        EXPECT_TRUE (window.isTimerRunning()) << "the refresh runs again afterwards";
        // The refresh must come back at its old interval, not merely be running.
        EXPECT_EQ (window.getTimerInterval(), MainWindow::timerIntervalMs);
        EXPECT_GT (window.getMainPanel()->getBottomPanelControls().getNumStrips (false), 0);
        show().settleMillisecondsPerRackSpace = 0;
    }

    // The command manager is a local of this test, so the pointer has to be cleared before it goes
    // out of scope.
    Globals::getInstance().setCommandManager (nullptr);
}

TEST_F (OptionsAudioOnJack, InTheDialogApplyIsStoredAsTheDeviceStateOnClose)
{
    const auto rackspaces = show().getNumRackSpaces();

    {
        OptionsDialog dialog (test::programServices());
        // The dialog hands out its pages by index; the cast shows that this one really is the
        // audio page.
        auto* page = dynamic_cast<OptionsAudio*> (dialog.getPage (OptionsDialog::audioPage));
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (device().getCurrentAudioDevice(), nullptr) << "silent while the dialog is open";
        page->getPendingSetup().outputChannels.clear();
        // Channel 1 is bit 1 of the mask, which appears as the binary digits "10" in the stored
        // state below.
        page->getSettingsPanel()->getOutputChannels()->toggleChannel (1);
        ASSERT_TRUE (page->applySettings());
    }

    // Read only after the dialog has gone, since closing it is what stores the device state.
    const auto stored = settings().getValue ("audioDeviceState");
    EXPECT_TRUE (stored.contains ("audioDeviceOutChans=\"10\"")) << stored;
    EXPECT_TRUE (onDisk ("audioDeviceState").contains ("audioDeviceOutChans=\"10\"")) << "saved at once";
    EXPECT_EQ (show().getNumRackSpaces(), rackspaces);
    EXPECT_EQ (countSongs(), 2);
    ASSERT_NE (device().getCurrentAudioDevice(), nullptr);
}

TEST_F (OptionsAudioOnJack, AShowThatCannotBeRebuiltIsKeptInARecoveryFile)
{
    // The snapshot is both what the rebuild loads and what the recovery file is compared with.
    const auto snapshot = show().createXml (false);
    ASSERT_NE (snapshot, nullptr);
    // Few attempts, so that the rebuild soon gives up on the lock that is held below.
    show().switchLockAttempts = 2;
    juce::File recovery;

    {
        // While this object lives the switch lock is taken, so the show cannot be switched and the
        // rebuild has to fail.
        const test::LockHeldElsewhere busy (show().getSwitchLock());
        test::ModalAnswers answers;
        answers.then ([] (juce::Component& modal) { modal.exitModalState (0); });
        // Called directly, without a page or an apply. It returns the file in which it kept the
        // show.
        recovery = OptionsAudio::rebuildShow (show(), *snapshot);
        ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }));
        EXPECT_EQ (answers.getTitlesSeen()[0], "Error trying to apply settings!");
    }

    ASSERT_TRUE (recovery.existsAsFile());
    EXPECT_EQ (recovery.getParentDirectory(), AppSettings::getSettingsFolder());
    EXPECT_EQ (recovery.getFileExtension(), ".vux");
    const auto kept = juce::parseXML (recovery);
    ASSERT_NE (kept, nullptr);
    // The root tag and the number of its children are compared, not the full text, so this shows
    // that the parts of the show are there but not that each one is identical.
    EXPECT_TRUE (kept->hasTagName (snapshot->getTagName()));
    EXPECT_EQ (kept->getNumChildElements(), snapshot->getNumChildElements());
    // It lies in the settings folder, which the fixture does not empty.
    recovery.deleteFile();
}

TEST_F (OptionsAudioOnJack, ControlPanelAndResetReopenTheDevice)
{
    // The static initialiser runs once per process, so repeating the test does not add the type a
    // second time. It must run before the page is built, so that the page can offer the type.
    static const bool added = [] { OptionsAudio::addExtraDeviceType ([] { return std::make_unique<PanelDeviceType>(); }); return true; }();
    juce::ignoreUnused (added);

    OptionsAudio page (test::programServices());
    page.setSize (600, 560);
    auto* types = page.getDeviceTypeBox();
    ASSERT_NE (types, nullptr);
    // Sent synchronously, so the page has already switched its device type when the next line
    // checks it.
    types->setText ("Panel", juce::sendNotificationSync);
    ASSERT_EQ (page.getPageDeviceManager().getCurrentAudioDeviceType(), "Panel");
    ASSERT_NE (page.getPageDeviceManager().getCurrentAudioDevice(), nullptr);
    test::runPendingMessages();   // the manager's news rebuilds the rows

    auto* panel = page.getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getOutputDeviceLabel()->getText(), "Device:") << "one device for both directions";
    EXPECT_EQ (panel->getInputDeviceBox(), nullptr);
    ASSERT_NE (panel->getControlPanelButton(), nullptr);
    ASSERT_NE (panel->getResetButton(), nullptr);

    // Choosing the type has already opened the device, so the count is taken here as the starting
    // point.
    const auto opensBefore = PanelDevice::opens.load();
    test::press (*panel->getControlPanelButton());
    // Lets the work queued by the button finish before the counts are read.
    test::runPendingMessages();
    EXPECT_EQ (PanelDevice::panelsShown.load(), 1);
    EXPECT_EQ (PanelDevice::opens.load(), opensBefore + 1) << "a changed device is reopened";
    EXPECT_NE (page.getPageDeviceManager().getCurrentAudioDevice(), nullptr);

    // The panel is fetched from the page again, because messages handled since then may have
    // rebuilt the rows and left the earlier pointer dangling.
    test::press (*page.getSettingsPanel()->getResetButton());
    // One open from the control panel and one from the reset make two since the starting point.
    EXPECT_EQ (PanelDevice::opens.load(), opensBefore + 2);
    EXPECT_NE (page.getPageDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (device().getCurrentAudioDevice(), nullptr) << "the program's device stays closed meanwhile";
}

} // namespace
} // namespace vux
