/*
 * Keeps the buffer sorted by comparing each new position with one remembered position, which
 * starts at the lowest int for an empty buffer, so a first event is appended.
 */
#include "internal/midi/MidiBufferAppender.h"

namespace vux
{

MidiBufferAppender::MidiBufferAppender (juce::MidiBuffer& bufferToFill) noexcept
    : buffer (bufferToFill)
{
    if (! buffer.isEmpty())
        lastPosition = buffer.getLastEventTime();
}

// A position that is too low would let add append behind later events and break the order.
MidiBufferAppender::MidiBufferAppender (juce::MidiBuffer& bufferToFill, int knownLastPosition) noexcept
    : buffer (bufferToFill), lastPosition (knownLastPosition)
{
}

void MidiBufferAppender::add (const juce::uint8* data, int size, int samplePosition) noexcept
{
    if (data == nullptr || size <= 0 || size > std::numeric_limits<juce::uint16>::max())
        return;

    if (samplePosition < lastPosition)
    {
        buffer.addEvent (data, size, samplePosition);
        return;
    }

    constexpr auto headerSize = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
    auto& storage = buffer.data;
    const auto offset = storage.size();
    // The event pointer is taken after this call, since growing may move the storage.
    storage.insertMultiple (offset, 0, headerSize + size);

    auto* event = storage.begin() + offset;
    juce::writeUnaligned<juce::int32> (event, samplePosition);
    juce::writeUnaligned<juce::uint16> (event + sizeof (juce::int32), (juce::uint16) size);
    std::memcpy (event + headerSize, data, (size_t) size);
    lastPosition = samplePosition;
}

} // namespace vux
