/*
 * Forwards the parameter changes of one processor to the server's send queue while the server is
 * enabled and not muted. Construction registers the listener and destruction removes it, so the
 * processor, held by reference, has to outlive it.
 */
#include "osc/OSCPluginParameterListener.h"

#include "osc/OSCSendQueue.h"
#include "osc/OSCServer.h"

namespace vux
{

OSCPluginParameterListener::OSCPluginParameterListener (juce::AudioProcessor& p, const juce::String& a, OSCServer& s)
    : processor (p), address (a), server (s)
{
    processor.addListener (this);
}

OSCPluginParameterListener::~OSCPluginParameterListener()
{
    processor.removeListener (this);
}

void OSCPluginParameterListener::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    if (! server.isEnabled() || server.isMuted())
        return;

    const OSCSendQueue::Argument arguments[] { OSCSendQueue::Argument::int32 (parameterIndex),
                                               OSCSendQueue::Argument::float32 (newValue) };
    // The arguments can live on the stack because push copies them into its ring before it
    // returns.
    server.getSendQueue().push (OSCSendQueue::remoteClient, address, arguments, 2);
}

} // namespace vux
