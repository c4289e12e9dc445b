/*
 * Discards the constructor's value, so the tempo keeps its default.
 */
#include "internal/midi/MidiFileManager.h"

namespace vux
{

MidiFileManager::MidiFileManager (int value)
{
    juce::ignoreUnused (value);
}

} // namespace vux
