#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** What the script's built-in functions ask of a MIDI OUT block: to send a message to its
    device at once. The block implements it, so that the script library reads a block argument
    without knowing the block. Any thread but the audio thread. */
class ScriptMidiOutBlock
{
public:
    virtual ~ScriptMidiOutBlock() = default;

    /** Sends the message now, unless the block has no output or the show is loading. */
    virtual void sendNowToDevice (const juce::MidiMessage& message) const = 0;
};

} // namespace vux
