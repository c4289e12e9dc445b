#include "control/OSCUtils.h"

namespace vux
{

void OSCUtils::sendSelectSongPart (int) {}
void OSCUtils::sendCurrentBPM (double) {}

void OSCUtils::sendMidiMessageAsOSC (const juce::MidiMessage&, const juce::String&, const juce::String&, int) {}

} // namespace vux
