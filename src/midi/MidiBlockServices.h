#pragma once

#include "midi/MidiControlDecision.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** What the input stage of a MIDI IN block needs from the rooms above it, handed to the
    block by its owner: the control side's decision for messages that did not come through
    it (input without a device, scheduled entries), and the show's global transpose.

    Every call is made on the MIDI input, OSC or audio thread: no lock, no allocation.
*/
class MidiBlockServices
{
public:
    virtual ~MidiBlockServices() = default;

    /** The decision for a message from that device, as the control side would make it now. */
    virtual MidiControlDecision decide (const juce::String& deviceName, const juce::MidiMessage& message) const noexcept = 0;

    virtual bool isLearning() const noexcept = 0;

    /** Semitones added to every note a block plays. */
    virtual int getGlobalTranspose() const noexcept = 0;
};

} // namespace vux
