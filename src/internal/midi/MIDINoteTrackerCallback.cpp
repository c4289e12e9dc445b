/*
 * Ties a device name, a message and a listener together for as long as the object lives.
 * Destruction goes through the Globals singleton, so Globals must still be usable then.
 */
#include "internal/midi/MIDINoteTrackerCallback.h"

#include "app/Globals.h"
#include "app/MidiMessageText.h"
#include "control/MIDIControlListener.h"

namespace vux
{

MIDINoteTrackerCallback::MIDINoteTrackerCallback (const juce::String& device, const juce::MidiMessage& message,
                                                  MIDINoteTrackerListener& listenerToCall)
    : sourceDevice (device), releaseMessage (message), listener (listenerToCall)
{
}

MIDINoteTrackerCallback::~MIDINoteTrackerCallback()
{
    // Takes this pointer off the control listener before the object's memory goes.
    Globals::getInstance().getMidiControlListener().removeNoteTrackerCallback (this);
}

juce::String MIDINoteTrackerCallback::getKey() const
{
    return describeMidiMessage (sourceDevice, releaseMessage);
}

} // namespace vux
