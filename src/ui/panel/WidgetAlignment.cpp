/*
 * Moves or resizes a group of widgets relative to the first in the list, or spreads them evenly
 * along one axis. Distribution happens in one pass over a sorted copy; the other alignments are
 * applied widget by widget. Either way each widget is then constrained to its parent and its
 * relative geometry recorded.
 */
#include "ui/panel/WidgetAlignment.h"

#include "widgets/VuxRackWidget.h"

#include <algorithm>
#include <vector>

namespace vux
{

namespace
{
void distribute (const juce::Array<VuxRackWidget*>& widgets, bool horizontally)
{
    std::vector<VuxRackWidget*> order (widgets.begin(), widgets.end());
    const auto start = [horizontally] (const VuxRackWidget* w) { return horizontally ? w->getX() : w->getY(); };
    const auto extent = [horizontally] (const VuxRackWidget* w) { return horizontally ? w->getWidth() : w->getHeight(); };
    // Sorts a copy, and widgets with equal starts keep their order from the list.
    std::stable_sort (order.begin(), order.end(), [&] (auto* a, auto* b) { return start (a) < start (b); });

    // The outermost two stay; the others share the room between them in equal gaps.
    int total = 0;

    for (auto* w : order)
        total += extent (w);

    const auto first = start (order.front());
    const auto span = start (order.back()) + extent (order.back()) - first;
    // The caller guarantees at least three widgets, so the divisor is not zero. Widths 20, 30, 20
    // at x = 0, 30, 100 give span 120, total 70 and gap 25, hence positions 0, 45 and 100. Widgets
    // too wide for the span get a negative gap and overlap evenly.
    const auto gap = (float) (span - total) / (float) (order.size() - 1);
    auto position = (float) first;

    for (auto* w : order)
    {
        // Only the placed value is rounded; the running position keeps its fraction, so errors
        // don't build up.
        const auto p = juce::roundToInt (position);

        if (horizontally)
            w->setTopLeftPosition (p, w->getY());
        else
            w->setTopLeftPosition (w->getX(), p);

        position += (float) extent (w) + gap;
    }
}
} // namespace

void alignWidgets (const juce::Array<VuxRackWidget*>& widgets, WidgetAlignment alignment)
{
    const auto distributing = alignment == WidgetAlignment::distributeHorizontally
                              || alignment == WidgetAlignment::distributeVertically;

    if (widgets.size() < (distributing ? 3 : 2))
        return;

    // A copy, taken before anything moves.
    const auto reference = widgets.getFirst()->getBounds();

    if (distributing)
        distribute (widgets, alignment == WidgetAlignment::distributeHorizontally);

    for (auto* w : widgets)
    {
        switch (alignment)
        {
            case WidgetAlignment::top:      w->setTopLeftPosition (w->getX(), reference.getY()); break;
            case WidgetAlignment::bottom:   w->setTopLeftPosition (w->getX(), reference.getBottom() - w->getHeight()); break;
            case WidgetAlignment::left:     w->setTopLeftPosition (reference.getX(), w->getY()); break;
            case WidgetAlignment::right:    w->setTopLeftPosition (reference.getRight() - w->getWidth(), w->getY()); break;
            case WidgetAlignment::sameSize: w->setSize (reference.getWidth(), reference.getHeight()); break;
            // Already placed by distribute(); only the two calls below remain to be done.
            case WidgetAlignment::distributeHorizontally:
            case WidgetAlignment::distributeVertically:
                break;
        }

        w->constrainToParent();
        w->recordRelativeGeometry();
    }
}

} // namespace vux
