#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** A learned MIDI assignment that triggers a control (a widget or a global command).

    Only the assignment record lives here for now; filing it in the listener's maps comes
    with MIDI control.
*/
class MIDIControlListenerCallback
{
public:
    MIDIControlListenerCallback() = default;
    virtual ~MIDIControlListenerCallback() = default;

    /** Stores a new assignment; "(not assigned yet)" is stored as an empty message key. */
    void setMIDIAssignment (const juce::String& newMessageKey, const juce::String& newDeviceName,
                            int newMessageCode, juce::uint64 newRigControlId, bool doNotRegister,
                            bool isMomentary);

    const juce::String& getMessageKey() const noexcept    { return messageKey; }
    const juce::String& getDeviceName() const noexcept    { return deviceName; }
    int getMessageCode() const noexcept                   { return messageCode; }
    bool isMomentary() const noexcept                     { return momentary; }
    juce::uint64 getRigControlId() const noexcept         { return rigControlId; }

private:
    juce::String messageKey, deviceName;
    int messageCode = 0;
    bool momentary = false;
    juce::uint64 rigControlId = 0;

    JUCE_DECLARE_NON_COPYABLE (MIDIControlListenerCallback)
};

} // namespace vux
