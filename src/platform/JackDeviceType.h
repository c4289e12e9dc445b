#pragma once

#include "platform/JackClientAttachment.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace vux
{

/** The JACK audio device type: the program as a client of the JACK server.

    As the class library's own JACK type does, a device is named after a client of the
    server (its "system" client, in practice), registers as many inputs ("in_1"...) and
    outputs ("out_1"...) as that client has ports, and on opening connects the channels asked
    for to that client's ports of the same numbers.

    Unlike that type, the callback always gets every channel that was opened, channel k
    always on port k+1, whatever other programs connect or disconnect: a port that is not
    connected gives silence and takes what is played into it. The class library's device
    passes only the ports connected at the moment, packed one after another, and restarts
    its callback with the new set on every connection change another program makes (a
    rackspace's third channel then came out on out_2 once out_1 was disconnected, and players
    prepared for more channels than they were given read past the end); it also reads the
    connections before the server has applied them, and then misses the change. Here the
    connections are the server's business alone: nothing restarts when they change.

    An attachment, where one is given, puts ports of its own on every device's client and
    is called at the start of each cycle; it must outlive the type and its devices.
*/
class JackDeviceType : public juce::AudioIODeviceType
{
public:
    explicit JackDeviceType (JackClientAttachment* attachmentToUse = nullptr);
    ~JackDeviceType() override;

    /** The name the program's client asks the server for. */
    static constexpr const char* clientName = "Vuxstage";

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    class Device;

    JackClientAttachment* const attachment;
    juce::StringArray inputNames, outputNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackDeviceType)
};

} // namespace vux
