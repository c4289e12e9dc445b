#pragma once

#include "document/RackSpace.h"
#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vux
{

class DiagramView;
class FrontView;
class LeftPane;
class LogView;

/** The right half of the main panel: the three large views of the current rackspace as the
    pages of a tabbed component without a tab bar ("Layout" the front view, "Diagram" the
    wiring view, "Log" the log view), and above them a strip 32 pixels high with the
    show-wide controls: tempo, time signature, play and stop, metronome, global transpose and
    the Link switch. On the left of the strip sit the front panel's edit-mode switch, the
    add-plug-in button of the wiring view and, in the setlist view, the song-part snapshot
    controls.

    The pane changes the show's time through the manager's setters and follows it through
    program-wide notifications. The edit-mode flag lives here: widgets, the look-and-feel and
    the parameter listeners read it (through VuxRackWidget::isFrontPanelInEditMode and
    PluginParamListener::isFrontPanelInEditMode). Message thread.
*/
class RightPane : public juce::Component,
                  public juce::ActionListener,
                  public juce::Slider::Listener,
                  public juce::ComboBox::Listener,
                  public juce::Label::Listener,
                  public juce::Button::Listener,
                  private RackSpace::DeletionListener
{
public:
    /** The pane with its pages, which it hands the services. */
    explicit RightPane (const ProgramServices& services);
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

    /** The Link session as the pane sees it: by default the show's play head. */
    struct LinkControl
    {
        std::function<void (bool enabled)> setEnabled;
        std::function<int()> getNumPeers;
    };

    LinkControl link;

    /** "COMPARE": held down, the variation's own values show; released, the part's snapshot. */
    class ClickableLabel final : public juce::Label
    {
    public:
        ClickableLabel (const RightPane& owner, const juce::String& name, const juce::String& text)
            : juce::Label (name, text), pane (owner) {}

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

    private:
        const RightPane& pane;
    };

    // The strip's controls; the main panel sets the visibility of the left-hand ones as it
    // switches views.
    juce::Label lblTempo { "lblTempo", "Tempo" }, lblBpm { "lblBpm", "bpm" };
    juce::Slider sliderBPM { "sliderBPM" };
    juce::Label lblTime { "lblTime", "Time" };
    juce::Label lblNumerator { "lblNumerator", "4" };
    juce::Label lblSlash { "lblSlash", "/" };
    juce::ComboBox cbDenominator { "cbDenominator" };
    juce::ImageButton btnModify { "btnModify" };
    juce::Label lblEditMode { "lblEditMode", "EDIT MODE" };
    juce::ImageButton btnPlayStop { "btnPlayStop" }, btnMetronome { "btnMetronome" };
    juce::ImageButton btnAddPlugin { "btnAddPlugin" };
    juce::Label lblAddPlugin { "lblAddPlugin", "Add a plugin" };
    juce::Label lblTranspose { "lblTranspose", "Transpose" };
    juce::Slider sliderTranspose { "sliderTranspose" };
    juce::TextButton btnLink { "Link" };
    juce::ImageButton btnOverriden { "btnOverriden" }, btnCaptureNow { "btnCaptureNow" },
                      btnClearOverride { "btnClearOverride" };
    ClickableLabel lblCompare { *this, "lblCompare", "COMPARE" };

    void paint (juce::Graphics& g) override;
    void resized() override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void actionListenerCallback (const juce::String& message) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;

private:
    void rackSpaceAboutToBeDeleted (const juce::String& rackSpaceUid) override;
    void showTime();
    void showSnapshotState();
    void addPlugin();
    void clearOverride();

    const ProgramServices services;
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
