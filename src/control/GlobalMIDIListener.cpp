// The 39 global MIDI commands. They are told on the MIDI input thread; what switches or
// selects is posted to the message thread, where the show, the setlists and the views live.
#include "control/MIDIControlListener.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/TapTempoDetector.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "setlist/SetlistManager.h"

namespace vux
{

namespace
{
// Indexed by mapping number, so the order must match the command constants: 0 is "Down" and 14 is
// the capture command. Higher numbers get their names from getControlName, where 15 becomes "Song
// Part 1".
constexpr const char* fixedCommandNames[] = {
    "Down", "Up", "Tuner", "Tap Tempo", "Play/Stop", "Panic", "Master Fader", "Direct Access",
    "Previous Rackspace", "Next Rackspace", "Next Song", "Previous Song", "Next Song Part",
    "Previous Song Part", "Capture Variation (Override)"
};

// Holds the one query that all listeners share. As a local static it is created on first use, so
// it does not depend on the order in which other statics are set up. No lock guards it, and the
// step methods read it on the message thread, so it should be set there too.
std::function<bool()>& lyricsSongListQuery()
{
    static std::function<bool()> query;
    return query;
}

bool isLyricsSongListShown()
{
    const auto& query = lyricsSongListQuery();
    // Until a query is installed, the list counts as not shown.
    return query != nullptr && query();
}

bool isSetlistMode()
{
    return Globals::getInstance().isSetlistMode();
}

bool isSetlistAlwaysMidi()
{
    return Globals::getInstance().getMidiControlListener().getProgramChangeSettings().setlistAlwaysMidi.load();
}

/** With "setlistAlwaysMidi", a song command first brings the setlist view up. */
void switchToSetlistsIfAlwaysMidi()
{
    // The view comes up later, so callers go on to act on the setlist without waiting for it.
    if (isSetlistAlwaysMidi())
        Globals::getInstance().switchToSetlistViewAsynchronously (-1);
}

// Null when there is no setlist manager or no active setlist; callers then do nothing.
Setlist* activeSetlist()
{
    auto* setlists = SetlistManager::getInstance();
    return setlists != nullptr ? setlists->getActiveSetlist() : nullptr;
}

Song* activeSong()
{
    auto* setlist = activeSetlist();
    return setlist != nullptr ? setlist->getActiveSong() : nullptr;
}
} // namespace

//==============================================================================
MIDIControlListener::GlobalMIDIListener::GlobalMIDIListener (MIDIControlListener& listener, int index)
    : owner (listener), mappingIndex (index)
{
    globalCommand = true;
}

MIDIControlListener::GlobalMIDIListener::~GlobalMIDIListener() = default;

void MIDIControlListener::GlobalMIDIListener::setLyricsSongListQuery (std::function<bool()> query)
{
    lyricsSongListQuery() = std::move (query);
}

juce::String MIDIControlListener::GlobalMIDIListener::getControlName() const
{
    if (juce::isPositiveAndBelow (mappingIndex, (int) std::size (fixedCommandNames)))
        return fixedCommandNames[mappingIndex];

    if (mappingIndex >= firstSongPart && mappingIndex <= lastSongPart)
        return "Song Part " + juce::String (mappingIndex - 14);

    return "(Unknown)";
}

// For direct access the high half of the low byte decides: 0xb3 masks to 0xb0 and is accepted,
// while 0x90 is dropped and the earlier assignment stays as it was. A code of 0 passes as well,
// and the other commands take any code.
void MIDIControlListener::GlobalMIDIListener::setMIDIAssignment (const juce::String& messageText, const juce::String& deviceName,
                                                                 int messageCode, juce::uint64 rigControlUid,
                                                                 bool skipRegistration, MIDIAssignmentTable* table,
                                                                 MIDICodeSets* codeSets, bool momentary)
{
    // A variation number comes from a controller's value; nothing else can carry one.
    if (mappingIndex == directAccess && messageCode != 0 && (messageCode & 0xf0) != 0xb0)
        return;

    MIDIControlListenerCallback::setMIDIAssignment (messageText, deviceName, messageCode, rigControlUid,
                                                    skipRegistration, table, codeSets, momentary);
}

//==============================================================================
void MIDIControlListener::GlobalMIDIListener::midiControllerChanged (float value)
{
    auto* manager = RackSpaceManager::getInstance();

    // Without a current rackspace no command acts, not even the tuner or tap tempo.
    if (manager == nullptr || manager->getCurrentRackSpace (false) == nullptr)
        return;

    // The fader and direct access are handled before the momentary test below, because they need
    // the value itself and not just a press.
    if (mappingIndex == masterFader)
    {
        moveMasterFader (value);
        return;
    }

    if (mappingIndex == directAccess)
    {
        // Turns the 0 to 1 value back into a controller number: 10/127 arrives as about 0.0787 and
        // rounds to 10. Rounding matters, since cutting off the fraction could give 9.
        const auto variation = juce::roundToInt (value * 127.0f);

        // Only the number is captured. The rackspace is looked up again when the command runs, as
        // another one may be current by then.
        owner.postSwitchCommand ([variation]
        {
            if (auto* m = RackSpaceManager::getInstance())
                if (auto* rackSpace = m->getCurrentRackSpace (false))
                    rackSpace->selectVariation (variation, true, false);
        });

        return;
    }

    // A momentary control acts on its press only; otherwise every value acts, the release too.
    if (isMomentary() && value != 1.0f)
        return;

    perform();
}

void MIDIControlListener::GlobalMIDIListener::moveMasterFader (float value)
{
    auto& globals = Globals::getInstance();
    float level = 0.0f;

    if (isMomentary())
    {
        if (value != 1.0f)
            return;

        // A momentary press toggles: any level above zero goes to silence, and silence goes to the
        // maximum.
        level = globals.getMasterVolume() > 0.0f ? 0.0f : masterFaderMaximum;
    }
    else
    {
        // A continuous control scales its travel, so full travel gives 0.706 and half gives 0.353.
        level = (float) ((double) value * 0.706);
    }

    juce::MessageManager::callAsync ([level] { Globals::getInstance().setMasterVolume (level); });
}

void MIDIControlListener::GlobalMIDIListener::perform()
{
    // Tuner, tap tempo and play/stop act at once on the calling thread, while the other commands
    // are queued. The queued ones that capture this read mappingIndex later, so the listener has
    // to outlive them.
    switch (mappingIndex)
    {
        case variationDown:
        case variationUp:
            owner.postSwitchCommand ([this] { stepVariationOrPart(); });
            break;

        case tuner:
            Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_TOGGLE_TUNER_VIEW);
            break;

        case tapTempo:
            // Counted right here, because a wait in the message queue would distort the time
            // between taps.
            TapTempoDetector::tap();
            break;

        case playStop:
            if (auto* manager = RackSpaceManager::getInstance())
                manager->enablePlayhead (! manager->isPlayheadEnabled(), false);
            break;

        case panic:
            // Reaches every rackspace of the show, not just the current one.
            juce::MessageManager::callAsync ([]
            {
                if (auto* manager = RackSpaceManager::getInstance())
                    for (int index = 0; index < manager->getNumRackSpaces(); ++index)
                        if (auto* rackSpace = manager->getRackSpace (index))
                            rackSpace->resetMidiNodes();
            });
            break;

        case previousRackspace:
        case nextRackspace:
            owner.postSwitchCommand ([this] { stepRackspaceOrSong(); });
            break;

        case nextSong:
        case previousSong:
            owner.postSwitchCommand ([this] { stepSong(); });
            break;

        case nextSongPart:
        case previousSongPart:
            owner.postSwitchCommand ([this] { stepSongPart(); });
            break;

        case captureVariation:
            owner.postSwitchCommand ([this] { captureSongPart(); });
            break;

        default:
            // Numbers that are neither a fixed command nor a song part are ignored.
            if (mappingIndex >= firstSongPart && mappingIndex <= lastSongPart)
                owner.postSwitchCommand ([this] { selectSongPart(); });
            break;
    }
}

//==============================================================================
// Message thread from here on.

void MIDIControlListener::GlobalMIDIListener::stepVariationOrPart()
{
    const auto down = mappingIndex == variationDown;

    // The same command moves through song parts when setlists take the MIDI, and through
    // variations otherwise. A visible lyrics song list does not count here, unlike in the song
    // commands.
    if (isSetlistMode() || isSetlistAlwaysMidi())
    {
        if (! isSetlistMode())
            switchToSetlistsIfAlwaysMidi();

        // Without an active setlist nothing moves; there is no fallback to the variations.
        if (auto* setlist = activeSetlist())
            down ? setlist->nextSongPart() : setlist->previousSongPart();

        return;
    }

    if (auto* manager = RackSpaceManager::getInstance())
        down ? manager->moveDown() : manager->moveUp();
}

void MIDIControlListener::GlobalMIDIListener::stepRackspaceOrSong()
{
    const auto next = mappingIndex == nextRackspace;

    // Any one of the three conditions turns the rackspace command into a song command.
    if (isSetlistMode() || isLyricsSongListShown() || isSetlistAlwaysMidi())
    {
        // If the lyrics song list is showing, the user stays there and the song changes without a
        // view switch.
        if (! isSetlistMode() && ! isLyricsSongListShown())
            switchToSetlistsIfAlwaysMidi();

        if (auto* setlist = activeSetlist())
            next ? setlist->nextSong() : setlist->previousSong();

        return;
    }

    auto* manager = RackSpaceManager::getInstance();

    if (manager == nullptr)
        return;

    const auto index = manager->getActiveIndex() + (next ? 1 : -1);

    // There is no wrapping: with four rackspaces, next at index 3 gives 4 and previous at index 0
    // gives -1, and both are ignored.
    if (juce::isPositiveAndBelow (index, manager->getNumRackSpaces()))
        manager->switchToRackSpace (index, 0, true);
}

void MIDIControlListener::GlobalMIDIListener::stepSong()
{
    // Unlike the rackspace command, this one has no second meaning outside the setlists, so it
    // does nothing there.
    if (! (isSetlistMode() || isLyricsSongListShown() || isSetlistAlwaysMidi()))
        return;

    switchToSetlistsIfAlwaysMidi();

    if (auto* setlist = activeSetlist())
        mappingIndex == nextSong ? setlist->nextSong() : setlist->previousSong();
}

void MIDIControlListener::GlobalMIDIListener::stepSongPart()
{
    // Song parts need setlist mode or the always-MIDI setting; the lyrics song list alone is not
    // enough.
    if (! (isSetlistMode() || isSetlistAlwaysMidi()))
        return;

    switchToSetlistsIfAlwaysMidi();

    if (auto* setlist = activeSetlist())
        mappingIndex == nextSongPart ? setlist->nextSongPart() : setlist->previousSongPart();
}

void MIDIControlListener::GlobalMIDIListener::selectSongPart()
{
    if (! (isSetlistMode() || isSetlistAlwaysMidi()))
        return;

    switchToSetlistsIfAlwaysMidi();

    const auto part = mappingIndex - firstSongPart;

    // The part counts from 0 and cannot be negative, since perform posts this only from
    // firstSongPart up. In a song with three parts, the command for a fourth gives 3 and is
    // ignored.
    if (auto* song = activeSong(); song != nullptr && part < song->parts.size())
        song->selectPart (part);
}

void MIDIControlListener::GlobalMIDIListener::captureSongPart()
{
    // Stricter than the other part commands: the always-MIDI setting is not enough, so a snapshot
    // is taken only in setlist mode.
    if (! isSetlistMode())
        return;

    if (auto* song = activeSong())
        if (auto* part = song->parts[song->currentPart])
            part->takeSnapshot();
}

} // namespace vux
