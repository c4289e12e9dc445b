#include "ui/panel/RackView.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "control/OSCServer.h"
#include "control/OSCUtils.h"
#include "document/RackSpaceManager.h"
#include "engine/RackSpace.h"
#include "ui/panel/RackUnit.h"
#include "widgets/VuxRackWidget.h"

namespace vux
{

std::unique_ptr<RackSpacePanel> RackSpacePanel::create (RackSpace& owner)
{
    return std::make_unique<RackView> (owner);
}

//==============================================================================
RackView::RackView (RackSpace& owner) : rackSpace (owner)
{
    // Every rackspace starts with one panel two units high.
    addRackUnit (11, 0);
}

RackView::~RackView()
{
    removeAll();
}

RackUnit& RackView::addRackUnit (int size, int style)
{
    auto& unit = *units.add (std::make_unique<RackUnit> (size, style));
    addAndMakeVisible (unit);
    layOutUnits();
    return unit;
}

void RackView::removeAll()
{
    units.clear();
}

juce::Array<VuxRackWidget*> RackView::getWidgets() const
{
    juce::Array<VuxRackWidget*> result;

    for (auto* unit : units)
        result.addArray (unit->getWidgets());

    return result;
}

VuxRackWidget& RackView::addWidget (std::unique_ptr<VuxRackWidget> widget)
{
    auto* unit = units.isEmpty() ? &addRackUnit (11, 0) : units.getLast();
    return unit->addWidget (std::move (widget));
}

void RackView::deleteWidget (VuxRackWidget* widget)
{
    for (auto* unit : units)
        if (unit->deleteWidget (widget))
            return;
}

//==============================================================================
void RackView::activateWidgets()
{
    auto& broadcaster = Globals::getInstance().getActionBroadcaster();

    for (auto* widget : getWidgets())
    {
        broadcaster.addActionListener (widget);
        widget->resetLastFeedbackValue();

        // Variations leave these widgets alone, so their values are sent again here.
        if (widget->ignoresVariations)
            widget->setWidgetValue ({}, widget->getValue());
    }
}

void RackView::deactivateWidgets()
{
    auto& broadcaster = Globals::getInstance().getActionBroadcaster();

    for (auto* widget : getWidgets())
        broadcaster.removeActionListener (widget);
}

void RackView::resetMIDIPickup()
{
    for (auto* widget : getWidgets())
        widget->resetMIDIPickup();
}

void RackView::registerWidgetMIDIControls()
{
    for (auto* widget : getWidgets())
        widget->updateFromRig (&rackSpace.getMidiAssignments(), &rackSpace.getMidiCodeSets());
}

void RackView::resendWidgetsOfNodes (const juce::Array<juce::uint32>& nodeIds)
{
    for (auto* widget : getWidgets())
        if (nodeIds.contains ((juce::uint32) widget->getNodeId()))
            widget->setWidgetValue ({}, widget->getValue());
}

void RackView::sendOSCSnapshot (bool nameOnly)
{
    auto* manager = RackSpaceManager::getInstance();
    auto* settings = AppSettings::getInstance().userSettings;

    if (settings == nullptr || ! settings->getBoolValue ("OSCEnabled", false)
        || manager == nullptr || manager->getCurrentRackSpace (false) != &rackSpace)
        return;

    auto& server = OSCServer::getInstance();
    const juce::OSCMessage name (juce::OSCAddressPattern ("/RackspaceName"), rackSpace.getName());

    if (nameOnly)
    {
        server.sendMessage (name);
        return;
    }

    server.sendMessage (juce::OSCMessage (juce::OSCAddressPattern ("/ClearAll")));
    server.sendMessage (name);
    OSCUtils::sendCurrentGlobalTranspose();
    OSCUtils::sendCurrentBPM (manager->getTempo());

    for (auto* widget : getWidgets())
        widget->sendOSCState();
}

void RackView::blockChanged (juce::uint32 nodeId, bool removed)
{
    for (auto* widget : getWidgets())
        widget->blockChanged (nodeId, removed);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> RackView::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("RACKVIEW");

    for (auto* unit : units)
        element->addChildElement (unit->createXml().release());

    return element;
}

void RackView::restoreFromXml (const juce::XmlElement& rackView)
{
    removeAll();

    for (auto* unitElement : rackView.getChildWithTagNameIterator ("RACKUNIT"))
        addAndMakeVisible (units.add (RackUnit::createFromXml (rackSpace, *unitElement)));

    layOutUnits();
}

void RackView::resized()
{
    layOutUnits();
}

void RackView::layOutUnits()
{
    int y = 0;

    for (auto* unit : units)
    {
        unit->setTopLeftPosition (0, y);
        y += unit->getHeight();
    }

    setSize (RackUnit::width, y);
}

} // namespace vux
