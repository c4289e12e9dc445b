#include "internal/midi/MidiBufferAppender.h"

namespace vux
{

MidiBufferAppender::MidiBufferAppender (juce::MidiBuffer& bufferToFill) noexcept
    : buffer (bufferToFill)
{
    if (! buffer.isEmpty())
        lastPosition = buffer.getLastEventTime();
}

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
    lastPosition = samplePosition;

    // A short event (every channel message) is put together here and copied in once,
    // where growing the storage first would zero it only to overwrite it.
    if (constexpr int shortEventBytes = 16; size <= shortEventBytes)
    {
        juce::uint8 event[headerSize + shortEventBytes];
        writeHeader (event, samplePosition, size);
        std::memcpy (event + headerSize, data, (size_t) size);
        storage.addArray (static_cast<const juce::uint8*> (event), headerSize + size);
        return;
    }

    const auto offset = storage.size();
    storage.insertMultiple (offset, 0, headerSize + size);

    auto* event = storage.begin() + offset;
    writeHeader (event, samplePosition, size);
    std::memcpy (event + headerSize, data, (size_t) size);
}

void MidiBufferAppender::writeHeader (juce::uint8* event, int samplePosition, int size) noexcept
{
    juce::writeUnaligned<juce::int32> (event, samplePosition);
    juce::writeUnaligned<juce::uint16> (event + sizeof (juce::int32), (juce::uint16) size);
}

} // namespace vux
