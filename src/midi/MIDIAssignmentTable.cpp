#include "midi/MIDIAssignmentTable.h"

namespace vux
{

MIDIAssignmentTable::MIDIAssignmentTable() = default;
MIDIAssignmentTable::~MIDIAssignmentTable() = default;

bool MIDIAssignmentTable::add (const juce::String& messageText, MIDIControlListenerCallback* callback)
{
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
    published.publish (std::make_unique<const Entries> (entries));
}

} // namespace vux
