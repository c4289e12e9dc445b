#include "app/Globals.h"

#include "app/AppSettings.h"
#include "document/RackSpaceManager.h"
#include "plugins/PluginServices.h"
#include "plugins/VuxRackPluginScanner.h"

#include <cmath>

namespace vux
{

Globals& Globals::getInstance()
{
    // Never destroyed: services may still be reached while the process ends.
    static Globals* const instance = new Globals();
    return *instance;
}

Globals::Globals()
{
    for (int number = 0; number < AppSettings::numGlobalMIDIMappings; ++number)
        midiControlListener.addGlobalListener (std::make_unique<MIDIControlListener::GlobalMIDIListener> (number));
}

void Globals::InitializeInternally()
{
    instanceName.clear();
    firstTime = false;
    noSave = false;
    masterGain = 1.0f;

    getPluginServices();
    RackSpaceManager::createInstance();

    for (auto number : AppSettings::getGlobalMIDIMappingOrder())
        AppSettings::getInstance().loadGlobalMIDIMapping (number);
}

PluginServices& Globals::getPluginServices()
{
    if (pluginServices == nullptr)
        pluginServices = std::make_unique<PluginServices> (AppSettings::getInstance().userSettings, &actionBroadcaster,
                                                           VuxRackPluginScanner::getDefaultScannerProgram());

    return *pluginServices;
}

bool Globals::isDefaultInstance() const
{
    return instanceName.isEmpty() || instanceName.equalsIgnoreCase ("settings");
}

void Globals::setMasterVolume (float level)
{
    // Knob positions follow a power curve whose top end is +6 dB.
    constexpr double maxGain = 1.9952623;
    masterGain = level <= 0.0f ? 0.0f
                               : (float) (maxGain * std::pow ((double) level, maxGain));
}

} // namespace vux
