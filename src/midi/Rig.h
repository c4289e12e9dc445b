#pragma once

#include "midi/RigItem.h"

#include <map>
#include <vector>

namespace vux
{

class RigManager;

/** One hardware configuration of a rig setup: for every global device name the MIDI input
    that plays it, for every global control name the message that plays it, and the MIDI
    output paired with each input.

    Message thread (a window's copy is also written by its MIDI learn).
*/
class Rig
{
public:
    Rig (RigManager& owner, const juce::String& name);

    juce::String name;
    RigManager* owner;
    juce::OwnedArray<RigItem> devices;
    juce::OwnedArray<RigItem> controls;

    /** Input device name -> the output paired with it; an empty value is no pairing. */
    std::map<juce::String, juce::String> midiOutList;

    /** The global device name of the first device binding on that input; empty for none. */
    juce::String getDeviceAliasForMidiDevice (const juce::String& midiDevice) const;

    /** The global control name of the first control binding with that message text. */
    juce::String getControlAliasForMidiMessage (const juce::String& messageText) const;

    /** The output paired with the input; else an output of the input's own name, when the
        system has one among the given outputs; else the fallback. Looking an input up files
        an empty pairing for it, so that it is written with the rig. */
    juce::String getMidiOutputDeviceFor (const juce::String& inputDevice, const juce::String& fallback,
                                         const juce::StringArray& systemOutputs);

    /** Pairs the input with the output; pairing a port with its namesake stores no pairing. */
    void setMidiOutputDeviceFor (const juce::String& inputDevice, const juce::String& outputDevice);

    /** Appends an unassigned-device item for every MIDI input of the system (given) that no
        device binding of this rig uses, sorted ignoring case. */
    void getUnassignedMidiInputDevices (juce::OwnedArray<RigItem>& list, juce::StringArray systemInputs) const;

    /** Adds an empty binding for every global name the rig lacks and drops the bindings
        whose name is gone. */
    void synchroniseWithAliases();

    /** Appends a copy of the item as a device binding. */
    void addDeviceItem (RigItem& item);

    /** Takes the other rig's name, bindings and pairings. */
    void copyFrom (const Rig& other);

    /** First binding with that global name uid, or null. */
    RigItem* findDeviceItem (juce::uint64 nameUid) const;
    RigItem* findControlItem (juce::uint64 nameUid) const;

    /** First device binding on that input, or null. */
    RigItem* findDeviceItemForMidiDevice (const juce::String& midiDevice) const;

private:
    void markChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Rig)
};

} // namespace vux
