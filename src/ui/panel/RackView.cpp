/*
 * Keeps a rackspace's panels as an owned vertical stack and runs the editing selection over their
 * widgets. The widgets belong to the panels, so bulk operations gather them through getWidgets()
 * instead of from a list kept here. The selection consists of plain pointers into that stack,
 * which is why code that deletes panels or widgets drops those pointers first. Layout goes through
 * updateContentLayout() and inspector refreshes through updateInspector(). Both look for an
 * enclosing FrontView at the time of the call, so the view also works on its own.
 */
#include "ui/panel/RackView.h"

#include "app/Globals.h"
#include "osc/OSCServer.h"
#include "osc/OSCShowMessages.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "ui/panel/AddRackUnitPanel.h"
#include "ui/panel/FrontView.h"
#include "ui/panel/RackUnit.h"
#include "widgets/VuxRackLookAndFeel.h"
#include "widgets/VuxRackWidget.h"

#include <atomic>
#include <cmath>

namespace vux
{

namespace
{
std::unique_ptr<RackSpacePanel> createRackView (RackSpace& owner)
{
    return std::make_unique<RackView> (owner, WidgetServices::ofProgram());
}
} // namespace

void RackView::install() noexcept
{
    RackSpacePanel::setFactory (&createRackView);
}

namespace
{
// One grid for all views in the program, not one per view.
std::atomic<float> gridSize { 1.0f };
} // namespace

float RackView::getGridSize() noexcept            { return gridSize.load(); }
// Zero, negative, infinite and NaN sizes all become 1, because moveSelectedWidgets() divides by
// the grid size.
void RackView::setGridSize (float size) noexcept  { gridSize = size > 0.0f && std::isfinite (size) ? size : 1.0f; }

//==============================================================================
RackView::RackView (RackSpace& owner, WidgetServices& servicesForWidgets)
    : rackSpace (owner), widgetServices (servicesForWidgets)
{
    // The bar has to exist before setSize(), which leads through resized() to layOutUnits(), where
    // addPanel is dereferenced. It stays hidden until setEditMode (true).
    addPanel = std::make_unique<AddRackUnitPanel>();
    addChildComponent (*addPanel);
    setSize (RackUnit::width, 0);

    // Every rackspace starts with one panel two units high.
    addRackUnit (11, 0);
}

RackView::~RackView()
{
    // Not removeAll(): that may update the inspector, and so call into the front view while this
    // object is being destroyed.
    deleteUnits();
}

RackUnit& RackView::addRackUnit (int size, int style)
{
    auto& unit = *units.add (std::make_unique<RackUnit> (size, style));
    addAndMakeVisible (unit);
    // A panel added during editing has to join the mode the others are already in.
    unit.setEditMode (editMode);
    updateContentLayout();
    return unit;
}

RackUnit& RackView::insertRackUnit (std::unique_ptr<RackUnit> newUnit, int index)
{
    jassert (newUnit != nullptr);
    // The array takes ownership here. With three panels, index 3 appends, and so do -1 and 7.
    auto& unit = *units.insert (juce::isPositiveAndNotGreaterThan (index, units.size()) ? index : units.size(),
                                newUnit.release());
    addAndMakeVisible (unit);
    unit.setEditMode (editMode);
    updateContentLayout();
    return unit;
}

void RackView::removeAllRackUnits()
{
    removeAll();
    updateContentLayout();
}

void RackView::removeRackUnit (RackUnit* unit)
{
    if (unit == nullptr || ! units.contains (unit))
        return;

    // The widgets die with their panel, so they leave the selection while their pointers are still
    // good.
    for (auto* widget : unit->getWidgets())
        forgetWidget (widget);

    if (selectedUnit == unit)
        selectedUnit = nullptr;

    // This deletes the panel, so `unit` must not be used below. The inspector is updated last,
    // when the selection no longer refers to anything deleted.
    units.removeObject (unit);
    updateContentLayout();
    updateInspector();
}

// Leaves the layout to the caller: removeAllRackUnits() and restoreFromXml() both lay out
// afterwards.
void RackView::removeAll()
{
    // Read before deleteUnits(), which empties both.
    const auto hadSelection = ! selectedWidgets.isEmpty() || selectedUnit != nullptr;
    deleteUnits();

    // The inspector may still show a widget that is gone now.
    if (hadSelection)
        updateInspector();
}

void RackView::deleteUnits()
{
    // The selection goes first, so that nothing running during the panels' destruction finds a
    // dangling pointer in it. The widgets are not told they are deselected, since they are about
    // to be deleted.
    selectedWidgets.clear();
    selectedUnit = nullptr;
    units.clear();
}

juce::Array<VuxRackWidget*> RackView::getWidgets() const
{
    // A fresh list on each call, in panel order from top to bottom. Its pointers last only as long
    // as the widgets, so don't keep it across a deletion.
    juce::Array<VuxRackWidget*> result;

    for (auto* unit : units)
        result.addArray (unit->getWidgets());

    return result;
}

VuxRackWidget& RackView::addWidget (std::unique_ptr<VuxRackWidget> widget)
{
    // The widget lands on the bottom panel. A view without panels first gets one, so there is a
    // place to put it.
    auto* unit = units.isEmpty() ? &addRackUnit (11, 0) : units.getLast();
    return unit->addWidget (std::move (widget));
}

void RackView::deleteWidget (VuxRackWidget* widget)
{
    // Must come before the deletion, or the selection would keep a dangling pointer.
    forgetWidget (widget);

    for (auto* unit : units)
        if (unit->deleteWidget (widget))
            return;
}

void RackView::forgetWidget (VuxRackWidget* widget)
{
    selectedWidgets.removeAllInstancesOf (widget);
}

//==============================================================================
void RackView::activateWidgets()
{
    auto& broadcaster = rackSpace.getGlobals().getActionBroadcaster();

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
    // Mirrors activateWidgets(): each listener added there has to be removed here.
    auto& broadcaster = rackSpace.getGlobals().getActionBroadcaster();

    for (auto* widget : getWidgets())
        broadcaster.removeActionListener (widget);

    // A rackspace that goes out of view leaves nothing selected behind.
    selectWidget (nullptr, true);
    // selectWidget (nullptr, true) empties only the widget selection, so the panel is forgotten
    // separately and the inspector updated once more.
    selectedUnit = nullptr;
    updateInspector();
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
    // Setting a widget to the value it already has sends that value again. Directly bound widgets
    // are not left out here, unlike in getWidgetsOfNode().
    for (auto* widget : getWidgets())
        if (nodeIds.contains ((juce::uint32) widget->getNodeId()))
            widget->setWidgetValue ({}, widget->getValue());
}

void RackView::sendOSCSnapshot (bool nameOnly)
{
    auto* manager = rackSpace.getShow();

    // Only the rackspace currently in use may report itself, otherwise one in the background would
    // overwrite what the OSC client shows.
    if (manager == nullptr || ! manager->getOSCServer().isEnabledInSettings() || manager->getCurrentRackSpace (false) != &rackSpace)
        return;

    auto& server = manager->getOSCServer();
    const juce::OSCMessage name (juce::OSCAddressPattern ("/RackspaceName"), rackSpace.getName());

    if (nameOnly)
    {
        server.sendMessage (name);
        return;
    }

    // The clear message goes ahead of the name, transpose, tempo and widget states, so that a
    // client acting on it does not discard them. A name-only update returned above without
    // clearing anything.
    server.sendMessage (juce::OSCMessage (juce::OSCAddressPattern ("/ClearAll")));
    server.sendMessage (name);
    OSCShowMessages::sendCurrentGlobalTranspose (server, manager->getGlobalTranspose());
    OSCShowMessages::sendCurrentBPM (server, manager->getTempo());

    for (auto* widget : getWidgets())
        widget->sendOSCState();
}

void RackView::blockChanged (juce::uint32 nodeId, bool removed)
{
    for (auto* widget : getWidgets())
        widget->blockChanged (nodeId, removed);
}

juce::Array<RackSpacePanel::WidgetBinding> RackView::getWidgetsOfNode (juce::uint32 nodeId) const
{
    juce::Array<WidgetBinding> result;

    // Directly bound widgets are skipped, so saving states and detaching, which both build on this
    // list, leave them alone too.
    for (auto* widget : getWidgets())
        if (! widget->isDirectlyBound() && (juce::uint32) widget->getNodeId() == nodeId)
            result.add ({ widget, widget->getParamIndex() });

    return result;
}

void RackView::saveWidgetStatesOfNode (juce::uint32 nodeId, juce::Array<WidgetState>& states) const
{
    // The saved states hold raw widget pointers and are usable only while those widgets exist.
    for (const auto& binding : getWidgetsOfNode (nodeId))
        states.add ({ binding.widget, binding.paramIndex, binding.widget->getValue(), binding.widget->getMin(),
                      binding.widget->getMax() });
}

void RackView::detachWidgetsFromNode (juce::uint32 nodeId)
{
    // The list is complete before the first widget is detached, so changing node ids does not
    // disturb the loop.
    for (const auto& binding : getWidgetsOfNode (nodeId))
        binding.widget->setNodeId (0);
}

VuxRackWidget* RackView::findWidgetByHandle (const juce::String& handle) const
{
    // Without this check an empty handle would match the first widget that has none.
    if (handle.isEmpty())
        return nullptr;

    for (auto* widget : getWidgets())
        if (widget->getWidgetHandle() == handle)
            return widget;

    return nullptr;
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
    // Everything goes first, including the panel the constructor made, so XML without any RACKUNIT
    // leaves the view with no panels.
    removeAll();

    for (auto* unitElement : rackView.getChildWithTagNameIterator ("RACKUNIT"))
    {
        auto& unit = *units.add (RackUnit::createFromXml (rackSpace, *unitElement));
        addAndMakeVisible (unit);
        unit.setEditMode (editMode);
    }

    // The panels were added directly to the array, so one layout at the end serves them all.
    updateContentLayout();
}

int RackView::getContentHeight() const
{
    // The margin counts even while the add-panel bar is hidden. Panels 200 and 100 high give 40 +
    // 200 + 100 = 340.
    int height = trailingMargin;

    for (auto* unit : units)
        height += unit->getHeight();

    return height;
}

void RackView::resized()
{
    layOutUnits();
}

void RackView::layOutUnits()
{
    // Before the view has been given a width, the panels use their standard one.
    const auto unitWidth = getWidth() > 0 ? getWidth() : RackUnit::width;
    int y = 0;

    for (auto* unit : units)
    {
        unit->setBounds (0, y, unitWidth, RackUnit::heightForSize (unit->getUnitSize()));
        // Each panel starts where the one above ends: with heights 200 and 100 the second sits at
        // y = 200 and the bar at y = 300.
        y += unit->getHeight();
    }

    addPanel->setBounds (0, y, unitWidth, trailingMargin);
}

void RackView::updateContentLayout()
{
    // Inside the front view the view sizes the panel; on its own it grows to its content.
    if (auto* front = findParentComponentOfClass<FrontView>())
    {
        front->resized();
        layOutUnits();
    }
    else
    {
        // setSize() calls resized() only if the size really changes. Replacing a panel by another
        // of the same height would not trigger it, hence the explicit layOutUnits() below.
        setSize (getWidth() > 0 ? getWidth() : RackUnit::width, getContentHeight());
        layOutUnits();
    }
}

void RackView::updateInspector()
{
    if (auto* front = findParentComponentOfClass<FrontView>())
        front->updateInspector();
}

//==============================================================================
void RackView::setEditMode (bool shouldEdit)
{
    // Stored as well as passed on, because panels that are added, inserted or restored later take
    // their mode from it.
    editMode = shouldEdit;

    for (auto* unit : units)
        unit->setEditMode (shouldEdit);

    if (! shouldEdit)
    {
        clearSelection();
        selectedUnit = nullptr;
    }

    addPanel->setVisible (shouldEdit);
    updateInspector();
}

void RackView::clearSelection()
{
    // Widgets are told while they are still listed. The inspector is not updated here; that is
    // left to the callers.
    for (auto* widget : selectedWidgets)
        widget->setSelected (false);

    selectedWidgets.clear();
}

void RackView::selectWidget (VuxRackWidget* widget, bool deselectOthers)
{
    // With A and B selected and deselectOthers set, choosing A keeps both, while choosing C leaves
    // C alone. Without deselectOthers, choosing A removes just A, and choosing C adds it to the
    // two.
    if (widget == nullptr)
    {
        if (deselectOthers)
            clearSelection();
    }
    else if (selectedWidgets.contains (widget))
    {
        if (deselectOthers)
        {
            // A click on a selected widget keeps the selection, so the drag moves it all.
            for (auto* selected : selectedWidgets)
                selected->recordDragStart();
        }
        else
        {
            selectedWidgets.removeAllInstancesOf (widget);
            widget->setSelected (false);
        }
    }
    else
    {
        if (deselectOthers)
            clearSelection();

        selectedWidgets.add (widget);
        widget->setSelected (true);
    }

    // Widgets and a panel are never selected together. A null widget leaves the selected panel as
    // it is.
    if (widget != nullptr)
        selectedUnit = nullptr;

    updateInspector();
}

void RackView::selectWidgets (const juce::Array<VuxRackWidget*>& widgets)
{
    clearSelection();

    // Nulls and repeats are skipped, so a widget is listed once, at its first position.
    for (auto* widget : widgets)
        if (widget != nullptr && ! selectedWidgets.contains (widget))
        {
            selectedWidgets.add (widget);
            widget->setSelected (true);
        }

    selectedUnit = nullptr;
    updateInspector();
}

void RackView::selectRackUnit (RackUnit* unit)
{
    clearSelection();
    // A panel that is not in this view counts as none.
    selectedUnit = units.contains (unit) ? unit : nullptr;
    updateInspector();
}

void RackView::mouseDown (const juce::MouseEvent&)
{
    // A click beside the panels empties the selection.
    if (editMode)
        selectRackUnit (nullptr);
}

void RackView::removeSelectedRackUnit()
{
    if (selectedUnit == nullptr)
        return;

    // Has to be asked before the removal, which deletes the panel and clears selectedUnit. The
    // script is recompiled only if widgets went with the panel.
    const bool hadWidgets = ! selectedUnit->getWidgets().isEmpty();
    removeRackUnit (selectedUnit);

    if (hadWidgets)
        rackSpace.recompileScriptAfterPanelEdit();

    rackSpace.changed();
}

bool RackView::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets the key travel on to the parent component. In edit mode the two keys
    // count as handled even with nothing selected.
    if (! editMode || (key != juce::KeyPress::deleteKey && key != juce::KeyPress::backspaceKey))
        return false;

    if (! selectedWidgets.isEmpty())
        deleteSelectedWidgets();
    else
        removeSelectedRackUnit();

    return true;
}

void RackView::deleteSelectedWidgets()
{
    if (selectedWidgets.isEmpty())
        return;

    // The list is emptied first: nothing may reach a deleted widget through it. Each widget
    // leaves the MIDI control listener, the OSC handlers, the script's references and the
    // parameter listeners before it goes (RackUnit::deleteWidget and its destructor).
    const auto doomed = selectedWidgets;
    clearSelection();

    for (auto* widget : doomed)
        for (auto* unit : units)
            if (unit->deleteWidget (widget))
                break;

    updateInspector();

    rackSpace.recompileScriptAfterPanelEdit();
    rackSpace.changed();
}

void RackView::moveSelectedWidgets (juce::Point<int> offset, bool recordOrigin)
{
    auto* lookAndFeel = Globals::getLookAndFeel();
    const auto mx = lookAndFeel != nullptr ? lookAndFeel->panelMarginX : 0;
    const auto my = lookAndFeel != nullptr ? lookAndFeel->panelMarginY : 0;

    // The offset is limited so that the whole selection stays inside its panels' margins.
    auto dx = offset.x, dy = offset.y;

    for (auto* widget : selectedWidgets)
    {
        auto* unit = widget->getParentComponent();

        if (unit == nullptr)
            continue;

        const auto start = widget->getDragStart();
        // The offset counts from the drag start, so repeated calls during a drag don't add up.
        // With margin 0, a widget that started at x = 50 turns an offset of -80 into -50, and the
        // whole selection then moves by -50, keeping its arrangement. If a widget is wider than
        // the room between the margins, its left limit wins.
        dx = juce::jmax (mx - start.x, juce::jmin (unit->getWidth() - mx - widget->getWidth() - start.x, dx));
        dy = juce::jmax (my - start.y, juce::jmin (unit->getHeight() - my - widget->getHeight() - start.y, dy));
    }

    const auto grid = getGridSize();
    // Rounds to the nearest grid multiple: with grid 8, 13 / 8 = 1.625 becomes 2, giving 16.
    const auto snap = [grid] (int v) { return juce::roundToInt (std::round ((float) v / grid) * grid); };

    for (auto* widget : selectedWidgets)
    {
        const auto target = widget->getDragStart() + juce::Point<int> (dx, dy);
        widget->setTopLeftPosition (snap (target.x), snap (target.y));
        // Snapping comes after the limit and can carry a widget past it: with grid 10, a limit of
        // 95 snaps to 100.
        widget->constrainToParent();

        if (recordOrigin)
            widget->recordDragStart();
    }
}

void RackView::setUpdateOnLoadForAllWidgets (bool shouldUpdate)
{
    for (auto* widget : getWidgets())
        widget->updateOnLoadVux = shouldUpdate;

    // The flags are set first because storeLoadValues() skips widgets without them. Switching off
    // leaves the stored values untouched.
    if (shouldUpdate)
        storeLoadValues();
}

void RackView::storeLoadValues()
{
    for (auto* widget : getWidgets())
        if (widget->updateOnLoadVux)
            widget->setLoadValue (widget->getValue());
}

} // namespace vux
