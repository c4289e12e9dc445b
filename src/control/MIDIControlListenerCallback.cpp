#include "control/MIDIControlListenerCallback.h"

namespace vux
{

void MIDIControlListenerCallback::setMIDIAssignment (const juce::String& newMessageKey,
                                                     const juce::String& newDeviceName,
                                                     int newMessageCode, juce::uint64 newRigControlId,
                                                     bool /*doNotRegister*/, bool isMomentary)
{
    messageKey = newMessageKey == "(not assigned yet)" ? juce::String() : newMessageKey;
    deviceName = newDeviceName;
    messageCode = newMessageCode;
    rigControlId = newRigControlId;
    momentary = isMomentary;
}

} // namespace vux
