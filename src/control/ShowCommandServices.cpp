/*
 * Both queries ask the live objects on each call, so a registered command follows a later change
 * of mode or setting.
 */
#include "control/ShowCommandServices.h"

#include "app/AppSettings.h"
#include "app/Globals.h"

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

} // namespace vux
