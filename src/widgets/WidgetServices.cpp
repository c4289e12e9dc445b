#include "widgets/WidgetServices.h"

#include "app/Globals.h"
#include "osc/OSCServer.h"
#include "midi/RigManager.h"
#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"

namespace vux
{

namespace
{
/** The program's own services. The floor's services and the OSC endpoint are there before
    any widget; the show and the setlists may come after the first widgets (start-up builds
    some before them), so those are asked for at each call. */
class ProgramWidgetServices final : public WidgetServices
{
public:
    ProgramWidgetServices (Globals& globalsToUse, OSCServer& oscToUse)
        : globals (globalsToUse), osc (oscToUse)
    {
    }

    juce::ActionBroadcaster& getAnnouncements() override
    {
        return globals.getActionBroadcaster();
    }

    bool isLoadingShow() const override
    {
        auto* manager = findShow();
        return manager != nullptr && manager->isLoading();
    }

    float getLoadingShowVersion() const override
    {
        auto* manager = findShow();
        return manager != nullptr ? manager->getLoadedVersion() : 0.0f;
    }

    void widgetRemoved (VuxRackWidget& widget) override
    {
        if (auto* setlists = SetlistManager::getInstance())
            setlists->widgetRemoved (widget);
    }

    juce::String getRigOutputFor (const juce::String& inputDevice, const juce::String& fallback) const override
    {
        auto* rig = globals.getRigManager().getCurrentRig();
        return rig != nullptr ? rig->getMidiOutputDeviceFor (inputDevice, fallback, globals.getMidiOutputNames()) : fallback;
    }

    void sendToMidiOutput (const juce::String& outputName, const juce::MidiMessage& message) override
    {
        // The output stays open while its lock is held.
        const juce::ScopedLock sl (globals.getMidiOutputLock());

        if (auto* sink = globals.getMidiOutput (outputName))
        {
            sink->sendMessageNow (message);
            globals.flashMidiOutActivity();
        }
    }

    // Asked for every value a widget sends, often on the OSC receive thread: the server's
    // flag, which follows the settings as applied, costs no search of the settings.
    bool isOSCEnabled() const override
    {
        return osc.isEnabled();
    }

    void sendToOSCClient (const juce::OSCMessage& message) override
    {
        osc.sendMessage (message);
    }

    void sendToOSCClient (const OSCBundleWriter& bundle) override
    {
        osc.sendBundle (bundle);
    }

    void sendToOSCTarget (const juce::OSCMessage& message, const juce::String& host, int port) override
    {
        osc.sendMessageTo (message, host, port);
    }

private:
    static RackSpaceManager* findShow() noexcept
    {
        return RackSpaceManager::getInstance();
    }

    Globals& globals;
    OSCServer& osc;

    JUCE_DECLARE_NON_COPYABLE (ProgramWidgetServices)
};
} // namespace

WidgetServices& WidgetServices::ofProgram()
{
    static ProgramWidgetServices services (Globals::getInstance(), OSCServer::getInstance());
    return services;
}

} // namespace vux
