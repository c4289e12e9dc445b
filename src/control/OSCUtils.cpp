/*
 * Turns program-wide notifications into OSC messages about the current song, its parts and its
 * neighbours. actionListenerCallback() picks the message for each notification, and the senders
 * read the setlist afresh through currentSetlist() and currentSong() instead of keeping a copy.
 * Other code can ask for the part list, transpose and tempo directly.
 */
#include "control/OSCUtils.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "osc/OSCServer.h"
#include "osc/OSCShowMessages.h"
#include "setlist/SetlistManager.h"

namespace vux
{

namespace
{
Setlist* currentSetlist()
{
    auto* setlists = SetlistManager::getInstance();
    return setlists != nullptr ? setlists->getActiveSetlist() : nullptr;
}

/** The current song, or null: no setlist, an index outside its songs, or an empty entry. */
Song* currentSong()
{
    auto* setlist = currentSetlist();
    return setlist != nullptr ? setlist->getActiveSong() : nullptr;
}

juce::OSCMessage messageWith (const char* address)
{
    return juce::OSCMessage (juce::OSCAddressPattern (address));
}

// The value must have a type that an OSC argument can hold, which is why callers cast their
// integers to juce::int32.
template <typename Value>
juce::OSCMessage messageWith (const juce::String& address, Value value)
{
    return juce::OSCMessage (juce::OSCAddressPattern (address), value);
}
} // namespace

//==============================================================================
OSCUtils& OSCUtils::getInstance()
{
    static OSCUtils instance (Globals::getInstance(), OSCServer::getInstance());
    return instance;
}

OSCUtils::OSCUtils (Globals& globalsToUse, OSCServer& serverToUse) : globals (globalsToUse), server (serverToUse)
{
    globals.getActionBroadcaster().addActionListener (this);
}

OSCUtils::~OSCUtils()
{
    globals.getActionBroadcaster().removeActionListener (this);
}

//==============================================================================
void OSCUtils::actionListenerCallback (const juce::String& message)
{
    if (! server.isEnabledInSettings())
        return;

    // Notifications not named here are ignored.
    if (message == MSG_SONG_OR_PART_SWITCHED)
        sendSongBundles();
    else if (message == MSG_SETLIST_CHANGED)
        server.sendMessage (messageWith ("/SetListChanged"));
    else if (message == MSG_SWITCH_TO_RACKSPACE_VIEW)
        server.sendMessage (messageWith ("/SwitchedToRackspaceView"));
    else if (message == MSG_SWITCH_TO_SETLIST_VIEW)
        server.sendMessage (messageWith ("/SwitchedToSetlistView"));
    else if (message == MSG_SONG_PART_CHANGED)
        sendPartOverridesRackspace();
    else if (message == MSG_REBUILD_SONG_PART_PANELS)
        sendNextAndPreviousSongNames();
}

// Sends the song's name and index, its part list and the selected part as one bundle, then the
// neighbours as a second one. For a song with two parts the first bundle holds "/CurrentSongName",
// "/CurrentSongIndex", "/SongPartsStart", "/SongPart0Name", "/SongPart1Name", "/SongPartsEnd" and
// the part selection.
void OSCUtils::sendSongBundles() const
{
    auto* setlist = currentSetlist();
    auto* song = currentSong();

    // A song is only found through a setlist, so past this check setlist is not null either.
    if (song == nullptr)
        return;

    const auto partIndex = song->currentPart;
    juce::OSCBundle bundle (juce::OSCTimeTag::immediately);
    bundle.addElement (messageWith ("/CurrentSongName", OSCShowMessages::narrow (song->songName)));
    bundle.addElement (messageWith ("/CurrentSongIndex", (juce::int32) setlist->activeSong));
    addSongPartsToBundle (bundle);
    bundle.addElement (OSCShowMessages::makeSelectSongPartMessage (partIndex));
    server.sendBundle (bundle);

    sendNextAndPreviousSongNames();
}

void OSCUtils::sendPartOverridesRackspace() const
{
    // Stays false outside setlist mode, without a song or part, or when the part has no snapshot.
    // A 0 is still sent then, so the client does not keep an old 1.
    bool overrides = false;

    if (globals.isSetlistMode())
        if (auto* song = currentSong())
            if (auto* part = song->parts[song->currentPart])
                overrides = part->snapshot != nullptr;

    server.sendMessage (messageWith ("/PartOverridesRackspace", (juce::int32) (overrides ? 1 : 0)));
}

// Start and end are added even when there is no song, so the client receives an empty list rather
// than none. Part numbers in the addresses count from 0.
void OSCUtils::addSongPartsToBundle (juce::OSCBundle& bundle)
{
    bundle.addElement (messageWith ("/SongPartsStart"));

    if (auto* song = currentSong())
        for (int n = 0; n < song->parts.size(); ++n)
            bundle.addElement (messageWith ("/SongPart" + juce::String (n) + "Name", OSCShowMessages::narrow (song->parts[n]->songPartName)));

    bundle.addElement (messageWith ("/SongPartsEnd"));
}

void OSCUtils::sendNextAndPreviousSongNames() const
{
    auto* setlist = currentSetlist();

    if (! server.isEnabledInSettings() || setlist == nullptr)
        return;

    // The first song has no predecessor, so index 0 gives null and an empty "/PrevSongName" goes
    // out, replacing whatever name the client showed. At index 3 the name comes from song 2.
    auto* previous = setlist->activeSong > 0 ? setlist->getSong (setlist->activeSong - 1) : nullptr;

    juce::OSCBundle bundle (juce::OSCTimeTag::immediately);
    bundle.addElement (messageWith ("/NextSongName", OSCShowMessages::narrow (setlist->getNextSongName())));
    bundle.addElement (messageWith ("/PrevSongName", OSCShowMessages::narrow (previous != nullptr ? previous->songName : juce::String())));
    server.sendBundle (bundle);
}

//==============================================================================
void OSCUtils::sendSongPartList() const
{
    // Checked here to spare building the bundle.
    if (! server.isEnabledInSettings())
        return;

    juce::OSCBundle bundle (juce::OSCTimeTag::immediately);
    addSongPartsToBundle (bundle);
    server.sendBundle (bundle);
}

void OSCUtils::sendCurrentGlobalTranspose (int semitones) const
{
    OSCShowMessages::sendCurrentGlobalTranspose (server, semitones);
}

void OSCUtils::sendCurrentBPM (double bpm) const
{
    OSCShowMessages::sendCurrentBPM (server, bpm);
}

} // namespace vux
