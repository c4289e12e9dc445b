#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace vux::bench
{

/** An audio device type whose one device, named as the type, is a Device. */
template <typename Device>
class SingleDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit SingleDeviceType (const juce::String& name) : juce::AudioIODeviceType (name) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { getTypeName() }; }
    int getDefaultDeviceIndex (bool) const override         { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override       { return false; }

    // The device manager takes ownership.
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return std::make_unique<Device>().release(); }
};

} // namespace vux::bench
