// The song half of the OSC command table: moving through the show in setlist mode, and the
// lists of setlists, songs and parts a control surface asks for.
#include "control/RackSpaceOSCCommands.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "osc/OSCArguments.h"
#include "osc/OSCServer.h"
#include "control/OSCUtils.h"
#include "osc/OSCShowMessages.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "setlist/SetlistManager.h"

namespace vux
{

using namespace OSCArguments;

namespace RackSpaceOSCCommands
{
namespace
{
using Message = juce::OSCMessage;
using Handler = std::function<void (const Message&)>;

/** Names past the end of the setlists that a list request may ask for (sent empty). */
constexpr int maxNamesPastTheEnd = 256;

bool inSetlistMode() { return Globals::getInstance().isSetlistMode(); }

bool settingOn (const char* key)
{
    auto* settings = AppSettings::getInstance().userSettings;
    return settings != nullptr && settings->getBoolValue (key, false);
}

void onReceiveThread (RackSpace& rackSpace, const char* address, Handler handler)
{
    rackSpace.getOSCAddresses().addRealtimeHandler (address, guarded (std::move (handler)), -1);
}

void onMessageThread (RackSpace& rackSpace, const char* address, Handler handler)
{
    rackSpace.getOSCAddresses().addHandler (address, guarded (std::move (handler)));
}

/** Song work runs on the message thread, which owns the song model, unless a switch is
    running or pending; it acts on the setlist that is active when it runs. */
void postToActiveSetlist (std::function<void (Setlist&)> work)
{
    auto* show = RackSpaceManager::getInstance();

    if (show == nullptr)
        return;

    show->requestSwitchWork ([work = std::move (work)]
    {
        auto* setlists = SetlistManager::getInstance();

        if (auto* setlist = setlists != nullptr ? setlists->getActiveSetlist() : nullptr)
            work (*setlist);
    });
}

void selectPartOfCurrentSong (Setlist& setlist, const std::optional<int>& index, const juce::String& name)
{
    auto* song = setlist.getActiveSong();

    if (song == nullptr)
        return;

    if (index)
    {
        if (juce::isPositiveAndBelow (*index, song->parts.size()))
            song->selectPart (*index);

        return;
    }

    for (int i = 0; i < song->parts.size(); ++i)
        if (song->parts[i]->songPartName == name)
            return song->selectPart (i);
}

/** The range of a list request: [start, end), from int32 arguments; a negative start counts
    as 0. */
juce::Range<int> requestedRange (const Message& m, int count)
{
    if (m.isEmpty() || ! m[0].isInt32())
        return { 0, count };

    const auto start = juce::jmax (0, m[0].getInt32());
    const auto end = m.size() >= 2 && m[1].isInt32() ? m[1].getInt32() : count;
    return { start, juce::jmax (start, end) };
}

void sendName (const char* base, int index, const juce::String& name)
{
    auto& server = OSCServer::getInstance();

    if (settingOn ("OSCRemoteClientIsLemur"))
        server.sendMessage (Message (juce::OSCAddressPattern (base), (juce::int32) index, OSCShowMessages::narrow (name)));
    else
        server.sendMessage (Message (juce::OSCAddressPattern (juce::String (base) + juce::String (index)), OSCShowMessages::narrow (name)));
}

//==============================================================================
void registerSongSelection (RackSpace& rackSpace)
{
    onReceiveThread (rackSpace, "/SelectSongByIndex", [] (const Message& m)
    {
        if ((m.size() != 1 && m.size() != 2) || ! inSetlistMode())
            return;

        const auto song = readIndex (m[0]);
        const auto part = m.size() == 2 ? readIndex (m[1]) : std::optional<int> (0);

        if (! song || ! part)
            return;

        postToActiveSetlist ([song = *song, part = *part] (Setlist& setlist)
        {
            if (juce::isPositiveAndBelow (song, setlist.getNumSongs()))
                setlist.selectSong (song, part);
        });
    });

    onReceiveThread (rackSpace, "/Vuxstage/SwitchToSong", [] (const Message& m)
    {
        if ((m.size() != 1 && m.size() != 2) || ! inSetlistMode())
            return;

        const auto songName = readString (m[0]);

        if (m.size() == 2 && m[1].isString())
        {
            postToActiveSetlist ([songName, partName = m[1].getString()] (Setlist& setlist)
            {
                setlist.selectSongAndPartByName (songName, partName);
            });
            return;
        }

        const auto part = m.size() == 2 ? readIndex (m[1]) : std::optional<int> (0);

        if (part)
            postToActiveSetlist ([songName, part = *part] (Setlist& setlist) { setlist.selectSongByName (songName, part); });
    });

    for (auto* address : { "/SelectSongPart", "/Song/SwitchToPart" })
    {
        onReceiveThread (rackSpace, address, [] (const Message& m)
        {
            // Another type does nothing, and writes nothing.
            if (m.size() != 1 || ! (m[0].isFloat32() || m[0].isInt32() || m[0].isString()) || ! inSetlistMode())
                return;

            const auto name = m[0].isString() ? m[0].getString() : juce::String();
            const auto index = m[0].isString() ? std::nullopt : readIndex (m[0]);

            if (m[0].isString() || index)
                postToActiveSetlist ([index, name] (Setlist& setlist) { selectPartOfCurrentSong (setlist, index, name); });
        });
    }

    using Step = void (Setlist::*)();
    const std::pair<const char*, Step> steps[] { { "/Song/MoveDown", &Setlist::nextSongPart },
                                                 { "/Song/MoveUp", &Setlist::previousSongPart },
                                                 { "/Vuxstage/NextSong", &Setlist::nextSong },
                                                 { "/Vuxstage/PrevSong", &Setlist::previousSong },
                                                 { "/Song/NextPart", &Setlist::nextSongPart },
                                                 { "/Song/PrevPart", &Setlist::previousSongPart } };

    for (const auto& [address, step] : steps)
    {
        onReceiveThread (rackSpace, address, [step = step] (const Message&)
        {
            if (inSetlistMode())
                postToActiveSetlist ([step] (Setlist& setlist) { (setlist.*step)(); });
        });
    }
}

//==============================================================================
void registerSongLists (RackSpace& rackSpace)
{
    onMessageThread (rackSpace, "/Vuxstage/GetSetLists", [] (const Message& m)
    {
        OSCUtils::getInstance();

        if (! settingOn ("OSCEnabled"))
            return;

        auto& server = OSCServer::getInstance();
        auto* setlists = SetlistManager::getInstance();
        const auto count = setlists != nullptr ? setlists->getNumSetlists() : 0;
        auto range = requestedRange (m, count);
        range.setEnd (juce::jmin (range.getEnd(), count + maxNamesPastTheEnd));

        server.sendMessage (Message (juce::OSCAddressPattern ("/SetListsStart")));

        for (auto i = range.getStart(); i < range.getEnd(); ++i)
        {
            auto* setlist = setlists != nullptr ? setlists->getSetlist (i) : nullptr;
            sendName ("/SetListName", i, setlist != nullptr ? setlist->name : juce::String());
        }

        server.sendMessage (Message (juce::OSCAddressPattern ("/SetListsEnd")));
    });

    onMessageThread (rackSpace, "/Vuxstage/SelectSetList", [] (const Message& m)
    {
        if (! inSetlistMode() || m.size() != 1 || ! m[0].isInt32() || m[0].getInt32() < 0)
            return;

        juce::MessageManager::callAsync ([index = m[0].getInt32()]
        {
            if (auto* setlists = SetlistManager::getInstance())
                setlists->selectSetlist (index);
        });
    });

    onMessageThread (rackSpace, "/SetList/GetSongList", [] (const Message& m)
    {
        OSCUtils::getInstance();

        if (! settingOn ("OSCEnabled"))
            return;

        auto& server = OSCServer::getInstance();
        auto* setlists = SetlistManager::getInstance();
        auto* setlist = setlists != nullptr ? setlists->getActiveSetlist() : nullptr;

        server.sendMessage (Message (juce::OSCAddressPattern ("/SongListStart"),
                                     setlist != nullptr ? OSCShowMessages::narrow (setlist->name) : juce::String ("(No setlist)")));

        if (setlist != nullptr)
        {
            const auto range = requestedRange (m, setlist->getNumSongs()).getIntersectionWith ({ 0, setlist->getNumSongs() });

            for (auto i = range.getStart(); i < range.getEnd(); ++i)
                sendName ("/SongName", i, setlist->getSong (i)->songName);
        }

        server.sendMessage (Message (juce::OSCAddressPattern ("/SongListEnd")));
    });

    for (auto* address : { "/SetList/GetSongParts", "/Song/GetSongParts" })
    {
        onMessageThread (rackSpace, address, [] (const Message&)
        {
            OSCUtils::getInstance();
            OSCUtils::sendSongPartList();
        });
    }
}
} // namespace

void registerSongCommands (RackSpace& rackSpace)
{
    registerSongSelection (rackSpace);
    registerSongLists (rackSpace);
}

} // namespace RackSpaceOSCCommands
} // namespace vux
