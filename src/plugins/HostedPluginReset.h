#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

/** Ends everything a hosted plug-in still sounds (voices in their release, echoes, reverb),
    so that it starts silent the next time it plays.

    An LV2 plug-in forgets what it has played only when it is deactivated and activated
    again, and the class library's LV2 plug-ins do nothing on reset: such a plug-in is
    released and prepared anew, which deactivates it and makes its instance afresh with its
    state and parameters. The other formats end their sound on reset (their plug-ins are
    switched off and on).

    Message thread only, while the audio thread does not run the plug-in (its graph
    suspended and off the device): the class library's LV2 plug-in allocates and restores
    its state here.
*/
class HostedPluginReset
{
public:
    /** A plug-in not yet prepared has nothing to end and is left alone. */
    static void endSound (juce::AudioPluginInstance& plugin);
};

} // namespace vux
