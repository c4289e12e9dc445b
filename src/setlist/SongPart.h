#pragma once

#include "document/Preset.h"
#include "internal/midi/NamedMidiMessage.h"
#include "setlist/SongTime.h"

#include <memory>

namespace vux
{

class ObjectWithMIDIProcessCapability;
class RackSpace;
class Song;

/** One part of a song (intro, verse, chorus ...): the rackspace and variation that play it,
    an optional tempo and time signature, an optional snapshot of widget values that replaces
    the variation's values, and MIDI messages sent when the part becomes current.

    The part refers to its rackspace by index in the show's list and to its variation by
    index in that rackspace; the upkeep after removals keeps those indexes right. Message
    thread only.
*/
class SongPart
{
public:
    /** Takes the song's tempo and time signature, the show's active rackspace and that
        rackspace's current variation. */
    SongPart (Song& owner, const juce::String& name);
    ~SongPart();

    Song* song;
    juce::String songPartName;
    bool overrideTime = false;
    float bpm = 120.0f;
    int sigNum = 4;
    int sigDen = 4;
    int rackspace = -1;
    int variation = -1;
    juce::String midiOut;
    juce::Array<NamedMidiMessage> midiMessages;
    std::unique_ptr<Preset> snapshot;

    SongTime getTime() const noexcept { return { bpm, sigNum, sigDen }; }

    /** The part's rackspace, or null when its index names none. */
    RackSpace* getRackSpace() const;

    //==============================================================================
    /** Refused (indexes unchanged) unless the rackspace exists and has that variation;
        either way "MSG_SONG_PART_CHANGED" follows unless quiet or importing. */
    void setRackspaceAndVariation (int newRackspace, int newVariation, bool quiet);

    /** Captures the current widget values of the part's rackspace as its snapshot; false
        without an existing rackspace. */
    bool takeSnapshot();

    /** Writes the snapshot into the widgets and the rackspace's current variation, then
        drops it. */
    void pushSnapshotToRackspace();

    /** Destroys the snapshot; unless quiet, announces it and applies the part again. */
    void clearSnapshot (bool quiet);

    /** Stores the text and parses it; returns the parse error or the target check's. */
    juce::String setMidiOut (const juce::String& text);

    /** Empty when every message's target is a MIDI block of the rackspace or an open
        output; else the first problem. */
    juce::String checkMidiOutTargets() const;

    /** Makes the part sound: in setlist mode its rackspace and variation (or snapshot), then
        its or its song's time, then its MIDI messages. */
    void activate();

    /** Reads the snapshot from the first `PRESET` child of a part element, if any. */
    void restoreSnapshot (const juce::XmlElement& partElement);

    /** Upkeep after the show removed the rackspace at that index. */
    void rackspaceRemoved (int removedIndex);

    /** The MIDI-capable block with that handle in the rackspace, or null. */
    static ObjectWithMIDIProcessCapability* findMidiBlock (const RackSpace& rackSpace, const juce::String& handle);

private:
    bool isCurrentOfActiveSong() const;
    void applyTime() const;
    void sendMidiMessages() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongPart)
};

} // namespace vux
