#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** What a list of MIDI ports with tick boxes asks its owner: whether a port shows its tick,
    and to flip it. The owner decides what a tick means (a port switched on, a port allowed
    to send program changes). Message thread. */
class IMidiDeviceSelector
{
public:
    virtual bool isDeviceSelected (const juce::String& deviceName, bool isInput) = 0;
    virtual void toggleDeviceSelection (const juce::String& deviceName, bool isInput) = 0;
    virtual ~IMidiDeviceSelector() = default;
};

} // namespace vux
