/*
 * Keeps pairs of device name and input in one locked list and walks it in order for every message.
 */
#include "midi/MidiBlockInputs.h"

namespace vux
{

void MidiBlockInputs::add (const juce::String& deviceName, MidiBlockInput* input)
{
    const juce::ScopedLock sl (lock);
    inputs.add ({ deviceName, input });
}

void MidiBlockInputs::remove (const juce::String& deviceName, MidiBlockInput* input)
{
    const juce::ScopedLock sl (lock);

    // Walking backwards keeps the indexes still to visit valid after a removal, and takes out
    // duplicate registrations too.
    for (int i = inputs.size(); --i >= 0;)
        if (inputs.getReference (i).input == input && inputs.getReference (i).deviceName == deviceName)
            inputs.remove (i);
}

void MidiBlockInputs::dispatch (const juce::String& deviceName, const juce::MidiMessage& message,
                                const MidiControlDecision& decision) const
{
    // Held through every handler call, so a remove() on another thread waits until the dispatch is
    // over.
    const juce::ScopedLock sl (lock);

    for (const auto& registered : inputs)
        if (registered.deviceName.isEmpty() || registered.deviceName == deviceName)
            registered.input->handleIncomingMidiMessage (deviceName, message, decision);
}

int MidiBlockInputs::getNumInputs() const
{
    const juce::ScopedLock sl (lock);
    return inputs.size();
}

} // namespace vux
