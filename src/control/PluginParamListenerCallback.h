#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace vux
{

/** Whoever a plug-in parameter's changes are delivered to (the widgets bound to it).

    Besides the operation it carries the two times its owner's echo suppression works with:
    the window in which a change is taken for the echo of the owner's own send, and when that
    send happened (0: none). The time is written by whichever thread sends, so it is atomic.
*/
class PluginParamListenerCallback
{
public:
    PluginParamListenerCallback() = default;
    virtual ~PluginParamListenerCallback() = default;

    /** The watched parameter has a new normalised value. Message thread. */
    virtual void parameterChanged (float value) = 0;

    /** Milliseconds after an own send during which a change counts as its echo. */
    const juce::uint32 echoWindow = 150;

    /** The millisecond counter at the owner's last own send; 0 when none is pending. */
    std::atomic<juce::uint32> lastSetTime { 0 };

private:
    JUCE_DECLARE_NON_COPYABLE (PluginParamListenerCallback)
};

} // namespace vux
