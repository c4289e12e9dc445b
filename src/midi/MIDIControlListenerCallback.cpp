/*
 * Keeps a MIDI assignment and its entry in an assignment table in step. A new assignment first
 * leaves the old table, is then matched against the current rig, and is filed only after that,
 * because the rig may replace or clear the message text. What was filed is remembered apart from
 * the current fields, so removal still works after those have changed. Table, code sets and rig
 * come from the program's shared services unless the caller passes a table or code sets.
 */
#include "midi/MIDIControlListenerCallback.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "midi/MIDIAssignmentTable.h"
#include "midi/MIDICodeSets.h"
#include "midi/MidiControlRegistry.h"
#include "midi/RigManager.h"

namespace vux
{

namespace
{
constexpr const char* notAssignedText = "(not assigned yet)";
} // namespace

Globals& MIDIControlListenerCallback::program()
{
    return Globals::getInstance();
}

// Derived parts are already gone here, so an owner that MIDI input may still reach calls
// releaseMIDIControl itself beforehand; unregister then finds an empty registration and returns at
// once.
MIDIControlListenerCallback::~MIDIControlListenerCallback()
{
    releaseMIDIControl();
}

void MIDIControlListenerCallback::releaseMIDIControl()
{
    unregister();
    program().getMidiControlRegistry().callbackDeleted (this);
}

MIDIAssignmentTable* MIDIControlListenerCallback::getOwnAssignmentTable() const
{
    return program().getMidiControlRegistry().getActiveRackSpaceAssignments();
}

MIDICodeSets* MIDIControlListenerCallback::getOwnCodeSets() const
{
    return program().getMidiControlRegistry().getActiveRackSpaceCodes();
}

//==============================================================================
void MIDIControlListenerCallback::setMIDIAssignment (const juce::String& newText, const juce::String& newDevice,
                                                     int newCode, juce::uint64 newRigControlUid, bool skipRegistration,
                                                     MIDIAssignmentTable* table, MIDICodeSets* codeSets, bool isMomentary)
{
    unregister();

    // The placeholder becomes an empty text, which the check below leaves unfiled.
    messageText = newText == notAssignedText ? juce::String() : newText;
    deviceName = newDevice;
    messageCode = newCode;
    momentary = isMomentary;
    rigControlUid = newRigControlUid;

    updateFromRig (table, codeSets);

    if (! skipRegistration && messageText.isNotEmpty())
    {
        auto* chosenTable = table != nullptr ? table : getOwnAssignmentTable();
        auto* chosenCodes = codeSets != nullptr ? codeSets : getOwnCodeSets();

        if (chosenTable != nullptr)
            registerIn (*chosenTable, chosenCodes);
    }

    announceChange();
}

void MIDIControlListenerCallback::updateFromRig (MIDIAssignmentTable* table, MIDICodeSets* codeSets)
{
    const auto& setup = program().getRigManager();
    const auto* rig = setup.getCurrentRig();

    if (rigControlUid != 0)
    {
        // With no current rig the bound text is empty too, so the assignment is cleared just as
        // for a rig that lacks the control.
        const auto* control = rig != nullptr ? rig->findControlItem (rigControlUid) : nullptr;
        const auto boundText = control != nullptr ? control->midiMessage : juce::String();

        if (boundText.isNotEmpty())
        {
            // The nested call comes back here with messageText equal to boundText, so it goes no
            // deeper. It has already filed the new text, and an outer setMIDIAssignment then finds
            // the same registration in registerIn and changes nothing.
            if (boundText != messageText)
                setMIDIAssignment (boundText, control->midiDevice, control->midiData, rigControlUid, false,
                                   table, codeSets, isMomentary());
        }
        else
        {
            // The rig leaves the control unbound: no assignment, but the binding to the name
            // stays while the name exists, so a rig that binds it brings it back.
            if (! setup.controlAliases.contains (rigControlUid))
                rigControlUid = 0;

            clearAssignment();
        }
    }
    else if (messageText.isNotEmpty() && rig != nullptr && rig->getControlAliasForMidiMessage (messageText).isNotEmpty())
    {
        // The first control carrying the message gives its uid; from then on the assignment
        // follows that control through rig changes.
        for (const auto* control : rig->controls)
        {
            if (control->midiMessage == messageText)
            {
                rigControlUid = control->nameUid;
                break;
            }
        }
    }

    assignmentChanged();
}

juce::String MIDIControlListenerCallback::getAssignmentText() const
{
    if (rigControlUid != 0)
        return RigManager::nameOf (program().getRigManager().controlAliases, rigControlUid);

    return messageText;
}

// Leaves rigControlUid alone, so the caller decides whether the binding survives.
void MIDIControlListenerCallback::clearAssignment()
{
    unregister();
    messageText.clear();
    deviceName.clear();
    messageCode = 0;
}

//==============================================================================
void MIDIControlListenerCallback::registerIn (MIDIAssignmentTable& table, MIDICodeSets* codeSets)
{
    const auto& r = registration;

    // Already filed with identical values: staying put avoids a gap in which MIDI input would miss
    // the callback.
    if (r.table == &table && r.codeSets == codeSets && r.text == messageText && r.device == deviceName
        && r.code == getMessageCode())
        return;

    unregister();

    // When the table refuses, registration stays empty and the code sets untouched, so there is
    // nothing to undo later.
    if (! table.add (messageText, this))
        return;

    registration = { &table, codeSets, messageText, deviceName, getMessageCode() };

    if (codeSets != nullptr)
        codeSets->add (deviceName, getMessageCode());
}

void MIDIControlListenerCallback::unregister()
{
    // Emptying the registration first makes a repeated call harmless.
    const auto r = std::exchange (registration, {});

    if (r.table == nullptr)
        return;

    // Once the table no longer lists the callback, no MIDI input can reach it any more.
    r.table->remove (r.text, this);

    // Uses the device and code stored at filing, matching the earlier add even if messageCode has
    // changed since.
    if (r.codeSets != nullptr)
        r.codeSets->remove (r.device, r.code);
}

void MIDIControlListenerCallback::announceChange() const
{
    auto& broadcaster = program().getActionBroadcaster();

    if (globalCommand)
        broadcaster.sendActionMessage (MSG_GLOBAL_MIDI_CALLBACK_CHANGED);
    else if (shouldAnnounceAssignmentChanges())
        broadcaster.sendActionMessage (MSG_WIDGET_PROPERTIES_CHANGED);
}

} // namespace vux
