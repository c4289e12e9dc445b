#pragma once

#include "support/ScopedEnvironmentVariable.h"

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace vux::test
{

/** A JACK dummy server of the test's own, under a unique server name, so a test can stop
    and start it without disturbing the server other tests share. While it exists the test
    process's JACK clients connect to it (JACK_DEFAULT_SERVER).

    The server is always stopped with SIGTERM, so it leaves JACK's table of servers (which
    has room for only a few) as it found it; it also ends when the test process dies.
*/
class PrivateJackServer
{
public:
    /** A server whose dummy device has that many capture and playback ports. */
    explicit PrivateJackServer (int captureChannels = 2, int playbackChannels = 2);
    ~PrivateJackServer();

    /** Starts the server and waits until clients can connect; false when jackd is missing
        or did not come up (getStartFailure() says why).
    */
    bool start();

    /** Stops the server at once, as its own shutdown would; clients are cut off. */
    void stop();

    /** Freezes the server: its sockets stay open but nothing is answered, so a client's
        calls wait for ever, as they do on a server that hangs.
    */
    void pause();

    /** Lets a frozen server go on. */
    void resume();

    const juce::String& getName() const noexcept          { return name; }

    /** What the server has written to its log so far. */
    juce::String getLog() const                           { return logFile.loadFileAsString(); }
    const juce::String& getStartFailure() const noexcept  { return startFailure; }

    /** The names of the server's ports, as jack_lsp lists them. */
    juce::StringArray listPorts() const;

    /** Every connection as "port -> port", each listed from both of its ends. */
    juce::StringArray listConnections() const;

private:
    bool startOnce();
    bool isRunning();
    juce::StringArray runLister (const juce::String& option) const;

    juce::String name;
    int numCapture = 2, numPlayback = 2;
    ScopedEnvironmentVariable defaultServer, noAudioReservation;
    juce::File logFile;
    juce::String startFailure;
    pid_t pid = -1;
};

} // namespace vux::test
