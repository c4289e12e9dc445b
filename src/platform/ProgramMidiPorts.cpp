/*
 * Presents one MIDI input and one MIDI output on up to two servers, the ALSA sequencer and JACK.
 * Incoming messages take two ways in, handleIncomingMidiMessage() for the sequencer and the
 * function given to jack in the constructor, and meet in deliver(), which passes them to the
 * attached receivers under receiverLock. Outgoing messages start at a sink from openOutput() and
 * reach both servers through send().
 */
#include "platform/ProgramMidiPorts.h"

#include "platform/RealtimePriority.h"

#include <unistd.h>

namespace vux
{

namespace
{
// Where the sequencer library opens the sequencer.
constexpr const char* sequencerDevice = "/dev/snd/seq";
} // namespace

//==============================================================================
class ProgramMidiPorts::OutputSink final : public MidiOutputSink
{
public:
    explicit OutputSink (ProgramMidiPorts& ports) : owner (ports) {}

    juce::String getName() const override                                 { return outputName; }
    void sendMessageNow (const juce::MidiMessage& message) override       { owner.send (message); }
    void sendBlockOfMessagesNow (const juce::MidiBuffer& buffer) override { owner.send (buffer); }

private:
    // Not owned: a sink must be gone before the ports object that made it.
    ProgramMidiPorts& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputSink)
};

//==============================================================================
ProgramMidiPorts::ProgramMidiPorts()
    : jack (inputName, outputName, [this] (const juce::MidiMessage& message) { deliver (message); })
{
}

ProgramMidiPorts::~ProgramMidiPorts()
{
    // Both sources are shut down here, while all members still exist. Left to the members' own
    // destructors, receivers and receiverLock would go first, being declared last, and a message
    // arriving then would have deliver() use them after their end.
    jack.close();

    if (sequencerInput != nullptr)
        sequencerInput->stop();
}

void ProgramMidiPorts::openSequencerPorts()
{
    // One port is enough to count as being on the sequencer, so a repeated call makes no second
    // pair; if neither could be made, a later call tries again.
    if (isOnSequencer() || ! sequencerExists())
        return;

    sequencerInput = juce::MidiInput::createNewDevice (inputName, this);
    sequencerOutput = juce::MidiOutput::createNewDevice (outputName);

    // Both are ports of the one client of the program: "client-port".
    const auto identifier = sequencerInput != nullptr ? sequencerInput->getIdentifier()
                                                       : sequencerOutput != nullptr ? sequencerOutput->getIdentifier() : juce::String();

    // An identifier of "128-0" gives the prefix "128-". The dash is kept so that a client "12-"
    // does not claim the ports of client 128.
    if (identifier.containsChar ('-'))
        sequencerClientPrefix = identifier.upToFirstOccurrenceOf ("-", true, false);

    if (sequencerInput != nullptr)
        sequencerInput->start();
}

bool ProgramMidiPorts::openJackPorts()
{
    return jack.open (jackClientName);
}

void ProgramMidiPorts::closeJackPorts()
{
    jack.close();
}

bool ProgramMidiPorts::exist() const
{
    return isOnSequencer() || isOnJack();
}

bool ProgramMidiPorts::sequencerExists()
{
    return ::access (sequencerDevice, R_OK | W_OK) == 0;
}

bool ProgramMidiPorts::isOwnSequencerPort (const juce::String& identifier) const
{
    // Every string starts with the empty string, so without the first test all ports would count
    // as own ones before the sequencer's ports are made.
    return sequencerClientPrefix.isNotEmpty() && identifier.startsWith (sequencerClientPrefix);
}

//==============================================================================
void ProgramMidiPorts::attach (vux::MidiInputCallback& receiver)
{
    const juce::ScopedLock sl (receiverLock);
    // Attaching twice still means one delivery per message, and a single detach() undoes it.
    receivers.addIfNotAlreadyThere (&receiver);
}

void ProgramMidiPorts::detach (vux::MidiInputCallback& receiver)
{
    const juce::ScopedLock sl (receiverLock);
    receivers.removeFirstMatchingValue (&receiver);
}

void ProgramMidiPorts::deliver (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (receiverLock);

    // Receivers run on the delivering thread with the lock held, so a slow one delays those after
    // it and any attach() or detach() on another thread.
    for (auto* receiver : receivers)
        receiver->handleIncomingMidiMessage (inputName, message);
}

void ProgramMidiPorts::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // The sequencer's input thread, made by the class library, asks on its first message.
    RealtimePriority::requestOncePerThread (RealtimePriority::Role::midiInput);
    deliver (message);
}

//==============================================================================
std::unique_ptr<MidiOutputSink> ProgramMidiPorts::openOutput()
{
    return std::make_unique<OutputSink> (*this);
}

void ProgramMidiPorts::send (const juce::MidiMessage& message)
{
    if (sequencerOutput != nullptr)
        sequencerOutput->sendMessageNow (message);

    jack.send (message.getRawData(), message.getRawDataSize());
}

void ProgramMidiPorts::send (const juce::MidiBuffer& messages)
{
    if (sequencerOutput != nullptr)
        sequencerOutput->sendBlockOfMessagesNow (messages);

    // JACK gets the block's events one by one in buffer order; their sample positions are not
    // passed on.
    for (const auto event : messages)
        jack.send (event.data, event.numBytes);
}

} // namespace vux
