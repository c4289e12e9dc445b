// The audio file player in a show: it starts and stops with the play head, survives the
// unloading of its rackspace with its lane files, never allocates on the audio thread while
// it plays, starts, stops and takes new files, and the built-in format makes it.
#include "app/Globals.h"
#include "document/ShowFixture.h"

#include "FilePlayerTestFiles.h"

#include "engine/AllocationCounter.h"
#include "internal/InternalPluginFormat.h"
#include "internal/audio/ChameleonAudioProcessor.h"
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include <thread>

namespace vux
{
namespace
{
// Adds to the show fixture what these tests share: a sine file on disk, a player made through the
// built-in format, and a loader for one lane. The tests hold a plain reference or a node id before
// they move the player into a rackspace, because the unique_ptr they started with is empty from
// then on.
struct FilePlayerInShow : test::ShowFixture
{
    /** A stereo WAV file of a 441 Hz sine at half scale. */
    juce::File sineFile (const juce::String& name, int frames)
    {
        juce::AudioBuffer<float> samples (2, frames);

        // The phase is computed from i in double, so it gathers no rounding error over long files.
        // One period is about 109 frames, so a 256-frame block holds two of them and its peak
        // comes close to 0.5; the tests can therefore ask for more than 0.4.
        for (int i = 0; i < frames; ++i)
            for (int channel = 0; channel < 2; ++channel)
                samples.setSample (channel, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 441.0 * i / 48000.0));

        const auto target = file (name);
        const auto image = test::wavImage (samples, 48000.0);
        target.replaceWithData (image.getData(), image.getSize());
        return target;
    }

    /** A player made by the built-in format, as the user adds one. */
    static std::unique_ptr<AudioFilePlayerAudioProcessor> makePlayer()
    {
        InternalPluginFormat format { Globals::getInstance() };
        juce::String error;
        auto block = format.createBlock (format.audioFilePlayerDesc, 48000.0, 256, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        auto* player = dynamic_cast<AudioFilePlayerAudioProcessor*> (block.get());

        // Reached when no block was made or it is of another class; the block, if there is one, is
        // still owned by its unique_ptr and dies here.
        if (player == nullptr)
            return {};

        // Ownership is given up only after the cast has succeeded, so exactly one unique_ptr owns
        // the player at the end.
        block.release();
        return std::unique_ptr<AudioFilePlayerAudioProcessor> (player);
    }

    static bool load (AudioFilePlayerAudioProcessor& player, int lane, const juce::File& f)
    {
        return player.loadLaneFile (lane, f.getFullPathName(), f.getFullPathName());
    }
};

TEST_F (FilePlayerInShow, TheBuiltInFormatMakesAPlayerThatIsNoMetronome)
{
    auto player = makePlayer();
    ASSERT_NE (player, nullptr);
    EXPECT_FALSE (player->isMetronomeInstance());
    // The test never calls prepareToPlay itself, so the rate can only come from the arguments
    // makePlayer gives to createBlock.
    EXPECT_EQ (player->getSampleRate(), 48000.0) << "prepared as it is made";
}

TEST_F (FilePlayerInShow, StartsAndStopsWithThePlayHead)
{
    ASSERT_TRUE (deviceOpen);
    auto made = makePlayer();
    ASSERT_NE (made, nullptr);
    auto& player = *made;
    // 480000 frames are ten seconds, so the sound does not run out while the test waits for
    // positions and peaks.
    ASSERT_TRUE (load (player, 0, sineFile ("sine.wav", 480000)));
    player.setLaneOutput (0, 1);

    auto& rackSpace = *manager.getRackSpace (0);
    ASSERT_TRUE (rackSpace.isActive());
    const auto id = rackSpace.addNode (std::move (made))->nodeId;
    rackSpace.getGraph().addConnection (id, 0, rackSpace.getAudioOutputNodeId(), 0);

    // Four blocks go by in an active rackspace with the head standing still, which shows that
    // being connected and processed does not start the player.
    ASSERT_TRUE (test::NullAudioDeviceType::waitForBlocks (4));
    EXPECT_FALSE (player.isPlaying());

    manager.applyPlayheadState (true);
    // The playing flag alone could be set by the request; a position beyond 0.1 s shows that
    // blocks have really been rendered.
    ASSERT_TRUE (test::dispatchUntil ([&] { return player.isPlaying() && player.getPlayPositionSeconds() > 0.1; }));
    EXPECT_TRUE (test::dispatchUntil ([&] { return test::NullAudioDeviceType::getProbe().lastOutputPeak.load() > 0.4f; }))
        << "its sound reaches the device";

    manager.applyPlayheadState (false);
    ASSERT_TRUE (test::dispatchUntil ([&] { return ! player.isPlaying(); }));
    EXPECT_EQ (player.getPlayPositionSeconds(), 0.0) << "rewound";
    // The peak is that of the last block, so two more blocks must pass before it is sure to come
    // from after the stop.
    ASSERT_TRUE (test::NullAudioDeviceType::waitForBlocks (2));
    EXPECT_EQ (test::NullAudioDeviceType::getProbe().lastOutputPeak.load(), 0.0f);

    // The editor's Play works while the play head stands still, until the head moves.
    player.startPlayback();
    // Blocks must run before the check, since a player that compared itself with the standing head
    // in each block would have stopped again by now.
    ASSERT_TRUE (test::NullAudioDeviceType::waitForBlocks (4));
    EXPECT_TRUE (player.isPlaying());
    player.stopPlayback();
}

TEST_F (FilePlayerInShow, UnloadingItsRackspaceAndLoadingAgainKeepsItsLanes)
{
    auto made = makePlayer();
    ASSERT_NE (made, nullptr);
    const auto sine = sineFile ("sine.wav", 4800);
    ASSERT_TRUE (load (*made, 2, sine));
    made->setLaneOutput (2, 7);
    // Volumes begin at parameter 25, so 27 belongs to lane index 2, the lane loaded above.
    made->setParameterValue (27, 0.5f);

    auto& rackSpace = *manager.getRackSpace (manager.createNewRackSpace (true));
    // The node id outlives the processor: unloading and loading put other objects into the same
    // node, so the test looks the processor up by id each time.
    const auto id = rackSpace.addNode (std::move (made))->nodeId;
    auto& graph = rackSpace.getGraph();

    rackSpace.unloadPlugins();
    ASSERT_EQ (rackSpace.getLoadingState(), RackSpace::placeholdersWaiting);
    auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (graph.getNodeForId (id)->getProcessor());
    ASSERT_NE (placeholder, nullptr) << "unloaded like a hosted plug-in";

    rackSpace.loadDelayedPlugins (false);
    ASSERT_EQ (rackSpace.getLoadingState(), RackSpace::loaded);
    auto* player = dynamic_cast<AudioFilePlayerAudioProcessor*> (graph.getNodeForId (id)->getProcessor());
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getLaneInfo (2).file, sine.getFullPathName());
    // The frame count shows that the file was read again, not only that its name was kept.
    EXPECT_EQ (player->getLaneInfo (2).frames, 4800);
    EXPECT_EQ (player->getLaneOutput (2), 7);
    EXPECT_FLOAT_EQ (player->getLanes().getVolume (2), 0.5f);
}

/** The player in a rackspace that is not on the device, its graph run by the test's own audio
    thread, while the message thread loads files into lanes, starts and stops it through its
    parameter and moves the play head. */
TEST_F (FilePlayerInShow, NothingAllocatesOnTheAudioThreadWhilePlayingStartingStoppingOrSwapping)
{
    if (! test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer's run-time owns the allocator: nothing is counted";

    auto made = makePlayer();
    ASSERT_NE (made, nullptr);
    auto& player = *made;
    // One second, a tenth and a half: lanes end at different times, so the audio thread also
    // passes through the ends of sounds.
    const juce::File files[] = { sineFile ("a.wav", 48000), sineFile ("b.wav", 4800), sineFile ("c.wav", 24000) };

    for (int lane = 0; lane < 8; ++lane)
    {
        ASSERT_TRUE (load (player, lane, files[lane % 3]));
        // Lanes 0 to 7 get choices 1 to 8, which are the four pairs and then outputs 1 to 4 alone.
        player.setLaneOutput (lane, 1 + lane % 12);
    }

    auto& rackSpace = *manager.getRackSpace (manager.createNewRackSpace (true));
    const auto id = rackSpace.addNode (std::move (made))->nodeId;
    rackSpace.getGraph().addConnection (id, 0, rackSpace.getAudioOutputNodeId(), 0);
    rackSpace.getGraph().addConnection (id, 1, rackSpace.getAudioOutputNodeId(), 1);
    rackSpace.getGraph().buildRenderingSequence();

    std::atomic<bool> done { false };
    // Starts at -1 so that a count that was never stored fails the comparison with 0.
    std::atomic<long> allocations { -1 };
    std::atomic<float> loudest { 0.0f };

    std::thread audio ([&]
    {
        // Both buffers are made before counting starts, so their own memory does not enter the
        // result.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer events;
        const auto before = test::AllocationCounter::getCount();
        test::AllocationCounter::startCounting();

        while (! done.load())
        {
            buffer.clear();
            events.clear();
            rackSpace.getGraph().processBlock (buffer, events);

            if (const auto peak = buffer.getMagnitude (0, 256); peak > loudest.load())
                loudest = peak;
        }

        // Counting ends before the lambda returns and its buffers are destroyed.
        test::AllocationCounter::stopCounting();
        allocations = test::AllocationCounter::getCount() - before;
    });

    // Nothing in this loop may leave the test early: destroying a thread that has not been joined
    // ends the program. For that reason the result of load is not asserted.
    for (int round = 0; round < 60; ++round)
    {
        player.setParameterValue (AudioFilePlayerAudioProcessor::playParameter, 1.0f);
        juce::Thread::sleep (5);
        // Walks through the lanes while they play, and over 60 rounds each lane gets a new file at
        // least seven times. The offset of one makes round 0 put b.wav where a.wav was.
        load (player, round % 8, files[(round + 1) % 3]);
        juce::Thread::sleep (5);
        // Even rounds move the head on and odd rounds stop it, so the parameter's start and stop
        // meet both states.
        manager.applyPlayheadState (round % 2 == 0);
        juce::Thread::sleep (5);
        player.setParameterValue (AudioFilePlayerAudioProcessor::playParameter, 0.0f);
        player.stopPlayback();
    }

    done = true;
    // The join comes before the results are read and before the locals the lambda refers to go out
    // of scope.
    audio.join();
    manager.applyPlayheadState (false);

    EXPECT_EQ (allocations.load(), 0);
    // Without this, a player that stayed silent would pass the allocation check for nothing.
    EXPECT_GT (loudest.load(), 0.4f) << "it played meanwhile";
}

} // namespace
} // namespace vux
