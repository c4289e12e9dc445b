/*
 * Files controls under MIDI message texts and finds them again for incoming messages. add() and
 * remove() edit a map that belongs to the message thread; each real change makes publish() build a
 * complete new snapshot, and lookups search that snapshot by device and key or by text.
 */
#include "midi/MIDIAssignmentTable.h"

#include "app/MidiMessageText.h"

namespace vux
{

const MIDIAssignmentTable::Callbacks* MIDIAssignmentTable::Snapshot::find (const juce::String& deviceName,
                                                                        juce::uint32 textKey) const noexcept
{
    const auto device = byDeviceAndKey.find (deviceName);

    if (device == byDeviceAndKey.end())
        return nullptr;

    const auto found = device->second.find (textKey);
    return found != device->second.end() ? found->second : nullptr;
}

const MIDIAssignmentTable::Callbacks* MIDIAssignmentTable::Snapshot::find (const juce::String& messageText) const noexcept
{
    const auto found = entries.find (messageText);
    return found != entries.end() ? &found->second : nullptr;
}

MIDIAssignmentTable::MIDIAssignmentTable() = default;
MIDIAssignmentTable::~MIDIAssignmentTable() = default;

bool MIDIAssignmentTable::add (const juce::String& messageText, MIDIControlListenerCallback* callback)
{
    // Indexing creates the entry for a new text. That entry is empty, so the early return below
    // cannot leave it behind.
    auto& callbacks = entries[messageText];

    if (callbacks.contains (callback))
        return false;

    callbacks.add (callback);
    publish();
    return true;
}

bool MIDIAssignmentTable::remove (const juce::String& messageText, MIDIControlListenerCallback* callback)
{
    const auto found = entries.find (messageText);

    if (found == entries.end() || ! found->second.contains (callback))
        return false;

    found->second.removeFirstMatchingValue (callback);

    if (found->second.isEmpty())
        entries.erase (found);

    publish();
    return true;
}

void MIDIAssignmentTable::publish()
{
    auto next = std::make_unique<Snapshot>();
    // Copied before the index is built, because the index points into the snapshot's own arrays.
    // Pointers into the member map would change or dangle with the next edit.
    next->entries = entries;

    // A text that names no short message is only ever found by its text.
    for (const auto& [text, callbacks] : next->entries)
    {
        juce::String device;
        juce::uint32 key = noMidiTextKey;

        if (parseMidiMessageText (text, device, key))
            next->byDeviceAndKey[device][key] = &callbacks;
    }

    published.publish (std::move (next));
}

} // namespace vux
