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
class ProgramWidgetServices final : public WidgetServices
{
public:
    juce::ActionBroadcaster& getAnnouncements() override
    {
        return program().getActionBroadcaster();
    }

    bool isLoadingShow() const override
    {
        auto* manager = findShowManager();
        return manager != nullptr && manager->isLoading();
    }

    float getLoadingShowVersion() const override
    {
        auto* manager = findShowManager();
        return manager != nullptr ? manager->getLoadedVersion() : 0.0f;
    }

    void widgetRemoved (VuxRackWidget& widget) override
    {
        if (auto* setlists = SetlistManager::getInstance())
            setlists->widgetRemoved (widget);
    }

    juce::String getRigOutputFor (const juce::String& inputDevice, const juce::String& fallback) const override
    {
        auto* rig = program().getRigManager().getCurrentRig();
        return rig != nullptr ? rig->getMidiOutputDeviceFor (inputDevice, fallback) : fallback;
    }

    void sendToMidiOutput (const juce::String& outputName, const juce::MidiMessage& message) override
    {
        auto& globals = program();

        // The output stays open while its lock is held.
        const juce::ScopedLock sl (globals.getMidiOutputLock());

        if (auto* sink = globals.getMidiOutput (outputName))
        {
            sink->sendMessageNow (message);
            globals.flashMidiOutActivity();
        }
    }

    void sendToOSCClient (const juce::OSCMessage& message) override
    {
        OSCServer::getInstance().sendMessage (message);
    }

private:
    static Globals& program() { return Globals::getInstance(); }
    static RackSpaceManager* findShowManager() { return RackSpaceManager::getInstance(); }
};
} // namespace

WidgetServices& WidgetServices::ofProgram()
{
    static ProgramWidgetServices services;
    return services;
}

} // namespace vux
