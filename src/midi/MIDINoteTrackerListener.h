#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** Takes the release of a note it left sounding, handed on by the MIDI control listener
    from a device it no longer listens to. */
class MIDINoteTrackerListener
{
public:
    virtual ~MIDINoteTrackerListener() = default;

    /** MIDI input thread, inside the MIDI callback lock. */
    virtual void handleTrackedNoteMessage (const juce::MidiMessage& message, const juce::String& sourceDevice) = 0;
};

} // namespace vux
