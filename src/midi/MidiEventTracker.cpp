#include "midi/MidiEventTracker.h"

#include <limits>

namespace vux
{

MidiEventTracker::MidiEventTracker() noexcept = default;

void MidiEventTracker::countNoteOn (int note) noexcept
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    // A count that could overflow stays at its largest value rather than turning negative,
    // which would make every later release of the note fail.
    auto& count = noteCounts[(size_t) note];

    if (count < std::numeric_limits<juce::int16>::max())
        ++count;

    lowestNote = juce::jmin (lowestNote, note);
    highestNote = juce::jmax (highestNote, note);
}

bool MidiEventTracker::releaseNote (int note) noexcept
{
    if (! juce::isPositiveAndBelow (note, 128) || noteCounts[(size_t) note] < 1)
        return false;

    --noteCounts[(size_t) note];
    return true;
}

void MidiEventTracker::reset() noexcept
{
    for (auto note = lowestNote; note <= highestNote && note < noNote; ++note)
        noteCounts[(size_t) note] = 0;

    lowestNote = noNote;
    highestNote = 0;
    sustainCount = 0;
}

} // namespace vux
