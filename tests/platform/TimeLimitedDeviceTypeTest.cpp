// The time limit on the audio server, against a real JACK server of the test's own: a
// server that answers is passed straight through; one that stops answering (frozen with
// SIGSTOP, so every call of the client library waits for ever) is given up within the
// limit, reported once, and offers nothing from then on.
#include "platform/TimeLimitedDeviceType.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace vux
{
namespace
{
constexpr int limit = 1500;

struct CountingCallback : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int ch = 0; ch < numOutputs; ++ch)
            juce::FloatVectorOperations::clear (outputs[ch], numSamples);

        ++blocks;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<int> blocks { 0 };
};

class TimeLimitedDeviceTypeOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.start()) << server.getStartFailure().toStdString();
    }

    void TearDown() override
    {
        // Calls left behind end once the server answers again; one still inside the client
        // library when the process ends would hold up its exit.
        server.resume();

        for (int i = 0; i < 300 && TimeLimitedDeviceType::getNumCallsRunning() > 0; ++i)
            juce::Thread::sleep (100);
    }

    std::unique_ptr<TimeLimitedDeviceType> makeType()
    {
        return std::make_unique<TimeLimitedDeviceType> (
            std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()), limit,
            [this] (const juce::String& message) { reports.add (message); });
    }

    /** The server's "system" device, opened with two inputs and two outputs; null when it
        would not open. */
    static std::unique_ptr<juce::AudioIODevice> openStereo (juce::AudioIODeviceType& type)
    {
        std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("system", "system"));
        juce::BigInteger stereo;
        stereo.setRange (0, 2, true);

        if (device == nullptr || device->open (stereo, stereo, 48000.0, 256).isNotEmpty())
            return {};

        return device;
    }

    /** Runs a call and says how long it took, in milliseconds. */
    template <typename Call>
    static double timed (Call&& call)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        call();
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    test::PrivateJackServer server;
    juce::StringArray reports;
};

TEST_F (TimeLimitedDeviceTypeOnJack, AnAnsweringServerIsPassedStraightThrough)
{
    auto type = makeType();
    type->scanForDevices();
    ASSERT_TRUE (type->getDeviceNames (false).contains ("system"));
    EXPECT_EQ (type->getTypeName(), "JACK");

    std::unique_ptr<juce::AudioIODevice> device (type->createDevice ("system", "system"));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (type->getIndexOfDevice (device.get(), false), type->getDeviceNames (false).indexOf ("system"));

    juce::BigInteger stereo;
    stereo.setRange (0, 2, true);
    ASSERT_EQ (device->open (stereo, stereo, 48000.0, 256), juce::String());
    EXPECT_TRUE (device->isOpen());
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    CountingCallback callback;
    device->start (&callback);
    for (int i = 0; i < 200 && callback.blocks.load() < 5; ++i)
        juce::Thread::sleep (20);
    EXPECT_GE (callback.blocks.load(), 5) << "the server runs the callback";

    device->stop();
    device->close();
    device.reset();
    EXPECT_FALSE (type->hasTimedOut());
    EXPECT_TRUE (reports.isEmpty());
}

/** Records on which thread the type tells of a change to its devices. */
struct ThreadRecordingListener : juce::AudioIODeviceType::Listener
{
    void audioDeviceListChanged() override
    {
        ++calls;
        offMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1;
    }

    std::atomic<int> calls { 0 }, offMessageThread { 0 };
};

TEST_F (TimeLimitedDeviceTypeOnJack, ADeviceThatFindsItsPortsConnectedAsItOpensIsToldOfOnTheMessageThread)
{
    // The device opens on a thread of its own and tells its type of the connections it made;
    // a device manager listening must hear of it on the message thread.
    auto type = makeType();
    ThreadRecordingListener listener;
    type->addListener (&listener);
    type->scanForDevices();

    auto device = openStereo (*type);
    ASSERT_TRUE (device != nullptr && device->isOpen());

    EXPECT_TRUE (test::dispatchUntil ([&] { return listener.calls.load() > 0; }, 10000));
    EXPECT_EQ (listener.offMessageThread.load(), 0);

    device->close();
    device.reset();
    type->removeListener (&listener);
}

TEST_F (TimeLimitedDeviceTypeOnJack, AServerThatStopsAnsweringIsGivenUpWithinTheLimitAndReportedOnce)
{
    auto type = makeType();
    server.pause();

    EXPECT_LT (timed ([&] { type->scanForDevices(); }), limit + 3000.0);
    EXPECT_TRUE (type->hasTimedOut());
    EXPECT_TRUE (type->getDeviceNames (false).isEmpty());
    EXPECT_EQ (type->getDefaultDeviceIndex (false), -1);

    // From then on nothing waits, and nothing more is reported.
    EXPECT_LT (timed ([&] { type->scanForDevices(); EXPECT_EQ (type->createDevice ("system", "system"), nullptr); }), 500.0);
    ASSERT_EQ (reports.size(), 1);
    EXPECT_EQ (reports[0], "The audio device did not answer within 1.5 seconds (looking for devices). Vuxstage goes on without it.");
    EXPECT_EQ (type->getTimeoutMessage(), reports[0]);
}

TEST_F (TimeLimitedDeviceTypeOnJack, ClosingADeviceOnAServerThatStoppedAnsweringEndsWithinTheLimit)
{
    auto type = makeType();
    type->scanForDevices();
    auto device = openStereo (*type);
    ASSERT_TRUE (device != nullptr && device->isOpen());

    server.pause();
    EXPECT_LT (timed ([&] { device->close(); device.reset(); }), limit + 3000.0);
    EXPECT_TRUE (type->hasTimedOut());
    ASSERT_EQ (reports.size(), 1);
    EXPECT_TRUE (reports[0].contains ("(closing system)")) << reports[0];
}

/** A device type whose scan waits for a gate and then says its device list changed, as the
    JACK type does when a stuck call finally returns. */
class GatedDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit GatedDeviceType (std::shared_ptr<juce::WaitableEvent> g) : juce::AudioIODeviceType ("Gated"), gate (std::move (g)) {}

    void scanForDevices() override
    {
        gate->wait();
        callDeviceChangeListeners();
    }

    juce::StringArray getDeviceNames (bool) const override                  { return {}; }
    int getDefaultDeviceIndex (bool) const override                         { return -1; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override        { return -1; }
    bool hasSeparateInputsAndOutputs() const override                       { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return nullptr; }

private:
    std::shared_ptr<juce::WaitableEvent> gate;
};

struct CountingListener : juce::AudioIODeviceType::Listener
{
    void audioDeviceListChanged() override { ++changes; }
    std::atomic<int> changes { 0 };
};

TEST (TimeLimitedDeviceType, AStuckCallThatReturnsAfterTheTypeWentTellsNoOne)
{
    auto gate = std::make_shared<juce::WaitableEvent>();
    CountingListener listener;

    {
        TimeLimitedDeviceType type (std::make_unique<GatedDeviceType> (gate), 200);
        type.addListener (&listener);
        type.scanForDevices();
        EXPECT_TRUE (type.hasTimedOut());
        type.removeListener (&listener);
    }

    // The scan returns now, with the type gone, and tells its listeners.
    gate->signal();

    for (int i = 0; i < 100 && TimeLimitedDeviceType::getNumCallsRunning() > 0; ++i)
        juce::Thread::sleep (20);

    EXPECT_EQ (TimeLimitedDeviceType::getNumCallsRunning(), 0);
    EXPECT_EQ (listener.changes.load(), 0);
}

} // namespace
} // namespace vux
