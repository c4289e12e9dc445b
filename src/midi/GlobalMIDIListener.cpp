// The 39 global MIDI commands. They are told on the MIDI input thread; what switches or
// selects is posted to the message thread, where the show, the setlists and the views live.
#include "midi/MIDIControlListener.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/TapTempoDetector.h"
#include "midi/MidiSetlistCommands.h"
#include "midi/MidiShowCommands.h"

namespace vux
{

namespace
{
// A name's position is its mapping index, so this order has to agree with the index constants
// perform() switches on. The 15 names cover indices 0 to 14.
constexpr const char* fixedCommandNames[] = {
    "Down", "Up", "Tuner", "Tap Tempo", "Play/Stop", "Panic", "Master Fader", "Direct Access",
    "Previous Rackspace", "Next Rackspace", "Next Song", "Previous Song", "Next Song Part",
    "Previous Song Part", "Capture Variation (Override)"
};
} // namespace

//==============================================================================
MIDIControlListener::GlobalMIDIListener::GlobalMIDIListener (MIDIControlListener& listener, int index)
    : owner (listener), mappingIndex (index)
{
    // finishLearning() looks for a duplicate assignment only when the target reports itself as a
    // global command.
    globalCommand = true;
}

MIDIControlListener::GlobalMIDIListener::~GlobalMIDIListener() = default;

juce::String MIDIControlListener::GlobalMIDIListener::getControlName() const
{
    if (juce::isPositiveAndBelow (mappingIndex, (int) std::size (fixedCommandNames)))
        return fixedCommandNames[mappingIndex];

    // The number shown counts from 1: index 15 reads "Song Part 1" and index 20 reads "Song Part
    // 6".
    if (mappingIndex >= firstSongPart && mappingIndex <= lastSongPart)
        return "Song Part " + juce::String (mappingIndex - 14);

    return "(Unknown)";
}

// For Direct Access, a code that is not a controller's leaves the present assignment untouched:
// status 0x90 masks to 0x90, not 0xb0, and returns. Code 0 is let through, because
// finishLearning() clears a duplicate assignment with an empty text and code 0.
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
    auto* show = MidiShowCommands::getCurrent();

    // Without a show that has a current rackspace, every command is ignored, the tuner and tap
    // tempo included.
    if (show == nullptr || ! show->hasCurrentRackSpace())
        return;

    // The master fader and Direct Access need the value itself, so both are handled before the
    // press test below, which would discard anything but 1.0 from a momentary control.
    if (mappingIndex == masterFader)
    {
        moveMasterFader (value);
        return;
    }

    if (mappingIndex == directAccess)
    {
        // Undoes the division by 127 in valueOf(): controller value 5 arrives as 5/127 and comes
        // back as 5. Rounding matters, as plain truncation could turn a result just under 5 into
        // 4.
        const auto variation = juce::roundToInt (value * 127.0f);

        // While one switch waits or runs, further values are dropped, so a quickly turned
        // controller does not queue a switch for each step.
        owner.postSwitchCommand ([show, variation] { show->selectVariation (variation); });

        return;
    }

    // A momentary control acts on its press only; otherwise every value acts, the release too.
    if (isMomentary() && value != 1.0f)
        return;

    perform (*show);
}

void MIDIControlListener::GlobalMIDIListener::moveMasterFader (float value)
{
    auto& globals = owner.globals;
    float level = 0.0f;

    if (isMomentary())
    {
        if (value != 1.0f)
            return;

        // A press toggles between silence and the maximum, and the level before muting is not
        // kept: from 0.3 the first press gives 0 and the next gives masterFaderMaximum.
        level = globals.getMasterVolume() > 0.0f ? 0.0f : masterFaderMaximum;
    }
    else
    {
        // Scales linearly, so a full controller (1.0) gives 0.706 and half way (0.5) gives 0.353.
        level = (float) ((double) value * 0.706);
    }

    // Posted directly and not through postSwitchCommand(), which would drop fader values, perhaps
    // the last one, while a switch is waiting.
    juce::MessageManager::callAsync ([&globals, level] { globals.setMasterVolume (level); });
}

// Still on the thread that brought the MIDI message. Commands that step, select or capture go
// through postSwitchCommand(), which holds one at a time and drops the rest; the others bypass it.
void MIDIControlListener::GlobalMIDIListener::perform (MidiShowCommands& show)
{
    switch (mappingIndex)
    {
        // Both directions share one handler, which works out the direction from mappingIndex once
        // it runs on the message thread.
        case variationDown:
        case variationUp:
            owner.postSwitchCommand ([this] { stepVariationOrPart(); });
            break;

        case tuner:
            owner.globals.getActionBroadcaster().sendActionMessage (MSG_TOGGLE_TUNER_VIEW);
            break;

        case tapTempo:
            // Called straight away, as posting it would add the message thread's delay to the time
            // between taps.
            owner.globals.getTapTempoDetector().tap();
            break;

        case playStop:
            show.togglePlayhead();
            break;

        case panic:
            // Does not use postSwitchCommand(), so a panic is not lost while a switch is still
            // waiting.
            juce::MessageManager::callAsync ([&show] { show.panic(); });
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
            // Song parts are a range of indices, not single cases; an index outside it does
            // nothing.
            if (mappingIndex >= firstSongPart && mappingIndex <= lastSongPart)
                owner.postSwitchCommand ([this] { selectSongPart(); });
            break;
    }
}

//==============================================================================
// Message thread from here on.

bool MIDIControlListener::GlobalMIDIListener::isSetlistMode() const
{
    return owner.globals.isSetlistMode();
}

bool MIDIControlListener::GlobalMIDIListener::isSetlistAlwaysMidi() const
{
    return owner.programChangeSettings.setlistAlwaysMidi.load();
}

void MIDIControlListener::GlobalMIDIListener::switchToSetlistsIfAlwaysMidi() const
{
    // The -1 stands where switchByProgramChange() passes the number of the received program.
    if (isSetlistAlwaysMidi())
        owner.globals.switchToSetlistViewAsynchronously (-1);
}

// One pair of commands serves two modes: song parts when setlists are in charge, variations of the
// rackspace otherwise.
void MIDIControlListener::GlobalMIDIListener::stepVariationOrPart()
{
    const auto down = mappingIndex == variationDown;

    if (isSetlistMode() || isSetlistAlwaysMidi())
    {
        if (! isSetlistMode())
            switchToSetlistsIfAlwaysMidi();

        if (auto* setlists = MidiSetlistCommands::getCurrent())
            setlists->stepSongPart (down);

        // Returns even when there are no setlists, so the command does not fall back to stepping
        // variations.
        return;
    }

    if (auto* show = MidiShowCommands::getCurrent())
        show->stepVariation (down);
}

void MIDIControlListener::GlobalMIDIListener::stepRackspaceOrSong()
{
    const auto next = mappingIndex == nextRackspace;

    // A visible lyrics song list counts as well here, so the command steps songs even outside
    // setlist mode.
    if (isSetlistMode() || owner.isLyricsSongListShown() || isSetlistAlwaysMidi())
    {
        if (! isSetlistMode() && ! owner.isLyricsSongListShown())
            switchToSetlistsIfAlwaysMidi();

        if (auto* setlists = MidiSetlistCommands::getCurrent())
            setlists->stepSong (next);

        return;
    }

    if (auto* show = MidiShowCommands::getCurrent())
        show->stepRackSpace (next);
}

// Has no rackspace counterpart: when none of the three conditions holds, the command does nothing.
void MIDIControlListener::GlobalMIDIListener::stepSong()
{
    if (! (isSetlistMode() || owner.isLyricsSongListShown() || isSetlistAlwaysMidi()))
        return;

    switchToSetlistsIfAlwaysMidi();

    if (auto* setlists = MidiSetlistCommands::getCurrent())
        setlists->stepSong (mappingIndex == nextSong);
}

void MIDIControlListener::GlobalMIDIListener::stepSongPart()
{
    // Unlike stepSong(), a visible lyrics song list is not enough to step parts.
    if (! (isSetlistMode() || isSetlistAlwaysMidi()))
        return;

    switchToSetlistsIfAlwaysMidi();

    if (auto* setlists = MidiSetlistCommands::getCurrent())
        setlists->stepSongPart (mappingIndex == nextSongPart);
}

void MIDIControlListener::GlobalMIDIListener::selectSongPart()
{
    if (! (isSetlistMode() || isSetlistAlwaysMidi()))
        return;

    switchToSetlistsIfAlwaysMidi();

    // The part is passed counting from 0, so the command for firstSongPart selects part 0.
    if (auto* setlists = MidiSetlistCommands::getCurrent())
        setlists->selectSongPart (mappingIndex - firstSongPart);
}

void MIDIControlListener::GlobalMIDIListener::captureSongPart()
{
    // Needs setlist mode itself; the setting that makes MIDI drive the setlists does not count,
    // and no view is switched.
    if (! isSetlistMode())
        return;

    if (auto* setlists = MidiSetlistCommands::getCurrent())
        setlists->captureSongPart();
}

} // namespace vux
