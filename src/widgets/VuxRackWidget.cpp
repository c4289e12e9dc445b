#include "widgets/VuxRackWidget.h"

#include "engine/RackSpace.h"

namespace vux
{

namespace
{
int lastWidgetId = 0;

juce::Array<VuxRackWidget*>& registry()
{
    static juce::Array<VuxRackWidget*> widgets;
    return widgets;
}
} // namespace

VuxRackWidget::VuxRackWidget (RackSpace& ownerRackSpace)
    : owner (ownerRackSpace), id (++lastWidgetId)
{
    registry().add (this);
}

VuxRackWidget::~VuxRackWidget()
{
    for (auto* variation : owner.getVariations())
        variation->removeWidget (this);

    registry().removeFirstMatchingValue (this);
}

void VuxRackWidget::setWidgetValue (const juce::String&, float newValue)
{
    value = juce::jlimit (0.0f, 1.0f, newValue);
}

VuxRackWidget* VuxRackWidget::getWidgetWithId (int widgetId)
{
    for (auto* widget : registry())
        if (widget->id == widgetId)
            return widget;

    return nullptr;
}

juce::Array<VuxRackWidget*> VuxRackWidget::getAllWidgets()
{
    auto widgets = registry();
    std::sort (widgets.begin(), widgets.end(), [] (auto* a, auto* b) { return a->id < b->id; });
    return widgets;
}

void VuxRackWidget::resetIdCounter()
{
    lastWidgetId = 0;
}

} // namespace vux
