/*
 * Wraps a JACK device type and narrows its device lists by what the server's ports say about each
 * client. A scan runs the wrapped type first, then reads the ports with a brief client of its own,
 * and stores the filtered names and the default output. The later queries and createDevice work
 * from those stored lists, so they reflect the last scan and are empty before the first one. The
 * choosing functions are static and depend only on their arguments.
 */
#include "platform/JackDeviceFilter.h"

#include <dlfcn.h>

namespace vux
{

namespace
{
// The JACK library is loaded at run time, as the class library loads it, so the program
// starts on a machine without it. These are the few calls the look at the server needs.
struct JackLibrary
{
    using Client = void;
    using Port = void;
    using Open = Client* (*) (const char*, int, int*, ...);
    using Close = int (*) (Client*);
    using GetPorts = const char** (*) (Client*, const char*, const char*, unsigned long);
    using Free = void (*) (void*);

    JackLibrary()
    {
        // The versioned name comes first because the plain one is usually installed only with
        // development packages.
        handle = ::dlopen ("libjack.so.0", RTLD_LAZY);

        if (handle == nullptr)
            handle = ::dlopen ("libjack.so", RTLD_LAZY);

        if (handle == nullptr)
            return;

        open = reinterpret_cast<Open> (::dlsym (handle, "jack_client_open"));
        close = reinterpret_cast<Close> (::dlsym (handle, "jack_client_close"));
        getPorts = reinterpret_cast<GetPorts> (::dlsym (handle, "jack_get_ports"));
        free = reinterpret_cast<Free> (::dlsym (handle, "jack_free"));
    }

    // A library that lacks even one of the four functions counts as absent, so no null pointer is
    // ever called.
    bool isUsable() const noexcept { return open != nullptr && close != nullptr && getPorts != nullptr && free != nullptr; }

    void* handle = nullptr;   // stays loaded, as the class library's does
    Open open = nullptr;
    Close close = nullptr;
    GetPorts getPorts = nullptr;
    Free free = nullptr;
};

const JackLibrary& jackLibrary()
{
    // The library is loaded on the first call, and the initialisation of a local static runs once
    // even when several threads arrive together.
    static const JackLibrary library;
    return library;
}

// The values of the JACK headers, which the program does not build against.
constexpr int noStartServer = 0x01;
// The flags combine by "or", and jack_get_ports returns ports that have all of them: 0x2 | 0x4 =
// 0x6 asks for outputs that are also physical.
constexpr unsigned long portIsInput = 0x1, portIsOutput = 0x2, portIsPhysical = 0x4;
constexpr const char* audioType = "32 bit float mono audio";

// "system:capture_1" gives the client "system" here and the short name "capture_1" below. Only the
// first colon separates, so a port's short name may contain more of them.
juce::String clientOf (const juce::String& portName)  { return portName.upToFirstOccurrenceOf (":", false, false); }
juce::String shortNameOf (const juce::String& portName) { return portName.fromFirstOccurrenceOf (":", false, false); }

/** A desktop server names a playback device's monitor ports "monitor_" and the channel. */
bool isMonitor (const juce::String& portName) { return shortNameOf (portName).startsWith ("monitor_"); }
} // namespace

//==============================================================================
void JackDeviceFilter::ServerPorts::add (const juce::String& portName, bool isOutput, bool isPhysical, bool isAudio)
{
    if (! isAudio)
        return;

    const auto client = clientOf (portName);

    // Directions are seen from the port: a capture device puts its sound out through output ports,
    // and a playback device takes it in through input ports.
    if (isOutput)
    {
        // One port that qualifies is enough, so a client with both a microphone port and monitor
        // ports is still kept as a capture client.
        if (isPhysical && ! isMonitor (portName))
            captureClients.addIfNotAlreadyThere (client);

        return;
    }

    playbackClients.addIfNotAlreadyThere (client);

    if (isPhysical)
        physicalPlaybackClients.addIfNotAlreadyThere (client);
}

JackDeviceFilter::ServerPorts JackDeviceFilter::readServerPorts (const juce::String& lookingClientName)
{
    ServerPorts ports;
    const auto& jack = jackLibrary();

    if (! jack.isUsable())
        return ports;

    int status = 0;
    // The flag keeps a mere look from starting a server. This client registers no ports, so it
    // cannot turn up in its own listing.
    auto* client = jack.open (lookingClientName.toRawUTF8(), noStartServer, &status);

    if (client == nullptr)
        return ports;

    const auto list = [&] (unsigned long flags, bool isOutput, bool isPhysical)
    {
        // A null result means that no port matched. The array ends with a null entry and belongs
        // to the JACK library, so it is given back through the library's own free function.
        if (auto** names = jack.getPorts (client, nullptr, audioType, flags))
        {
            for (auto** name = names; *name != nullptr; ++name)
                ports.add (juce::CharPointer_UTF8 (*name), isOutput, isPhysical, true);

            jack.free (static_cast<void*> (names));
        }
    };

    list (portIsOutput | portIsPhysical, true, true);
    list (portIsInput | portIsPhysical, false, true);
    // This wider listing returns the physical inputs again; the lists drop the repeated client
    // names, and the physical list is left as it was.
    list (portIsInput, false, false);
    jack.close (client);
    // Set even when no ports were found: a server without ports differs from one that could not be
    // asked, and chooseOutputs treats the two differently.
    ports.read = true;
    return ports;
}

bool JackDeviceFilter::isProgramClient (const juce::String& clientName, const juce::String& programClientName)
{
    if (clientName == programClientName)
        return true;

    const auto suffix = clientName.fromFirstOccurrenceOf (programClientName + "-", false, false);
    // The emptiness test is needed because containsOnly accepts an empty string. With the program
    // name "Show", "Show-01" matches, while "Show-" and "Show-scan" do not.
    return clientName.startsWith (programClientName + "-") && suffix.isNotEmpty() && suffix.containsOnly ("0123456789");
}

juce::StringArray JackDeviceFilter::chooseInputs (const juce::StringArray& jackInputs, const ServerPorts& ports,
                                                  const juce::String& programClientName)
{
    // If the server was not read, captureClients is empty and no input is offered, unlike the
    // outputs, which then stay.
    juce::StringArray chosen;

    for (const auto& name : jackInputs)
        if (ports.captureClients.contains (name) && ! isProgramClient (name, programClientName))
            chosen.add (name);

    return chosen;
}

juce::StringArray JackDeviceFilter::chooseOutputs (const juce::StringArray& jackOutputs, const ServerPorts& ports,
                                                   const juce::String& programClientName)
{
    juce::StringArray chosen;

    // Without a look at the server (it went away meanwhile), nothing but the program's own
    // client is left out.
    for (const auto& name : jackOutputs)
        if (! isProgramClient (name, programClientName) && (! ports.read || ports.playbackClients.contains (name)))
            chosen.add (name);

    return chosen;
}

// The result is an index into the list passed in, so that list must be the filtered one. Without a
// physical client it is 0, even for an empty list.
int JackDeviceFilter::chooseDefaultOutput (const juce::StringArray& outputs, const ServerPorts& ports)
{
    for (int i = 0; i < outputs.size(); ++i)
        if (ports.physicalPlaybackClients.contains (outputs[i]))
            return i;

    return 0;
}

//==============================================================================
JackDeviceFilter::JackDeviceFilter (std::unique_ptr<juce::AudioIODeviceType> jackType, const juce::String& programClientName)
    : juce::AudioIODeviceType (jackType->getTypeName()),
      programName (programClientName),
      inner (std::move (jackType))
{
    // List changes reported by the wrapped type are passed on as this type's own, so listeners
    // need to register only here.
    inner->addListener (&forwarder);
}

JackDeviceFilter::~JackDeviceFilter()
{
    inner->removeListener (&forwarder);
}

void JackDeviceFilter::scanForDevices()
{
    inner->scanForDevices();

    // The look at the server opens its client only once the wrapped type's has closed.
    const auto ports = readServerPorts (programName + "-scan");
    inputs = chooseInputs (inner->getDeviceNames (true), ports, programName);
    outputs = chooseOutputs (inner->getDeviceNames (false), ports, programName);
    defaultOutput = chooseDefaultOutput (outputs, ports);
}

juce::StringArray JackDeviceFilter::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? inputs : outputs;
}

int JackDeviceFilter::getDefaultDeviceIndex (bool forInput) const
{
    return forInput ? 0 : defaultOutput;
}

int JackDeviceFilter::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    const auto index = inner->getIndexOfDevice (device, asInput);
    // The wrapped type's index does not fit the filtered list, so the name is looked up again. If
    // the wrapped list is "Monitor", "Mic" and only "Mic" is offered, index 1 becomes 0; a name
    // filtered out gives -1.
    return index < 0 ? -1 : getDeviceNames (asInput).indexOf (inner->getDeviceNames (asInput)[index]);
}

juce::AudioIODevice* JackDeviceFilter::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    // A name this type does not offer (a monitor, the program itself) is not opened.
    const auto input = inputs.contains (inputDeviceName) ? inputDeviceName : juce::String();
    const auto output = outputs.contains (outputDeviceName) ? outputDeviceName : juce::String();

    // One refused name still leaves a device with the other direction; only when both are empty is
    // there nothing to open.
    if (input.isEmpty() && output.isEmpty())
        return nullptr;

    return inner->createDevice (output, input);
}

} // namespace vux
