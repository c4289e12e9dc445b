#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** A rack unit (panel) of a rackspace's front panel, drawn by the look-and-feel.

    Stand-in until the panel editor is built: what the look-and-feel reads (size, style,
    whether a palette entry is dragged over it, whether its rackspace is the global one).
*/
class RackUnit : public juce::Component
{
public:
    RackUnit();
    ~RackUnit() override;

    /** 0 to 11; any other style is stored as 0. */
    void setStyle (int newStyle);
    int getStyle() const noexcept { return style; }

    bool isDragOver = false;
    bool isGlobal = false;

    void paint (juce::Graphics& g) override;

private:
    int style = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackUnit)
};

} // namespace vux
