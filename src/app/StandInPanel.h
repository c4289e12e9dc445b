#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The content of a tool window whose real panel is not built yet: one line saying what
    the window will show, on the window's background. */
class StandInPanel final : public juce::Component
{
public:
    StandInPanel (const juce::String& text, int width, int height);

    void paint (juce::Graphics& g) override;

private:
    const juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandInPanel)
};

} // namespace vux
