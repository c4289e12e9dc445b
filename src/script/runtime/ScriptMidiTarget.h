#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** What the script's MIDI objects need of a MIDI IN block: the two ways to put a message into
    it. The objects hold a weak reference, so a block that goes while a script still names it is
    simply no longer sent to. */
class ScriptMidiTarget
{
public:
    virtual ~ScriptMidiTarget() = default;

    /** Straight into the block's queue, bypassing its channel mapping and filtering. */
    virtual void injectMidiMessage (const juce::MidiMessage& message) = 0;

    /** Through the block's channel mapping and filtering, as if it came from its device (no note
        tracking, no source device). */
    virtual void processThroughBlock (const juce::MidiMessage& message) = 0;

    /** Sends a message one way or the other, time-stamped now. */
    void send (juce::MidiMessage message, bool respectBlockParameters);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptMidiTarget)
};

} // namespace vux
