/*
 * Counts the notes started and not yet ended, per note and per note and channel, so that they can
 * be ended later by as many messages. The channel counts of a note add up to its total. The lowest
 * and highest note bound the scans: starting a note widens the range, and it is reset by clear, or
 * by track once nothing is held.
 */
#include "script/runtime/NoteTracker.h"

#include "script/runtime/ScriptMidiTarget.h"
#include "script/runtime/ScriptMidiValue.h"

namespace vux
{

namespace
{
    size_t channelIndex (int channel) noexcept
    {
        return static_cast<size_t> (juce::jlimit (1, 16, channel) - 1);
    }
} // namespace

NoteTracker::NoteTracker() noexcept
{
    count.fill (0);

    for (auto& channels : countByChannel)
        channels.fill (0);
}

AllocatorThreadSafe& NoteTracker::getPool()
{
    static AllocatorThreadSafe pool (sizeof (NoteTracker), "NoteTracker");
    return pool;
}

juce::String NoteTracker::ToString() const
{
    return "NoteTracker: NotesPendingCount = " + juce::String (getHeldCount());
}

void NoteTracker::noteOn (int note, int channel) noexcept
{
    // A note at the int16_t limit ignores further starts, which also protects its channel counts,
    // as none exceeds the total.
    if (! juce::isPositiveAndBelow (note, 128) || count[(size_t) note] == std::numeric_limits<int16_t>::max())
        return;

    ++count[(size_t) note];
    ++countByChannel[(size_t) note][channelIndex (channel)];

    lowest = std::min (lowest, note);
    highest = std::max (highest, note);
}

void NoteTracker::noteOff (int note, int channel) noexcept
{
    if (! juce::isPositiveAndBelow (note, 128) || count[(size_t) note] == 0)
        return;

    --count[(size_t) note];
    auto& channels = countByChannel[(size_t) note];
    const auto own = channelIndex (channel);

    if (channels[own] > 0)
    {
        --channels[own];
        return;
    }

    // The note was started on another channel, so the first channel holding it gives up one and
    // the sums still match. Started on channel 2 and ended on 5, it leaves channel 2 at 0.
    for (auto& c : channels)
    {
        if (c > 0)
        {
            --c;
            return;
        }
    }
}

void NoteTracker::track (const juce::MidiMessage& message) noexcept
{
    const int note = message.getRawDataSize() > 1 ? ScriptMidiValue::readByte (message, 1) : -1;
    const int channel = juce::jmax (1, ScriptMidiValue::getChannel (message));

    if (ScriptMidiValue::isNoteOn (message))
    {
        noteOn (note, channel);
        return;
    }

    // Whatever is not a note-on ends a note here, so pass note messages only. A one-byte message
    // has note -1, which is ignored.
    noteOff (note, channel);

    if (getHeldCount() == 0)
        resetRange();
}

// Counts different notes, not starts: a note started three times adds 1.
int NoteTracker::getHeldCount() const noexcept
{
    int held = 0;

    for (int n = lowest; n <= highest && n < 128; ++n)
        if (count[(size_t) n] > 0)
            ++held;

    return held;
}

int NoteTracker::getCount (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, 128) ? count[(size_t) note] : 0;
}

int NoteTracker::getCount (int note, int channel) const noexcept
{
    return juce::isPositiveAndBelow (note, 128) && juce::isPositiveAndBelow (channel - 1, 16)
             ? countByChannel[(size_t) note][(size_t) (channel - 1)]
             : 0;
}

void NoteTracker::clear() noexcept
{
    for (int n = lowest; n <= highest && n < 128; ++n)
    {
        count[(size_t) n] = 0;
        countByChannel[(size_t) n].fill (0);
    }

    resetRange();
}

void NoteTracker::resetRange() noexcept
{
    // With the lowest above the highest, the scans run zero times and the next note started sets
    // both ends.
    lowest = 128;
    highest = 0;
}

// Sends a note-on of velocity 0 for each start still counted, on its own channel. The loops read
// the counts, so clearing comes last.
void NoteTracker::StopAll (ScriptMidiTarget& receiver, bool respectParameters)
{
    for (int n = lowest; n <= highest && n < 128; ++n)
        for (int channel = 1; channel <= 16; ++channel)
            for (int i = countByChannel[(size_t) n][(size_t) (channel - 1)]; i > 0; --i)
                receiver.send (juce::MidiMessage::noteOn (channel, n, (juce::uint8) 0), respectParameters);

    clear();
}

} // namespace vux
