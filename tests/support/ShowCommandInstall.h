#pragma once

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "control/OSCUtils.h"
#include "control/RackSpaceOSCCommands.h"
#include "control/ShowCommandServices.h"
#include "document/RackSpaceManager.h"
#include "osc/OSCServer.h"
#include "setlist/SetlistManager.h"

namespace vux::test
{

/** Installs the OSC command table as start-up does, with the program's own services. */
inline void installShowCommands()
{
    RackSpaceOSCCommands::install ({ Globals::getInstance(), AppSettings::getInstance(), OSCServer::getInstance(), &OSCUtils::getInstance,
                                     &RackSpaceManager::getInstance, &SetlistManager::getInstance });
}

} // namespace vux::test
