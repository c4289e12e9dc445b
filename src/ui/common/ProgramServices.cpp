/*
 * Gathers the program-wide service instances into one ProgramServices value.
 */
#include "ui/common/ProgramServices.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "control/OSCUtils.h"
#include "document/RackSpaceManager.h"
#include "osc/OSCServer.h"
#include "platform/MidiDevices.h"
#include "setlist/SetlistManager.h"

namespace vux
{

ProgramServices ProgramServices::ofProgram()
{
    // The references bind by position, so this order must match the members of the struct; the
    // list is evaluated from first to last.
    return { Globals::getInstance(),
             AppSettings::getInstance(),
             RackSpaceManager::createInstance(),
             SetlistManager::createInstance(),
             OSCServer::getInstance(),
             OSCUtils::getInstance(),
             Globals::getInstance().getMidiDevices() };
}

} // namespace vux
