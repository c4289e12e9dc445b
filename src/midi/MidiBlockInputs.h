#pragma once

#include "midi/MidiBlockInput.h"

#include <juce_core/juce_core.h>

namespace vux
{

/** The last step of the path from a MIDI device to the blocks: the block inputs registered
    for a device (or for every device), each handed what the device sends with the control
    side's decision about it.

    The path: the device layer names the device and the audio device manager drops Active
    Sensing, takes the clock messages and filters program changes; the MIDI control listener
    serves its observers, learning, program changes and the learned assignments and makes
    its decision; then this hands the message and the decision to the blocks, in the order
    they were registered.

    Registration on the message thread, dispatch on the MIDI input thread; a short lock of
    its own guards the list, never held while anything waits for the message thread.
*/
class MidiBlockInputs
{
public:
    MidiBlockInputs() = default;

    /** Registers an input for one device, or for every device with an empty name. */
    void add (const juce::String& deviceName, MidiBlockInput* input);

    /** Takes the input's registration for that name out; returns once no dispatch still
        hands it a message. */
    void remove (const juce::String& deviceName, MidiBlockInput* input);

    /** Hands the message to every input registered for its device or for every device. */
    void dispatch (const juce::String& deviceName, const juce::MidiMessage& message, const MidiControlDecision& decision) const;

    int getNumInputs() const;

private:
    struct Registered
    {
        juce::String deviceName;
        MidiBlockInput* input = nullptr;
    };

    juce::CriticalSection lock;
    juce::Array<Registered> inputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiBlockInputs)
};

} // namespace vux
