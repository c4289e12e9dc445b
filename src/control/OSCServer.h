#pragma once

#include <juce_osc/juce_osc.h>

#include <atomic>

namespace vux
{

/** The program's one OSC endpoint: everything the program sends over OSC goes from here to
    the one remote client of the settings.

    So far only the sending half exists: the four OSC settings, the enabled and mute flags
    and the sends. Every send uses a sender of its own, so sends from several threads share
    no socket state.
*/
class OSCServer
{
public:
    /** Created on first use (reading the settings) and never destroyed. */
    static OSCServer& getInstance();

    /** Reads "OSCEnabled", "OSCRackspaceListeningPort", "OSCRemoteClientIPAddress" and
        "OSCRemoteClientListeningPort". Message thread. */
    void applySettings();

    /** To the remote client; nothing while OSC is disabled or the server is muted. Any thread. */
    void sendMessage (const juce::OSCMessage& message);
    void sendBundle (const juce::OSCBundle& bundle);

    void setMuted (bool shouldBeMuted) noexcept  { muted = shouldBeMuted; }
    bool isMuted() const noexcept                { return muted.load(); }
    bool isEnabled() const noexcept              { return enabled.load(); }

    int getListeningPort() const noexcept        { return listeningPort.load(); }
    juce::String getRemoteClientIP() const;
    int getRemoteClientPort() const;

private:
    OSCServer();

    template <typename Packet>
    void sendToRemoteClient (const Packet& packet);

    std::atomic<bool> muted { false }, enabled { false };
    std::atomic<int> listeningPort { -1 };

    // Read by every sending thread while the message thread may apply new settings.
    mutable juce::SpinLock remoteClientLock;
    juce::String remoteClientIP;
    int remoteClientPort = -1;

    // Lives until the process ends, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (OSCServer)
};

} // namespace vux
