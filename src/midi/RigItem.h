#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vux
{

class Rig;

/** One binding of a rig: a global device name bound to a MIDI input device, or a global
    control name bound to one message of one device.

    Control bindings keep the message text and message code that the MIDI control listener
    builds for every incoming message, so a binding matches exactly when device, kind,
    number and channel are equal.
*/
class RigItem
{
public:
    enum Type
    {
        unassignedDevice = 0,   ///< a MIDI input without a global name (the window's list only)
        deviceBinding = 1,
        controlBinding = 2
    };

    RigItem (Rig& owner, int type, juce::uint64 nameUid, const juce::String& midiDevice = {},
             const juce::String& midiMessage = {}, int midiData = 0);

    /** The global name the item binds, from its setup's tables; empty for an unassigned
        device and for a uid the table lacks. */
    juce::String getAliasName() const;

    /** Moves the binding to another device. A control binding's message text names its
        device at its start, so that part moves too; a device binding takes along the
        control bindings of its rig that were learned on its old device. */
    void setMidiDevice (const juce::String& newDevice);

    /** The RIG_ITEM element: type, nameUid, midiDevice, midiMessage, midiData. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** An item read from a RIG_ITEM element; absent attributes read as 0 or empty text. */
    static std::unique_ptr<RigItem> restoreFromXml (Rig& owner, const juce::XmlElement& element);

    Rig* owner;
    int type;
    juce::uint64 nameUid;
    juce::String midiDevice;
    juce::String midiMessage;
    int midiData;

private:
    void moveMessageToDevice (const juce::String& newDevice);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigItem)
};

} // namespace vux
