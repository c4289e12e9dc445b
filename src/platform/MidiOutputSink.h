#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** An open MIDI output: the one way MIDI leaves the program.

    System ports and virtual ports both come as a sink, so senders (MIDI OUT blocks, songs,
    widgets) work the same against hardware and against a port that a test captures.
    Sending may happen on any thread, the audio thread included.
*/
class MidiOutputSink
{
public:
    virtual ~MidiOutputSink() = default;

    /** The device name under which the output was opened. */
    virtual juce::String getName() const = 0;

    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;

    /** Sends every message of the buffer at once, in buffer order. */
    virtual void sendBlockOfMessagesNow (const juce::MidiBuffer& buffer)
    {
        for (const auto metadata : buffer)
            sendMessageNow (metadata.getMessage());
    }
};

} // namespace vux
