/*
 * Answers with the input device's own name when a MIDI output has that name; an empty input name
 * gives the fallback.
 */
#include "control/Rig.h"

#include "app/Globals.h"

namespace vux
{

const Rig& Rig::getCurrent()
{
    static const Rig defaultRig;
    return defaultRig;
}

juce::String Rig::getMidiOutputDeviceFor (const juce::String& inputDevice, const juce::String& fallback) const
{
    if (inputDevice.isNotEmpty() && Globals::getInstance().getMidiOutputNames().contains (inputDevice))
        return inputDevice;

    return fallback;
}

} // namespace vux
