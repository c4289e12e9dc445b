#pragma once

#include "platform/JackMidiPorts.h"
#include "platform/MidiInputCallback.h"
#include "platform/MidiOutputSink.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace vux
{

/** The program's own MIDI input and output, which other programs connect to.

    Each is a port of the program's client of the system's MIDI sequencer, where the machine
    has one, and, while the audio device is a JACK server's, a port of the device's JACK
    client as well (the JACK ports are that client's attachment). What arrives at the input from either goes, named as the input, to every attached
    receiver; what is sent to the output leaves at both. Without a sequencer and without
    JACK there are no ports, and the program has no own input or output to list.
*/
class ProgramMidiPorts : private juce::MidiInputCallback
{
public:
    static constexpr const char* inputName = "Vuxstage MIDI In";
    static constexpr const char* outputName = "Vuxstage MIDI Out";

    /** The JACK client the ports are on: the audio device's, "Vuxstage". Where no audio device
        is on the server, openJackPorts() makes a client of this name for them. */
    static constexpr const char* jackClientName = "Vuxstage";

    ProgramMidiPorts();
    ~ProgramMidiPorts() override;

    //==============================================================================
    /** Makes the sequencer's ports, once; a machine without a sequencer is left alone. */
    void openSequencerPorts();

    /** Puts the ports on every JACK audio device's client as it opens. */
    JackClientAttachment& getJackAttachment() noexcept  { return jack; }

    /** Adds the ports to the running JACK server on a client of their own, or takes them off
        it: for a program with no JACK audio device. */
    bool openJackPorts();
    void closeJackPorts();

    /** Whether the ports are on some server: only then are they listed. */
    bool exist() const;

    bool isOnJack() const                            { return jack.isOpen(); }
    bool isOnSequencer() const noexcept              { return sequencerInput != nullptr || sequencerOutput != nullptr; }

    /** Whether the machine has the system's MIDI sequencer. Without it every attempt to
        reach it only fails, and the sequencer library says so on the standard error each
        time. */
    static bool sequencerExists();

    /** Whether a system port of the sequencer is one of these (the sequencer lists them
        among every client's ports). */
    bool isOwnSequencerPort (const juce::String& identifier) const;

    //==============================================================================
    /** From now on, receiver gets the input's messages; it must be detached before it goes. */
    void attach (vux::MidiInputCallback& receiver);

    /** Waits until no message is on its way to the receiver. */
    void detach (vux::MidiInputCallback& receiver);

    /** A new sink on the output. */
    std::unique_ptr<MidiOutputSink> openOutput();

    /** What a message arriving at the input does, from either server. */
    void deliver (const juce::MidiMessage& message);

    /** Sends to both servers' output ports. */
    void send (const juce::MidiMessage& message);
    void send (const juce::MidiBuffer& messages);

private:
    class OutputSink;

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;

    std::unique_ptr<juce::MidiInput> sequencerInput;
    std::unique_ptr<juce::MidiOutput> sequencerOutput;
    juce::String sequencerClientPrefix;
    JackMidiPorts jack;

    // Held while a message is delivered, so detaching waits for one on its way.
    juce::CriticalSection receiverLock;
    juce::Array<vux::MidiInputCallback*> receivers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramMidiPorts)
};

} // namespace vux
