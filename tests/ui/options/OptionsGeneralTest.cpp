// The General page and its metronome output list, on the program's own show: what it shows
// for stored and missing settings, what acts at once, and what closing stores.
#include "document/ShowFixture.h"
#include "support/ProgramServicesForTests.h"
#include "OptionsPageTestSupport.h"
#include "app/NotificationNames.h"
#include "document/RackSpacePlayHead.h"
#include "document/BackgroundRackspace.h"
#include "platform/Updater.h"
#include "support/SettingsFileReader.h"
#include "ui/options/ChannelSelectorListBox.h"

namespace vux
{
namespace
{
using ChannelList = OptionsGeneral::ChannelSelectorListBox;

// The argument is a gain in thousandths, so 1000 is unity. 900 gives 20 * log10 (0.9) = -0.915,
// read as -0.9dB, and 500 gives -6.02, read as -6dB because a zero tenth is dropped. Zero gain has
// no finite level, so it gets a text of its own without the unit.
TEST (OptionsGeneralTrim, TheTrimReadsInDecibelsToATenth)
{
    const std::pair<double, const char*> cases[] = {
        { 1000.0, "0dB" }, { 900.0, "-0.9dB" }, { 500.0, "-6dB" }, { 31.0, "-30.2dB" }, { 1.0, "-60dB" },
        { 0.0, "-\xe2\x88\x9e" },
    };

    // The wrapper is needed because the last text holds bytes beyond ASCII, which a plain
    // juce::String constructor does not read as UTF-8.
    for (const auto& [value, text] : cases)
        EXPECT_EQ (OptionsGeneral::describeTrim (value), juce::String (juce::CharPointer_UTF8 (text))) << value;
}

// Gives each test a show with empty settings and a freshly built background rackspace. A test
// stores what it needs, then opens the page; destroying the page is what closes it, so tests that
// check the stored result keep the page in an inner scope.
class OptionsGeneralPage : public test::ShowFixture
{
protected:
    OptionsGeneralPage()
    {
        // Cleared before the rackspace is rebuilt, so that nothing a former test stored is there
        // while it is built.
        settings().clear();
        manager.recreateBackgroundRackspace();
    }

    // The caller owns the page, and letting go of it runs the closing code that writes the
    // settings. Settings meant to be shown must be stored before this call.
    std::unique_ptr<OptionsGeneral> open()
    {
        auto page = std::make_unique<OptionsGeneral> (test::programServices());
        test::placeLikeTheDialog (*page);
        return page;
    }

    // The reference points into the page and dies with it. Toggle buttons are the default type;
    // another kind of control has to be named by the caller.
    template <typename ComponentType = juce::ToggleButton>
    static ComponentType& get (OptionsGeneral& page, const juce::String& name)
    {
        return test::control<ComponentType> (page, name);
    }

    // Looked up at each call instead of being kept, since recreating the rackspace would leave a
    // kept reference dangling.
    BackgroundRackspace& background() { return *manager.getBackgroundRackspace(); }
};

TEST_F (OptionsGeneralPage, WithNoSettingsTheDefaultsShow)
{
    auto page = open();
    const std::pair<const char*, bool> toggles[] = {
        { "chkScanOnStartup", true }, { "chkAutoLoadLastVUX", true }, { "chkAutoSwitchRackspace", true },
        { "chkAutoUpdate", false }, { "chkShowPluginInfoOnMouseOver", true }, { "tglAutoOpenPluginUI", true },
        { "tglKeepPluginsOnTop", false }, { "tglAlwaysShowWidgetGroup", false }, { "tglMetronome", false },
        { "tglUseLinkToStartStop", false },
    };

    for (const auto& [name, on] : toggles)
        EXPECT_EQ (get (*page, name).getToggleState(), on) << name;

    EXPECT_EQ (get<juce::Slider> (*page, "sliderMaxChannels").getValue(), 32.0);
    EXPECT_EQ (get<juce::Slider> (*page, "sliderMetronomeVolume").getValue(), 70.0);
    EXPECT_EQ (get<juce::Slider> (*page, "sliderMasterVolumeOnStartup").getValue(), 1000.0);
    EXPECT_EQ (get<juce::Label> (*page, "lblMasterVolumeOnStartup").getText(), "0dB");
    EXPECT_EQ (get<juce::Label> (*page, "lblBeatSound").getText(), OptionsGeneral::builtInSoundText);
    EXPECT_EQ (get<juce::Label> (*page, "lblAccentSound").getText(), OptionsGeneral::builtInSoundText);
    // The bounds are relative to the list's parent: 608 - 44 makes it 564 wide, so it ends at x =
    // 588 and y = 568.
    EXPECT_EQ (get<ChannelList> (*page, "pnlMetronomeChannels").getBounds(), juce::Rectangle<int> (24, 432, 608 - 44, 136));
}

TEST_F (OptionsGeneralPage, TheChannelCountIsStoredAndAnnouncedAtOnce)
{
    settings().setValue ("maxChannelsDisplay", 1);
    auto page = open();
    auto& slider = get<juce::Slider> (*page, "sliderMaxChannels");
    EXPECT_EQ (slider.getValue(), 32.0) << "a stored count below 2 shows the default";
    EXPECT_EQ (settings().getIntValue ("maxChannelsDisplay"), 1) << "and is not written back unasked";

    juce::StringArray heard;
    // Collects the broadcast messages. It lives on the stack, so it must be taken off the
    // broadcaster before the test returns.
    struct Listener : juce::ActionListener
    {
        explicit Listener (juce::StringArray& h) : log (h) {}
        void actionListenerCallback (const juce::String& m) override { log.add (m); }
        juce::StringArray& log;
    } listener (heard);
    Globals::getInstance().getActionBroadcaster().addActionListener (&listener);

    // The synchronous notification runs the page's handler before setValue returns, which lets the
    // next line look at the file straight away. The broadcast arrives through the message queue,
    // so that one has to be waited for.
    slider.setValue (64.0, juce::sendNotificationSync);
    EXPECT_EQ (test::readStoredValue (settings().getFile(), "maxChannelsDisplay").value_or (juce::String()), "64") << "saved to disk at once";
    EXPECT_TRUE (test::dispatchUntil ([&heard] { return heard.contains (MSG_RACK_SPACE_CHANGED); }));
    Globals::getInstance().getActionBroadcaster().removeActionListener (&listener);
}

TEST_F (OptionsGeneralPage, ClosingStoresEveryChoiceAndHandsTheMetronomeItsSettings)
{
    juce::TemporaryFile beat (".wav");
    ASSERT_TRUE (beat.getFile().replaceWithText ("not really a sound, but not empty"));
    // The setting is a gain and the slider runs in thousandths of it: 0.5 shows as 500, and the
    // 250 set further down is stored as 0.25.
    settings().setValue ("startupVol", 0.5);
    settings().setValue ("metronomeAccentFile", "/no/such/accent.wav");
    settings().setValue ("metronomeBeatFile", beat.getFile().getFullPathName());

    {
        auto page = open();
        EXPECT_EQ (get<juce::Slider> (*page, "sliderMasterVolumeOnStartup").getValue(), 500.0);
        EXPECT_EQ (get<juce::Label> (*page, "lblMasterVolumeOnStartup").getText(), "-6dB");

        auto& accent = get<juce::Label> (*page, "lblAccentSound");
        EXPECT_EQ (accent.getText(), "/no/such/accent.wav");
        EXPECT_EQ (accent.findColour (juce::Label::textColourId), juce::Colour (0xffff4848)) << "a missing file shows red";
        EXPECT_EQ (accent.getTooltip(), "This file is missing. Default sound will be used instead.");
        EXPECT_EQ (get<juce::Label> (*page, "lblBeatSound").getTooltip(), "Normal beat sound") << "an existing file is fine";

        // The beat goes back to the built-in sound; the accent's missing path is handed on.
        get<juce::TextButton> (*page, "btnResetMetronomeNormalSound").triggerClick();
        // triggerClick only posts the click. Without running the queue here, the page would be
        // destroyed before the reset took place.
        test::runPendingMessages();

        // Set without notification, so no click handler takes part: what is stored afterwards can
        // only come from the page reading its controls as it closes.
        for (const auto* name : { "tglMetronome", "tglKeepPluginsOnTop", "tglUseLinkToStartStop" })
            get (*page, name).setToggleState (true, juce::dontSendNotification);

        get (*page, "chkAutoLoadLastVUX").setToggleState (false, juce::dontSendNotification);
        get<juce::Slider> (*page, "sliderMetronomeVolume").setValue (40.0, juce::dontSendNotification);
        get<juce::Slider> (*page, "sliderMasterVolumeOnStartup").setValue (250.0, juce::dontSendNotification);
        EXPECT_FALSE (settings().containsKey ("keepPluginWinOnTop")) << "nothing is written before closing";
    }

    EXPECT_TRUE (settings().getBoolValue ("metronomeActive", false));
    EXPECT_TRUE (manager.isMetronomeActive());
    EXPECT_TRUE (settings().getBoolValue ("keepPluginWinOnTop", false));
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // the check too.
    EXPECT_FALSE (settings().getBoolValue ("autoLoadLastVUX", true));
    EXPECT_FALSE (settings().containsKey ("autoUpdate")) << "no update feed: the box is not the user's choice and is not written";
    EXPECT_EQ (settings().getIntValue ("metronomeVolume"), 40);
    EXPECT_DOUBLE_EQ (settings().getDoubleValue ("startupVol"), 0.25);
    // With "absent" as the fallback, an empty result proves that the key was written and not
    // merely missing.
    EXPECT_EQ (settings().getValue ("metronomeBeatFile", "absent"), "");
    EXPECT_EQ (settings().getValue ("metronomeAccentFile"), "/no/such/accent.wav");
    EXPECT_TRUE (settings().getBoolValue ("syncStartStopLink", false));
    EXPECT_TRUE (manager.getPlayHead().isLinkStartStopSyncEnabled()) << "the play head follows at once";
    EXPECT_EQ (test::readStoredValue (settings().getFile(), "metronomeVolume").value_or (juce::String()), "40") << "saved";
}

TEST_F (OptionsGeneralPage, AutomaticUpdateChecksNeedAnUpdateFeed)
{
    // stored is the setting before the page opens, shown and enabled describe the box, and written
    // is the setting after closing. With a feed the test flips the box, so a stored true ends as
    // "0" and a stored false as "1"; a locked box leaves the stored "1" alone.
    struct Case { const char* feed; bool stored; bool shown, enabled; juce::String written; };
    const Case cases[] {
        { "",                               true,  false, false, "1" },  // none in this build: off, locked, kept
        { "https://updates.vuxstage.test/", true,  true,  true,  "0" },  // a feed: the user's choice, unticked
        { "https://updates.vuxstage.test/", false, false, true,  "1" },  // and ticked
    };

    for (const auto& c : cases)
    {
        // The feed must be in place before the page opens, as the box is expected to be locked or
        // free from the start.
        Updater::getShared().setFeedURL (c.feed);
        Updater::getShared().setAutomaticallyChecksForUpdates (true);
        settings().setValue ("autoUpdate", c.stored);

        {
            auto page = open();
            auto& box = get (*page, "chkAutoUpdate");
            EXPECT_EQ (box.getToggleState(), c.shown) << c.feed;
            EXPECT_EQ (box.isEnabled(), c.enabled) << c.feed;
            EXPECT_EQ (box.getTooltip().isEmpty(), c.enabled) << "a locked box says why";

            if (box.isEnabled())
                box.setToggleState (! box.getToggleState(), juce::dontSendNotification);
        }

        EXPECT_EQ (settings().getValue ("autoUpdate"), c.written) << c.feed;
        // The expected value follows from the feed alone, not from the tick.
        EXPECT_EQ (Updater::getShared().getAutomaticallyChecksForUpdates(), juce::String (c.feed).isNotEmpty())
            << "the updater never checks without a feed";
    }

    // The updater is shared by the whole process, so the feed is taken away again for the tests
    // that follow.
    Updater::getShared().setFeedURL ({});
}

TEST_F (OptionsGeneralPage, OpeningLeavesTheVolumeAloneWhateverIsTypedNext)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the page must show on a screen: needs an X display (scripts/test starts Xvfb)";

    // Differs from the default of 70, so falling back to the default would be noticed as well.
    settings().setValue ("metronomeVolume", 55);

    {
        auto page = open();
        page->addToDesktop (0);
        page->setVisible (true);
        test::runPendingMessages();

        auto& volume = get<juce::Slider> (*page, "sliderMetronomeVolume");

        // A juce::Slider keeps its value box as a child Label, which turns into a text editor
        // while it is being edited.
        for (auto* child : volume.getChildren())
        {
            if (auto* box = dynamic_cast<juce::Label*> (child))
            {
                EXPECT_FALSE (box->isBeingEdited()) << "the value box does not open for typing by itself";
            }
        }

        // The comma of the Ctrl+, that opened the dialog, then a click somewhere else.
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            focused->keyPressed (juce::KeyPress (',', juce::ModifierKeys(), ','));

        // Losing the focus makes an open value box commit its text, so a comma typed into it would
        // have replaced the 55 at this point.
        juce::Component::unfocusAllComponents();
        test::runPendingMessages();
        EXPECT_EQ (volume.getValue(), 55.0);
    }

    EXPECT_EQ (settings().getIntValue ("metronomeVolume"), 55) << "closing stores the volume shown";
}

//==============================================================================
TEST_F (OptionsGeneralPage, StoredOutputsTheDeviceLacksAreListedAndCanBeUnticked)
{
    // Two outputs of the device and two virtual ones: four in all.
    Globals::getInstance().setVirtualChannels (0, 2, false);
    // One digit per channel with channel 0 on the right, so this ticks channels 0 and 4. The
    // device and virtual outputs end at channel 3.
    settings().setValue ("metronomeChannels", "10001");
    auto page = open();
    auto& list = get<ChannelList> (*page, "pnlMetronomeChannels");
    const auto deviceNames = Globals::getInstance().getAudioDeviceManager().getCurrentAudioDevice()->getOutputChannelNames();

    // Four outputs plus the stored channel 4 make five names; at two channels a line they need
    // three lines, the last one half empty.
    ASSERT_EQ (list.getChannelNames().size(), 5);
    EXPECT_EQ (list.getChannelNames()[0], deviceNames[0]);
    EXPECT_EQ (list.getChannelNames()[2], "Audio out 3");
    EXPECT_EQ (list.getChannelNames()[4], "Audio out 5 (not present)");
    EXPECT_EQ (list.getNumRows(), 3);

    for (int channel = 0; channel < 6; ++channel)
        EXPECT_EQ (list.isChannelSelected (channel), channel == 0 || channel == 4) << channel;

    list.toggleChannel (2, true);
    EXPECT_EQ (settings().getValue ("metronomeChannels"), "10001") << "no channel on the right of the last line";
    list.toggleChannel (2, false);
    list.toggleChannel (0, false);
    EXPECT_EQ (test::readStoredValue (settings().getFile(), "metronomeChannels").value_or (juce::String()), "0") << "none left, saved";
    Globals::getInstance().setVirtualChannels (0, 0, false);
}

TEST_F (OptionsGeneralPage, ATickActsAtOnceWhereTheTickBoxesAre)
{
    Globals::getInstance().setVirtualChannels (0, 2, false);
    auto page = open();
    auto& list = get<ChannelList> (*page, "pnlMetronomeChannels");
    list.setBounds (0, 0, 300, 136);
    ASSERT_EQ (list.getRowHeight(), 22) << "tick boxes are 16.5 pixels at this height";

    // Clicks across line 1 of a 300-pixel list: only the two tick boxes flip a channel.
    const std::pair<float, const char*> clicks[] = {
        { 0.0f, "111" }, { 20.0f, "11" }, { 21.0f, "11" }, { 150.0f, "11" }, { 151.0f, "1011" }, { 166.0f, "11" }, { 167.0f, "11" },
    };

    settings().setValue ("metronomeChannels", "11");

    for (const auto& [x, stored] : clicks)
    {
        list.listBoxItemClicked (1, test::mouseAt (list, x, 5.0f));
        EXPECT_EQ (settings().getValue ("metronomeChannels"), stored) << "x " << x;
    }

    // A tick rewires the metronome's beat player to the outputs ticked.
    const auto beatOutputs = [this]
    {
        auto& graph = background().getGraph();
        int wired = 0;

        // Each connection carries one channel, so the count is the number of outputs the beat
        // reaches.
        for (int i = 0; i < graph.getNumConnections(); ++i)
            if (const auto* c = graph.getConnection (i);
                c->sourceNodeId == background().getBeatNodeId() && c->destNodeId == background().getAudioOutputNodeId())
                ++wired;

        return wired;
    };

    EXPECT_EQ (beatOutputs(), 2);
    list.toggleChannel (0, true);
    EXPECT_EQ (settings().getValue ("metronomeChannels"), "1");
    EXPECT_EQ (beatOutputs(), 1);
    list.toggleChannel (0, true);
    EXPECT_EQ (beatOutputs(), 2);
    // The virtual channels belong to the global state, so they are removed for the tests that
    // follow.
    Globals::getInstance().setVirtualChannels (0, 0, false);
}

} // namespace
} // namespace vux
