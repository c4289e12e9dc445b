#pragma once

#include "script/runtime/AllocatorThreadSafe.h"
#include "script/runtime/VXSRTBaseObject.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace vux
{

class ScriptMidiTarget;

/** A script's count of the notes that are held: one counter per note number and channel, and
    the range in which held notes can lie. The range only grows with note-ons and is reset when
    no note is held any more, so it may be wider than the notes actually held. Each note-on is
    counted on its channel, so that releasing it reaches the channel it sounds on. */
class NoteTracker : public PooledObject<NoteTracker>
{
public:
    NoteTracker() noexcept;

    static AllocatorThreadSafe& getPool();

    juce::String ToString() const override;

    /** Counts a note-on of the note on the channel (1..16; notes outside 0..127 are ignored). */
    void noteOn (int note, int channel = 1) noexcept;

    /** Takes one note-on of the note back (never below 0): one of the channel's own, else one of
        the lowest channel that has the note. The range stays as it is. */
    void noteOff (int note, int channel = 1) noexcept;

    /** A note-on with a velocity above 0 counts as a note-on; any other message is a note-off of
        its first data byte, after which the range is reset when no note is held. */
    void track (const juce::MidiMessage& message) noexcept;

    /** Notes held, each note number counted once. */
    int getHeldCount() const noexcept;

    /** Note-ons of the note still outstanding, on every channel or on one. */
    int getCount (int note) const noexcept;
    int getCount (int note, int channel) const noexcept;

    /** Forgets every note. */
    void clear() noexcept;

    /** Releases every held note through the block (a velocity-0 note-on per outstanding
        note-on, on the channel it was counted on) and forgets them. */
    void StopAll (ScriptMidiTarget& receiver, bool respectParameters);

    int getLowest() const noexcept { return lowest; }
    int getHighest() const noexcept { return highest; }

private:
    void resetRange() noexcept;

    std::array<int16_t, 128> count {};
    std::array<std::array<int16_t, 16>, 128> countByChannel {};
    int lowest = 128;
    int highest = 0;
};

} // namespace vux
