// The metronome's click players are audio file players: a click comes out on exactly the
// outputs the metronome's channel set names, accent and beat alike, at the metronome volume.
#include "document/TransportFixture.h"

namespace vux
{
namespace
{
struct MetronomeClicks : test::TransportFixture
{
    MetronomeClicks()
    {
        // Off the device, but awake: the test's blocks are the only ones.
        auto& graph = background().getGraph();
        graph.suspendProcessing (false);
        graph.getNodeForId (background().getAudioOutputNodeId())->getProcessor()->suspendProcessing (false);
    }

    /** One block of the background rackspace's graph, run by the test as the audio thread. */
    juce::AudioBuffer<float> renderBackground()
    {
        auto& graph = background().getGraph();
        juce::AudioBuffer<float> buffer (juce::jmax (graph.getTotalNumInputChannels(), graph.getTotalNumOutputChannels()), 256);
        buffer.clear();
        juce::MidiBuffer midi;
        graph.processBlock (buffer, midi);
        return buffer;
    }
};

TEST_F (MetronomeClicks, ComeOutOnTheChosenOutputs)
{
    ASSERT_TRUE (deviceOpen);
    ASSERT_EQ (background().getGraph().getTotalNumOutputChannels(), 2) << "the null device's two outputs";

    const struct { const char* channels; bool first, second; } cases[] = {
        { "11", true, true }, { "10", false, true }, { "1", true, false }, { "0", false, false },
    };

    for (const auto& c : cases)
    {
        for (const auto accent : { true, false })
        {
            SCOPED_TRACE (juce::String (c.channels) + (accent ? ", accent" : ", beat"));
            settings().setValue ("metronomeChannels", c.channels);
            background().connectMetronomeOutputs();
            background().getGraph().buildRenderingSequence();
            renderBackground();

            background().playMetronomeClick (accent);
            const auto buffer = renderBackground();
            EXPECT_EQ (buffer.getMagnitude (0, 0, 256) > 0.01f, c.first);
            EXPECT_EQ (buffer.getMagnitude (1, 0, 256) > 0.01f, c.second);
            background().stopMetronomePlayers();
        }
    }

    // The volume is lane 1's: half the volume, half the click.
    settings().setValue ("metronomeChannels", "1");
    background().connectMetronomeOutputs();
    background().getGraph().buildRenderingSequence();
    background().setMetronomeVolume (100);
    background().playMetronomeClick (true);
    const auto loud = renderBackground().getMagnitude (0, 0, 256);
    background().stopMetronomePlayers();
    renderBackground();
    background().setMetronomeVolume (50);
    background().playMetronomeClick (true);
    EXPECT_NEAR (renderBackground().getMagnitude (0, 0, 256), loud * 0.5f, loud * 0.01f);
    background().stopMetronomePlayers();
}

} // namespace
} // namespace vux
