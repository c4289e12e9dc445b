/*
 * Ties a held note's callback to its device and the key of its release message, and leaves the
 * listener's table on destruction.
 */
#include "midi/MIDINoteTrackerCallback.h"

#include "app/Globals.h"
#include "app/MidiMessageText.h"
#include "midi/MIDIControlListener.h"

namespace vux
{

MIDINoteTrackerCallback::MIDINoteTrackerCallback (const juce::String& device, const juce::MidiMessage& message,
                                                  MIDINoteTrackerListener& listenerToCall, MIDIControlListener& tableToUse)
    : sourceDevice (device), releaseMessage (message), listener (listenerToCall),
      releaseKey (getMidiMessageTextKey (message)), table (tableToUse)
{
}

MIDINoteTrackerCallback::~MIDINoteTrackerCallback()
{
    // The table lists plain pointers, and must outlive this object.
    table.removeNoteTrackerCallback (this);
}

} // namespace vux
