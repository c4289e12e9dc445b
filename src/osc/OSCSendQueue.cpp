/*
 * Carries OSC messages from several threads to one sending thread through a ring of bytes. A
 * writer takes the lock, copies a record of header, address, host and arguments into the ring and
 * posts a semaphore; the thread takes the records out in order, builds each message and hands it
 * to the server. A message that does not fit, or whose writer cannot get the lock, is counted in
 * dropped and lost. The lock is for writers only: the ring is read without it, so reading belongs
 * to the queue's thread alone.
 */
#include "osc/OSCSendQueue.h"

#include "osc/OSCServer.h"
#include "platform/ThreadRecord.h"

#include <cerrno>
#include <cstring>

namespace vux
{

namespace
{
#pragma pack(push, 1)
// Packed, so a header takes 15 bytes and an argument 9, with no gaps between them in the ring.
struct RecordHeader
{
    // Counts the whole record, this header included.
    juce::int32 totalBytes;
    juce::uint8 destination;
    juce::uint16 addressBytes;
    juce::uint16 hostBytes;
    juce::int32 port;
    juce::uint16 numArguments;
};

struct RecordArgument
{
    char type;
    juce::int32 intValue;
    float floatValue;
};
#pragma pack(pop)

constexpr int maxWriteAttempts = 1000;
} // namespace

OSCSendQueue::OSCSendQueue (OSCServer& serverToSendThrough)
    : juce::Thread ("OSC send queue"), server (serverToSendThrough), ring (ringBytes)
{
    // Has to exist before the thread starts, as run soon waits on it.
    sem_init (&wakeUp, 0, 0);

    // The server that owns this queue lives until exit and stops its thread then.
    makeThreadRecordBeforeThisObject();
    startThread();
}

OSCSendQueue::~OSCSendQueue()
{
    signalThreadShouldExit();
    // The thread may be asleep in sem_wait, which the exit flag alone does not end. The flag is
    // set first, so that the woken thread sees it, and the thread has to be gone before the
    // semaphore is destroyed.
    sem_post (&wakeUp);
    stopThread (2000);
    sem_destroy (&wakeUp);
}

bool OSCSendQueue::push (Destination destination, const juce::String& address, const Argument* arguments,
                         int numArguments, const juce::String& host, int port) noexcept
{
    return write (destination, address, host, port, numArguments, [arguments] (int i) { return arguments[i]; });
}

bool OSCSendQueue::pushBytes (const juce::String& address, const juce::uint8* bytes, int numBytes,
                              const juce::String& host, int port) noexcept
{
    // Each byte becomes an int32 argument of its own: 0x90 0x3C 0x40 goes out as 144, 60, 64.
    return write (givenHost, address, host, port, numBytes, [bytes] (int i) { return Argument::int32 (bytes[i]); });
}

void OSCSendQueue::sendMidiMessageAsOSC (const juce::uint8* bytes, int numBytes, const juce::String& address,
                                         const juce::String& host, int port) noexcept
{
    auto& server = OSCServer::getInstance();

    if (server.isMuted() || ! server.isEnabled())
        return;

    server.getSendQueue().pushBytes (address, bytes, numBytes, host, port);
}

template <typename ArgumentAt>
bool OSCSendQueue::write (Destination destination, const juce::String& address, const juce::String& host, int port,
                          int numArguments, ArgumentAt argumentAt) noexcept
{
    const auto addressBytes = address.getNumBytesAsUTF8();
    const auto hostBytes = host.getNumBytesAsUTF8();
    // An address of 10 bytes, no host and two arguments make 15 + 10 + 0 + 18 = 43 bytes.
    const auto total = sizeof (RecordHeader) + addressBytes + hostBytes + (size_t) numArguments * sizeof (RecordArgument);

    // The lengths and the argument count must fit the header's 16-bit fields. A negative count has
    // made total meaningless, and is refused here before total is used for the ring.
    if (numArguments < 0 || numArguments > 0xffff || addressBytes > 0xffff || hostBytes > 0xffff || total >= ringBytes)
    {
        ++dropped;
        return false;
    }

    // Writers only try the lock: one that stays busy for long costs the message, never a wait.
    for (int attempt = 0; ! writeLock.tryEnter(); ++attempt)
    {
        if (attempt >= maxWriteAttempts)
        {
            ++dropped;
            return false;
        }
    }

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite ((int) total, start1, size1, start2, size2);

    // Less room than asked for may come back. Nothing counts as written until finishedWrite, so
    // giving up here leaves the ring as it was.
    if (size1 + size2 < (int) total)
    {
        writeLock.exit();
        ++dropped;
        return false;
    }

    // The record is copied in pieces that may wrap around the ring's end.
    size_t written = 0;
    const auto put = [&] (const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        for (size_t i = 0; i < size; ++i, ++written)
        {
            // With start1 1000, size1 24 and start2 0, byte 23 of the record lands at 1023 and
            // byte 24 at 0.
            const auto position = (int) written < size1 ? start1 + (int) written : start2 + (int) written - size1;
            ring[(size_t) position] = bytes[i];
        }
    };

    const RecordHeader header { (juce::int32) total, (juce::uint8) destination, (juce::uint16) addressBytes,
                                (juce::uint16) hostBytes, (juce::int32) port, (juce::uint16) numArguments };
    put (&header, sizeof (header));
    put (address.toRawUTF8(), addressBytes);
    put (host.toRawUTF8(), hostBytes);

    for (int i = 0; i < numArguments; ++i)
    {
        const auto a = argumentAt (i);
        const RecordArgument argument { a.type, a.intValue, a.floatValue };
        put (&argument, sizeof (argument));
    }

    // Publishes the record in one step, after its last byte is in place, so the reader never meets
    // half of one.
    fifo.finishedWrite ((int) total);
    ++queued;
    writeLock.exit();
    sem_post (&wakeUp);
    return true;
}

void OSCSendQueue::readBytes (void* destination, int numBytes)
{
    auto read = fifo.read (numBytes);
    auto* bytes = static_cast<char*> (destination);
    std::memcpy (bytes, ring.data() + read.startIndex1, (size_t) read.blockSize1);

    if (read.blockSize2 > 0)
        std::memcpy (bytes + read.blockSize1, ring.data() + read.startIndex2, (size_t) read.blockSize2);
}

bool OSCSendQueue::popAndSend()
{
    // Records arrive whole, so once a header is ready the rest of its record is too.
    if (fifo.getNumReady() < (int) sizeof (RecordHeader))
        return false;

    RecordHeader header;
    readBytes (&header, (int) sizeof (header));

    juce::MemoryBlock rest ((size_t) header.totalBytes - sizeof (header));
    readBytes (rest.getData(), (int) rest.getSize());

    const auto* data = static_cast<const char*> (rest.getData());
    const auto address = juce::String::fromUTF8 (data, header.addressBytes);
    const auto host = juce::String::fromUTF8 (data + header.addressBytes, header.hostBytes);
    const auto* arguments = data + header.addressBytes + header.hostBytes;

    try
    {
        juce::OSCMessage message { juce::OSCAddressPattern (address) };

        for (int i = 0; i < header.numArguments; ++i)
        {
            RecordArgument argument;
            std::memcpy (&argument, arguments + (size_t) i * sizeof (RecordArgument), sizeof (argument));

            if (argument.type == 'f')
                message.addFloat32 (argument.floatValue);
            else
                message.addInt32 (argument.intValue);
        }

        if (header.destination == remoteClient)
            server.sendMessage (message);
        else
            server.sendMessageTo (message, host, header.port);
    }
    catch (const juce::OSCException&)
    {
        // An address no OSC message can carry: nothing is sent.
    }

    // Also counts a message whose address was refused; otherwise waitUntilSent would wait out its
    // full time for it.
    ++sent;
    return true;
}

void OSCSendQueue::run()
{
    while (! threadShouldExit())
    {
        // Empties the ring before sleeping. A record added after the last look has its own post,
        // so sem_wait returns at once; posts for records already taken only cost an empty round.
        while (popAndSend())
        {
        }

        // A signal can interrupt the wait without a post, in which case it is taken up again.
        while (sem_wait (&wakeUp) != 0 && errno == EINTR)
        {
        }
    }
}

void OSCSendQueue::waitUntilSent()
{
    // Fixed at the start, so records queued during the wait do not prolong it; after 10000 ms it
    // returns even if some are still unsent.
    const auto target = queued.load();
    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (sent.load() < target && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);
}

} // namespace vux
