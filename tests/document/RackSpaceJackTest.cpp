// End to end against a real JACK server: a tone that a JACK client of the test plays into
// the program's JACK inputs comes back from the program's JACK outputs through a rackspace
// whose gain block is at +6 dB, at that level; deactivating fades it out and removes the
// player. The test's client has a unique name and is chosen as the program's audio device,
// so the program's ports are wired to it and to nothing another test owns. The server is
// the one the test run shares, or one of the test's own when none runs.
#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/GainLaw.h"
#include "support/JackTestClient.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::dispatchUntil;

constexpr float toneAmplitude = 0.25f;

/** Measures the loudest sample of the next quarter second or so. */
std::pair<float, float> measure (test::JackTestClient& client)
{
    client.resetMeasurements();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    return { client.getPeak (0), client.getPeak (1) };
}

TEST (RackSpaceOnJack, AToneComesBackThroughTheGainBlockAtItsLevel)
{
    // The test's client comes first: the program takes it as its audio device.
    test::PrivateJackServer ownServer;
    test::JackTestClient client;

    if (! client.open (toneAmplitude))
    {
        ASSERT_TRUE (ownServer.start()) << ownServer.getStartFailure();
        ASSERT_TRUE (client.open (toneAmplitude));
    }

    RackSpaceManager::createInstance();
    auto& deviceManager = Globals::getInstance().getAudioDeviceManager();
    ASSERT_EQ (client.becomeAudioDeviceOf (deviceManager), juce::String());

    auto rackSpace = std::make_unique<RackSpace> ("Through");
    rackSpace->maxDeactivationTime = 0.3f;
    auto& graph = rackSpace->getGraph();
    auto gainOwner = std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo);
    gainOwner->setParameterValue (GainControlAudioProcessor::gainParameter, 1.0f);
    const auto gainId = rackSpace->addNode (std::move (gainOwner))->nodeId;

    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (graph.addConnection (rackSpace->getAudioInputNodeId(), ch, gainId, ch));
        ASSERT_TRUE (graph.addConnection (gainId, ch, rackSpace->getAudioOutputNodeId(), ch));
    }

    graph.buildRenderingSequence();

    EXPECT_LT (measure (client).first, 1.0e-6f) << "nothing is heard before the rackspace is active";

    rackSpace->activate();
    const auto expected = toneAmplitude * GainLaw::maxGain;
    ASSERT_TRUE (dispatchUntil ([&] { return measure (client).first > expected * 0.95f; }));

    const auto [left, right] = measure (client);
    EXPECT_NEAR (left, expected, expected * 0.02f);
    EXPECT_NEAR (right, expected, expected * 0.02f);

    rackSpace->deactivate (false, false);
    ASSERT_TRUE (dispatchUntil ([&] { return ! rackSpace->isPlayerRegistered(); }));
    EXPECT_LT (measure (client).first, 1.0e-6f) << "faded out and removed";

    rackSpace.reset();
    deviceManager.closeAudioDevice();
}

} // namespace
} // namespace vux
