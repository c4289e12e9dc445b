#pragma once

#include "script/library/ScriptShowServices.h"

#include <juce_events/juce_events.h>

namespace vux
{

class Globals;
class RackSpaceManager;

/** The show as the scripts' built-in functions reach it: the rackspace manager, the
    setlists, the OSC server and the background rackspace behind ScriptShowServices.

    It publishes the show's state for the scripts' queries on the message thread: at once,
    after every program-wide notification (coalesced), and after every switch and setlist
    move made for a script. It also lets ExternalWidget objects find widgets by rackspace
    name and handle.

    Made once with the process-wide rackspace manager and installed as the current
    services; lives until the process ends.
*/
class ScriptShowBridge : public ScriptShowServices,
                         private juce::ActionListener,
                         private juce::AsyncUpdater
{
public:
    /** Both outlive the bridge. */
    ScriptShowBridge (RackSpaceManager& manager, Globals& globals);
    ~ScriptShowBridge() override;

    /** Publishes the show's state now. Message thread. */
    void publishState();

    bool requestSwitch (int index, int variation) override;
    bool postSwitch (std::function<void()> work) override;
    void switchToProgramNumber (int program, int bank) override;
    ScriptRackSpace* getCurrentRackSpace() const override;
    void moveInSetlist (SetlistMove move, int partIndex) override;

    void setTempo (double bpm) override;
    double getTempo() const override;
    bool isPlayheadRunning() const override;
    bool isPlayheadStartPending() const override;
    void applyPlayheadState (bool play) override;
    void setGlobalTranspose (int semitones) override;
    int getGlobalTranspose() const override;
    void setMetronomeActive (bool on) override;
    void setMetronomeVolume (int percent) override;
    void panic() override;
    void tapTempo() override;
    bool isRecording() const override;
    void setRecording (bool record) override;

    bool boolSetting (const char* key, bool fallback) const override;
    std::shared_ptr<const PluginDescription> findKnownPluginType (const juce::String& name) const override;

    bool isOSCOutputOpen() const override;
    void sendOSCToRemoteClient (const juce::OSCMessage& message) override;

private:
    void actionListenerCallback (const juce::String& message) override;
    void handleAsyncUpdate() override;
    void applySetlistMove (SetlistMove move, int partIndex);

    RackSpaceManager& manager;
    Globals& globals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptShowBridge)
};

} // namespace vux
