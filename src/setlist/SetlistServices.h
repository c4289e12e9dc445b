#pragma once

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "osc/OSCServer.h"
#include "osc/OSCShowMessages.h"
#include "setlist/SetlistManager.h"

namespace vux::setlist
{

/** What songs and setlists use of the rest of the program, in one place. */
inline void broadcast (const char* message)
{
    Globals::getInstance().getActionBroadcaster().sendActionMessage (message);
}

inline RackSpaceManager* show() noexcept
{
    return RackSpaceManager::getInstance();
}

inline void markShowChanged()
{
    if (auto* manager = show())
        manager->markChanged();
}

inline RackSpace* getShowRackSpace (int index)
{
    auto* manager = show();
    return manager != nullptr ? manager->getRackSpace (index) : nullptr;
}

/** True while a show's setlists are read or song files imported. */
inline bool isImporting()
{
    auto* manager = SetlistManager::getInstance();
    return manager != nullptr && manager->isImporting();
}

/** Tells the OSC remote which part of the song is selected, while a setlist is active. */
inline void tellRemoteSelectedPart (int partIndex)
{
    auto* manager = SetlistManager::getInstance();

    if (manager != nullptr && manager->getActiveSetlist() != nullptr)
        OSCShowMessages::sendSelectSongPart (OSCServer::getInstance(), partIndex);
}

} // namespace vux::setlist
