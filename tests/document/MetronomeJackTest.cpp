// The metronome heard on a real JACK server: jack_rec records the program's first output
// while the transport runs at 120 bpm in 4/4: clicks half a second apart (within a block),
// every fourth one louder, and nothing once the transport stops. A JACK client of the test,
// under a unique name, is the program's audio device, so the program's ports are found by
// what is connected to it.
#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpacePlayHead.h"
#include "document/BackgroundRackspace.h"
#include "support/JackTestClient.h"
#include "support/JackRecording.h"
#include "support/PrivateJackServer.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
TEST (MetronomeOnJack, ClicksComeHalfASecondApartAt120WithEveryFourthLouderAndStopWithTheTransport)
{
    test::PrivateJackServer ownServer;
    test::JackTestClient anchor;

    if (! anchor.open())
    {
        ASSERT_TRUE (ownServer.start()) << ownServer.getStartFailure();
        ASSERT_TRUE (anchor.open());
    }

    auto& manager = RackSpaceManager::createInstance();
    auto& deviceManager = Globals::getInstance().getAudioDeviceManager();
    ASSERT_EQ (anchor.becomeAudioDeviceOf (deviceManager), juce::String());
    auto* device = deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    const auto rate = device->getCurrentSampleRate();
    const auto blockSize = device->getCurrentBufferSizeSamples();

    manager.recreateBackgroundRackspace();
    manager.setTempo (120.0);
    manager.setMetronomeActive (true);

    const auto port = anchor.getFirstSource();
    ASSERT_TRUE (port.endsWith (":out_1")) << port;

    // A cycle the server could not finish on a busy machine (an xrun) costs the recording
    // samples, which would move the clicks closer together: such a take is made again.
    juce::AudioBuffer<float> playing;
    int xrunsInTake = 0;

    for (int take = 0; take < 3; ++take)
    {
        const auto xrunsBefore = device->getXRunCount();
        playing = test::recordJackPort (port, 4, [&] { manager.applyPlayheadState (true); });
        xrunsInTake = device->getXRunCount() - xrunsBefore;

        if (xrunsInTake == 0)
            break;

        manager.applyPlayheadState (false);
    }

    SCOPED_TRACE ("xruns while recording: " + juce::String (xrunsInTake));
    ASSERT_GT (playing.getNumSamples(), (int) (3.5 * rate)) << "jack_rec recorded nothing";
    const auto clicks = test::findClicks (playing, rate);
    ASSERT_GE (clicks.size(), 7u);

    for (size_t i = 1; i < clicks.size(); ++i)
        EXPECT_NEAR (clicks[i].start - clicks[i - 1].start, rate / 2.0, blockSize) << "click " << i;

    for (size_t i = 0; i < clicks.size(); ++i)
    {
        SCOPED_TRACE ("click " + juce::String ((int) i));
        const auto accent = i % 4 == 0;
        EXPECT_EQ (clicks[i].peak > 0.45f, accent) << clicks[i].peak;
        EXPECT_GT (clicks[i].peak, 0.15f);
    }

    const auto stopped = test::recordJackPort (port, 2, [&] { manager.applyPlayheadState (false); });
    ASSERT_GT (stopped.getNumSamples(), (int) rate);
    const auto afterStop = (int) (0.6 * rate); // the stop comes 0.3 s into the recording
    EXPECT_LT (stopped.getMagnitude (0, afterStop, stopped.getNumSamples() - afterStop), 1.0e-4f) << "silent once stopped";

    manager.setMetronomeActive (false);
    deviceManager.closeAudioDevice();
}

} // namespace
} // namespace vux
