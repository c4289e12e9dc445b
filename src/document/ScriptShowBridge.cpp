/*
 * Lets scripts query and control the show from their own threads. Queries about rackspaces and
 * setlists are answered from a state that is rebuilt as a whole and published anew after changes.
 * Commands go to the rackspace manager, directly or through its switch queue, while setlist moves
 * and work on the background rackspace are posted to the message thread. Such commands return
 * before they have taken effect.
 */
#include "document/ScriptShowBridge.h"

#include "app/Globals.h"
#include "document/BackgroundRackspace.h"
#include "document/RackSpace.h"
#include "osc/OSCServer.h"
#include "plugins/PluginDescription.h"
#include "plugins/PluginServices.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpacePlayHead.h"
#include "document/ShowSetlists.h"
#include "script/runtime/ExternalWidget.h"

namespace vux
{

ScriptShowBridge::ScriptShowBridge (RackSpaceManager& managerToUse, Globals& globalsToUse)
    : manager (managerToUse), globals (globalsToUse)
{
    globals.getActionBroadcaster().addActionListener (this);

    // Runs on the script thread: the manager holds its list still while it looks up.
    ExternalWidget::setWidgetFinder ([this] (const juce::String& rackspaceName, const juce::String& handle, ScriptBoundWidget*& widget)
    {
        return manager.findWidgetForScripts (rackspaceName, handle, widget);
    });

    // Published once here so that queries have a state before the first notification arrives.
    publishState();
}

ScriptShowBridge::~ScriptShowBridge()
{
    // The finder captures this bridge, so it is withdrawn before the object goes away.
    ExternalWidget::setWidgetFinder ({});
    globals.getActionBroadcaster().removeActionListener (this);
}

void ScriptShowBridge::publishState()
{
    State state;

    for (int i = 0; i < manager.getNumRackSpaces(); ++i)
    {
        if (auto* rackSpace = manager.getRackSpace (i))
        {
            State::RackSpaceState entry;
            entry.rackSpace = &rackSpace->getScriptAccess();
            entry.name = rackSpace->getName();
            entry.currentVariation = rackSpace->getCurrentVariation();

            for (auto* variation : rackSpace->getVariations())
                entry.variations.add (variation->name);

            state.rackSpaces.push_back (std::move (entry));
        }
    }

    state.activeIndex = manager.getActiveIndex();

    // Without setlists, that part of the state keeps its default values.
    if (auto* setlists = ShowSetlists::getCurrent())
        setlists->describeForScripts (state);

    // Filled as a local and handed over complete, so a half-built list is never published.
    publish (std::move (state));
}

void ScriptShowBridge::actionListenerCallback (const juce::String&)
{
    // The text of the message does not matter. Several notifications before the message loop gets
    // to run end in a single publish.
    triggerAsyncUpdate();
}

void ScriptShowBridge::handleAsyncUpdate()
{
    publishState();
}

//==============================================================================
bool ScriptShowBridge::requestSwitch (int index, int variation)
{
    return manager.requestSwitch (index, variation);
}

bool ScriptShowBridge::postSwitch (std::function<void()> work)
{
    // The publish runs in the same queued call, right after the work, so the new state does not
    // have to wait for a notification. The returned value is the manager's answer to the request,
    // not the outcome of the work.
    return manager.requestSwitchWork ([this, work = std::move (work)]
    {
        work();
        publishState();
    });
}

void ScriptShowBridge::switchToProgramNumber (int program, int bank)
{
    // A negative bank keeps the bank the manager already has. Otherwise the number is split into
    // two 7-bit halves: bank 300 gives MSB 2 and LSB 44, as 2 * 128 + 44 = 300. Both are set
    // before the program change that relies on them.
    if (bank >= 0)
    {
        manager.setBankMSB (bank / 128);
        manager.setBankLSB (bank % 128);
    }

    manager.switchToProgramNumber (program);
}

ScriptRackSpace* ScriptShowBridge::getCurrentRackSpace() const
{
    auto* current = manager.getCurrentRackSpace (false);
    // Null when no rackspace is current, so callers have to test the result.
    return current != nullptr ? &current->getScriptAccess() : nullptr;
}

void ScriptShowBridge::moveInSetlist (SetlistMove move, int partIndex)
{
    // A song part switches rackspaces itself, so a move is dropped while a switch is
    // waiting, and again if one is waiting by the time the move would run.
    if (manager.isSwitchPending())
        return;

    juce::MessageManager::callAsync ([this, move, partIndex]
    {
        if (manager.isSwitchPending())
            return;

        // The state is published after the move, in the same call, so scripts see the new song or
        // part without waiting for a notification.
        applySetlistMove (move, partIndex);
        publishState();
    });
}

void ScriptShowBridge::applySetlistMove (SetlistMove move, int partIndex)
{
    if (auto* setlists = ShowSetlists::getCurrent())
        setlists->moveForScripts (move, partIndex);
}

//==============================================================================
void ScriptShowBridge::setTempo (double bpm)              { manager.setTempo (bpm); }
double ScriptShowBridge::getTempo() const                  { return manager.getTempo(); }
bool ScriptShowBridge::isPlayheadRunning() const           { return manager.getPlayHead().isPlaying(); }
bool ScriptShowBridge::isPlayheadStartPending() const      { return manager.getPlayHead().isStartPending(); }
void ScriptShowBridge::applyPlayheadState (bool play)      { manager.applyPlayheadState (play); }
void ScriptShowBridge::setGlobalTranspose (int semitones)  { manager.setGlobalTranspose (semitones, true); }
int ScriptShowBridge::getGlobalTranspose() const           { return manager.getGlobalTranspose(); }
void ScriptShowBridge::setMetronomeActive (bool on)        { manager.setMetronomeActive (on); }

void ScriptShowBridge::setMetronomeVolume (int percent)
{
    // The background rackspace is the message thread's: it may be rebuilt there.
    juce::MessageManager::callAsync ([this, percent]
    {
        // Looked up when the call runs, not when it is posted, because a pointer taken earlier
        // could belong to a rackspace replaced since. With none present the volume is dropped.
        if (auto* background = manager.getBackgroundRackspace())
            background->setMetronomeVolume (percent);
    });
}

void ScriptShowBridge::panic()
{
    manager.panic();
}

void ScriptShowBridge::tapTempo()
{
    globals.getTapTempoDetector().tap();
}

bool ScriptShowBridge::isRecording() const
{
    // The background rackspace is replaced only under the play head's lock.
    const juce::ScopedLock sl (manager.getPlayHead().getLock());
    // The lock stays held through isRecording, so the object cannot be replaced between finding it
    // and asking it.
    auto* background = manager.getBackgroundRackspace();
    return background != nullptr && background->isRecording();
}

void ScriptShowBridge::setRecording (bool record)
{
    // Recording changes only once the message thread gets here, so isRecording may still give the
    // old answer just after this method returns.
    juce::MessageManager::callAsync ([this, record]
    {
        if (auto* background = manager.getBackgroundRackspace())
        {
            if (record)
                background->startRecording();
            else
                background->stopRecording();
        }
    });
}

//==============================================================================
bool ScriptShowBridge::boolSetting (const char* key, bool fallback) const
{
    return manager.boolSetting (key, fallback);
}

std::shared_ptr<const PluginDescription> ScriptShowBridge::findKnownPluginType (const juce::String& name) const
{
    // The caller shares ownership, so the description stays valid for as long as the pointer is
    // held.
    return globals.getPluginServices().findKnownType (name);
}

bool ScriptShowBridge::isOSCOutputOpen() const
{
    auto& server = manager.getOSCServer();
    // A muted server may still be enabled, so both are asked; enabled but muted counts as closed.
    return server.isEnabled() && ! server.isMuted();
}

void ScriptShowBridge::sendOSCToRemoteClient (const juce::OSCMessage& message)
{
    manager.getOSCServer().sendMessage (message);
}

} // namespace vux
