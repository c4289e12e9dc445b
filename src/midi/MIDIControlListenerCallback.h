#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace vux
{

class Globals;

class MIDIAssignmentTable;
class MIDICodeSets;

/** Anything a learned MIDI control moves: every front-panel widget and each of the global
    MIDI commands.

    The callback carries its own assignment (which message of which device moves it,
    optionally following a named control of the rig setup) and files itself under that
    message in an assignment table and its code sets, where the MIDI control listener finds
    it. It remembers where it is filed, so it always leaves exactly the table it joined,
    also when it goes.

    Assignments change on the message thread; midiControllerChanged runs on the MIDI input
    thread.
*/
class MIDIControlListenerCallback
{
public:
    MIDIControlListenerCallback() = default;

    /** Leaves its table (waiting until no MIDI input is still delivering to it) and stops
        being the learn target. */
    virtual ~MIDIControlListenerCallback();

    /** The assigned control moved; value 0..1. MIDI input thread. */
    virtual void midiControllerChanged (float value) = 0;

    /** What learn and listing texts call this target. */
    virtual juce::String getControlName() const = 0;

    /** Takes a new assignment: the old one leaves its table, the text "(not assigned yet)"
        counts as none, the rig binding is brought up to date and, unless skipRegistration
        is set, a non-empty assignment is filed in the given table and code sets (or, for
        none given, in the callback's own). Message thread. */
    virtual void setMIDIAssignment (const juce::String& messageText, const juce::String& deviceName, int messageCode,
                                    juce::uint64 rigControlUid, bool skipRegistration, MIDIAssignmentTable* table,
                                    MIDICodeSets* codeSets, bool momentary);

    /** Told after every change of the assignment. */
    virtual void assignmentChanged() {}

    /** Re-binds a rig-bound assignment to the applied setup's current rig (a rig that does
        not bind the control clears the assignment and keeps the uid while the name
        exists), or binds a plain one to the rig control that carries the same message. */
    void updateFromRig (MIDIAssignmentTable* table, MIDICodeSets* codeSets);

    /** The rig control's name for a rig-bound assignment, else the message text. */
    juce::String getAssignmentText() const;

    /** Takes the callback out of the table and code sets it is filed in, if any. */
    void unregister();

    /** Before the owner starts taking itself apart: no MIDI input reaches the callback any
        more (assignments, learning) once this returns. Message thread. */
    void releaseMIDIControl();

    //==============================================================================
    const juce::String& getMessageText() const noexcept  { return messageText; }
    const juce::String& getDeviceName() const noexcept   { return deviceName; }
    juce::uint64 getRigControlUid() const noexcept       { return rigControlUid; }

    /** Any thread. */
    int getMessageCode() const noexcept                  { return messageCode.load(); }
    bool isMomentary() const noexcept                    { return momentary.load(); }

    /** Changes the momentary flag alone (the assignment stays); the MIDI input thread reads it. */
    void setMomentary (bool isMomentary) noexcept        { momentary = isMomentary; }
    bool isGlobalCommand() const noexcept                { return globalCommand; }

    /** The table the assignment is filed in, or null. */
    MIDIAssignmentTable* getRegisteredTable() const noexcept { return registration.table; }

protected:
    /** Where an assignment given no table is filed: the active rackspace's by default. */
    virtual MIDIAssignmentTable* getOwnAssignmentTable() const;
    virtual MIDICodeSets* getOwnCodeSets() const;

    /** Whether a change of this (non-global) assignment is announced to the views. */
    virtual bool shouldAnnounceAssignmentChanges() const { return false; }

    bool globalCommand = false;

private:
    void registerIn (MIDIAssignmentTable& table, MIDICodeSets* codeSets);
    void clearAssignment();
    void announceChange() const;

    /** The program's services. Every front-panel widget is one of these, and a widget may be
        built before it has a rackspace or is handed its services, so the assignment's own
        bookkeeping (the control registry, the rig, the notifications) asks here. */
    static Globals& program();

    juce::String messageText, deviceName;
    juce::uint64 rigControlUid = 0;
    std::atomic<int> messageCode { 0 };
    std::atomic<bool> momentary { false };

    struct Registration
    {
        MIDIAssignmentTable* table = nullptr;
        MIDICodeSets* codeSets = nullptr;
        juce::String text, device;
        int code = 0;
    };

    Registration registration;

    JUCE_DECLARE_NON_COPYABLE (MIDIControlListenerCallback)
};

} // namespace vux
