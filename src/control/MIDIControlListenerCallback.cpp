/*
 * Stores one learned MIDI assignment and keeps two lookup tables in step with it: callbacks filed
 * by message text, and message codes claimed per device. A change runs in a fixed order: the old
 * assignment leaves the tables, the fields are overwritten, the new one is filed, and
 * assignmentChanged() is called last.
 */
#include "control/MIDIControlListenerCallback.h"

namespace vux
{

void MIDIControlListenerCallback::setMIDIAssignment (const juce::String& newMessageKey,
                                                     const juce::String& newDeviceName,
                                                     int newMessageCode, juce::uint64 newRigControlId,
                                                     bool doNotRegister, MIDIAssignmentTable* table,
                                                     MIDICodeSets* codeSets, bool isMomentary)
{
    // This must come before the fields change, because unregisterFrom() uses the old deviceName
    // and messageCode to find the codes to release.
    if (table != nullptr)
        unregisterFrom (*table, codeSets);

    messageKey = newMessageKey == "(not assigned yet)" ? juce::String() : newMessageKey;
    deviceName = newDeviceName;
    messageCode = newMessageCode;
    rigControlId = newRigControlId;
    momentary = isMomentary;

    // Without a table nothing is filed, even when codeSets is given. An empty key is stored but
    // never filed.
    if (! doNotRegister && messageKey.isNotEmpty() && table != nullptr)
        registerWith (*table, codeSets);

    assignmentChanged();
}

void MIDIControlListenerCallback::unregisterFrom (MIDIAssignmentTable& table, MIDICodeSets* codeSets)
{
    // Every entry is searched, so no pointer to this callback stays behind even when the
    // message text changed meanwhile.
    for (auto entry = table.begin(); entry != table.end();)
    {
        entry->second.removeAllInstancesOf (this);
        entry = entry->second.isEmpty() ? table.erase (entry) : std::next (entry);
    }

    if (codeSets == nullptr)
        return;

    // This callback has already left the table, so only other claimants count. If it held code 7
    // on "A" and another callback holds 7 on "B", 7 leaves the set of "A" but stays under "OMNI".
    const auto stillClaimed = [&table] (const juce::String& device, int code)
    {
        for (const auto& entry : table)
            for (auto* other : entry.second)
                if (other->messageCode == code && (device == "OMNI" || other->deviceName == device))
                    return true;

        return false;
    };

    for (const auto& device : { deviceName, juce::String ("OMNI") })
        if (auto found = codeSets->find (device); found != codeSets->end() && ! stillClaimed (device, messageCode))
            found->second.erase (messageCode);
}

void MIDIControlListenerCallback::registerWith (MIDIAssignmentTable& table, MIDICodeSets* codeSets)
{
    table[messageKey].addIfNotAlreadyThere (this);

    if (codeSets != nullptr)
    {
        (*codeSets)[deviceName].insert (messageCode);
        (*codeSets)["OMNI"].insert (messageCode);
    }
}

} // namespace vux
