#pragma once

#include "script/runtime/ScriptMidiTarget.h"

namespace vux
{

/** What the script's built-in functions ask of a MIDI IN block beyond putting a message into
    it: its key range and transposition, and the two ways to send a message later. The block
    implements it, so that the script library reads a block argument without knowing the block.
    Any thread but the audio thread. */
class ScriptMidiInBlock : public ScriptMidiTarget
{
public:
    /** The key range's lowest and highest note, and the transposition in semitones. */
    virtual int getMinNote() const noexcept = 0;
    virtual int getMaxNote() const noexcept = 0;
    virtual int getTranspose() const noexcept = 0;

    /** Goes to the output, unrouted, after the delay. */
    virtual void injectMidiMessageLater (const juce::MidiMessage& message, double delayMilliseconds) = 0;

    /** Comes in again as input after the delay. */
    virtual void scheduleMidiMessage (const juce::MidiMessage& message, double delayMilliseconds) = 0;
};

} // namespace vux
