/*
 * Holds a widget that is being moved or resized to a minimum size and inside the panel, less the
 * look-and-feel's margins when asked. The size floor is applied first, then JUCE's own check with
 * the narrowed limits, and the stretch callback comes last.
 */
#include "widgets/BoundsConstrainerWithGrid.h"

#include "app/Globals.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

void BoundsConstrainerWithGrid::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                             const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                             bool isStretchingBottom, bool isStretchingRight)
{
    auto reduced = limits;

    if (keepInsideMargins)
    {
        if (auto* lookAndFeel = Globals::getLookAndFeel())
        {
            const auto mx = lookAndFeel->panelMarginX, my = lookAndFeel->panelMarginY;
            // Without the clamp, a panel 100 wide with margins of 60 would give a width of -20
            // instead of 0.
            reduced = { limits.getX() + mx, limits.getY() + my,
                        juce::jmax (0, limits.getWidth() - 2 * mx), juce::jmax (0, limits.getHeight() - 2 * my) };
        }
    }

    bounds.setSize (juce::jmax (smallestSize, bounds.getWidth()), juce::jmax (smallestSize, bounds.getHeight()));

    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, reduced,
                                                   isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);

    if ((isStretchingTop || isStretchingLeft || isStretchingBottom || isStretchingRight) && onStretched != nullptr)
        onStretched();
}

} // namespace vux
