/*
 * Implements a JACK device type whose devices each hold one JACK client, opened on construction
 * and kept until destruction. Constructing a device registers a port for each channel of the
 * chosen clients; open() activates the client and connects the requested channels, and start()
 * installs the audio callback that the server's process thread then runs. Three kinds of thread
 * meet here: the caller's, the process thread and the library's shutdown thread. The callback
 * pointer changes under a lock, and atomic flags record whether the device is open and whether the
 * server has gone. The attachment shares the client and is told of each stage in its life.
 */
#include "platform/JackDeviceType.h"

#include <jack/jack.h>

#include <atomic>
#include <vector>

namespace vux
{
namespace
{
/** The server's audio ports of one direction, as "client:port", in the server's order. */
juce::StringArray listAudioPorts (jack_client_t* client, unsigned long direction)
{
    juce::StringArray names;

    if (client == nullptr)
        return names;

    if (const char** ports = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, direction))
    {
        // The array ends with a null entry and is the library's memory, hence jack_free below.
        for (auto** port = ports; *port != nullptr; ++port)
            names.add (juce::CharPointer_UTF8 (*port));

        jack_free (ports);
    }

    return names;
}

/** The ports of one client among "client:port" names, in order. */
juce::StringArray portsOfClient (const juce::StringArray& ports, const juce::String& client)
{
    // The whole client name is compared, so "Synth" does not pick up "Synth-01:out". The order is
    // kept because a port's position in the result serves as its channel number.
    juce::StringArray result;

    for (const auto& port : ports)
        if (port.upToFirstOccurrenceOf (":", false, false) == client)
            result.add (port);

    return result;
}

/** The channels asked for that exist, in order. */
std::vector<int> channelsWithin (const juce::BigInteger& asked, size_t numPorts)
{
    std::vector<int> channels;

    // Bits come in ascending order, so the first one past the ports ends the loop, as does the -1
    // for no further bit. Bits 0, 1 and 5 asked of two ports give channels 0 and 1.
    for (int ch = asked.findNextSetBit (0); ch >= 0 && ch < (int) numPorts; ch = asked.findNextSetBit (ch + 1))
        channels.push_back (ch);

    return channels;
}

juce::BigInteger bitsOf (const std::vector<int>& channels)
{
    juce::BigInteger bits;

    for (auto ch : channels)
        bits.setBit (ch);

    return bits;
}
} // namespace

//==============================================================================
class JackDeviceType::Device final : public juce::AudioIODevice
{
public:
    Device (const juce::String& inName, const juce::String& outName, JackClientAttachment* attachmentToUse)
        : juce::AudioIODevice (outName.isEmpty() ? inName : outName, "JACK"),
          inputName (inName),
          outputName (outName),
          attachment (attachmentToUse)
    {
        jack_status_t status {};
        // If no client can be opened, the object still exists but stays inert: isServerThere() is
        // false, the channel lists are empty and open() returns an error.
        client = jack_client_open (clientName, JackNoStartServer, &status);

        if (client == nullptr)
            return;

        // The program's inputs are fed by the device client's outputs, and the other way round.
        for (int i = 0; i < getInputChannelNames().size(); ++i)
            inputPorts.push_back (jack_port_register (client, ("in_" + juce::String (i + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));

        for (int i = 0; i < getOutputChannelNames().size(); ++i)
            outputPorts.push_back (jack_port_register (client, ("out_" + juce::String (i + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));

        // Sized here for all ports, the most that can be opened, so the process thread never has
        // to allocate.
        inputData.resize (inputPorts.size());
        outputData.resize (outputPorts.size());

        // The attachment adds its ports while the client is still inactive, and before any
        // callback could reach it.
        if (attachment != nullptr)
            attachment->clientOpened (client);

        // JACK wants its callbacks set before activation. They carry a raw pointer to this object,
        // which therefore has to stay in place until the client is closed.
        jack_set_process_callback (client, [] (jack_nframes_t frames, void* self) { return static_cast<Device*> (self)->process (frames); }, this);
        jack_set_xrun_callback (client, [] (void* self) { ++static_cast<Device*> (self)->xruns; return 0; }, this);
        jack_on_info_shutdown (client, [] (jack_status_t, const char*, void* self) { static_cast<Device*> (self)->serverWentAway(); }, this);
    }

    ~Device() override
    {
        // Deactivating comes first, so that no cycle is running when the attachment lets go of its
        // ports; the client closes last because those ports go with it.
        close();

        if (client != nullptr)
        {
            if (attachment != nullptr)
                attachment->clientClosing (client);

            jack_client_close (client);
        }
    }

    const juce::String inputName, outputName;

    // The directions cross over: the program's output channels are the input ports of the client
    // it plays into, and its input channels are the output ports of the client it records from.
    juce::StringArray getOutputChannelNames() override { return channelNamesOf (outputName, JackPortIsInput); }
    juce::StringArray getInputChannelNames() override  { return channelNamesOf (inputName, JackPortIsOutput); }

    juce::Array<double> getAvailableSampleRates() override
    {
        // The server sets the rate for all its clients, so the one in force is the only choice;
        // the same goes for the buffer size.
        return isServerThere() ? juce::Array<double> { (double) jack_get_sample_rate (client) } : juce::Array<double>();
    }

    juce::Array<int> getAvailableBufferSizes() override
    {
        return isServerThere() ? juce::Array<int> { (int) jack_get_buffer_size (client) } : juce::Array<int>();
    }

    int getDefaultBufferSize() override         { return getCurrentBufferSizeSamples(); }
    int getCurrentBufferSizeSamples() override  { return isServerThere() ? (int) jack_get_buffer_size (client) : 0; }
    double getCurrentSampleRate() override      { return isServerThere() ? (double) jack_get_sample_rate (client) : 0.0; }
    int getCurrentBitDepth() override           { return 32; }

    // The requested sample rate and buffer size are ignored, since the server decides both. An
    // empty string means success.
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double, int) override
    {
        if (! isServerThere())
            return lastError = "No JACK client running";

        // Opening again goes through a full close, because process() reads the channel lists
        // without a lock and they may change only while the client is inactive.
        close();
        lastError.clear();
        xruns = 0;

        // The client is inactive here: its process callback does not run.
        openedInputs = channelsWithin (inputChannels, inputPorts.size());
        openedOutputs = channelsWithin (outputChannels, outputPorts.size());
        // Ports left out still exist on the client, so process() needs to know them to keep them
        // silent.
        unopenedOutputs.clear();

        for (int ch = 0; ch < (int) outputPorts.size(); ++ch)
            if (! outputChannels[ch])
                unopenedOutputs.push_back (ch);

        if (jack_activate (client) != 0)
            return lastError = "The JACK server did not start the program's client";

        deviceIsOpen = true;
        // JACK connects ports only for an active client, so this has to follow jack_activate.
        connectOpenedChannels();
        return lastError;
    }

    void close() override
    {
        stop();

        // The exchange lets only the first of several closes deactivate the client, and after a
        // server loss the library is not called at all.
        if (deviceIsOpen.exchange (false) && isServerThere())
            jack_deactivate (client);
    }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (! deviceIsOpen.load() || newCallback == callback)
            return;

        // The new callback prepares itself before the process thread can see it. A null callback
        // skips this step, and the call then works like stop().
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);

        auto* old = callback;

        {
            const juce::ScopedLock sl (callbackLock);
            callback = newCallback;
        }

        // Called after the swap and outside the lock: process() holds the lock for the whole of
        // its callback, so by now the old one is no longer being run.
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    void stop() override
    {
        // The same order as in start(): take the pointer out under the lock, then notify. A second
        // stop finds null and notifies nobody.
        auto* old = callback;

        {
            const juce::ScopedLock sl (callbackLock);
            callback = nullptr;
        }

        if (old != nullptr)
            old->audioDeviceStopped();
    }

    // Turns false as soon as the server is lost, even before deviceIsOpen has been cleared.
    bool isOpen() override                        { return deviceIsOpen.load() && isServerThere(); }
    bool isPlaying() override                     { return callback != nullptr; }
    juce::String getLastError() override          { return lastError; }
    int getXRunCount() const noexcept override    { return xruns.load(); }

    juce::BigInteger getActiveOutputChannels() const override { return bitsOf (openedOutputs); }
    juce::BigInteger getActiveInputChannels() const override  { return bitsOf (openedInputs); }

    int getOutputLatencyInSamples() override      { return latencyOf (outputPorts, JackPlaybackLatency); }
    int getInputLatencyInSamples() override       { return latencyOf (inputPorts, JackCaptureLatency); }

private:
    // Guards the library calls of the queries: false when no client was ever opened, and for good
    // once the server has gone.
    bool isServerThere() const noexcept           { return client != nullptr && ! serverGone.load(); }

    juce::StringArray channelNamesOf (const juce::String& deviceClient, unsigned long direction) const
    {
        juce::StringArray names;

        // A null client makes listAudioPorts return an empty list, so a lost server shows as a
        // device without channels.
        for (const auto& port : portsOfClient (listAudioPorts (isServerThere() ? client : nullptr, direction), deviceClient))
            names.add (port.fromFirstOccurrenceOf (":", false, false));

        return names;
    }

    void connectOpenedChannels()
    {
        // The ports are listed afresh, as the other client may have fewer than when this device
        // was made; channels beyond its list stay unconnected. Channel 1 joins the second output
        // port of the input client to "in_2".
        const auto sources = portsOfClient (listAudioPorts (client, JackPortIsOutput), inputName);
        const auto destinations = portsOfClient (listAudioPorts (client, JackPortIsInput), outputName);

        for (auto ch : openedInputs)
            if (ch < sources.size())
                jack_connect (client, sources[ch].toRawUTF8(), jack_port_name (inputPorts[(size_t) ch]));

        for (auto ch : openedOutputs)
            if (ch < destinations.size())
                jack_connect (client, jack_port_name (outputPorts[(size_t) ch]), destinations[ch].toRawUTF8());
    }

    int latencyOf (const std::vector<jack_port_t*>& ports, jack_latency_callback_mode_t mode) const
    {
        int latency = 0;

        if (isServerThere())
        {
            for (auto* port : ports)
            {
                jack_latency_range_t range {};
                jack_port_get_latency_range (port, mode, &range);
                // The worst case over all registered ports, opened or not, and 0 when there are
                // none.
                latency = juce::jmax (latency, (int) range.max);
            }
        }

        return latency;
    }

    // The server's process thread. Every opened port is passed, connected or not: the
    // server gives an unconnected input silence and lets an unconnected output go nowhere.
    int process (jack_nframes_t frames)
    {
        // Runs before the lock is taken, so the attachment gets its cycle whether or not a
        // callback is installed.
        if (attachment != nullptr)
            attachment->processCycle (client, frames);

        // JACK may move its buffers between cycles, so the pointers are fetched each time. They
        // are packed by position: with channels 0 and 2 opened, inputData[0] belongs to "in_1" and
        // inputData[1] to "in_3".
        for (size_t i = 0; i < openedInputs.size(); ++i)
            inputData[i] = static_cast<const float*> (jack_port_get_buffer (inputPorts[(size_t) openedInputs[i]], frames));

        for (size_t i = 0; i < openedOutputs.size(); ++i)
            outputData[i] = static_cast<float*> (jack_port_get_buffer (outputPorts[(size_t) openedOutputs[i]], frames));

        // JACK does not clear an output buffer for the client, so an unused port would otherwise
        // pass on whatever its memory held.
        for (auto ch : unopenedOutputs)
            juce::FloatVectorOperations::clear (static_cast<float*> (jack_port_get_buffer (outputPorts[(size_t) ch], frames)), (int) frames);

        // Held until the cycle ends, which is what lets start() and stop() rely on the old
        // callback being finished once they have had the lock.
        const juce::ScopedLock sl (callbackLock);

        if (callback != nullptr)
        {
            callback->audioDeviceIOCallbackWithContext (inputData.data(), (int) openedInputs.size(), outputData.data(),
                                                        (int) openedOutputs.size(), (int) frames, {});
        }
        else
        {
            // With no callback installed, the opened outputs need silence too, for the same reason
            // as the unopened ones.
            for (size_t i = 0; i < openedOutputs.size(); ++i)
                juce::FloatVectorOperations::clear (outputData[i], (int) frames);
        }

        // Zero keeps the client running; JACK takes any other value as an error.
        return 0;
    }

    // On a thread of the client library: the server has gone, and the client with it.
    void serverWentAway()
    {
        // Set before anything else, so that whatever asks the device from here on, such as a
        // callback being told that it has stopped, gets zeros or empty lists without a call into
        // the library.
        serverGone = true;

        if (attachment != nullptr)
            attachment->serverWentAway (client);

        stop();
        deviceIsOpen = false;
    }

    // Used but never deleted here, so it has to outlive the device.
    JackClientAttachment* const attachment;
    jack_client_t* client = nullptr;
    // The position in these lists is the channel number, and the opened and unopened lists below
    // hold such positions.
    std::vector<jack_port_t*> inputPorts, outputPorts;
    std::vector<int> openedInputs, openedOutputs, unopenedOutputs;
    std::vector<const float*> inputData;
    std::vector<float*> outputData;

    // Covers the exchange of the callback pointer against its use in process().
    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::atomic<bool> deviceIsOpen { false }, serverGone { false };
    std::atomic<int> xruns { 0 };
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Device)
};

//==============================================================================
JackDeviceType::JackDeviceType (JackClientAttachment* attachmentToUse)
    : juce::AudioIODeviceType ("JACK"), attachment (attachmentToUse)
{
}
JackDeviceType::~JackDeviceType() = default;

void JackDeviceType::scanForDevices()
{
    // Cleared before the server is tried, so a scan without a server leaves no devices from an
    // earlier one.
    inputNames.clear();
    outputNames.clear();

    jack_status_t status {};
    auto* client = jack_client_open ("VuxstageScan", JackNoStartServer, &status);

    if (client == nullptr)
        return;

    // A device is a client with ports to take audio from (an input device) or to play
    // into (an output device); the program's own client is none.
    for (auto [direction, names] : { std::pair<unsigned long, juce::StringArray*> { JackPortIsOutput, &inputNames },
                                     std::pair<unsigned long, juce::StringArray*> { JackPortIsInput, &outputNames } })
        for (const auto& port : listAudioPorts (client, direction))
            if (const auto owner = port.upToFirstOccurrenceOf (":", false, false); owner != clientName)
                names->addIfNotAlreadyThere (owner);

    // The scan's client registers no ports and is closed before returning, so it exists only while
    // the lists are read.
    jack_client_close (client);
}

juce::StringArray JackDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? inputNames : outputNames;
}

int JackDeviceType::getDefaultDeviceIndex (bool) const
{
    return 0;
}

int JackDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // Each direction is looked up by the name the device was made with; a name missing from the
    // latest scan gives -1, as does a device of another type.
    if (auto* d = dynamic_cast<Device*> (device))
        return asInput ? inputNames.indexOf (d->inputName) : outputNames.indexOf (d->outputName);

    return -1;
}

bool JackDeviceType::hasSeparateInputsAndOutputs() const
{
    return true;
}

juce::AudioIODevice* JackDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    // One known name is enough, and both are passed on unchanged. A direction whose client has no
    // matching ports simply ends up without channels.
    if (! inputNames.contains (inputDeviceName) && ! outputNames.contains (outputDeviceName))
        return nullptr;

    // The caller takes ownership. The device is returned even if its client could not be opened,
    // and the failure then shows when open() is called.
    return std::make_unique<Device> (inputDeviceName, outputDeviceName, attachment).release();
}

} // namespace vux
