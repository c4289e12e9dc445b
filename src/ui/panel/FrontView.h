#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class MultiWidgetPropertiesPanel;
class RackUnitInspectorPanel;
class RackView;
class RackspaceInspectorPanel;
class VuxRackWidget;
class WidgetInspectorPanel;

/** The "Layout" page of the right pane: the current rackspace's front panel in a viewport
    that scrolls with the mouse wheel, over a dark background with a faint watermark, and,
    while the panel is edited, the property inspector in a band along the bottom.

    `updateInspector` is the selection hook of panel editing: it picks the inspector page
    that fits the selection and carries a running MIDI or parameter learn over to a newly
    selected widget. Message thread.
*/
class FrontView : public juce::Component,
                  public juce::DragAndDropContainer,
                  public juce::ActionListener
{
public:
    /** The view with its inspector pages, which it hands the services. */
    explicit FrontView (const ProgramServices& services);
    ~FrontView() override;

    /** The inspector's pages, by index. */
    enum InspectorPage { rackspacePage = 0, widgetPage = 1, rackUnitPage = 2, multiWidgetPage = 3 };

    static constexpr int inspectorHeight = 250;

    /** Written by the right pane's edit-mode switch, which then lays the view out again. */
    bool editMode = false;

    /** Picks the inspector page for the shown panel's selection; see the class comment. */
    void updateInspector();

    /** Shows the current rackspace's panel in place of the one shown (what a change of
        rackspace does). */
    void showCurrentRackSpace();

    /** The panel the viewport shows, or null. */
    RackView* getShownRackView() const;

    juce::Viewport& getViewport() noexcept                      { return *viewportFront; }
    juce::TabbedComponent& getInspector() noexcept              { return *inspector; }
    RackspaceInspectorPanel& getRackspaceInspector() noexcept   { return *rackspaceInspector; }
    WidgetInspectorPanel& getWidgetInspector() noexcept         { return *widgetInspector; }
    RackUnitInspectorPanel& getRackUnitInspector() noexcept     { return *rackUnitInspector; }
    MultiWidgetPropertiesPanel& getMultiWidgetInspector() noexcept { return *multiWidgetInspector; }
    bool hasWatermark() const noexcept                          { return watermark != nullptr; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

private:
    void carryParameterLearnOver (int numSelected);
    void carryMIDILearnOver (int numSelected);
    void showAlignButtons (const juce::Array<VuxRackWidget*>& selection);

    const ProgramServices services;
    std::unique_ptr<juce::Viewport> viewportFront;
    std::unique_ptr<juce::TabbedComponent> inspector;
    std::unique_ptr<juce::Drawable> watermark;
    juce::Image inspectorTexture;

    RackspaceInspectorPanel* rackspaceInspector = nullptr;
    WidgetInspectorPanel* widgetInspector = nullptr;
    RackUnitInspectorPanel* rackUnitInspector = nullptr;
    MultiWidgetPropertiesPanel* multiWidgetInspector = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontView)
};

} // namespace vux
