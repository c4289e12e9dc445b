#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace vux
{

/** Hands MIDI messages, with a time stamp each, from one producer thread to one consumer
    thread without locking or allocating on the producer's side (the audio thread's, or a
    JACK client's), nor on the consumer's when it pops into room of its own.

    Messages of any length share one ring of bytes made when the FIFO is built; a message
    that does not fit into what is free is dropped and counted.
*/
class MidiMessageFifo
{
public:
    explicit MidiMessageFifo (int capacityInBytes = 65536);
    ~MidiMessageFifo();

    /** Producer: false when the message did not fit. */
    bool push (const juce::uint8* data, int size, double timeStamp) noexcept;

    /** Consumer: hands every waiting message, oldest first, to handler (juce::MidiMessage)
        and returns how many there were. */
    template <typename Handler>
    int popAll (Handler&& handler)
    {
        int count = 0;
        Record record;

        while (readRecordHeader (record))
        {
            juce::HeapBlock<juce::uint8> bytes ((size_t) juce::jmax (1, record.size));
            readRecordBody (record, bytes.get());
            handler (juce::MidiMessage (bytes.get(), record.size, record.timeStamp));
            ++count;
        }

        return count;
    }

    /** Consumer, without allocating: for every waiting message, oldest first, asks
        reserve (int size, double timeStamp) for room of that size and copies the message
        there. A reserve that gives null has no room: the message is dropped and counted.
        Returns how many were copied. */
    template <typename Reserve>
    int popAllInto (Reserve&& reserve) noexcept
    {
        int count = 0;
        Record record;

        while (readRecordHeader (record))
        {
            if (auto* destination = reserve (record.size, record.timeStamp))
            {
                readRecordBody (record, destination);
                ++count;
            }
            else
            {
                skipRecord (record);
                ++dropped;
            }
        }

        return count;
    }

    /** Consumer: forgets every waiting message. */
    void discardAll() noexcept;

    int getNumDropped() const noexcept  { return dropped.load(); }

private:
    struct Record
    {
        double timeStamp = 0.0;
        int size = 0;
    };

    static constexpr int headerSize = (int) (sizeof (double) + sizeof (int));

    bool readRecordHeader (Record& record) const noexcept;
    void readRecordBody (const Record& record, juce::uint8* destination) noexcept;
    void skipRecord (const Record& record) noexcept;
    void copyIn (int start1, int size1, int start2, int offset, const void* source, int length) noexcept;
    void copyOut (int start1, int size1, int start2, int offset, void* destination, int length) const noexcept;

    juce::AbstractFifo fifo;
    juce::HeapBlock<juce::uint8> ring;
    std::atomic<int> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMessageFifo)
};

} // namespace vux
