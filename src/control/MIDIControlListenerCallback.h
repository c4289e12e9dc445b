#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <set>

namespace vux
{

class MIDIControlListenerCallback;

/** A table of learned assignments: the callbacks filed under each message text. */
using MIDIAssignmentTable = std::map<juce::String, juce::Array<MIDIControlListenerCallback*>>;

/** The message codes claimed per input device name (and under "OMNI" for any device). */
using MIDICodeSets = std::map<juce::String, std::set<int>>;

/** A learned MIDI assignment that triggers a control (a widget or a global command).

    Filing the assignment in a table is a stand-in until MIDI control is built: it keeps the
    given tables up to date, and nothing reads them yet but the tests.
*/
class MIDIControlListenerCallback
{
public:
    MIDIControlListenerCallback() = default;
    virtual ~MIDIControlListenerCallback() = default;

    /** The learned control moved to a value 0..1; called on the MIDI input thread. */
    virtual void midiControllerChanged (float) {}

    /** The name under which the control shows in MIDI-learn texts. */
    virtual juce::String getControlName() const { return {}; }

    /** Stores a new assignment ("(not assigned yet)" is stored as an empty message key).
        The old one leaves the given tables first; unless doNotRegister is set, a non-empty
        new one is filed in them. Null tables file nothing. */
    virtual void setMIDIAssignment (const juce::String& newMessageKey, const juce::String& newDeviceName,
                                    int newMessageCode, juce::uint64 newRigControlId, bool doNotRegister,
                                    MIDIAssignmentTable* table, MIDICodeSets* codeSets, bool isMomentary);

    /** Told after the assignment changed. */
    virtual void assignmentChanged() {}

    const juce::String& getMessageKey() const noexcept    { return messageKey; }
    const juce::String& getDeviceName() const noexcept    { return deviceName; }
    int getMessageCode() const noexcept                   { return messageCode; }
    bool isMomentary() const noexcept                     { return momentary; }
    juce::uint64 getRigControlId() const noexcept         { return rigControlId; }
    void setRigControlId (juce::uint64 id) noexcept       { rigControlId = id; }

private:
    void unregisterFrom (MIDIAssignmentTable& table, MIDICodeSets* codeSets);
    void registerWith (MIDIAssignmentTable& table, MIDICodeSets* codeSets);

    juce::String messageKey, deviceName;
    int messageCode = 0;
    bool momentary = false;
    juce::uint64 rigControlId = 0;

    JUCE_DECLARE_NON_COPYABLE (MIDIControlListenerCallback)
};

} // namespace vux
