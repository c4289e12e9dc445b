// The widget's part in front-panel editing: selection clicks, dragging the selection, the
// widget menu, gestures handed to the inner control, and the double click that opens the
// bound block's editor.
#include "widgets/VuxRackWidget.h"

#include "app/NotificationNames.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "plugins/PluginEditorWindows.h"
#include "widgets/WidgetEditingSurface.h"

#include <algorithm>

namespace vux
{

namespace
{
WidgetEditingSurface* surfaceOf (const juce::Component* parent)
{
    auto* unit = dynamic_cast<const WidgetPanelUnit*> (parent);
    return unit != nullptr ? unit->getEditingSurface() : nullptr;
}

juce::PopupMenu createWidgetMenu()
{
    juce::PopupMenu menu;
    menu.addItem (VuxRackWidget::removeWidgetItem, "Remove widget");
    menu.addItem (VuxRackWidget::bringForwardItem, "Bring forward");
    menu.addItem (VuxRackWidget::bringToFrontItem, "Bring to front");
    menu.addItem (VuxRackWidget::sendBackwardItem, "Send backward");
    menu.addItem (VuxRackWidget::sendToBackItem, "Send to back");
    return menu;
}

/** The selection by stacking order within each panel, lowest first; widgets of different
    panels keep their selection order. */
juce::Array<VuxRackWidget*> byStackingOrder (juce::Array<VuxRackWidget*> widgets, bool descending)
{
    const auto indexOf = [] (VuxRackWidget* w)
    {
        auto* parent = w->getParentComponent();
        return parent != nullptr ? parent->getIndexOfChildComponent (w) : -1;
    };

    std::stable_sort (widgets.begin(), widgets.end(), [&] (VuxRackWidget* a, VuxRackWidget* b)
    {
        if (a->getParentComponent() != b->getParentComponent())
            return false;

        return descending ? indexOf (a) > indexOf (b) : indexOf (a) < indexOf (b);
    });

    return widgets;
}
} // namespace

//==============================================================================
void VuxRackWidget::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    widgetResizer->setVisible (shouldBeSelected);
    captionResizer->setVisible (shouldBeSelected && captionVisible);

    if (shouldBeSelected)
        recordDragStart();

    repaint();
}

void VuxRackWidget::mouseDown (const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<VuxRackWidget> self (this);

    if (auto* unit = dynamic_cast<WidgetPanelUnit*> (getParentComponent()))
    {
        if (auto* surface = unit->getEditingSurface())
            surface->selectWidget (this, ! e.mods.isShiftDown());

        if (self == nullptr)
            return;

        if (auto* parent = getParentComponent(); parent != nullptr && parent->isShowing())
            parent->grabKeyboardFocus();

        // Alt alone hands the gesture to the control, so a value can be set while editing.
        if (isFrontPanelInEditMode() && e.mods.isAltDown() && ! e.mods.isCtrlDown() && ! e.mods.isRightButtonDown())
            forwardMouseDown (e);
    }

    if (self == nullptr || ! e.mods.isPopupMenu())
        return;

    const auto choice = createWidgetMenu().showMenu (juce::PopupMenu::Options().withMousePosition());

    // The menu waited for the user; the widget may be gone by now.
    if (self != nullptr && choice != 0)
        performMenuItem (choice);
}

void VuxRackWidget::mouseDrag (const juce::MouseEvent& e)
{
    if (dynamic_cast<WidgetPanelUnit*> (getParentComponent()) == nullptr)
        return;

    if (isFrontPanelInEditMode() && e.mods.isAltDown())
    {
        forwardMouseDrag (e);
        announcePropertiesChanged();
        return;
    }

    if (auto* surface = surfaceOf (getParentComponent()))
        surface->moveSelectedWidgets (e.getOffsetFromDragStart(), false);
}

void VuxRackWidget::mouseUp (const juce::MouseEvent& e)
{
    if (! isFrontPanelInEditMode())
        return;

    if (e.mods.isAltDown())
    {
        forwardMouseUp (e);
        return;
    }

    if (auto* surface = surfaceOf (getParentComponent()))
    {
        for (auto* widget : surface->getSelectedWidgets())
            widget->recordDragStart();
    }
    else
    {
        recordDragStart();
    }
}

void VuxRackWidget::mouseDoubleClick (const juce::MouseEvent&)
{
    openPluginEditor();
}

void VuxRackWidget::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isFrontPanelInEditMode())
        return;

    forwardMouseWheelMove (e, wheel);
    announcePropertiesChanged();
}

//==============================================================================
void VuxRackWidget::performMenuItem (int itemId)
{
    auto* surface = surfaceOf (getParentComponent());

    if (surface == nullptr)
        return;

    if (itemId == removeWidgetItem)
        surface->deleteSelectedWidgets();   // may delete this widget: nothing of it is used after
    else
        restack (itemId);
}

void VuxRackWidget::restack (int itemId)
{
    auto* surface = surfaceOf (getParentComponent());
    const auto selection = surface->getSelectedWidgets();

    // Moving a step goes from the far end of the selection, and never swaps two selected
    // widgets: so neighbours move together instead of trading places.
    const auto descending = itemId == sendToBackItem || itemId == bringForwardItem;
    const auto isSelected = [&selection] (juce::Component* c) { return selection.contains (dynamic_cast<VuxRackWidget*> (c)); };

    for (auto* widget : byStackingOrder (selection, descending))
    {
        auto* unit = widget->getParentComponent();

        if (unit == nullptr)
            continue;

        const auto index = unit->getIndexOfChildComponent (widget);
        auto* above = unit->getChildComponent (index + 1);
        auto* below = unit->getChildComponent (index - 1);

        switch (itemId)
        {
            case bringForwardItem:
                if (above != nullptr && ! isSelected (above))
                    above->toBehind (widget);
                break;

            case bringToFrontItem:
                widget->toFront (false);
                break;

            case sendBackwardItem:
                if (below != nullptr && ! isSelected (below))
                    widget->toBehind (below);
                break;

            case sendToBackItem:
                widget->toBack();
                break;

            default:
                break;
        }
    }
}

void VuxRackWidget::openPluginEditor()
{
    if (rackSpace == nullptr)
        return;

    auto& graph = rackSpace->getGraph();

    for (int i = graph.getNumNodes(); --i >= 0;)
    {
        auto* node = graph.getNode (i);

        if (node == nullptr || node->nodeId != (juce::uint32) nodeId.load())
            continue;

        if (node->getProcessor() != nullptr)
        {
            // The user interface registers the editor windows; a block with a processor
            // always gets one (its own editor, else the generic one).
            if (auto* windows = PluginEditorWindows::getRegistered())
                windows->showEditorFor (*node);

            return;
        }

        break;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Information",
                                            "A plugin needs to be selected first.");
}

} // namespace vux
