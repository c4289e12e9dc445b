#pragma once

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "control/OSCUtils.h"
#include "document/RackSpaceManager.h"
#include "osc/OSCServer.h"
#include "platform/MidiDevices.h"
#include "setlist/SetlistManager.h"
#include "ui/common/ProgramServices.h"

namespace vux::test
{

/** The program's own services, the show and the setlists made when they are not yet: what
    the application hands its main window, for a window or view that a test builds alone. */
inline ProgramServices programServices()
{
    return { Globals::getInstance(),
             AppSettings::getInstance(),
             RackSpaceManager::createInstance(),
             SetlistManager::createInstance(),
             OSCServer::getInstance(),
             OSCUtils::getInstance(),
             Globals::getInstance().getMidiDevices() };
}

} // namespace vux::test
