#pragma once

#include "app/RealtimeSnapshot.h"

#include <map>

namespace vux
{

class MIDIControlListenerCallback;

/** Learned MIDI assignments: the controls filed under each message text, in the order they
    were filed, each at most once under a text.

    The message thread edits the table; the MIDI input thread reads the snapshot that every
    edit publishes, inside a SnapshotReaders::ScopedRead, so it never sees a table in the
    middle of a change and never waits for the message thread. A control removed from the
    table is not called any more once the removal returns.
*/
class MIDIAssignmentTable
{
public:
    using Callbacks = juce::Array<MIDIControlListenerCallback*>;
    using Entries = std::map<juce::String, Callbacks>;

    MIDIAssignmentTable();
    ~MIDIAssignmentTable();

    /** Files the callback under the text; false when it was filed there already. */
    bool add (const juce::String& messageText, MIDIControlListenerCallback* callback);

    /** Takes the callback from under the text (a text left empty goes); false when it was
        not filed there. */
    bool remove (const juce::String& messageText, MIDIControlListenerCallback* callback);

    /** The table as the message thread keeps it. */
    const Entries& getEntries() const noexcept               { return entries; }

    /** The published table; only inside a SnapshotReaders::ScopedRead off the message thread. */
    const Entries& read() const noexcept                     { return published.read(); }

private:
    void publish();

    Entries entries;
    RealtimeSnapshot<Entries> published;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIAssignmentTable)
};

} // namespace vux
