// The play head on a running (null) audio device: what a real VST3 plug-in in a rackspace is
// told, and the beats and clicks of the transport at 120 bpm in real time.
#include "TransportFixture.h"

#include "plugins/HostedPluginSupport.h"

namespace vux
{
namespace
{
// The device calls back in real time here, so a test can't step blocks itself. It changes the
// manager on the message thread, then polls with dispatchUntil until the effect shows up on the
// audio side.
struct PlayHeadOnDevice : test::ShowFixture
{
    PlayHeadOnDevice()
    {
        manager.recreateBackgroundRackspace();
        manager.setTempo (120.0);
        manager.setTimeSignatureNumerator (4);
        manager.setTimeSignatureDenominator (4);
    }

    ~PlayHeadOnDevice() override
    {
        // A failed ASSERT leaves the test body early, so the stop is done here to reach the
        // transport in that case too.
        manager.applyPlayheadState (false);
        manager.getPlayHead().setListener (nullptr);
    }
};

/** What the project's VST3 test plug-in reports of the host's play head. */
struct SeenByPlugin
{
    explicit SeenByPlugin (juce::AudioProcessor& plugin)
    {
        // The host wraps the plug-in's own state: VST3PluginState / IComponent, in base 64.
        juce::MemoryBlock hostState, pluginState;
        plugin.getStateInformation (hostState);
        const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;

        // There are two layers to unpack: the host's binary XML holds base 64 text, and that text
        // decodes to the plug-in's own binary XML. A failure at any layer returns early and leaves
        // the defaults below.
        if (component == nullptr || ! pluginState.fromBase64Encoding (component->getAllSubText()))
            return;

        const auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int) pluginState.getSize());

        if (xml == nullptr)
            return;

        // A missing attribute reads as 0 or false, so a missing hostPpq gives 0.0 and not the -1
        // of an unreadable state.
        blocks = xml->getIntAttribute ("hostBlocks");
        bpm = xml->getDoubleAttribute ("hostBpm");
        numerator = xml->getIntAttribute ("hostNumerator");
        denominator = xml->getIntAttribute ("hostDenominator");
        playing = xml->getBoolAttribute ("hostPlaying");
        ppq = xml->getDoubleAttribute ("hostPpq");
    }

    // These values stand when the state can't be read. Zero blocks keeps the first wait going, and
    // a ppq of -1 can't pass for the 0.0 expected after a stop.
    int blocks = 0, numerator = 0, denominator = 0;
    double bpm = 0.0, ppq = -1.0;
    bool playing = false;
};

TEST_F (PlayHeadOnDevice, TheProjectsVst3PluginSeesTheShowsTempoAndTransport)
{
    ASSERT_TRUE (deviceOpen);
    juce::VST3PluginFormat vst3;
    auto description = test::scanOne (vst3, test::getTestVst3Bundle().getFullPathName());
    ASSERT_TRUE (description.has_value());

    auto& rackSpace = *manager.getCurrentRackSpace (false);
    const auto id = rackSpace.addPluginFromDescription (&*description, 0);
    ASSERT_NE (id, RackSpace::invalidNodeId);
    ASSERT_TRUE (rackSpace.addConnection (id, 0, rackSpace.getAudioOutputNodeId(), 0));
    auto& plugin = *rackSpace.getGraph().getNodeForId (id)->getProcessor();

    // The comparison waits for a third block, because an earlier snapshot may hold nothing from
    // the host yet.
    ASSERT_TRUE (test::dispatchUntil ([&] { return SeenByPlugin (plugin).blocks > 2; }));
    SeenByPlugin before (plugin);
    EXPECT_EQ (before.bpm, 120.0);
    EXPECT_EQ (before.numerator, 4);
    EXPECT_EQ (before.denominator, 4);
    EXPECT_FALSE (before.playing);

    manager.setTempo (97.0);
    manager.setTimeSignatureNumerator (6);
    manager.setTimeSignatureDenominator (8);
    // The three setters are separate calls and a block can fall between them, so the wait goes on
    // until one snapshot shows all three new values.
    EXPECT_TRUE (test::dispatchUntil ([&] { SeenByPlugin seen (plugin); return seen.bpm == 97.0 && seen.numerator == 6 && seen.denominator == 8; }));

    manager.applyPlayheadState (true);
    EXPECT_TRUE (test::dispatchUntil ([&] { SeenByPlugin seen (plugin); return seen.playing && seen.ppq > 0.5; }));

    manager.applyPlayheadState (false);
    EXPECT_TRUE (test::dispatchUntil ([&] { SeenByPlugin seen (plugin); return ! seen.playing && seen.ppq == 0.0; }));
}

TEST_F (PlayHeadOnDevice, At120InFourFourBeatsComeOnceEachAndEveryFourthIsAccented)
{
    ASSERT_TRUE (deviceOpen);
    test::AudioThreadBeats beats;
    manager.getPlayHead().setListener (&beats);
    manager.setMetronomeActive (true);

    manager.applyPlayheadState (true);
    // Beat 8, the ninth, begins 4 s after the start at 120 bpm.
    ASSERT_TRUE (test::dispatchUntil ([&] { return beats.count.load() >= 9; }, 20000));
    manager.applyPlayheadState (false);

    // Only the first nine are checked, as a tenth may arrive before the stop takes effect.
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (beats.beats[(size_t) i].load(), i);
        EXPECT_EQ (beats.accents[(size_t) i].load(), i % 4 == 0);
    }

    // Read after the stop, so a beat that came between the end of the wait and the stop is already
    // counted.
    const auto count = beats.count.load();
    EXPECT_TRUE (test::NullAudioDeviceType::waitForBlocks (20));
    EXPECT_EQ (beats.count.load(), count) << "nothing after the stop";
    EXPECT_FALSE (manager.getBackgroundRackspace()->getAccentPlayer().isPlaying());
}

} // namespace
} // namespace vux
