#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

/** The bounds constraint of a front-panel widget: at least 16 x 16 pixels, within the kind's
    size limits and wholly inside its panel, and (with keepInsideMargins) away from the
    panel's margins that the look-and-feel reserves.
*/
class BoundsConstrainerWithGrid : public juce::ComponentBoundsConstrainer
{
public:
    BoundsConstrainerWithGrid() = default;
    ~BoundsConstrainerWithGrid() override = default;

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

    bool keepInsideMargins = true;

    /** Called after each check while a border is being dragged; the widget announces its
        changed properties from here. */
    std::function<void()> onStretched;

    /** Every widget is at least this wide and high. */
    static constexpr int smallestSize = 16;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoundsConstrainerWithGrid)
};

} // namespace vux
