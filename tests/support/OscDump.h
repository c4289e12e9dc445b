#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace vux::test
{

/** A list of messages or addresses as one text, so that a failure shows them. */
inline std::string lines (const juce::StringArray& list)
{
    return list.joinIntoString (" | ").toStdString();
}

/** The real `oscdump` of liblo, listening on a free UDP port, its output kept in a file.
    Everything sent to it stays on 127.0.0.1. */
class OscDump
{
public:
    OscDump();
    ~OscDump();

    /** False when oscdump could not be started or never answered. */
    bool isReady() const noexcept           { return ready; }
    int getPort() const noexcept            { return port; }

    /** The messages received so far, one per line: address, type tags and values (the
        receive time in front is dropped). */
    juce::StringArray getMessages() const;

    /** The receive times of the messages, in the same order: the messages of one bundle
        share theirs. */
    juce::StringArray getTimeTags() const;

    /** Waits until at least `count` messages arrived. */
    bool waitForMessages (int count, int timeoutMilliseconds = 10000) const;

    /** Sends a marker message to the dump from the test itself and waits for it: whatever
        was sent before it has arrived by then (UDP on one host keeps the order). */
    bool sync();

    /** An unused UDP port on the loopback interface. */
    static int findFreePort();

private:
    juce::StringArray getLines() const;
    juce::StringArray getReceived (bool timeTags) const;

    pid_t pid = -1;
    int port = 0;
    int syncCount = 0;
    bool ready = false;
    juce::TemporaryFile output;

    JUCE_DECLARE_NON_COPYABLE (OscDump)
};

} // namespace vux::test
