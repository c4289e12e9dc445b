/*
 * Uses an interprocess lock to settle which process is the running one, and passes text to it from
 * later processes over a loopback socket. The constructor takes the lock, starts the server and
 * only then writes port and token to the rendezvous file. handOver() retries sendTo(), which reads
 * those two words, connects and sends the token, a newline and the command line. In the running
 * process a Connection passes its message to the Server, which compares the token and posts the
 * callback; the Connection's removal is posted separately.
 */
#include "platform/SingleInstanceChannel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vux
{

namespace
{
constexpr juce::uint32 messageMagic = 0x56555853; // distinguishes our messages from stray traffic
constexpr size_t maxCommandLineBytes = 64 * 1024;

// Hashing the full path ties the lock to that one file and keeps slashes out of the name.
juce::String lockNameFor (const juce::File& rendezvousFile)
{
    return "Vuxstage-" + juce::String::toHexString (rendezvousFile.getFullPathName().hashCode64());
}

/** The sending end of a hand-over: it only sends. */
class SendingConnection final : public juce::InterprocessConnection
{
public:
    // False puts callbacks on the connection's own thread, so sending needs no running message
    // loop.
    SendingConnection() : juce::InterprocessConnection (false, messageMagic) {}
    // The base class calls virtual methods from its thread, so the connection must end while this
    // derived object is still whole.
    ~SendingConnection() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock&) override {}
};

/** Writes a file that only its owner can read: it holds the token. */
bool writePrivately (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    // O_EXCL below fails on an existing file, so one left by an earlier run has to go first.
    file.deleteFile();

    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);

    if (fd < 0)
        return false;

    const auto bytes = (ssize_t) text.getNumBytesAsUTF8();
    const auto written = ::write (fd, text.toRawUTF8(), (size_t) bytes);
    ::close (fd);
    // A short write counts as failure too, and the constructor then keeps no server.
    return written == bytes;
}

juce::String makeToken()
{
    juce::Random random (juce::Time::getHighResolutionTicks() ^ (juce::int64) juce::Random::getSystemRandom().nextInt64());
    juce::String token;

    // Hex digits contain no space or newline, which separate the token from its neighbours in the
    // file and in the message.
    for (int i = 0; i < 4; ++i)
        token << juce::String::toHexString (random.nextInt64() ^ juce::Random::getSystemRandom().nextInt64());

    return token;
}
} // namespace

//==============================================================================
class SingleInstanceChannel::Connection final : public juce::InterprocessConnection
{
public:
    // True delivers the callbacks on the message thread.
    Connection (Server& s) : juce::InterprocessConnection (true, messageMagic), owner (s) {}
    ~Connection() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;

private:
    void finish();

    Server& owner;
    // Keeps a message followed by a lost connection from queuing a second removal.
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Connection)
};

class SingleInstanceChannel::Server final : public juce::InterprocessConnectionServer
{
public:
    Server() : token (makeToken()) {}
    ~Server() override { stop(); }

    juce::InterprocessConnection* createConnectionObject() override
    {
        // Called on the server's accepting thread, while forget() removes entries on the message
        // thread.
        const juce::ScopedLock sl (connectionsLock);
        return connections.add (new Connection (*this));
    }

    void received (const juce::MemoryBlock& message)
    {
        const auto text = message.toString();

        // "ab12\nshow.x" gives token "ab12" and command line "show.x"; later newlines stay in the
        // command line.
        if (text.upToFirstOccurrenceOf ("\n", false, false) != token)
            return;

        // Acted on once the connection's own callback has returned: opening a handed-over
        // show runs the message loop while it loads, and meanwhile the later start hangs up
        // and its connection is deleted under that callback.
        juce::MessageManager::callAsync ([weakThis = juce::WeakReference<Server> (this),
                                          commandLine = text.fromFirstOccurrenceOf ("\n", false, false)]
        {
            if (auto* self = weakThis.get(); self != nullptr && self->callback)
                self->callback (commandLine);
        });
    }

    void forget (Connection* connection)
    {
        // The connection is still inside its own callback: delete it afterwards.
        juce::MessageManager::callAsync ([weakThis = juce::WeakReference<Server> (this), connection]
        {
            if (auto* self = weakThis.get())
            {
                const juce::ScopedLock sl (self->connectionsLock);
                self->connections.removeObject (connection);
            }
        });
    }

    const juce::String token;
    std::function<void (const juce::String&)> callback;

private:
    juce::CriticalSection connectionsLock;
    juce::OwnedArray<Connection> connections;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Server)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Server)
};

void SingleInstanceChannel::Connection::connectionLost() { finish(); }

void SingleInstanceChannel::Connection::messageReceived (const juce::MemoryBlock& message)
{
    // The limit of 65536 bytes includes token and newline; a larger message is ignored, but its
    // connection still ends.
    if (message.getSize() <= maxCommandLineBytes)
        owner.received (message);

    // One message per connection.
    disconnect (-1, Notify::no);
    // Notify::no suppresses connectionLost(), so the removal has to be requested here.
    finish();
}

void SingleInstanceChannel::Connection::finish()
{
    if (! finished)
    {
        finished = true;
        owner.forget (this);
    }
}

//==============================================================================
SingleInstanceChannel::SingleInstanceChannel (const juce::File& file)
    : rendezvousFile (file), lock (lockNameFor (file))
{
    if (! lock.enter (0))
        return;

    auto listening = std::make_unique<Server>();

    // Port 0 lets the system pick a free port, read back below with getBoundPort().
    if (! listening->beginWaitingForSocket (0, "127.0.0.1"))
        return;

    if (writePrivately (rendezvousFile, juce::String (listening->getBoundPort()) + " " + listening->token))
        server = std::move (listening);
}

SingleInstanceChannel::~SingleInstanceChannel()
{
    if (server != nullptr)
    {
        // The lock goes last: released earlier, a new process could write its own file and have it
        // deleted here.
        server.reset();
        rendezvousFile.deleteFile();
        lock.exit();
    }
}

void SingleInstanceChannel::onCommandLineReceived (std::function<void (const juce::String&)> callback)
{
    if (server != nullptr)
        server->callback = std::move (callback);
}

bool SingleInstanceChannel::handOver (const juce::File& file, const juce::String& commandLine, int timeoutMilliseconds)
{
    // The running instance may hold the lock without having written the file yet.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    for (;;)
    {
        if (sendTo (file, commandLine))
            return true;

        // Checked after a try, so even a zero timeout makes one; a slow connection attempt can
        // overrun the limit.
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (50);
    }
}

bool SingleInstanceChannel::sendTo (const juce::File& file, const juce::String& commandLine)
{
    // A missing file gives no words, so the port reads as 0 and the try fails.
    const auto words = juce::StringArray::fromTokens (file.loadFileAsString(), " ", {});
    const auto port = words[0].getIntValue();

    if (words.size() != 2 || port <= 0)
        return false;

    SendingConnection connection;

    if (! connection.connectToSocket ("127.0.0.1", port, 1000))
        return false;

    const auto text = words[1] + "\n" + commandLine;
    const auto sent = connection.sendMessage (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    connection.disconnect();
    // True means only that the message was sent: the receiver gives no reply, even when it drops
    // the token.
    return sent;
}

} // namespace vux
