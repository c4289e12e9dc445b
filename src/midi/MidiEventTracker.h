#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace vux
{

/** One MIDI channel's held notes: per note, the note-ons counted and not yet released,
    the range of notes counted since the last reset, and the sustain-pedal presses not yet
    lifted.

    The range only widens between resets, so resets and scans touch the notes that were
    used rather than all 128. A plain value: copying copies every count; the owner
    serialises access. Nothing here allocates.
*/
class MidiEventTracker
{
public:
    static constexpr int noNote = 128;

    MidiEventTracker() noexcept;
    virtual ~MidiEventTracker() = default;

    MidiEventTracker (const MidiEventTracker&) = default;
    MidiEventTracker& operator= (const MidiEventTracker&) = default;

    /** Counts a note-on of the note; notes of 128 and above are not counted. */
    void countNoteOn (int note) noexcept;

    /** Counts off one note-on of the note: true when one was counted. */
    bool releaseNote (int note) noexcept;

    void pedalDown() noexcept                   { ++sustainCount; }
    void pedalUp() noexcept                     { sustainCount = juce::jmax (0, sustainCount - 1); }

    /** Empties the counts of the used range, the range and the pedal count. */
    void reset() noexcept;

    int getCount (int note) const noexcept      { return juce::isPositiveAndBelow (note, 128) ? (int) noteCounts[(size_t) note] : 0; }
    int getLowestNote() const noexcept          { return lowestNote; }
    int getHighestNote() const noexcept         { return highestNote; }
    int getSustainCount() const noexcept        { return sustainCount; }

    /** Calls visitor (note, count) for every held note, lowest first. */
    template <typename Visitor>
    void forEachHeldNote (Visitor&& visitor) const
    {
        for (auto note = lowestNote; note <= highestNote && note < noNote; ++note)
            if (noteCounts[(size_t) note] > 0)
                visitor (note, (int) noteCounts[(size_t) note]);
    }

private:
    std::array<juce::int16, 128> noteCounts {};
    int lowestNote = noNote;
    int highestNote = 0;
    int sustainCount = 0;

    JUCE_LEAK_DETECTOR (MidiEventTracker)
};

} // namespace vux
