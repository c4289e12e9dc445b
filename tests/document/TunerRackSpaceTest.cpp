// The tuner rackspace: what feeds its pitch detector as the input choice changes, on the
// running null device with two virtual inputs beside its two real ones.
#include "document/ShowFixture.h"
#include "app/Globals.h"
#include "osc/OSCServer.h"

#include "document/RackSpaceGraph.h"
#include "document/TunerRackSpace.h"
#include "internal/audio/PitchDetectorAudioProcessor.h"

namespace vux
{
namespace
{
struct Tuner : test::ShowFixture
{
    Tuner()  { Globals::getInstance().setVirtualChannels (2, 0, false); }
    ~Tuner() override { Globals::getInstance().setVirtualChannels (0, 0, false); }

    /** The input channels that feed the detector, in the graph's order. */
    static std::vector<int> feeds (const TunerRackSpace& tuner)
    {
        std::vector<int> channels;

        for (const auto& c : tuner.getConnectionsOfNode (tuner.getPitchDetectorNodeId()))
        {
            EXPECT_EQ (c.sourceNodeId, tuner.getAudioInputNodeId());
            EXPECT_EQ (c.destChannelIndex, 0) << "everything goes into the detector's one input";
            channels.push_back (c.sourceChannelIndex);
        }

        return channels;
    }
};

TEST_F (Tuner, TheInputChoiceDecidesWhatFeedsTheDetector)
{
    ASSERT_EQ (Globals::getInstance().getNumInputChannels(), 4);
    TunerRackSpace tuner { Globals::getInstance(), OSCServer::getInstance() };
    EXPECT_EQ (tuner.getName(), "Tuner");
    EXPECT_TRUE (tuner.isTunerRackspace());
    EXPECT_FALSE (tuner.isBackgroundRackspace());
    EXPECT_EQ (tuner.getPitchDetector().getName(), "Pitch Detector");
    EXPECT_TRUE (feeds (tuner).empty()) << "nothing is connected before a choice";

    struct Step { int channel; std::vector<int> expected; };
    const Step steps[] = {
        { 0, { 0, 1, 2, 3 } },
        { 2, { 1 } },          // one input alone replaces the others
        { 0, { 0, 1, 2, 3 } }, // and every input adds the rest, none twice
        { 5, { 0, 1, 2, 3 } }, // beyond the inputs: nothing changes
        { -1, { 0, 1, 2, 3 } },
        { 4, { 3 } },
    };

    for (const auto& step : steps)
    {
        tuner.setInputChannel (step.channel);
        EXPECT_EQ (feeds (tuner), step.expected) << "after choosing " << step.channel;
    }

    EXPECT_FALSE (manager.hasChangedSinceSaved()) << "the tuner is no part of the show";
}

TEST_F (Tuner, WithoutInputsEveryInputConnectsNothing)
{
    auto& devices = Globals::getInstance().getAudioDeviceManager();
    const auto original = devices.getAudioDeviceSetup();
    auto noInputs = original;
    noInputs.inputChannels.clear();
    noInputs.useDefaultInputChannels = false;
    ASSERT_EQ (devices.setAudioDeviceSetup (noInputs, true), "");
    Globals::getInstance().setVirtualChannels (0, 0, false);
    ASSERT_EQ (Globals::getInstance().getNumInputChannels(), 0);

    TunerRackSpace tuner { Globals::getInstance(), OSCServer::getInstance() };
    tuner.setInputChannel (0);
    tuner.setInputChannel (1);
    EXPECT_TRUE (feeds (tuner).empty());

    devices.setAudioDeviceSetup (original, true);
}

} // namespace
} // namespace vux
