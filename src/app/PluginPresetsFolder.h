#pragma once

#include <juce_core/juce_core.h>

namespace juce { class AudioPluginInstance; }

namespace vux
{

/** The folder of a plug-in's presets: Documents / "VXPluginPresets" / maker / plug-in, with
    every one of the characters " # @ , ; : < > * ^ | ? removed from the path and the path cut
    to 1024 characters; created with its parents (a failure is ignored). Names that would
    climb out of the presets folder (".", "..") are made harmless. Without a plug-in, the
    Documents folder itself, untouched. Message thread. */
juce::String getPluginPresetsFolder (const juce::AudioPluginInstance* plugin);

} // namespace vux
