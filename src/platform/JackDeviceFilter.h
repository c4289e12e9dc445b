#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace vux
{

/** The class library's JACK device type, offering only the devices the program may use.

    The class library takes every JACK client as a device: as an input device, every client
    with output ports. On a desktop audio server that includes a playback device's monitor
    ports ("Null Output:monitor_FL"), other programs, and the program's own client, so a
    first start could listen to its own output. This type offers as input devices only
    capture devices: clients with physical audio output ports that are not monitors. As
    output devices it offers the clients with audio input ports, the first with physical ones
    as the default. The program's own client (under its name, or the name with a number the
    server gives a second client of that name) is never offered.

    What the server has is read when the wrapped type scans, with a short-lived client of its
    own that is closed before anything else opens one. Everything else passes straight to the
    wrapped type, whose devices it hands out.
*/
class JackDeviceFilter : public juce::AudioIODeviceType
{
public:
    JackDeviceFilter (std::unique_ptr<juce::AudioIODeviceType> jackType, const juce::String& programClientName);
    ~JackDeviceFilter() override;

    /** The clients of one look at the server, sorted into what this type offers. */
    struct ServerPorts
    {
        juce::StringArray captureClients;   // physical audio output ports that are not monitors
        juce::StringArray playbackClients;  // audio input ports
        juce::StringArray physicalPlaybackClients;
        bool read = false;                  // false when the server could not be asked

        /** Sorts port names by what they are: output or input, physical, audio. */
        void add (const juce::String& portName, bool isOutput, bool isPhysical, bool isAudio);
    };

    /** Asks the server through the JACK library, as the class library loads it; empty (not
        read) when there is no library or no server. */
    static ServerPorts readServerPorts (const juce::String& lookingClientName);

    /** Whether the client name is the program's own: its name, or its name with "-" and a
        number, as a server names a second client of the same name. */
    static bool isProgramClient (const juce::String& clientName, const juce::String& programClientName);

    /** The input and output device names this type offers out of the wrapped type's. */
    static juce::StringArray chooseInputs (const juce::StringArray& jackInputs, const ServerPorts& ports, const juce::String& programClientName);
    static juce::StringArray chooseOutputs (const juce::StringArray& jackOutputs, const ServerPorts& ports, const juce::String& programClientName);
    static int chooseDefaultOutput (const juce::StringArray& outputs, const ServerPorts& ports);

    //==============================================================================
    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    class ListChangeForwarder : public juce::AudioIODeviceType::Listener
    {
    public:
        explicit ListChangeForwarder (JackDeviceFilter& t) : owner (t) {}
        void audioDeviceListChanged() override { owner.callDeviceChangeListeners(); }

    private:
        JackDeviceFilter& owner;
    };

    const juce::String programName;
    ListChangeForwarder forwarder { *this };   // before the wrapped type, which it outlives
    const std::unique_ptr<juce::AudioIODeviceType> inner;
    juce::StringArray inputs, outputs;
    int defaultOutput = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackDeviceFilter)
};

} // namespace vux
