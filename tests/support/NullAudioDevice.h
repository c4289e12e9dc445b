#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

namespace vux::test
{

/** An audio device type, "Null", whose one device calls its callback from a thread of its
    own at about the pace of a real interface (256 frames at 48 kHz, two inputs and two
    outputs), for tests that need a running audio callback without a server.

    The device feeds a sine tone of a settable amplitude into every input, measures what the
    callback leaves in the outputs, and can count heap allocations made during callbacks.
*/
class NullAudioDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Null";
    static constexpr const char* deviceName = "Null Device";
    static constexpr int blockSize = 256;
    static constexpr double sampleRate = 48000.0;

    /** What the tests set and read while the device runs. */
    struct Probe
    {
        std::atomic<float> inputAmplitude { 0.0f };
        std::atomic<float> lastOutputPeak { 0.0f };
        std::atomic<long> blocks { 0 };
        std::atomic<bool> countAllocations { false };
    };

    NullAudioDeviceType();
    ~NullAudioDeviceType() override;

    /** The probe of every device of this type. */
    static Probe& getProbe();

    /** Adds the type to the manager and opens its device with both inputs and outputs. */
    static bool openOn (juce::AudioDeviceManager& manager);

    /** Waits (serving the message loop) until the device has run this many more blocks. */
    static bool waitForBlocks (long count);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { deviceName }; }
    int getDefaultDeviceIndex (bool) const override         { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override       { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;
};

} // namespace vux::test
