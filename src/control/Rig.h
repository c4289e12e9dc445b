#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** One rig of the rig setup: which concrete MIDI devices stand behind the named ones.

    Stand-in until the rig manager is built: the rig pairs no devices yet, so an input is
    answered with an output of its own name when one exists.
*/
class Rig
{
public:
    Rig() = default;

    /** The rig of the applied setup. */
    static const Rig& getCurrent();

    /** The MIDI output the rig pairs with this input device; else an output of the same name,
        when one exists; else the fallback. */
    juce::String getMidiOutputDeviceFor (const juce::String& inputDevice, const juce::String& fallback) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Rig)
};

} // namespace vux
