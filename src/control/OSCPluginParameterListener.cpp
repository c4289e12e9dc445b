/*
 * Passes parameter changes from whichever thread reports them to the OSC server. A report is
 * pushed into the queue, and handleAsyncUpdate() later drains it into one OSC message per change;
 * deliverParameterChanges() takes the same path.
 */
#include "control/OSCPluginParameterListener.h"

#include "app/RealtimeSnapshot.h"
#include "control/OSCServer.h"

namespace vux
{

OSCPluginParameterListener::OSCPluginParameterListener (juce::AudioProcessor& watched, const juce::String& handle)
    : processor (watched),
      address ("/" + handle + "/SetParam"),
      changes (*this, watched.getParameters().size())
{
    // Listening starts only once the queue exists, since a report may arrive at once.
    processor.addListener (this);
}

OSCPluginParameterListener::~OSCPluginParameterListener()
{
    // Leaving the processor first stops new reports, so the steps below only deal with those
    // already under way.
    processor.removeListener (this);
    cancelPendingUpdate();

    // A report still running reads the queue inside its read.
    SnapshotReaders::synchronize();
}

void OSCPluginParameterListener::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // Held until the function returns, so that the destructor's synchronize() covers the whole
    // report.
    const SnapshotReaders::ScopedRead read;
    changes.push (parameterIndex, newValue);

    // Posting a message can block, so other threads leave only the queue entry behind.
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
}

void OSCPluginParameterListener::handleAsyncUpdate()
{
    auto& server = OSCServer::getInstance();

    changes.drain ([this, &server] (int index, float value)
    {
        try
        {
            server.sendMessage (juce::OSCMessage (juce::OSCAddressPattern (address), (juce::int32) index, value));
        }
        catch (const juce::OSCException&)
        {
            // A handle no OSC address can carry: nothing is sent.
        }
    });
}

} // namespace vux
