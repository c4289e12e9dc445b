#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vux
{

class VuxRackWidget;

/** What a widget being edited asks of the front panel it sits on: the selection and what
    acts on it. The panel editor's rack view implements it, so the widgets never reach up
    into the user interface. Message thread.
*/
class WidgetEditingSurface
{
public:
    virtual ~WidgetEditingSurface() = default;

    /** Adds the widget to the selection (or, when it is selected, keeps the selection and
        records the drag starts, or without deselectOthers takes it out); null with
        deselectOthers empties the selection. */
    virtual void selectWidget (VuxRackWidget* widget, bool deselectOthers) = 0;

    /** The selected widgets in the order they were selected. */
    virtual juce::Array<VuxRackWidget*> getSelectedWidgets() const = 0;

    /** Deletes every selected widget. */
    virtual void deleteSelectedWidgets() = 0;

    /** Moves each selected widget to its drag start plus the offset, keeping the whole
        selection inside its panels' margins, on the grid; with recordOrigin the new places
        become the drag starts. */
    virtual void moveSelectedWidgets (juce::Point<int> offset, bool recordOrigin) = 0;
};

/** A panel that holds widgets: the rack unit. It tells the widgets on it which surface they
    are edited on, if any. */
class WidgetPanelUnit
{
public:
    virtual ~WidgetPanelUnit() = default;

    /** The front panel the unit lies on, or null. */
    virtual WidgetEditingSurface* getEditingSurface() const = 0;
};

} // namespace vux
