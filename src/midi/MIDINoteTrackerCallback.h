#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>

namespace vux
{

class MIDIControlListener;
class MIDINoteTrackerListener;

/** One held note (or held sustain pedal) whose release a MIDI IN block waits for after
    its rackspace was switched away: the device it came from, the message that would
    release it, and the block to hand the real release to.

    Filed with the MIDI control listener by its owner, who names that listener; its
    destructor takes it out of the listener's table again.
*/
class MIDINoteTrackerCallback
{
public:
    MIDINoteTrackerCallback (const juce::String& sourceDevice, const juce::MidiMessage& releaseMessage,
                             MIDINoteTrackerListener& listener, MIDIControlListener& table);
    virtual ~MIDINoteTrackerCallback();

    const juce::String sourceDevice;
    const juce::MidiMessage releaseMessage;
    MIDINoteTrackerListener& listener;

    /** The device, and the text key of the release message: equal keys, equal texts. */
    using Key = std::pair<juce::String, juce::uint32>;

    /** The listener's table key of the device and release message. */
    Key getKey() const                                       { return { sourceDevice, releaseKey }; }

private:
    const juce::uint32 releaseKey;
    MIDIControlListener& table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDINoteTrackerCallback)
};

} // namespace vux
