/*
 * Decides for each note message whether it sounds, by keeping the velocity of every held note and
 * searching that table for the outermost one. The table is updated after the decision, so the
 * search sees the notes held before the new one.
 */
#include "internal/midi/MonoNoteFilter.h"

namespace vux
{

int MonoNoteFilter::findSounding() const noexcept
{
    if (keeps == Keeps::highest)
    {
        for (auto note = highestNoteSeen; note >= lowestNoteSeen; --note)
            if (velocity[(size_t) note] > 0)
                return note;
    }
    else
    {
        for (auto note = lowestNoteSeen; note <= highestNoteSeen; ++note)
            if (velocity[(size_t) note] > 0)
                return note;
    }

    return -1;
}

void MonoNoteFilter::process (const juce::uint8* noteMessage, Target& target) noexcept
{
    const int note = noteMessage[1] & 0x7f;
    const auto isNoteOn = (noteMessage[0] & 0xf0) == 0x90 && noteMessage[2] > 0;
    const auto newVelocity = isNoteOn ? (int) noteMessage[2] : 0;

    // The bounds only ever widen, which keeps the search short; before any note they are crossed
    // (127 and 0) and it finds nothing.
    lowestNoteSeen = juce::jmin (lowestNoteSeen, note);
    highestNoteSeen = juce::jmax (highestNoteSeen, note);

    if (! isNoteOn)
    {
        // Only a note that sounded, or was recorded, sends its release, always at velocity 0
        // like the release of a replaced note.
        if (velocity[(size_t) note] > 0)
        {
            const juce::uint8 release[] = { noteMessage[0], noteMessage[1], 0 };
            target.queue (release, 3);
            velocity[(size_t) note] = 0;
        }

        return;
    }

    const auto sounding = findSounding();
    // Keeping the highest with 60 held, 64 releases 60 and sounds, while 60 again changes only its
    // recorded velocity.
    const auto beyond = keeps == Keeps::highest ? sounding < note : sounding > note;

    if (sounding < 0 || beyond)
    {
        if (sounding >= 0)
        {
            const juce::uint8 release[] = { noteMessage[0], (juce::uint8) sounding, 0 };
            target.queue (release, 3);
        }

        target.queue (noteMessage, 3);
    }

    velocity[(size_t) note] = newVelocity;
}

} // namespace vux
