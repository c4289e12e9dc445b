/*
 * Caches the OSC settings and sends messages and bundles to the one remote client. The flags and
 * the listening port are atomics, while the client's host and port share a spin lock because they
 * belong together. Both public sends go through sendToRemoteClient().
 */
#include "control/OSCServer.h"

#include "app/AppSettings.h"

namespace vux
{

OSCServer& OSCServer::getInstance()
{
    static OSCServer server;
    return server;
}

OSCServer::OSCServer()
{
    applySettings();
}

void OSCServer::applySettings()
{
    auto* settings = AppSettings::getInstance().userSettings;

    enabled = settings->getBoolValue ("OSCEnabled", false);
    listeningPort = settings->getIntValue ("OSCRackspaceListeningPort", 54344);

    // One lock spans both writes, so a send never pairs the new host with the old port.
    const juce::SpinLock::ScopedLockType sl (remoteClientLock);
    remoteClientIP = settings->getValue ("OSCRemoteClientIPAddress", "127.0.0.1");
    remoteClientPort = settings->getIntValue ("OSCRemoteClientListeningPort", 54341);
}

juce::String OSCServer::getRemoteClientIP() const
{
    const juce::SpinLock::ScopedLockType sl (remoteClientLock);
    return remoteClientIP;
}

int OSCServer::getRemoteClientPort() const
{
    const juce::SpinLock::ScopedLockType sl (remoteClientLock);
    return remoteClientPort;
}

template <typename Packet>
void OSCServer::sendToRemoteClient (const Packet& packet)
{
    // While muted or disabled, packets are dropped, not kept for later.
    if (muted.load() || ! enabled.load())
        return;

    juce::String host;
    int port = 0;

    {
        // Copied out so that the lock is free again before any network work; other threads spin
        // while it is held.
        const juce::SpinLock::ScopedLockType sl (remoteClientLock);
        host = remoteClientIP;
        port = remoteClientPort;
    }

    // A failed send is not reported: the next send makes a new sender.
    juce::OSCSender sender;

    if (sender.connect (host, port))
        sender.send (packet);
}

void OSCServer::sendMessage (const juce::OSCMessage& message)
{
    sendToRemoteClient (message);
}

void OSCServer::sendBundle (const juce::OSCBundle& bundle)
{
    sendToRemoteClient (bundle);
}

} // namespace vux
