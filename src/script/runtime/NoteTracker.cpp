#include "script/runtime/NoteTracker.h"

#include "script/runtime/ScriptMidiTarget.h"

namespace vux
{

NoteTracker::NoteTracker() noexcept = default;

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
    notes.countNoteOn (note);
}

void NoteTracker::noteOff (int note) noexcept
{
    notes.releaseNote (note);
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

    // The range starts afresh once nothing is held.
    if (getHeldCount() == 0)
        notes.reset();
}

int NoteTracker::getHeldCount() const noexcept
{
    int held = 0;
    notes.forEachHeldNote ([&held] (int, int) { ++held; });
    return held;
}

int NoteTracker::getCount (int note) const noexcept
{
    return notes.getCount (note);
}

void NoteTracker::clear() noexcept
{
    notes.reset();
}

void NoteTracker::StopAll (ScriptMidiTarget& receiver, bool respectParameters, int channel)
{
    const auto status = (uint8_t) (channel <= 0 ? 0x90 : std::min (0x9F, 0x90 + channel - 1));

    notes.forEachHeldNote ([&] (int note, int count)
    {
        for (int i = count; i > 0; --i)
            receiver.send (juce::MidiMessage (status, note, 0), respectParameters);
    });

    clear();
}

} // namespace vux
