#pragma once

#include "engine/RackSpace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class DiagramView;
class FrontView;
class LeftPane;
class LogView;

/** Stand-in for the right half of the main panel until the rackspace browser's right pane
    is built: the three large views of the current rackspace as pages of a tabbed component
    without a tab bar ("Layout" the front view, "Diagram" the wiring view, "Log" the log
    view), and above them a strip with the front panel's edit-mode switch.

    The edit-mode flag lives here: widgets, the look-and-feel and the parameter listeners
    read it (through VuxRackWidget::isFrontPanelInEditMode and
    PluginParamListener::isFrontPanelInEditMode) to know that the front panel is edited.
    The transport, tempo, Link and song-part snapshot controls come with the real pane; the
    members the main panel shows and hides are here already. Message thread.
*/
class RightPane : public juce::Component,
                  public juce::ActionListener,
                  private RackSpace::DeletionListener
{
public:
    RightPane();
    ~RightPane() override;

    /** The pages, by index. */
    enum Page { layoutPage = 0, diagramPage = 1, logPage = 2 };

    /** True while the front panel is edited; changed only by toggleEditMode. */
    bool editMode = false;

    /** Switches front-panel edit mode: nothing without a current rackspace. Shows or hides
        the front view's inspector and the left pane's widget palette, puts the shown panel
        into or out of edit mode, and on leaving ends a running parameter or MIDI learn. */
    void toggleEditMode();

    /** The left pane whose page follows edit mode (the main panel sets it). */
    void setLeftPane (LeftPane* pane);

    juce::TabbedComponent& getTabs() noexcept       { return *tabs; }
    FrontView& getFrontView() noexcept              { return *frontView; }
    juce::Component& getDiagramView() noexcept;
    LogView& getLogView() noexcept                  { return *logView; }

    // The strip's controls whose visibility the main panel sets as it switches views.
    juce::TextButton btnModify { "btnModify" };
    juce::Label lblEditMode { "lblEditMode", "EDIT MODE" };
    juce::TextButton btnAddPlugin { "btnAddPlugin" };
    juce::Label lblAddPlugin { "lblAddPlugin", "Add a plugin" };
    juce::TextButton btnOverriden { "btnOverriden" }, btnCaptureNow { "btnCaptureNow" },
                     btnClearOverride { "btnClearOverride" };
    juce::Label lblCompare { "lblCompare", "COMPARE" };

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

private:
    void rackSpaceAboutToBeDeleted (const juce::String& rackSpaceUid) override;

    std::unique_ptr<juce::TabbedComponent> tabs;
    FrontView* frontView = nullptr;
    DiagramView* diagramView = nullptr;
    LogView* logView = nullptr;
    juce::Component pnlTop;
    juce::Image panelTexture;
    juce::Component::SafePointer<LeftPane> leftPane;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightPane)
};

} // namespace vux
