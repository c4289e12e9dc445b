// Ableton Link, with LinkHut (Debian's ableton-link-utils) as the peer: tempo both ways, the
// count-in to the shared bar, start and stop shared with start/stop sync, alone in a session,
// no start shared while no audio device is open, and no allocation on the audio thread
// through all of it. Every test runs in a network namespace of its own with only loopback
// up, entered before the show (and its Link) exists.
#include "TransportFixture.h"

#include "app/NotificationNames.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "engine/AllocationCounter.h"
#include "support/LinkHutPeer.h"
#include "support/PrivateJackServer.h"

#include <thread>

namespace vux
{
namespace
{
using test::LinkHutPeer;

/** Entered first, so the Link instance the show makes lives in the namespace. */
struct InLoopbackNamespace
{
    InLoopbackNamespace() : showExistedBefore (RackSpaceManager::getInstance() != nullptr) {}

    // A show made before the namespace would send Link's discovery to the real network.
    const bool showExistedBefore;
    test::LoopbackNetworkNamespace space;
};

/** Notifications with the time they were delivered. */
struct TimedNotifications : juce::ActionListener
{
    TimedNotifications()  { Globals::getInstance().getActionBroadcaster().addActionListener (this); }
    ~TimedNotifications() override { Globals::getInstance().getActionBroadcaster().removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override
    {
        received.push_back ({ message, juce::Time::getMillisecondCounterHiRes() });
    }

    std::vector<double> timesOf (const char* message) const
    {
        std::vector<double> times;

        for (const auto& [text, time] : received)
            if (text == message)
                times.push_back (time);

        return times;
    }

    std::vector<std::pair<juce::String, double>> received;
};

struct LinkSessions : InLoopbackNamespace, test::ShowFixture
{
    LinkSessions()
    {
        manager.recreateBackgroundRackspace();
        manager.setTempo (120.0);
        manager.setTimeSignatureNumerator (4);
        manager.setTimeSignatureDenominator (4);
        manager.setMetronomeActive (true);
        playHead().setListener (&beats);
    }

    ~LinkSessions() override
    {
        manager.applyPlayheadState (false);
        playHead().setListener (nullptr);
        playHead().setLinkEnabled (false);
    }

    /** Why the test cannot run here, or empty. */
    juce::String whyNot() const
    {
        if (showExistedBefore)
            return "Link tests need a test process of their own";

        if (! space.isEntered())
            return space.getFailure();

        return deviceOpen ? juce::String() : "no audio device";
    }

    test::PlayHead& playHead() { return manager.getPlayHead(); }

    /** The first beat reported at or after `index`, with its accent. */
    std::pair<int, bool> beatAt (int index) const
    {
        return { beats.beats[(size_t) index].load(), beats.accents[(size_t) index].load() };
    }

    test::AudioThreadBeats beats;
};

struct LinkOnJack : LinkSessions
{
    /** LinkHut on the JACK server the tests share, or on one of the test's own. */
    bool startPeer()
    {
        juce::ChildProcess probe;

        if (! (probe.start (juce::StringArray { "jack_lsp" }) && probe.waitForProcessToFinish (5000) && probe.getExitCode() == 0))
            if (! ownServer.start())
                return false;

        return peer.start();
    }

    /** Both Links on, each seeing the other. */
    bool connect()
    {
        playHead().setLinkEnabled (true);
        peer.press ("a");

        return peer.waitFor ([] (const LinkHutPeer::Status& s) { return s.enabled && s.peers == 1; })
            && test::dispatchUntil ([this] { return playHead().getLinkPeerCount() == 1; }, 15000);
    }

    test::PrivateJackServer ownServer;
    LinkHutPeer peer { space };
};

TEST_F (LinkOnJack, TempoTravelsBothWaysBetweenThePeers)
{
    if (const auto reason = whyNot(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    ASSERT_TRUE (startPeer()) << peer.getFailure();
    ASSERT_TRUE (connect()) << peer.getScreen();

    manager.setTempo (97.0);
    EXPECT_TRUE (peer.waitFor ([] (const LinkHutPeer::Status& s) { return s.tempo == 97.0; })) << peer.getScreen();

    TimedNotifications notifications;

    // The peer's keys step its tempo towards 100, one at a time, each after the last one
    // showed: a key can be lost while LinkHut redraws, or show late on a busy machine, so the
    // step that follows is chosen from the tempo the peer shows, not from the keys sent.
    const auto end = juce::Time::getMillisecondCounter() + 60000;

    for (auto shown = peer.readStatus().tempo; shown != 100.0 && juce::Time::getMillisecondCounter() < end;)
    {
        peer.press (shown < 100.0 ? "e" : "w");
        peer.waitFor ([shown] (const LinkHutPeer::Status& s) { return s.valid && s.tempo != shown; }, 4000);
        const auto status = peer.readStatus();
        shown = status.valid ? status.tempo : shown;
    }

    ASSERT_TRUE (peer.waitFor ([] (const LinkHutPeer::Status& s) { return s.tempo == 100.0; }, 1000)) << peer.getScreen();
    EXPECT_TRUE (test::dispatchUntil ([this] { return std::abs (manager.getTempo() - 100.0) < 0.01; }, 15000)) << manager.getTempo();
    EXPECT_NEAR (manager.getShowTempo(), 100.0, 0.01);
    test::runPendingMessages();
    EXPECT_FALSE (notifications.timesOf (MSG_TIME_PROPERTIES_CHANGED).empty());

    // Our own change does not come back as a new one.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    EXPECT_NEAR (manager.getTempo(), 100.0, 0.01);
}

TEST_F (LinkOnJack, AStartCountsInEveryHalfBeatAndPlaysFromTheSharedBar)
{
    if (const auto reason = whyNot(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    ASSERT_TRUE (startPeer()) << peer.getFailure();
    ASSERT_TRUE (connect()) << peer.getScreen();
    peer.press ("Space"); // LinkHut plays; its beats column moves (start/stop sync is off)

    // Asked for just after a bar of the session began, the count-in has six or seven marks.
    const auto justAfterBar = [] (const LinkHutPeer::Status& s)
    {
        const auto phase = std::fmod (s.beats, 4.0);
        return s.valid && phase > 0.1 && phase < 0.4;
    };

    ASSERT_TRUE (peer.waitFor (justAfterBar)) << peer.getScreen();

    TimedNotifications notifications;
    const auto requested = juce::Time::getMillisecondCounterHiRes();
    manager.applyPlayheadState (true);
    EXPECT_TRUE (playHead().isStartPending());
    EXPECT_FALSE (playHead().isPlaying()) << "waits for the bar";

    ASSERT_TRUE (test::dispatchUntil ([this] { return beats.count.load() >= 2; }, 15000));
    test::runPendingMessages();

    // One notification for each half beat left in the bar (more would be repeats), all
    // before the one that says playing began.
    const auto countIn = notifications.timesOf (MSG_ABOUT_TO_START);
    const auto started = notifications.timesOf (MSG_TIME_PROPERTIES_CHANGED);
    EXPECT_GE (countIn.size(), 6u);
    EXPECT_LE (countIn.size(), 7u);
    ASSERT_FALSE (started.empty());
    ASSERT_FALSE (countIn.empty());
    EXPECT_LE (countIn.back(), started.back());

    // Asked for 0.1 to 0.4 beats into a bar, the next bar is 3.6 to 3.9 beats away.
    EXPECT_NEAR (beats.firstBeatTime.load() - requested, 1875.0, 300.0) << "the first beat came with the next bar";

    const auto [firstBeat, accented] = beatAt (0);
    EXPECT_EQ (firstBeat % 4, 0) << "playing began on the session's bar";
    EXPECT_TRUE (accented);
    EXPECT_EQ (beatAt (1).first, firstBeat + 1);
}

TEST_F (LinkOnJack, WithStartStopSyncThePeersStartAndStopEachOther)
{
    if (const auto reason = whyNot(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    ASSERT_TRUE (startPeer()) << peer.getFailure();
    ASSERT_TRUE (connect()) << peer.getScreen();
    playHead().setLinkStartStopSync (true);
    peer.press ("s");
    ASSERT_TRUE (peer.waitFor ([] (const LinkHutPeer::Status& s) { return s.startStopSync; })) << peer.getScreen();

    peer.press ("Space");
    EXPECT_TRUE (test::dispatchUntil ([this] { return manager.isPlayheadEnabled(); }, 10000)) << "LinkHut's start reaches us";
    ASSERT_TRUE (test::dispatchUntil ([this] { return beats.count.load() >= 1; }, 15000));
    EXPECT_EQ (beatAt (0).first % 4, 0) << "from the next bar";

    manager.applyPlayheadState (false);
    EXPECT_TRUE (peer.waitFor ([] (const LinkHutPeer::Status& s) { return ! s.playing; })) << peer.getScreen();
    EXPECT_TRUE (peer.getScreen().contains ("[stopped]"));

    manager.applyPlayheadState (true);
    EXPECT_TRUE (peer.waitFor ([] (const LinkHutPeer::Status& s) { return s.playing; })) << "and ours reaches LinkHut";
}

/** Beats go to the script callback queue from the audio thread, as the script manager's
    synced beat callback will. */
struct QueuedBeats : test::AudioThreadBeats
{
    explicit QueuedBeats (ScriptCallbackScheduler& s) : scheduler (s) {}

    void beatChangedSync (RackSpace& rackSpace, int beat) override
    {
        AudioThreadBeats::beatChangedSync (rackSpace, beat);
        scheduler.scheduleClosure ([] (void* context) { ++*static_cast<std::atomic<int>*> (context); }, &ran);
    }

    ScriptCallbackScheduler& scheduler;
    std::atomic<int> ran { 0 };
};

TEST_F (LinkOnJack, TheAudioThreadAllocatesNothingFromStartThroughCountInBeatsAndClicksToStop)
{
    if (const auto reason = whyNot(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    ASSERT_TRUE (startPeer()) << peer.getFailure();
    ASSERT_TRUE (connect()) << peer.getScreen();

    ScriptCallbackScheduler scheduler;
    QueuedBeats queued (scheduler);
    playHead().setListener (&queued);
    EXPECT_TRUE (test::NullAudioDeviceType::waitForBlocks (20));

    auto& probe = test::NullAudioDeviceType::getProbe();
    const auto before = test::AllocationCounter::getCount();
    probe.countAllocations = true;

    manager.applyPlayheadState (true);
    ASSERT_TRUE (test::dispatchUntil ([&] { return queued.count.load() >= 6; }, 20000));

    std::thread tempoChanges ([this]
    {
        for (const auto bpm : { 121.0, 119.0, 120.0 })
        {
            manager.setTempo (bpm);
            juce::Thread::sleep (200);
        }
    });

    while (tempoChanges.joinable())
    {
        test::runPendingMessages();

        if (queued.count.load() >= 8)
            tempoChanges.join();
    }

    manager.applyPlayheadState (false);
    EXPECT_TRUE (test::NullAudioDeviceType::waitForBlocks (10));
    probe.countAllocations = false;

    EXPECT_EQ (test::AllocationCounter::getCount() - before, 0);
    EXPECT_TRUE (test::dispatchUntil ([&] { return queued.ran.load() == queued.count.load(); }, 5000))
        << "every synced beat ran on the script callback thread";
    playHead().setListener (&beats);
}

//==============================================================================
using LinkAlone = LinkSessions;

TEST_F (LinkAlone, AloneInTheSessionPlayingStartsAtOnceFromBeatZero)
{
    if (const auto reason = whyNot(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    playHead().setLinkEnabled (true);
    EXPECT_TRUE (playHead().isLinkEnabled());
    EXPECT_EQ (playHead().getLinkTempo(), 120.0);

    manager.applyPlayheadState (true);
    ASSERT_TRUE (test::dispatchUntil ([this] { return playHead().isPlaying(); }, 5000));
    ASSERT_TRUE (test::dispatchUntil ([this] { return beats.count.load() >= 3; }, 10000));

    EXPECT_EQ (playHead().getLinkPeerCount(), 0);
    EXPECT_EQ (beatAt (0), std::make_pair (0, true)) << "Link's beat 0 fell on the first block";
    EXPECT_EQ (beatAt (1), std::make_pair (1, false));
    EXPECT_EQ (beatAt (2), std::make_pair (2, false));
    EXPECT_FALSE (manager.isClockFollowing()) << "no MIDI clock following while Link leads";
}

TEST_F (LinkAlone, SwitchingLinkOffReleasesAStartThatWaits)
{
    if (const auto reason = whyNot(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    // Stop the device's steps for a moment, so the start is still waiting when Link goes.
    manager.getBackgroundRackspace()->deactivate (true, false);
    playHead().setLinkEnabled (true);
    manager.applyPlayheadState (true);
    EXPECT_TRUE (playHead().isStartPending());

    playHead().setLinkEnabled (false);
    EXPECT_FALSE (playHead().isStartPending());
    EXPECT_TRUE (playHead().isPlaying());
}

TEST_F (LinkAlone, WithoutAnAudioDeviceAStartIsNotSharedWithThePeers)
{
    if (const auto reason = whyNot(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    playHead().setLinkStartStopSync (true);
    playHead().setLinkEnabled (true);
    Globals::getInstance().getAudioDeviceManager().closeAudioDevice();

    manager.applyPlayheadState (true);
    test::runPendingMessages();

    EXPECT_FALSE (playHead().isPlaying());
    EXPECT_FALSE (playHead().isLinkPlaying()) << "the session was told this side plays";
}

} // namespace
} // namespace vux
