#pragma once

namespace vux
{

class MIDIAssignmentTable;
class MIDICodeSets;
class MIDIControlListenerCallback;

/** What a learned MIDI control needs of the listener that dispatches to it: the tables of
    the active rackspace, to file itself in when it is given none, and word that it goes.
    The MIDI control listener implements it.
*/
class MidiControlRegistry
{
public:
    virtual ~MidiControlRegistry() = default;

    /** The active rackspace's table and code sets, or null while none is active. Any thread. */
    virtual MIDIAssignmentTable* getActiveRackSpaceAssignments() const noexcept = 0;
    virtual MIDICodeSets* getActiveRackSpaceCodes() const noexcept = 0;

    /** A callback is going; it stops being the learn target. Message thread. */
    virtual void callbackDeleted (MIDIControlListenerCallback* callback) = 0;
};

} // namespace vux
