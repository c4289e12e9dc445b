// The song half of the OSC command table: moving through the show in setlist mode, and the
// lists of setlists, songs and parts a control surface asks for.
#include "control/RackSpaceOSCCommands.h"

#include "control/ShowCommandServices.h"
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


// For handlers that check their arguments and the setlist mode, then post the rest. They must not
// touch the song model themselves, because it belongs to the message thread.
void onReceiveThread (RackSpace& rackSpace, const char* address, Handler handler)
{
    rackSpace.addRealtimeHandler (address, guarded (std::move (handler)), -1);
}

// For handlers that read the setlists directly while they build their answer.
void onMessageThread (RackSpace& rackSpace, const char* address, Handler handler)
{
    rackSpace.addHandler (address, guarded (std::move (handler)));
}

/** Song work runs on the message thread, which owns the song model, unless a switch is
    running or pending; it acts on the setlist that is active when it runs. */
void postToActiveSetlist (const ShowCommandServices& s, std::function<void (Setlist&)> work)
{
    auto* show = s.findShow();

    if (show == nullptr)
        return;

    // The work is moved into the posted function because the caller has returned by the time it
    // runs. The setlists are looked up inside for the same reason, and no active setlist means
    // nothing happens.
    show->requestSwitchWork ([&s, work = std::move (work)]
    {
        auto* setlists = s.setlists();

        if (auto* setlist = setlists != nullptr ? setlists->getActiveSetlist() : nullptr)
            work (*setlist);
    });
}

// An index takes precedence and the name is used only without one. Without an active song neither
// has an effect.
void selectPartOfCurrentSong (Setlist& setlist, const std::optional<int>& index, const juce::String& name)
{
    auto* song = setlist.getActiveSong();

    if (song == nullptr)
        return;

    if (index)
    {
        if (juce::isPositiveAndBelow (*index, song->parts.size()))
            song->selectPart (*index);

        // Returns for an index out of range too, so that the empty name that comes with an index
        // is never searched for.
        return;
    }

    // The first part with the name wins when several share it; an unknown name leaves the current
    // part selected.
    for (int i = 0; i < song->parts.size(); ++i)
        if (song->parts[i]->songPartName == name)
            return song->selectPart (i);
}

/** The range of a list request: [start, end), from int32 arguments; a negative start counts
    as 0. */
juce::Range<int> requestedRange (const Message& m, int count)
{
    // A first argument of another type asks for the whole list, and the second is then ignored as
    // well.
    if (m.isEmpty() || ! m[0].isInt32())
        return { 0, count };

    // With ten entries, the arguments 3 and 6 give 3, 4 and 5, and a lone 7 gives 7 to 9. An end
    // before the start, such as 8 and 4, gives the empty range at 8 rather than a reversed one.
    const auto start = juce::jmax (0, m[0].getInt32());
    const auto end = m.size() >= 2 && m[1].isInt32() ? m[1].getInt32() : count;
    return { start, juce::jmax (start, end) };
}

// With the setting on, the index travels as the first argument of a fixed address. Otherwise it
// becomes part of the address: song 3 goes to "/SongName3" with the name as the only argument.
void sendName (const ShowCommandServices& s, const char* base, int index, const juce::String& name)
{
    auto& server = s.osc;

    if (s.settingOn ("OSCRemoteClientIsLemur"))
        server.sendMessage (Message (juce::OSCAddressPattern (base), (juce::int32) index, OSCShowMessages::narrow (name)));
    else
        server.sendMessage (Message (juce::OSCAddressPattern (juce::String (base) + juce::String (index)), OSCShowMessages::narrow (name)));
}

//==============================================================================
void registerSongSelection (const ShowCommandServices& s, RackSpace& rackSpace)
{
    onReceiveThread (rackSpace, "/SelectSongByIndex", [&s] (const Message& m)
    {
        // The count is checked before any argument is read, since an empty message has no m[0].
        if ((m.size() != 1 && m.size() != 2) || ! s.inSetlistMode())
            return;

        const auto song = readIndex (m[0]);
        // A missing part means the first one. A part that is given but can't be read as an index
        // stops the command instead of falling back to 0.
        const auto part = m.size() == 2 ? readIndex (m[1]) : std::optional<int> (0);

        if (! song || ! part)
            return;

        postToActiveSetlist (s, [song = *song, part = *part] (Setlist& setlist)
        {
            // The song is checked here and not on the receive thread, because the active setlist
            // and its number of songs may change before the work runs.
            if (juce::isPositiveAndBelow (song, setlist.getNumSongs()))
                setlist.selectSong (song, part);
        });
    });

    onReceiveThread (rackSpace, "/Vuxstage/SwitchToSong", [&s] (const Message& m)
    {
        if ((m.size() != 1 && m.size() != 2) || ! s.inSetlistMode())
            return;

        const auto songName = readString (m[0]);

        // A string as second argument names the part. Anything else goes on to be read as a part
        // index below, with 0 when it is absent.
        if (m.size() == 2 && m[1].isString())
        {
            postToActiveSetlist (s, [songName, partName = m[1].getString()] (Setlist& setlist)
            {
                setlist.selectSongAndPartByName (songName, partName);
            });
            return;
        }

        const auto part = m.size() == 2 ? readIndex (m[1]) : std::optional<int> (0);

        if (part)
            postToActiveSetlist (s, [songName, part = *part] (Setlist& setlist) { setlist.selectSongByName (songName, part); });
    });

    for (auto* address : { "/SelectSongPart", "/Song/SwitchToPart" })
    {
        onReceiveThread (rackSpace, address, [&s] (const Message& m)
        {
            // Another type does nothing, and writes nothing.
            if (m.size() != 1 || ! (m[0].isFloat32() || m[0].isInt32() || m[0].isString()) || ! s.inSetlistMode())
                return;

            const auto name = m[0].isString() ? m[0].getString() : juce::String();
            // Exactly one of the two carries the request: a string leaves the index empty, and a
            // number leaves the name empty. The test below therefore posts for any string, but for
            // a number only when it gave an index.
            const auto index = m[0].isString() ? std::nullopt : readIndex (m[0]);

            if (m[0].isString() || index)
                postToActiveSetlist (s, [index, name] (Setlist& setlist) { selectPartOfCurrentSong (setlist, index, name); });
        });
    }

    using Step = void (Setlist::*)();
    // Down and up are the same steps as next and previous part, so two addresses lead to each part
    // step.
    const std::pair<const char*, Step> steps[] { { "/Song/MoveDown", &Setlist::nextSongPart },
                                                 { "/Song/MoveUp", &Setlist::previousSongPart },
                                                 { "/Vuxstage/NextSong", &Setlist::nextSong },
                                                 { "/Vuxstage/PrevSong", &Setlist::previousSong },
                                                 { "/Song/NextPart", &Setlist::nextSongPart },
                                                 { "/Song/PrevPart", &Setlist::previousSongPart } };

    for (const auto& [address, step] : steps)
    {
        // The step is copied under its own name because a C++17 lambda can't capture a structured
        // binding directly. The copy is also needed because the table is gone once registration
        // returns.
        onReceiveThread (rackSpace, address, [&s, step = step] (const Message&)
        {
            if (s.inSetlistMode())
                postToActiveSetlist (s, [step] (Setlist& setlist) { (setlist.*step)(); });
        });
    }
}

//==============================================================================
void registerSongLists (const ShowCommandServices& s, RackSpace& rackSpace)
{
    onMessageThread (rackSpace, "/Vuxstage/GetSetLists", [&s] (const Message& m)
    {
        // Called for its effect, not its result: the first call makes the object that tells the
        // remote client of changes. It comes before the settings check, so this happens even while
        // "OSCEnabled" is off.
        s.replies();

        if (! s.settingOn ("OSCEnabled"))
            return;

        auto& server = s.osc;
        auto* setlists = s.setlists();
        const auto count = setlists != nullptr ? setlists->getNumSetlists() : 0;
        auto range = requestedRange (m, count);
        // Limits how many messages one request can cause. With 4 setlists, a request for 0 to 1000
        // ends at 260, so numbers 4 to 259 go out with empty names after the real ones.
        range.setEnd (juce::jmin (range.getEnd(), count + maxNamesPastTheEnd));

        server.sendMessage (Message (juce::OSCAddressPattern ("/SetListsStart")));

        for (auto i = range.getStart(); i < range.getEnd(); ++i)
        {
            auto* setlist = setlists != nullptr ? setlists->getSetlist (i) : nullptr;
            sendName (s, "/SetListName", i, setlist != nullptr ? setlist->name : juce::String());
        }

        server.sendMessage (Message (juce::OSCAddressPattern ("/SetListsEnd")));
    });

    onMessageThread (rackSpace, "/Vuxstage/SelectSetList", [&s] (const Message& m)
    {
        // Only a negative index is refused here; the upper end is left to selectSetlist.
        if (! s.inSetlistMode() || m.size() != 1 || ! m[0].isInt32() || m[0].getInt32() < 0)
            return;

        // Puts the selection off until this handler has returned. The index is copied out because
        // the message can't be relied on by then.
        juce::MessageManager::callAsync ([&s, index = m[0].getInt32()]
        {
            if (auto* setlists = s.setlists())
                setlists->selectSetlist (index);
        });
    });

    onMessageThread (rackSpace, "/SetList/GetSongList", [&s] (const Message& m)
    {
        s.replies();

        if (! s.settingOn ("OSCEnabled"))
            return;

        auto& server = s.osc;
        auto* setlists = s.setlists();
        auto* setlist = setlists != nullptr ? setlists->getActiveSetlist() : nullptr;

        // Start and end are sent even without a setlist, so the client gets a complete, empty
        // list.
        server.sendMessage (Message (juce::OSCAddressPattern ("/SongListStart"),
                                     setlist != nullptr ? OSCShowMessages::narrow (setlist->name) : juce::String ("(No setlist)")));

        if (setlist != nullptr)
        {
            // Unlike the list of setlists, this one is cut to the songs that exist: with 5 songs,
            // a request for 3 to 20 sends 3 and 4, and one starting at 8 sends no names.
            const auto range = requestedRange (m, setlist->getNumSongs()).getIntersectionWith ({ 0, setlist->getNumSongs() });

            for (auto i = range.getStart(); i < range.getEnd(); ++i)
                sendName (s, "/SongName", i, setlist->getSong (i)->songName);
        }

        server.sendMessage (Message (juce::OSCAddressPattern ("/SongListEnd")));
    });

    for (auto* address : { "/SetList/GetSongParts", "/Song/GetSongParts" })
    {
        onMessageThread (rackSpace, address, [&s] (const Message&)
        {
            s.replies().sendSongPartList();
        });
    }
}
} // namespace

// The handlers keep a reference to the services, not a copy, so the services must outlive every
// rackspace registered here.
void registerSongCommands (const ShowCommandServices& s, RackSpace& rackSpace)
{
    registerSongSelection (s, rackSpace);
    registerSongLists (s, rackSpace);
}

} // namespace RackSpaceOSCCommands
} // namespace vux
