/*
 * Simulates a sound card with a thread that calls the audio callback at a steady pace. openOn()
 * registers and selects the type, after which the device manager creates the device and starts it
 * with its own callback. For each block the thread builds a sine input, runs the callback and
 * publishes the result in the one Probe that tests share with it. waitForBlocks() watches that
 * block count to know when audio has passed.
 */
#include "support/NullAudioDevice.h"

#include "engine/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <thread>

namespace vux::test
{

namespace
{
class NullAudioDevice final : public juce::AudioIODevice
{
public:
    NullAudioDevice() : juce::AudioIODevice (NullAudioDeviceType::deviceName, NullAudioDeviceType::typeName) {}
    // Closing joins the thread; destroying a std::thread that is still joinable would end the
    // program.
    ~NullAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override       { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override        { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override   { return { NullAudioDeviceType::sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override      { return { NullAudioDeviceType::blockSize }; }
    int getDefaultBufferSize() override                      { return NullAudioDeviceType::blockSize; }

    // The requested rate and buffer size are ignored, since the device offers just one of each.
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double, int) override
    {
        activeInputs = inputs;
        // Clears every channel from the third up. With bits 0 to 3 set, the highest is 3, so four
        // bits from bit 2 on are cleared and 0 and 1 remain; with no bits set the count is 0 and
        // nothing changes.
        activeInputs.setRange (2, activeInputs.getHighestBit() + 1, false);
        activeOutputs = outputs;
        activeOutputs.setRange (2, activeOutputs.getHighestBit() + 1, false);
        isDeviceOpen = true;
        return {};
    }

    void close() override
    {
        stop();
        isDeviceOpen = false;
    }

    bool isOpen() override                                   { return isDeviceOpen; }
    bool isPlaying() override                                { return running; }
    juce::String getLastError() override                     { return {}; }
    int getCurrentBufferSizeSamples() override               { return NullAudioDeviceType::blockSize; }
    double getCurrentSampleRate() override                   { return NullAudioDeviceType::sampleRate; }
    int getCurrentBitDepth() override                        { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override  { return activeInputs; }
    int getOutputLatencyInSamples() override                 { return 0; }
    int getInputLatencyInSamples() override                  { return 0; }

    // The callback is prepared before the thread exists, so no block can reach it early. running
    // must be true before the thread starts, or its loop would end at once. A second start while
    // running is ignored and the first callback stays.
    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (running || newCallback == nullptr)
            return;

        callback = newCallback;
        callback->audioDeviceAboutToStart (this);
        running = true;
        thread = std::thread ([this] { run(); });
    }

    // The thread uses the callback without a lock, so it is joined before the pointer is cleared
    // and the callback told. For the same reason this must not be called from within the callback,
    // where the thread would be joining itself.
    void stop() override
    {
        if (! running)
            return;

        running = false;
        thread.join();

        if (auto* stopped = std::exchange (callback, nullptr))
            stopped->audioDeviceStopped();
    }

private:
    void run()
    {
        constexpr int frames = NullAudioDeviceType::blockSize;
        juce::AudioBuffer<float> inputs (2, frames), outputs (2, frames);
        auto& probe = NullAudioDeviceType::getProbe();
        double phase = 0.0;
        // 1 kHz at 48 kHz is 48 samples a cycle, about 0.131 radians a sample.
        const auto increment = juce::MathConstants<double>::twoPi * 1000.0 / NullAudioDeviceType::sampleRate;
        // 256 frames at 48 kHz last 5333.3 microseconds, cut to 5333.
        const auto blockDuration = std::chrono::microseconds ((int) (1.0e6 * frames / NullAudioDeviceType::sampleRate));
        auto due = std::chrono::steady_clock::now();

        while (running)
        {
            const auto amplitude = probe.inputAmplitude.load();

            // The phase carries on from block to block, so the tone has no jump at block edges.
            for (int i = 0; i < frames; ++i, phase += increment)
                for (int ch = 0; ch < 2; ++ch)
                    inputs.setSample (ch, i, amplitude * (float) std::sin (phase));

            // Read once per block, so a start is matched by its stop even if a test changes the
            // flag during the callback.
            const auto counting = probe.countAllocations.load();

            if (counting)
                AllocationCounter::startCounting();

            callback->audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), 2,
                                                        outputs.getArrayOfWritePointers(), 2, frames, {});

            if (counting)
                AllocationCounter::stopCounting();

            // The largest sample of both channels. It is stored before the count goes up, so a
            // test that sees the new count finds a peak at least that recent.
            probe.lastOutputPeak = outputs.getMagnitude (0, frames);
            ++probe.blocks;

            // Counted from the previous due time, not from now: after a late block the next ones
            // follow without sleeping until the pace is regained.
            due += blockDuration;
            std::this_thread::sleep_until (due);
        }
    }

    juce::BigInteger activeInputs, activeOutputs;
    bool isDeviceOpen = false;
    std::atomic<bool> running { false };
    juce::AudioIODeviceCallback* callback = nullptr;
    std::thread thread;
};
} // namespace

NullAudioDeviceType::NullAudioDeviceType() : juce::AudioIODeviceType (typeName) {}
NullAudioDeviceType::~NullAudioDeviceType() = default;

NullAudioDeviceType::Probe& NullAudioDeviceType::getProbe()
{
    static Probe probe;
    return probe;
}

juce::AudioIODevice* NullAudioDeviceType::createDevice (const juce::String&, const juce::String&)
{
    return new NullAudioDevice(); // the device manager takes ownership
}

bool NullAudioDeviceType::openOn (juce::AudioDeviceManager& manager)
{
    // Added before the manager makes its own types, it is the only one: asking for the list
    // first would scan the JACK server, which a busy machine can keep waiting.
    static bool added = false;

    // The flag belongs to the process, not to a manager, so later calls expect the manager of the
    // first one.
    if (! std::exchange (added, true))
        manager.addAudioDeviceType (std::make_unique<NullAudioDeviceType>());

    manager.setCurrentAudioDeviceType (typeName, true);

    auto setup = manager.getAudioDeviceSetup();
    setup.outputDeviceName = deviceName;
    setup.inputDeviceName = deviceName;
    setup.sampleRate = sampleRate;
    setup.bufferSize = blockSize;
    // With the defaults on, the manager would choose the channels itself instead of using the two
    // ranges set below.
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);

    return manager.setAudioDeviceSetup (setup, true).isEmpty() && manager.getCurrentAudioDevice() != nullptr;
}

bool NullAudioDeviceType::waitForBlocks (long count)
{
    // Counts from now, so at 1000 blocks a count of 10 waits for 1010. A block already under way
    // counts as the first and may still use the old amplitude; wait for at least two after
    // changing it. The result is false if dispatchUntil() runs out of time, as when no device is
    // running.
    const auto target = getProbe().blocks.load() + count;
    return dispatchUntil ([target] { return getProbe().blocks.load() >= target; });
}

} // namespace vux::test
