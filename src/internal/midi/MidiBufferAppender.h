#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** Adds events to a MIDI buffer in constant time each, where the class library's
    addEvent walks the buffer from its start for every event (quadratic in the number of
    events of a block).

    An event at or after the buffer's last position is appended to the buffer's storage in
    the class library's own event layout (sample position, byte count, bytes); an earlier
    one falls back to addEvent. Nothing is allocated while the buffer has room.
*/
class MidiBufferAppender
{
public:
    /** Finds the buffer's last position once. */
    explicit MidiBufferAppender (juce::MidiBuffer& bufferToFill) noexcept;

    /** For a caller that knows a position no earlier than the buffer's last one. */
    MidiBufferAppender (juce::MidiBuffer& bufferToFill, int knownLastPosition) noexcept;

    void add (const juce::uint8* data, int size, int samplePosition) noexcept;

    /** No earlier than the position of the buffer's last event. */
    int getLastPosition() const noexcept { return lastPosition; }

    static constexpr int noPosition = std::numeric_limits<int>::min();

private:
    juce::MidiBuffer& buffer;
    int lastPosition = noPosition;

    JUCE_DECLARE_NON_COPYABLE (MidiBufferAppender)
};

} // namespace vux
