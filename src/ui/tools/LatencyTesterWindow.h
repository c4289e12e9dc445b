#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

/** The "Latency Tool" window around the latency tester's panel. Its close button calls
    `onClose`, whose owner deletes the window, and with it the panel and its meter (a
    measurement in progress ends without a result). */
class LatencyTesterWindow : public juce::DocumentWindow
{
public:
    /** Tests on the given manager's audio device. */
    explicit LatencyTesterWindow (juce::AudioDeviceManager& deviceManager);
    ~LatencyTesterWindow() override;

    void closeButtonPressed() override;
    void visibilityChanged() override;

    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyTesterWindow)
};

} // namespace vux
