#include "script/runtime/NoteTracker.h"

#include "script/runtime/ScriptMidiTarget.h"

namespace vux
{

NoteTracker::NoteTracker() noexcept
{
    count.fill (0);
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

void NoteTracker::noteOn (int note) noexcept
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    if (count[(size_t) note] < std::numeric_limits<int16_t>::max())
        ++count[(size_t) note];

    lowest = std::min (lowest, note);
    highest = std::max (highest, note);
}

void NoteTracker::noteOff (int note) noexcept
{
    if (juce::isPositiveAndBelow (note, 128) && count[(size_t) note] > 0)
        --count[(size_t) note];
}

void NoteTracker::track (const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    const int note = size > 1 ? data[1] : -1;

    if (message.isNoteOn (false))
    {
        noteOn (note);
        return;
    }

    noteOff (note);

    if (getHeldCount() == 0)
        resetRange();
}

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

void NoteTracker::clear() noexcept
{
    for (int n = lowest; n <= highest && n < 128; ++n)
        count[(size_t) n] = 0;

    resetRange();
}

void NoteTracker::resetRange() noexcept
{
    lowest = 128;
    highest = 0;
}

void NoteTracker::StopAll (ScriptMidiTarget& receiver, bool respectParameters, int channel)
{
    const auto status = (uint8_t) (channel <= 0 ? 0x90 : std::min (0x9F, 0x90 + channel - 1));

    for (int n = lowest; n <= highest && n < 128; ++n)
        for (int i = count[(size_t) n]; i > 0; --i)
            receiver.send (juce::MidiMessage (status, n, 0), respectParameters);

    clear();
}

} // namespace vux
