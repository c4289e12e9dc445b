#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** One variation of a rackspace: a named set of widget values.

    Stand-in until variations are built: a variation has its name and stores no values,
    since rackspaces have no front panel yet.
*/
class Preset
{
public:
    explicit Preset (const juce::String& presetName) : name (presetName) {}

    juce::String name;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preset)
};

} // namespace vux
