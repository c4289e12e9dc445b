#include "control/OSCUtils.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "osc/OSCSendQueue.h"
#include "osc/OSCServer.h"
#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"

namespace vux
{

namespace
{
bool isOSCEnabled()
{
    auto* settings = AppSettings::getInstance().userSettings;
    return settings != nullptr && settings->getBoolValue ("OSCEnabled", false);
}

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

template <typename Value>
juce::OSCMessage messageWith (const juce::String& address, Value value)
{
    return juce::OSCMessage (juce::OSCAddressPattern (address), value);
}
} // namespace

//==============================================================================
OSCUtils& OSCUtils::getInstance()
{
    static OSCUtils instance;
    return instance;
}

OSCUtils::OSCUtils()
{
    Globals::getInstance().getActionBroadcaster().addActionListener (this);
}

OSCUtils::~OSCUtils()
{
    Globals::getInstance().getActionBroadcaster().removeActionListener (this);
}

juce::String OSCUtils::narrow (const juce::String& name)
{
    juce::String result;
    result.preallocateBytes (256);
    int count = 0;

    for (auto c : name)
    {
        if (++count > 255)
            break;

        result += c <= 0xff ? c : (juce::juce_wchar) '?';
    }

    return result;
}

//==============================================================================
void OSCUtils::actionListenerCallback (const juce::String& message)
{
    if (! isOSCEnabled())
        return;

    auto& server = OSCServer::getInstance();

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

void OSCUtils::sendSongBundles()
{
    auto* setlist = currentSetlist();
    auto* song = currentSong();

    if (song == nullptr)
        return;

    const auto partIndex = song->currentPart;
    juce::OSCBundle bundle (juce::OSCTimeTag::immediately);
    bundle.addElement (messageWith ("/CurrentSongName", narrow (song->songName)));
    bundle.addElement (messageWith ("/CurrentSongIndex", (juce::int32) setlist->activeSong));
    addSongPartsToBundle (bundle);
    bundle.addElement (makeSelectSongPartMessage (partIndex));
    OSCServer::getInstance().sendBundle (bundle);

    sendNextAndPreviousSongNames();
}

void OSCUtils::sendPartOverridesRackspace()
{
    bool overrides = false;

    if (Globals::getInstance().isSetlistMode())
        if (auto* song = currentSong())
            if (auto* part = song->parts[song->currentPart])
                overrides = part->snapshot != nullptr;

    OSCServer::getInstance().sendMessage (messageWith ("/PartOverridesRackspace", (juce::int32) (overrides ? 1 : 0)));
}

void OSCUtils::addSongPartsToBundle (juce::OSCBundle& bundle)
{
    bundle.addElement (messageWith ("/SongPartsStart"));

    if (auto* song = currentSong())
        for (int n = 0; n < song->parts.size(); ++n)
            bundle.addElement (messageWith ("/SongPart" + juce::String (n) + "Name", narrow (song->parts[n]->songPartName)));

    bundle.addElement (messageWith ("/SongPartsEnd"));
}

juce::OSCMessage OSCUtils::makeSelectSongPartMessage (int partIndex)
{
    return messageWith ("/SelectSongPart", (juce::int32) partIndex);
}

void OSCUtils::sendNextAndPreviousSongNames()
{
    auto* setlist = currentSetlist();

    if (! isOSCEnabled() || setlist == nullptr)
        return;

    auto* previous = setlist->activeSong > 0 ? setlist->getSong (setlist->activeSong - 1) : nullptr;

    juce::OSCBundle bundle (juce::OSCTimeTag::immediately);
    bundle.addElement (messageWith ("/NextSongName", narrow (setlist->getNextSongName())));
    bundle.addElement (messageWith ("/PrevSongName", narrow (previous != nullptr ? previous->songName : juce::String())));
    OSCServer::getInstance().sendBundle (bundle);
}

//==============================================================================
void OSCUtils::sendSelectSongPart (int partIndex)
{
    if (isOSCEnabled() && currentSetlist() != nullptr)
        OSCServer::getInstance().sendMessage (makeSelectSongPartMessage (partIndex));
}

void OSCUtils::sendSongPartList()
{
    if (! isOSCEnabled())
        return;

    juce::OSCBundle bundle (juce::OSCTimeTag::immediately);
    addSongPartsToBundle (bundle);
    OSCServer::getInstance().sendBundle (bundle);
}

void OSCUtils::sendCurrentGlobalTranspose()
{
    if (auto* manager = RackSpaceManager::getInstance())
        OSCServer::getInstance().sendMessage (messageWith ("/CurrentGlobalTranspose", (juce::int32) manager->getGlobalTranspose()));
}

void OSCUtils::sendCurrentBPM (double bpm)
{
    OSCServer::getInstance().sendMessage (messageWith ("/CurrentBPM", (float) bpm));
}

} // namespace vux
