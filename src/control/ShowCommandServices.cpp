#include "control/ShowCommandServices.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "control/OSCUtils.h"
#include "document/RackSpaceManager.h"
#include "osc/OSCServer.h"
#include "setlist/SetlistManager.h"

namespace vux
{

bool ShowCommandServices::inSetlistMode() const
{
    return globals.isSetlistMode();
}

bool ShowCommandServices::settingOn (const char* key) const
{
    auto* userSettings = settings.userSettings;
    return userSettings != nullptr && userSettings->getBoolValue (key, false);
}

ShowCommandServices ShowCommandServices::ofProgram()
{
    // The start-up entry point of the table: the one place that names the program's own.
    return { Globals::getInstance(), AppSettings::getInstance(), OSCServer::getInstance(), &OSCUtils::getInstance,
             &RackSpaceManager::getInstance, &SetlistManager::getInstance };
}

} // namespace vux
