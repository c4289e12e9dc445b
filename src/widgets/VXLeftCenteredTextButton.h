#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** A text button whose text the application's look-and-feel draws centred on the left. */
class VXLeftCenteredTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXLeftCenteredTextButton)
};

} // namespace vux
