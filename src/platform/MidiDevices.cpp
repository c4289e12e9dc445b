/*
 * Lists and opens MIDI inputs and outputs by name from three sources: the system's devices, the
 * program's own ports, and virtual devices kept in maps here. Opening asks the sources in the
 * order program, system, virtual, and the first that knows the name decides, even if its device
 * then fails to open. What is handed out undoes its opening when destroyed; the virtual ones call
 * back into this object, so they must go before it does. The virtual devices' maps, name lists and
 * records are shared under virtualLock.
 */
#include "platform/MidiDevices.h"

#include "platform/RealtimePriority.h"

namespace vux
{

//==============================================================================
class MidiDevices::SystemInputConnection final : public MidiDevices::InputConnection,
                                                 private juce::MidiInputCallback
{
public:
    SystemInputConnection (const juce::String& deviceName, vux::MidiInputCallback& target)
        : name (deviceName), receiver (target) {}

    ~SystemInputConnection() override
    {
        if (input != nullptr)
            input->stop();
    }

    bool open (const juce::String& identifier)
    {
        input = juce::MidiInput::openDevice (identifier, this);

        if (input == nullptr)
            return false;

        input->start();
        return true;
    }

private:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        // The class library makes the input thread (one for every system input); it asks on
        // the first message it brings.
        RealtimePriority::requestOncePerThread (RealtimePriority::Role::midiInput);
        receiver.handleIncomingMidiMessage (name, message);
    }

    const juce::String name;
    vux::MidiInputCallback& receiver;
    // Declared last, so that it is destroyed first, while the name and receiver its callback uses
    // still stand.
    std::unique_ptr<juce::MidiInput> input;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemInputConnection)
};

// Keeps the receiver attached to the program's ports for exactly as long as the connection lives;
// the ports and the receiver must outlive it.
class MidiDevices::ProgramInputConnection final : public MidiDevices::InputConnection
{
public:
    ProgramInputConnection (ProgramMidiPorts& ports, vux::MidiInputCallback& target)
        : owner (ports), receiver (target)
    {
        owner.attach (receiver);
    }

    ~ProgramInputConnection() override { owner.detach (receiver); }

private:
    ProgramMidiPorts& owner;
    vux::MidiInputCallback& receiver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramInputConnection)
};

class MidiDevices::VirtualInputConnection final : public MidiDevices::InputConnection
{
public:
    VirtualInputConnection (MidiDevices& devices, const juce::String& deviceName, vux::MidiInputCallback& target)
        : owner (devices), name (deviceName), receiver (target) {}

    ~VirtualInputConnection() override { owner.detachReceiver (name, receiver); }

private:
    MidiDevices& owner;
    const juce::String name;
    vux::MidiInputCallback& receiver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualInputConnection)
};

class MidiDevices::SystemOutputSink final : public MidiOutputSink
{
public:
    SystemOutputSink (const juce::String& deviceName, std::unique_ptr<juce::MidiOutput> opened)
        : name (deviceName), output (std::move (opened)) {}

    juce::String getName() const override                              { return name; }
    void sendMessageNow (const juce::MidiMessage& message) override    { output->sendMessageNow (message); }
    void sendBlockOfMessagesNow (const juce::MidiBuffer& buffer) override { output->sendBlockOfMessagesNow (buffer); }

private:
    const juce::String name;
    std::unique_ptr<juce::MidiOutput> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemOutputSink)
};

// Looks its device up by name at each message, so a sink whose device was removed stays usable and
// its messages are dropped.
class MidiDevices::VirtualOutputSink final : public MidiOutputSink
{
public:
    VirtualOutputSink (MidiDevices& devices, const juce::String& deviceName)
        : owner (devices), name (deviceName) {}

    ~VirtualOutputSink() override { owner.closeVirtualOutput (name); }

    juce::String getName() const override                           { return name; }
    void sendMessageNow (const juce::MidiMessage& message) override { owner.recordSentMessage (name, message); }

private:
    MidiDevices& owner;
    const juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualOutputSink)
};

//==============================================================================
MidiDevices::~MidiDevices() = default;

juce::String MidiDevices::findIdentifier (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name) const
{
    // The first device of that name wins. The program's own sequencer ports are passed over, so it
    // does not connect to itself through the system's list; an empty answer means not found.
    for (const auto& device : devices)
        if (device.name == name && ! programPorts.isOwnSequencerPort (device.identifier))
            return device.identifier;

    return {};
}

juce::StringArray MidiDevices::listNames (const juce::Array<juce::MidiDeviceInfo>& systemDevices, const char* programPortName,
                                          const juce::StringArray& virtualNames) const
{
    juce::StringArray names;

    // The order counts, as openOutput (int) takes a place in this list: with two system outputs
    // and the program's port, 0 and 1 are the system's, 2 is the port and virtual ones start at 3.
    for (const auto& device : systemDevices)
        if (! programPorts.isOwnSequencerPort (device.identifier))
            names.add (device.name);

    if (programPorts.exist())
        names.add (programPortName);

    // virtualNames refers to a member list that callers pass without locking, so the lock covers
    // its copying. The system's devices are listed before it is taken.
    const juce::ScopedLock sl (virtualLock);
    names.addArray (virtualNames);
    return names;
}

juce::Array<juce::MidiDeviceInfo> MidiDevices::getSystemInputs()
{
    return ProgramMidiPorts::sequencerExists() ? juce::MidiInput::getAvailableDevices() : juce::Array<juce::MidiDeviceInfo>();
}

juce::Array<juce::MidiDeviceInfo> MidiDevices::getSystemOutputs()
{
    return ProgramMidiPorts::sequencerExists() ? juce::MidiOutput::getAvailableDevices() : juce::Array<juce::MidiDeviceInfo>();
}

juce::StringArray MidiDevices::getInputNames() const
{
    return listNames (getSystemInputs(), ProgramMidiPorts::inputName, virtualInputOrder);
}

juce::StringArray MidiDevices::getOutputNames() const
{
    return listNames (getSystemOutputs(), ProgramMidiPorts::outputName, virtualOutputOrder);
}

//==============================================================================
std::unique_ptr<MidiDevices::InputConnection> MidiDevices::openInput (const juce::String& name, MidiInputCallback& receiver)
{
    if (name == ProgramMidiPorts::inputName && programPorts.exist())
        return std::make_unique<ProgramInputConnection> (programPorts, receiver);

    const auto identifier = findIdentifier (getSystemInputs(), name);

    if (identifier.isNotEmpty())
    {
        // Made before the device is opened, as it is the callback the device is opened with. If
        // that fails, it is destroyed here and virtual inputs are not tried.
        auto connection = std::make_unique<SystemInputConnection> (name, receiver);
        return connection->open (identifier) ? std::move (connection) : nullptr;
    }

    const juce::ScopedLock sl (virtualLock);
    const auto found = virtualInputs.find (name);

    if (found == virtualInputs.end())
        return nullptr;

    // A receiver that opens the same input twice is listed once and gets each message once.
    found->second.receivers.addIfNotAlreadyThere (&receiver);
    return std::make_unique<VirtualInputConnection> (*this, name, receiver);
}

std::unique_ptr<MidiOutputSink> MidiDevices::openOutput (int index)
{
    // The list is made anew, so the index must come from an unchanged set of devices. An index out
    // of range gives an empty name, which the other overload refuses.
    return openOutput (getOutputNames()[index]);
}

std::unique_ptr<MidiOutputSink> MidiDevices::openOutput (const juce::String& name)
{
    if (name.isEmpty())
        return nullptr;

    if (name == ProgramMidiPorts::outputName && programPorts.exist())
        return programPorts.openOutput();

    const auto identifier = findIdentifier (getSystemOutputs(), name);

    if (identifier.isNotEmpty())
    {
        auto output = juce::MidiOutput::openDevice (identifier);
        return output != nullptr ? std::make_unique<SystemOutputSink> (name, std::move (output)) : nullptr;
    }

    const juce::ScopedLock sl (virtualLock);
    const auto found = virtualOutputs.find (name);

    if (found == virtualOutputs.end() || ! found->second.opens)
        return nullptr;

    // Called with the lock held, which the same thread may take again. A sink made this way is not
    // counted in numOpen, and its messages are not recorded here.
    if (found->second.makeSink != nullptr)
        return found->second.makeSink();

    ++found->second.numOpen;
    return std::make_unique<VirtualOutputSink> (*this, name);
}

//==============================================================================
void MidiDevices::addVirtualInput (const juce::String& name)
{
    const juce::ScopedLock sl (virtualLock);

    if (virtualInputs.emplace (name, VirtualInput {}).second)
        virtualInputOrder.add (name);
}

void MidiDevices::addVirtualOutput (const juce::String& name, bool opens)
{
    const juce::ScopedLock sl (virtualLock);

    if (virtualOutputs.emplace (name, VirtualOutput {}).second)
        virtualOutputOrder.add (name);

    // Set for an old entry as well; its record, count and makeSink stay as they are.
    virtualOutputs[name].opens = opens;
}

void MidiDevices::addVirtualOutput (const juce::String& name, std::function<std::unique_ptr<MidiOutputSink>()> makeSink)
{
    addVirtualOutput (name, true);

    const juce::ScopedLock sl (virtualLock);
    virtualOutputs[name].makeSink = std::move (makeSink);
}

void MidiDevices::removeVirtualDevice (const juce::String& name)
{
    const juce::ScopedLock sl (virtualLock);
    // Connections and sinks still open stay valid: they hold the name, not the entry, and find
    // nothing when they look it up.
    virtualInputs.erase (name);
    virtualOutputs.erase (name);
    virtualInputOrder.removeString (name);
    virtualOutputOrder.removeString (name);
}

bool MidiDevices::sendFromVirtualInput (const juce::String& name, const juce::MidiMessage& message)
{
    auto stamped = message;

    // A stamp of 0 counts as none and becomes the present time in seconds: a counter at 12500 ms
    // gives 12.5.
    if (stamped.getTimeStamp() == 0.0)
        stamped.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);

    const juce::ScopedLock sl (virtualLock);
    const auto found = virtualInputs.find (name);

    if (found == virtualInputs.end() || found->second.receivers.isEmpty())
        return false;

    // Called with the lock held, so another thread that destroys a connection waits until the call
    // is over, and its receiver may go after that. A receiver must not open or close a connection
    // to this input from inside the call, as that changes the list being walked.
    for (auto* receiver : found->second.receivers)
        receiver->handleIncomingMidiMessage (name, stamped);

    return true;
}

juce::Array<juce::MidiMessage> MidiDevices::getMessagesSentTo (const juce::String& outputName) const
{
    const juce::ScopedLock sl (virtualLock);
    const auto found = virtualOutputs.find (outputName);
    // A copy, so the caller reads it without the lock. Nothing sent and no such output look the
    // same.
    return found != virtualOutputs.end() ? found->second.sent : juce::Array<juce::MidiMessage>();
}

int MidiDevices::getNumOpenConnections (const juce::String& outputName) const
{
    const juce::ScopedLock sl (virtualLock);
    const auto found = virtualOutputs.find (outputName);
    return found != virtualOutputs.end() ? found->second.numOpen : 0;
}

void MidiDevices::detachReceiver (const juce::String& name, MidiInputCallback& receiver)
{
    const juce::ScopedLock sl (virtualLock);
    const auto found = virtualInputs.find (name);

    if (found != virtualInputs.end())
        found->second.receivers.removeFirstMatchingValue (&receiver);
}

void MidiDevices::recordSentMessage (const juce::String& name, const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (virtualLock);
    const auto found = virtualOutputs.find (name);

    // Kept in the order sent until the device is removed.
    if (found != virtualOutputs.end())
        found->second.sent.add (message);
}

void MidiDevices::closeVirtualOutput (const juce::String& name)
{
    const juce::ScopedLock sl (virtualLock);
    const auto found = virtualOutputs.find (name);

    if (found != virtualOutputs.end())
        --found->second.numOpen;
}

} // namespace vux
