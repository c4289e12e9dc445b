#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace vux
{

/** Keeps one process per settings file and lets a second start hand its command line to
    the running one.

    The first process to take the lock listens on a loopback port that it writes, with a
    random token, into a file only its user can read; a later start reads that file,
    sends its command line with the token, and ends. Messages without the token are
    dropped, so other local users cannot make the program open files.
*/
class SingleInstanceChannel
{
public:
    /** Tries to become the running instance for the given rendezvous file. */
    explicit SingleInstanceChannel (const juce::File& rendezvousFile);
    ~SingleInstanceChannel();

    /** True when this process holds the lock and listens for later starts. */
    bool isRunningInstance() const noexcept { return server != nullptr; }

    /** The running instance calls this with each command line handed over (message thread). */
    void onCommandLineReceived (std::function<void (const juce::String&)> callback);

    /** From a later start: gives the command line to the instance running for the file. */
    static bool handOver (const juce::File& rendezvousFile, const juce::String& commandLine,
                          int timeoutMilliseconds = 5000);

    const juce::File& getRendezvousFile() const noexcept { return rendezvousFile; }

private:
    static bool sendTo (const juce::File& rendezvousFile, const juce::String& commandLine);

    class Server;
    class Connection;

    const juce::File rendezvousFile;
    juce::InterProcessLock lock;
    std::unique_ptr<Server> server;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstanceChannel)
};

} // namespace vux
