#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

/** The "Latency Tool" window. For now its content only says what it will measure. Its close
    button calls `onClose`, whose owner deletes the window. */
class LatencyTesterWindow : public juce::DocumentWindow
{
public:
    LatencyTesterWindow();
    ~LatencyTesterWindow() override;

    void closeButtonPressed() override;

    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyTesterWindow)
};

} // namespace vux
