/*
 * Stamps a script's message with the current high-resolution millisecond time, then picks its
 * route into the block.
 */
#include "script/runtime/ScriptMidiTarget.h"

namespace vux
{

void ScriptMidiTarget::send (juce::MidiMessage message, bool respectBlockParameters)
{
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes());

    if (respectBlockParameters)
        processThroughBlock (message);
    else
        injectMidiMessage (message);
}

} // namespace vux
