#pragma once

#include "document/RackSpacePanel.h"
#include "widgets/WidgetEditingSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class AddRackUnitPanel;
class RackUnit;

/** A rackspace's front panel: its panels stacked from top to bottom, each as wide as the
    view, and below them, while the panel is edited, the bar that adds panels.

    In edit mode it keeps the selection (widgets in the order they were selected, or one
    panel) and moves and deletes the selected widgets. Message thread.
*/
class RackView : public juce::Component,
                 public RackSpacePanel,
                 public WidgetEditingSurface
{
public:
    /** The panel of the rackspace, whose widgets are built with the services given (which
        outlive it). */
    RackView (RackSpace& owner, WidgetServices& servicesForWidgets);
    ~RackView() override;

    /** Makes this the panel of every rackspace made from now on. */
    static void install() noexcept;

    RackSpace& getRackSpace() const noexcept        { return rackSpace; }

    WidgetServices& getWidgetServices() const override               { return widgetServices; }
    juce::Array<VuxRackWidget*> getWidgets() const override;
    VuxRackWidget& addWidget (std::unique_ptr<VuxRackWidget> widget) override;
    void deleteWidget (VuxRackWidget* widget) override;
    void removeAll() override;

    void activateWidgets() override;

    /** Also empties the selection, forgets the selected panel and lets the front view that
        shows this panel update its inspector. */
    void deactivateWidgets() override;
    void resetMIDIPickup() override;
    void registerWidgetMIDIControls() override;
    void resendWidgetsOfNodes (const juce::Array<juce::uint32>& nodeIds) override;
    void blockChanged (juce::uint32 nodeId, bool removed) override;

    juce::Array<WidgetBinding> getWidgetsOfNode (juce::uint32 nodeId) const override;
    void saveWidgetStatesOfNode (juce::uint32 nodeId, juce::Array<WidgetState>& states) const override;
    void detachWidgetsFromNode (juce::uint32 nodeId) override;
    VuxRackWidget* findWidgetByHandle (const juce::String& handle) const override;
    void sendOSCSnapshot (bool nameOnly) override;

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& rackView) override;

    //==============================================================================
    /** Adds an empty panel (sizes 10 to 13, styles 0 to 11) below the others. */
    RackUnit& addRackUnit (int size, int style);

    /** Takes a panel made elsewhere (from the clipboard) and puts it at that index, or last
        for an index out of range. */
    RackUnit& insertRackUnit (std::unique_ptr<RackUnit> unit, int index);

    /** Removes and deletes a panel with its widgets. */
    void removeRackUnit (RackUnit* unit);

    /** Deletes every panel with its widgets. */
    void removeAllRackUnits();

    int indexOfRackUnit (const RackUnit* unit) const noexcept { return units.indexOf (unit); }

    int getNumRackUnits() const noexcept            { return units.size(); }
    RackUnit* getRackUnit (int index) const noexcept { return units[index]; }

    /** The panels' heights and the room below them for the add-panel bar. */
    int getContentHeight() const;

    static constexpr int trailingMargin = 40;

    /** After panels came, went or changed size: the front view showing the panel lays
        itself out again; a panel outside one grows or shrinks to its content. */
    void updateContentLayout();

    AddRackUnitPanel& getAddRackUnitPanel() const noexcept { return *addPanel; }

    //==============================================================================
    // Editing.

    /** Puts the panels and widgets into or out of edit mode; leaving empties the selection.
        Shows the add-panel bar only in edit mode, and lets the inspector update. */
    void setEditMode (bool shouldEdit);
    bool isInEditMode() const noexcept              { return editMode; }

    void selectWidget (VuxRackWidget* widget, bool deselectOthers) override;
    juce::Array<VuxRackWidget*> getSelectedWidgets() const override { return selectedWidgets; }
    void deleteSelectedWidgets() override;
    void moveSelectedWidgets (juce::Point<int> offset, bool recordOrigin) override;

    /** Selects these widgets alone, in this order. */
    void selectWidgets (const juce::Array<VuxRackWidget*>& widgets);

    /** Removes the selected panel with its widgets, as the user asked. */
    void removeSelectedRackUnit();

    /** Selects a panel (none with null) and empties the widget selection. */
    void selectRackUnit (RackUnit* unit);
    RackUnit* getSelectedRackUnit() const noexcept  { return selectedUnit; }

    /** Sets "updateOnLoadVux" on every widget; switching it on also stores every widget's
        value as the value to recall. */
    void setUpdateOnLoadForAllWidgets (bool shouldUpdate);

    /** Stores the current value of every widget that recalls a value on load. */
    void storeLoadValues();

    /** Moves snap to multiples of this; back to 1 whenever a panel lays itself out. */
    static float getGridSize() noexcept;
    static void setGridSize (float size) noexcept;
    static void resetGridSize() noexcept            { setGridSize (1.0f); }

    //==============================================================================
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** In edit mode Delete or Backspace removes the selected widgets, or else the selected
        panel. */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void layOutUnits();
    void clearSelection();
    void updateInspector();
    void forgetWidget (VuxRackWidget* widget);
    void deleteUnits();

    RackSpace& rackSpace;
    WidgetServices& widgetServices;
    juce::OwnedArray<RackUnit> units;
    std::unique_ptr<AddRackUnitPanel> addPanel;
    bool editMode = false;
    juce::Array<VuxRackWidget*> selectedWidgets;
    RackUnit* selectedUnit = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackView)
};

} // namespace vux
