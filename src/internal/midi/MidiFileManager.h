#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Stand-in for the MIDI file player that the MIDI sequence player provides: an empty player
    at tempo 120 that a script's MidiSequence owns. Loading and playing come with the player. */
class MidiFileManager
{
public:
    explicit MidiFileManager (int value);
    virtual ~MidiFileManager() = default;

    double getTempo() const noexcept { return tempo; }

private:
    double tempo = 120.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFileManager)
};

} // namespace vux
