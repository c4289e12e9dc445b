#pragma once

#include "platform/MidiInputCallback.h"
#include "platform/MidiOutputSink.h"
#include "platform/ProgramMidiPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <map>
#include <memory>

namespace vux
{

/** The program's view of the MIDI ports: the system's ports, the program's own input and
    output (ProgramMidiPorts, which other programs connect to), and named virtual ports.

    The system addresses its MIDI ports by identifier; the rest of the program knows a port
    only by its name, and that translation stays in here. Virtual ports behave as system
    ports do: they are listed after the system's ports, opened and closed the same way,
    a virtual input delivers what is sent from it to whoever opened it, and a virtual output
    keeps what was sent to it. They stand in for hardware where there is none (a machine
    without a sound card) and let tests drive and watch the MIDI paths exactly as a device
    would.
*/
class MidiDevices
{
public:
    MidiDevices() = default;
    ~MidiDevices();

    //==============================================================================
    /** The names of the inputs: the system's in its order, then the program's own while
        it has one, then the virtual ones in the order they were added. The program's own
        ports are not listed a second time among the system's.
    */
    juce::StringArray getInputNames() const;

    /** The names of the outputs, ordered as getInputNames(). */
    juce::StringArray getOutputNames() const;

    /** What a list of ports says when there are none of its kind, rather than showing
        nothing (a computer without MIDI hardware has none). */
    static constexpr const char* noInputsText = "No MIDI input devices found";
    static constexpr const char* noOutputsText = "No MIDI output devices found";

    static const char* getNoDevicesText (bool isInput) noexcept    { return isInput ? noInputsText : noOutputsText; }

    /** An open input; destroying it closes the input. */
    class InputConnection
    {
    public:
        virtual ~InputConnection() = default;
    };

    /** Opens the input of that name. From then on every message it receives goes to the
        receiver, which must outlive the connection. Null when there is no such input or it
        cannot be opened.
    */
    std::unique_ptr<InputConnection> openInput (const juce::String& name, MidiInputCallback& receiver);

    /** Opens the output at that position of getOutputNames(); null when it cannot be opened. */
    std::unique_ptr<MidiOutputSink> openOutput (int index);

    /** Opens the output of that name; null when there is none or it cannot be opened. */
    std::unique_ptr<MidiOutputSink> openOutput (const juce::String& name);

    //==============================================================================
    /** The program's own input and output. Opening their ports is up to the program: a
        test process has none unless it opens them. */
    ProgramMidiPorts& getProgramPorts() noexcept    { return programPorts; }

    //==============================================================================
    /** Adds a virtual input port; a name that is already a virtual input is left alone. */
    void addVirtualInput (const juce::String& name);

    /** Adds a virtual output port. One that does not open refuses every attempt to open it,
        as a port that is busy or broken would.
    */
    void addVirtualOutput (const juce::String& name, bool opens = true);

    /** Adds a virtual output port whose sink the caller makes, each time it is opened: a
        sink that handles what is sent in its own way (one that never allocates, say). */
    void addVirtualOutput (const juce::String& name, std::function<std::unique_ptr<MidiOutputSink>()> makeSink);

    /** Removes a virtual port of either direction; open connections to it go quiet. */
    void removeVirtualDevice (const juce::String& name);

    /** Sends a message from a virtual input, as the device would: every open connection of
        that input receives it, on the calling thread. A message without a time stamp is
        stamped with the time of arrival in seconds, as system inputs do. Returns false
        when no connection is open on that input.
    */
    bool sendFromVirtualInput (const juce::String& name, const juce::MidiMessage& message);

    /** Everything sent so far to the virtual output of that name, in order. */
    juce::Array<juce::MidiMessage> getMessagesSentTo (const juce::String& outputName) const;

    /** How many sinks are currently open on the virtual output of that name. */
    int getNumOpenConnections (const juce::String& outputName) const;

private:
    class SystemInputConnection;
    class ProgramInputConnection;
    class VirtualInputConnection;
    class SystemOutputSink;
    class VirtualOutputSink;

    struct VirtualInput
    {
        juce::Array<MidiInputCallback*> receivers;
    };

    struct VirtualOutput
    {
        bool opens = true;
        int numOpen = 0;
        juce::Array<juce::MidiMessage> sent;
        std::function<std::unique_ptr<MidiOutputSink>()> makeSink;
    };

    juce::StringArray listNames (const juce::Array<juce::MidiDeviceInfo>& systemDevices, const char* programPortName,
                                 const juce::StringArray& virtualNames) const;
    // The sequencer's ports; none, without asking, on a machine that has no sequencer.
    static juce::Array<juce::MidiDeviceInfo> getSystemInputs();
    static juce::Array<juce::MidiDeviceInfo> getSystemOutputs();
    juce::String findIdentifier (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name) const;

    void detachReceiver (const juce::String& name, MidiInputCallback& receiver);
    void recordSentMessage (const juce::String& name, const juce::MidiMessage& message);
    void closeVirtualOutput (const juce::String& name);

    // Guards the virtual ports; held while a virtual input delivers, so closing a connection
    // waits until no message is on its way to it.
    ProgramMidiPorts programPorts;

    juce::CriticalSection virtualLock;
    juce::StringArray virtualInputOrder, virtualOutputOrder;
    std::map<juce::String, VirtualInput> virtualInputs;
    std::map<juce::String, VirtualOutput> virtualOutputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDevices)
};

} // namespace vux
