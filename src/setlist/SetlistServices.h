#pragma once

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "osc/OSCServer.h"
#include "osc/OSCShowMessages.h"
#include "setlist/SetlistManager.h"

namespace vux::setlist
{

/*  What songs and setlists use of the rest of the program, in one place. The song model is
    made from files, scripts, OSC and the views alike, with no owner that could hand it the
    services, so this is the room's one door to them: the program's own, which live until
    the process ends. */
inline Globals& program()
{
    return Globals::getInstance();
}

inline AppSettings& settings()
{
    return AppSettings::getInstance();
}

/** The show's setlists, or null before start-up made them. */
inline SetlistManager* setlists() noexcept
{
    return SetlistManager::getInstance();
}

inline void broadcast (const char* message)
{
    program().getActionBroadcaster().sendActionMessage (message);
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
    auto* manager = setlists();
    return manager != nullptr && manager->isImporting();
}

/** Tells the OSC remote which part of the song is selected, while a setlist is active. */
inline void tellRemoteSelectedPart (int partIndex)
{
    auto* manager = setlists();

    if (manager != nullptr && manager->getActiveSetlist() != nullptr)
        OSCShowMessages::sendSelectSongPart (OSCServer::getInstance(), partIndex);
}

} // namespace vux::setlist
