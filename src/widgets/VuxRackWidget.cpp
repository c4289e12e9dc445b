#include "widgets/VuxRackWidget.h"

#include "engine/RackSpace.h"
#include "setlist/SetlistManager.h"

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

    if (auto* setlists = SetlistManager::getInstance())
        setlists->widgetRemoved (*this);

    registry().removeFirstMatchingValue (this);
}

void VuxRackWidget::setWidgetValue (const juce::String&, float newValue)
{
    value = juce::jlimit (0.0f, 1.0f, newValue);

    if (onValueChange != nullptr)
        onValueChange (value);
}

void VuxRackWidget::takeIdFromFile (int idInFile)
{
    if (idInFile <= 0 || idInFile == id)
        return;

    if (getWidgetWithId (idInFile) != nullptr)
    {
        savedId = idInFile;
        return;
    }

    id = idInFile;
    lastWidgetId = juce::jmax (lastWidgetId, idInFile);
}

std::unique_ptr<juce::XmlElement> VuxRackWidget::createPanelXml (const RackSpace& rackSpace)
{
    auto rackView = std::make_unique<juce::XmlElement> ("RACKVIEW");

    if (rackSpace.getPanelWidgets().isEmpty())
        return rackView;

    auto* unit = rackView->createNewChildElement ("RACKUNIT");

    for (auto* widget : rackSpace.getPanelWidgets())
    {
        auto* element = unit->createNewChildElement ("WIDGET");
        element->setAttribute ("id", widget->id);
        element->setAttribute ("value", (double) widget->value);
        element->setAttribute ("ignoresVariations", widget->ignoresVariations ? 1 : 0);
        element->setAttribute ("updateOnLoadVux", widget->updateOnLoadVux ? 1 : 0);
        element->setAttribute ("updateOnActivateRackspace", widget->updateOnActivateRackspace ? 1 : 0);
    }

    return rackView;
}

void VuxRackWidget::restorePanelFromXml (RackSpace& rackSpace, const juce::XmlElement& rackView)
{
    for (auto* unit : rackView.getChildWithTagNameIterator ("RACKUNIT"))
        for (auto* element : unit->getChildWithTagNameIterator ("WIDGET"))
        {
            auto& widget = rackSpace.addPanelWidget();
            widget.takeIdFromFile (element->getIntAttribute ("id"));
            widget.setWidgetValue ({}, (float) element->getDoubleAttribute ("value"));
            widget.ignoresVariations = element->getBoolAttribute ("ignoresVariations");
            widget.updateOnLoadVux = element->getBoolAttribute ("updateOnLoadVux");
            widget.updateOnActivateRackspace = element->getBoolAttribute ("updateOnActivateRackspace");
        }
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
