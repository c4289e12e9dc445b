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

    The snapshot also files every text that describes a short message under its device and
    the message's text key, so that the MIDI input thread finds the controls of a message
    without building its text.
*/
class MIDIAssignmentTable
{
public:
    using Callbacks = juce::Array<MIDIControlListenerCallback*>;
    using Entries = std::map<juce::String, Callbacks>;

    /** What the MIDI input thread reads: the texts, and the same controls by device and key. */
    struct Snapshot
    {
        Entries entries;
        std::map<juce::String, std::map<juce::uint32, const Callbacks*>> byDeviceAndKey;

        /** The controls filed under describeMidiMessage (device, message) for a message of
            that text key, or null. Never allocates. */
        const Callbacks* find (const juce::String& deviceName, juce::uint32 textKey) const noexcept;

        /** The controls filed under the text, or null. */
        const Callbacks* find (const juce::String& messageText) const noexcept;
    };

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
    const Snapshot& read() const noexcept                    { return published.read(); }

private:
    void publish();

    Entries entries;
    RealtimeSnapshot<Snapshot> published;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIAssignmentTable)
};

} // namespace vux
