/*
 * Stores variable-length records back to back in a byte ring, each a time stamp, a size and then
 * the message bytes in native layout. The producer copies all three parts before publishing them
 * with one finishedWrite. The consumer first peeks at the header, then either copies the body out
 * or skips it, and only that second step frees the space.
 */
#include "platform/MidiMessageFifo.h"

namespace vux
{

MidiMessageFifo::MidiMessageFifo (int capacityInBytes)
    : fifo (juce::jmax (headerSize + 1, capacityInBytes)),
      ring ((size_t) juce::jmax (headerSize + 1, capacityInBytes), true)
{
}

MidiMessageFifo::~MidiMessageFifo() = default;

// The offset counts from the start of the record across both ring segments. With size1 = 5, the
// 8-byte time stamp puts 5 bytes at start1 and 3 at start2; the size, at offset 8, then goes to
// start2 + 3.
void MidiMessageFifo::copyIn (int start1, int size1, int start2, int offset, const void* source, int length) noexcept
{
    auto* from = static_cast<const juce::uint8*> (source);

    if (offset < size1)
    {
        const auto first = juce::jmin (length, size1 - offset);
        std::memcpy (ring + start1 + offset, from, (size_t) first);
        from += first;
        length -= first;
        offset += first;
    }

    if (length > 0)
        std::memcpy (ring + start2 + (offset - size1), from, (size_t) length);
}

void MidiMessageFifo::copyOut (int start1, int size1, int start2, int offset, void* destination, int length) const noexcept
{
    auto* to = static_cast<juce::uint8*> (destination);

    if (offset < size1)
    {
        const auto first = juce::jmin (length, size1 - offset);
        std::memcpy (to, ring + start1 + offset, (size_t) first);
        to += first;
        length -= first;
        offset += first;
    }

    if (length > 0)
        std::memcpy (to, ring + start2 + (offset - size1), (size_t) length);
}

bool MidiMessageFifo::push (const juce::uint8* data, int size, double timeStamp) noexcept
{
    const auto total = headerSize + size;

    // Empty and null messages count as dropped too; readRecordHeader relies on a stored size being
    // above zero.
    if (size <= 0 || data == nullptr || fifo.getFreeSpace() < total)
    {
        ++dropped;
        return false;
    }

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (total, start1, size1, start2, size2);
    copyIn (start1, size1, start2, 0, &timeStamp, (int) sizeof (double));
    copyIn (start1, size1, start2, (int) sizeof (double), &size, (int) sizeof (int));
    copyIn (start1, size1, start2, headerSize, data, size);

    // The whole record becomes visible to the consumer at once.
    fifo.finishedWrite (total);
    return true;
}

// Consumes nothing, so repeating the call yields the same record until its body is read or
// skipped.
bool MidiMessageFifo::readRecordHeader (Record& record) const noexcept
{
    if (fifo.getNumReady() < headerSize)
        return false;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (headerSize, start1, size1, start2, size2);
    copyOut (start1, size1, start2, 0, &record.timeStamp, (int) sizeof (double));
    copyOut (start1, size1, start2, (int) sizeof (double), &record.size, (int) sizeof (int));
    return record.size > 0 && fifo.getNumReady() >= headerSize + record.size;
}

// Maps the record again from its header, so the destination needs room for record.size bytes only.
void MidiMessageFifo::readRecordBody (const Record& record, juce::uint8* destination) noexcept
{
    const auto total = headerSize + record.size;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (total, start1, size1, start2, size2);
    copyOut (start1, size1, start2, headerSize, destination, record.size);
    fifo.finishedRead (total);
}

void MidiMessageFifo::skipRecord (const Record& record) noexcept
{
    fifo.finishedRead (headerSize + record.size);
}

// Lands on a record boundary because push publishes whole records; the dropped count stays
// unchanged.
void MidiMessageFifo::discardAll() noexcept
{
    fifo.finishedRead (fifo.getNumReady());
}

} // namespace vux
