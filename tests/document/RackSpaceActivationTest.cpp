// Activation and deactivation of a rackspace on a running audio device (the in-process
// null device): the player is registered without preparing anything again, audio flows
// from the device's inputs through the graph to its outputs, and deactivation fades the
// rackspace out and removes the player after five consecutive silent checks.
#include "RackSpaceTestBlocks.h"
#include "osc/OSCServer.h"

#include "app/Globals.h"
#include "midi/MIDIControlListener.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/GainLaw.h"
#include "internal/audio/IOAudioProcessor.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "support/LogCapture.h"
#include "support/MessageLoop.h"
#include "support/NullAudioDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vux
{
namespace
{
using test::HookRecordingBlock;
using test::HostedTestPlugin;
using test::NullAudioDeviceType;
using test::dispatchUntil;

// With the gain block at about twice the level the output peaks near 0.5. The levels of 0.4 and
// 0.49 awaited below can therefore be reached only through the whole chain.
constexpr float toneAmplitude = 0.25f;

/** A rackspace playing input → (hosted test plug-in) → gain block at +6 dB → output, on
    the null device, with a block that records its hooks. */
struct PlayingRackSpace : ::testing::Test
{
    PlayingRackSpace()
    {
        RackSpaceManager::createInstance();
        // Kept in a member because a constructor cannot use ASSERT macros; the first test checks
        // it.
        opened = NullAudioDeviceType::openOn (Globals::getInstance().getAudioDeviceManager());
        probe().inputAmplitude = toneAmplitude;

        rackSpace = std::make_unique<RackSpace> ("Strings", Globals::getInstance(), OSCServer::getInstance());
        auto& graph = rackSpace->getGraph();

        auto pluginOwner = std::make_unique<HostedTestPlugin>();
        // The graph takes ownership below. The raw pointer stays good for as long as rackSpace
        // lives, and the same holds for gain and hooks.
        plugin = pluginOwner.get();
        const auto pluginId = rackSpace->addNode (std::move (pluginOwner))->nodeId;

        auto gainOwner = std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster());
        gain = gainOwner.get();
        const auto gainId = rackSpace->addNode (std::move (gainOwner))->nodeId;
        // 1.0 is the top of the parameter's range, where the gain is GainLaw::maxGain.
        gain->setParameterValue (GainControlAudioProcessor::gainParameter, 1.0f);

        auto hooksOwner = std::make_unique<HookRecordingBlock>();
        hooks = hooksOwner.get();
        // This block is not connected to anything; it is there only to record hooks. The list is
        // cleared next, so that the expected sequences start with the first activation.
        rackSpace->addNode (std::move (hooksOwner));
        hooks->calls.clear();

        for (int ch = 0; ch < 2; ++ch)
        {
            graph.addConnection (rackSpace->getAudioInputNodeId(), ch, pluginId, ch);
            graph.addConnection (pluginId, ch, gainId, ch);
            graph.addConnection (gainId, ch, rackSpace->getAudioOutputNodeId(), ch);
        }

        // The connections are rendered only once the sequence is built, and building it may
        // prepare the plug-ins. The count is therefore taken afterwards, as the base that
        // activation must not exceed.
        graph.buildRenderingSequence();
        preparedAfterBuilding = plugin->prepareCount.load();
    }

    ~PlayingRackSpace() override
    {
        // The rackspace goes first, while the device it plays on is still open.
        rackSpace.reset();
        Globals::getInstance().getAudioDeviceManager().closeAudioDevice();
    }

    static NullAudioDeviceType::Probe& probe() { return NullAudioDeviceType::getProbe(); }

    /** Waits until the device's output has settled at (or, with false, below) the level. */
    static bool outputReaches (float level, bool above = true)
    {
        // Runs the message loop while waiting, so timers and posted messages still get their turn.
        // Sleeping here would hold up a running deactivation.
        return dispatchUntil ([=] { return above ? probe().lastOutputPeak.load() > level
                                                    : probe().lastOutputPeak.load() < level; });
    }

    /** Waits until the output block's smoothed peak is below the silence threshold. */
    bool outputBlockIsSilent() const
    {
        // The smoothed peak falls more slowly than the signal, so switching the input off is not
        // enough for the next check to count as silent.
        return dispatchUntil ([this] { return rackSpace->getAudioOutput()->getSmoothedOutputPeak() < 0.001f; });
    }

    bool opened = false;
    std::unique_ptr<RackSpace> rackSpace;
    HostedTestPlugin* plugin = nullptr;
    GainControlAudioProcessor* gain = nullptr;
    HookRecordingBlock* hooks = nullptr;
    int preparedAfterBuilding = 0;
};

TEST_F (PlayingRackSpace, AToneGoesThroughTheGainBlockOnlyWhileActive)
{
    ASSERT_TRUE (opened);
    // Makes sure that the zero below was measured on blocks that were played and is not just the
    // starting value.
    ASSERT_TRUE (NullAudioDeviceType::waitForBlocks (5));
    EXPECT_EQ (probe().lastOutputPeak.load(), 0.0f) << "an inactive rackspace is not heard";

    rackSpace->activate();
    EXPECT_TRUE (rackSpace->isActive());
    EXPECT_TRUE (rackSpace->isPlayerRegistered());

    const auto expected = toneAmplitude * GainLaw::maxGain;
    // First waits for the level to rise to 98 percent, then for five more blocks, so that the
    // comparison also catches a level that goes on above the target.
    ASSERT_TRUE (outputReaches (expected * 0.98f));
    ASSERT_TRUE (NullAudioDeviceType::waitForBlocks (5));
    EXPECT_NEAR (probe().lastOutputPeak.load(), expected, expected * 0.02f);

    // With true the player is removed at once, without a fade. The wait afterwards lets blocks
    // pass, so that the peak read is a new one.
    rackSpace->deactivate (true, false);
    EXPECT_FALSE (rackSpace->isPlayerRegistered()) << "removed before deactivate returns";
    ASSERT_TRUE (NullAudioDeviceType::waitForBlocks (3));
    EXPECT_EQ (probe().lastOutputPeak.load(), 0.0f);
}

TEST_F (PlayingRackSpace, ActivationPreparesNothingAgain)
{
    // Rounds 0 and 2 stop at once before activating again; round 1 activates again during the
    // fade. Both ways back must leave the prepare count alone.
    for (int round = 0; round < 3; ++round)
    {
        rackSpace->activate();
        ASSERT_TRUE (NullAudioDeviceType::waitForBlocks (3));
        rackSpace->deactivate (round % 2 == 0, false);
        rackSpace->activate();
        ASSERT_TRUE (NullAudioDeviceType::waitForBlocks (3));
        rackSpace->deactivate (true, false);
    }

    EXPECT_EQ (plugin->prepareCount.load(), preparedAfterBuilding);
    EXPECT_GT (plugin->resetCount.load(), 0) << "removing the player resets the plug-ins instead";
}

TEST_F (PlayingRackSpace, HooksRunInOrderAndTheMIDIInputFollowsActivation)
{
    auto* midiIn = dynamic_cast<MIDIMessageReceiver*> (rackSpace->getGraph().getNodeForId (rackSpace->getMidiInNodeId())->getProcessor());
    auto& listener = Globals::getInstance().getMidiControlListener();

    rackSpace->activate();
    EXPECT_EQ (hooks->calls.joinIntoString (","), "activating,activated");
    EXPECT_TRUE (midiIn->isMidiInputConnected());
    // Compares addresses: the listener works on the rackspace's own assignments and not on a copy.
    EXPECT_EQ (listener.getActiveRackSpaceAssignments(), &rackSpace->getMidiAssignments());
    EXPECT_EQ (listener.getActiveRackSpaceCodes(), &rackSpace->getMidiCodeSets());

    hooks->calls.clear();
    rackSpace->deactivate (true, false);
    EXPECT_EQ (hooks->calls.joinIntoString (","), "deactivating,deactivated");
    EXPECT_FALSE (midiIn->isMidiInputConnected());
    // The pointer has to be cleared, or the listener would go on applying the assignments of a
    // rackspace that no longer plays.
    EXPECT_EQ (listener.getActiveRackSpaceAssignments(), nullptr);
}

// A show switches rackspaces all evening; their comings and goings are not the log's business.
TEST_F (PlayingRackSpace, ActivationAndDeactivationWriteNothingToTheLog)
{
    // Created after the fixture has set everything up, so only the lines written by the switching
    // itself are collected.
    test::LogCapture log;
    rackSpace->activate();
    rackSpace->deactivate (true, false);

    rackSpace->deactivationTimerInterval = 24 * 3600 * 1000;
    rackSpace->activate();
    rackSpace->deactivate (false, false);
    // The checks count only silence, so the input has to be quiet before five ticks in a row can
    // remove the player.
    probe().inputAmplitude = 0.0f;
    ASSERT_TRUE (outputBlockIsSilent());

    for (int check = 0; check < 5; ++check)
        rackSpace->deactivationTimerTick (0.0);

    EXPECT_FALSE (rackSpace->isPlayerRegistered());
    EXPECT_EQ (log.getLines().joinIntoString ("|"), "");
}

TEST_F (PlayingRackSpace, SyncClockMakesTheShowFollowTheClock)
{
    rackSpace->syncClock = true;
    rackSpace->activate();
    EXPECT_TRUE (RackSpaceManager::getInstance()->isClockFollowing());

    rackSpace->syncClock = false;
    // The flag takes effect on activation, not when it is set. The rackspace is still active here,
    // so activating it again must read the flag afresh.
    rackSpace->activate();
    EXPECT_FALSE (RackSpaceManager::getInstance()->isClockFollowing());
}

TEST_F (PlayingRackSpace, ThePlayerGoesAtTheFifthConsecutiveSilentCheck)
{
    // The checks are driven by hand here; the real timer would fire only after a day.
    rackSpace->deactivationTimerInterval = 24 * 3600 * 1000;
    // A limit this long keeps the fade from getting far during the test, since the tone has to
    // come back above 0.1 further down.
    rackSpace->maxDeactivationTime = 600.0f;
    rackSpace->activate();
    ASSERT_TRUE (outputReaches (0.4f));
    hooks->calls.clear();

    rackSpace->deactivate (false, false);
    EXPECT_TRUE (rackSpace->isDeactivationTimerRunning());
    EXPECT_TRUE (rackSpace->getAudioOutput()->isFading());
    // Only the first hook has run. The second belongs to the removal of the player, which is still
    // to come.
    EXPECT_EQ (hooks->calls.joinIntoString (","), "deactivating");

    probe().inputAmplitude = 0.0f;
    ASSERT_TRUE (outputBlockIsSilent());

    // Three silent checks use up three of the five, so the count has something to lose when the
    // loud one comes.
    for (int check = 0; check < 3; ++check)
        rackSpace->deactivationTimerTick (0.0);

    probe().inputAmplitude = toneAmplitude;
    // The tick reads the smoothed peak, which needs time to rise. Ticking right away could count
    // the returning tone as a fourth silent check.
    ASSERT_TRUE (dispatchUntil ([this] { return rackSpace->getAudioOutput()->getSmoothedOutputPeak() > 0.1f; }));
    rackSpace->deactivationTimerTick (0.0);
    EXPECT_EQ (rackSpace->getSilentTicksLeft(), 5) << "a loud check starts the count again";

    probe().inputAmplitude = 0.0f;
    ASSERT_TRUE (outputBlockIsSilent());

    // Four checks leave one of the five, so the player has to be there still; the tick after the
    // loop is the fifth.
    for (int check = 1; check <= 4; ++check)
    {
        rackSpace->deactivationTimerTick (0.0);
        EXPECT_TRUE (rackSpace->isPlayerRegistered()) << "check " << check;
    }

    rackSpace->deactivationTimerTick (0.0);
    EXPECT_FALSE (rackSpace->isPlayerRegistered());
    EXPECT_FALSE (rackSpace->isDeactivationTimerRunning());
    EXPECT_TRUE (rackSpace->getAudioOutput()->isSuspended());
    EXPECT_EQ (hooks->calls.joinIntoString (","), "deactivating,deactivated");
}

TEST_F (PlayingRackSpace, ReactivatingDuringTheFadeResetsItWithoutABreak)
{
    rackSpace->activate();
    ASSERT_TRUE (outputReaches (0.4f));

    rackSpace->deactivate (false, false);
    // Waits until the fade is well under way, so that the return to 1.0 below is a real change.
    ASSERT_TRUE (dispatchUntil ([this] { return rackSpace->getAudioOutput()->getFadeLevel() < 0.9f; }));
    EXPECT_TRUE (rackSpace->isPlayerRegistered());

    rackSpace->activate();
    EXPECT_FALSE (rackSpace->isDeactivationTimerRunning());
    EXPECT_FALSE (rackSpace->getAudioOutput()->isFading());
    EXPECT_EQ (rackSpace->getAudioOutput()->getFadeLevel(), 1.0f);
    EXPECT_EQ (rackSpace->getAudioInput()->getFadeLevel(), 1.0f);
    // There is no "deactivated" in the middle, because the player was never removed.
    EXPECT_EQ (hooks->calls.joinIntoString (","), "activating,activated,deactivating,activating,activated");

    // 0.49 is just below the full level of about 0.5. A fade stuck at 0.9 would give only 0.45 and
    // fail.
    ASSERT_TRUE (outputReaches (0.49f));
    EXPECT_EQ (plugin->prepareCount.load(), preparedAfterBuilding);
}

// The audio thread takes the device's callback lock for every block: a switch back to a
// rackspace still fading out must not take it, or a message thread preempted while holding it
// would hold up the audio. Another thread holds the lock while the rackspace is reactivated.
TEST_F (PlayingRackSpace, ReactivatingDuringTheFadeTakesNoAudioCallbackLock)
{
    rackSpace->activate();
    ASSERT_TRUE (outputReaches (0.4f));
    rackSpace->deactivate (false, false);
    ASSERT_TRUE (rackSpace->isPlayerRegistered());

    juce::WaitableEvent held, reactivated;
    std::atomic<bool> releasedFirst { false };
    std::thread holder ([&]
    {
        const juce::ScopedLock sl (Globals::getInstance().getAudioDeviceManager().getAudioCallbackLock());
        held.signal();

        // Released anyway after a while, so a fault shows as a failure rather than a hang.
        releasedFirst = ! reactivated.wait (10000);
    });

    // Without this wait activate could finish before the other thread had the lock, and the test
    // would pass without proving anything.
    held.wait();
    rackSpace->activate();
    reactivated.signal();
    holder.join();

    EXPECT_FALSE (releasedFirst.load()) << "activation waited for the audio callback's lock";
    EXPECT_TRUE (rackSpace->isPlayerRegistered());
    ASSERT_TRUE (outputReaches (0.49f));
}

TEST_F (PlayingRackSpace, AFadedRackspaceIsRemovedOnceSilent)
{
    rackSpace->maxDeactivationTime = 0.3f;
    rackSpace->activate();
    ASSERT_TRUE (outputReaches (0.4f));

    const auto start = juce::Time::getMillisecondCounter();
    rackSpace->deactivate (false, false);
    EXPECT_TRUE (rackSpace->isPlayerRegistered()) << "it keeps sounding while it fades";

    ASSERT_TRUE (dispatchUntil ([this] { return ! rackSpace->isPlayerRegistered(); }));
    // Five checks have four gaps of 100 ms between them, so 400 ms is the least they can take. The
    // unsigned difference stays right when the counter wraps.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 400u) << "five checks 100 ms apart";
    ASSERT_TRUE (NullAudioDeviceType::waitForBlocks (3));
    EXPECT_EQ (probe().lastOutputPeak.load(), 0.0f);
}

TEST_F (PlayingRackSpace, APluginStillSoundingKeepsItsFadedRackspaceRunningMuted)
{
    // A release still ringing when the fade has ended: stopped now, the plug-in would keep
    // it and play it when the rackspace is played again.
    rackSpace->maxDeactivationTime = 0.2f;
    probe().inputAmplitude = 0.0f;
    // The plug-in makes this tone itself, with no input at all. After the gain block it is about
    // 0.2, clearly above the 0.1 awaited below.
    plugin->toneLevel = 0.1f;
    rackSpace->activate();
    ASSERT_TRUE (outputReaches (0.1f));

    rackSpace->deactivate (false, false);
    ASSERT_TRUE (dispatchUntil ([this] { return rackSpace->getAudioOutput()->getFadeLevel() == 0.0f; }));
    // One second is room for about ten checks, twice the five needed. A rackspace judged only by
    // its muted output would be gone by then.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    EXPECT_TRUE (rackSpace->isPlayerRegistered()) << "the plug-in still sounds";
    EXPECT_EQ (probe().lastOutputPeak.load(), 0.0f) << "and is not heard";

    plugin->toneLevel = 0.0f;
    EXPECT_TRUE (dispatchUntil ([this] { return ! rackSpace->isPlayerRegistered(); })) << "it stops once the plug-in is quiet";
}

TEST_F (PlayingRackSpace, PatchPersistKeepsHeldNotesSounding)
{
    rackSpace->usePatchPersist = true;
    rackSpace->activate();
    ASSERT_TRUE (outputReaches (0.4f));

    // Patch persist is on, but no block reports held notes yet, so this first deactivation fades
    // as usual.
    rackSpace->deactivate (false, false);
    EXPECT_TRUE (rackSpace->getAudioOutput()->isFading()) << "nothing holds notes, so it fades";

    rackSpace->activate();
    hooks->holdsNotes = true;
    rackSpace->deactivate (false, false);
    EXPECT_TRUE (rackSpace->isPatchPersistHolding());
    EXPECT_FALSE (rackSpace->getAudioOutput()->isFading());

    // Gives a fade that was started by mistake the time to show in the level.
    ASSERT_TRUE (NullAudioDeviceType::waitForBlocks (40));
    EXPECT_GT (probe().lastOutputPeak.load(), 0.4f) << "the sound goes on";
    EXPECT_TRUE (rackSpace->isPlayerRegistered());
}

TEST_F (PlayingRackSpace, DestroyingAPlayingRackspaceStopsItsPlayerFirst)
{
    rackSpace->activate();
    ASSERT_TRUE (outputReaches (0.4f));

    rackSpace.reset();
    // The device keeps running after the rackspace is gone. These blocks would call into a
    // destroyed player if it were still registered.
    ASSERT_TRUE (NullAudioDeviceType::waitForBlocks (5));
    EXPECT_EQ (probe().lastOutputPeak.load(), 0.0f);
}

} // namespace
} // namespace vux

namespace vux
{
namespace
{
/** Output channels beyond the device's are virtual: heard on the first two physical
    outputs (by parity) only when the user routes them there. */
class VirtualOutputs : public ::testing::TestWithParam<bool> {};

TEST_P (VirtualOutputs, AreHeardOnThePhysicalOutputsOnlyWhenRouted)
{
    const auto routed = GetParam();
    RackSpaceManager::createInstance();
    // Set before the rackspace is created, because its output block takes its channel count from
    // here: two physical and two virtual outputs make four.
    Globals::getInstance().setVirtualChannels (0, 2, routed);
    ASSERT_TRUE (NullAudioDeviceType::openOn (Globals::getInstance().getAudioDeviceManager()));
    auto& probe = NullAudioDeviceType::getProbe();
    probe.inputAmplitude = toneAmplitude;

    auto rackSpace = std::make_unique<RackSpace> ("Virtual", Globals::getInstance(), OSCServer::getInstance());
    ASSERT_EQ (rackSpace->getAudioOutput()->getNumChannels(), 4);
    auto& graph = rackSpace->getGraph();
    // Channels count from 0, so this is the third output and the first virtual one. Its index is
    // even, so when routed it is heard on physical output 0.
    ASSERT_TRUE (graph.addConnection (rackSpace->getAudioInputNodeId(), 0, rackSpace->getAudioOutputNodeId(), 2));
    graph.buildRenderingSequence();
    rackSpace->activate();

    ASSERT_TRUE (NullAudioDeviceType::waitForBlocks (20));
    // There is no gain block here, so the tone arrives at 0.25 and the threshold is 0.225.
    // Comparing with routed covers both cases: heard when it is on, not heard when it is off.
    EXPECT_EQ (probe.lastOutputPeak.load() > toneAmplitude * 0.9f, routed) << "output 3 comes out of output 1";

    rackSpace.reset();
    Globals::getInstance().getAudioDeviceManager().closeAudioDevice();
    // Globals outlives the test, so the virtual channels are taken away again for the tests that
    // follow.
    Globals::getInstance().setVirtualChannels (0, 0, false);
}

INSTANTIATE_TEST_SUITE_P (RoutedOrNot, VirtualOutputs, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "Routed" : "NotRouted"; });

} // namespace
} // namespace vux
