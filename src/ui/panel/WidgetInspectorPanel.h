#pragma once

#include "ui/common/ProgramServices.h"
#include "ui/panel/WidgetInspectorTabGeneral.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class PluginParamListener;
class RackView;
class VuxRackWidget;

/** The inspector page of one selected widget: its name, its property controls (the
    general tab) and the two learns that the front view carries over from one selection to
    the next: the MIDI learn of the control listener and the parameter learn, which watches
    the block of the learning widget while its editor is open. Message thread.
*/
class WidgetInspectorPanel : public juce::Component
{
public:
    explicit WidgetInspectorPanel (const ProgramServices& services);
    ~WidgetInspectorPanel() override;

    //==============================================================================
    /** The front panel shown and its selected widgets (none while nothing is selected). */
    void setRackView (RackView* view);
    RackView* getRackView() const noexcept                  { return rackView.getComponent(); }
    void setSelection (const juce::Array<VuxRackWidget*>& widgets);
    const juce::Array<VuxRackWidget*>& getSelection() const noexcept { return selection; }

    /** Fills the page from the selected widget. */
    void updateControls();

    /** Lists the blocks of the current rackspace again. */
    void updatePluginList();
    const juce::StringArray& getPluginList() const noexcept { return pluginNames; }

    //==============================================================================
    // MIDI learn.

    /** Ends a running learn of the control listener, or starts one for the last selected
        widget; the learn button then shows the listener's state. */
    void toggleMIDILearn();

    //==============================================================================
    // Parameter learn.

    /** Replaces the parameter listener: with exactly one widget selected, a listener on that
        widget's block, `btnLearnParam` on, the block's editor in front (opened, and marked
        so, when none was open) and that widget learning. */
    void updateParameterListener();

    /** Ends a parameter learn: the listener goes, nothing learns, the mark is cleared and
        `btnLearnParam` goes off without a notification. */
    void stopParameterLearn();

    PluginParamListener* getParameterListener() const noexcept { return parameterListener.get(); }
    VuxRackWidget* getLearningWidget() const noexcept       { return learningWidget.getComponent(); }
    bool hasOpenedEditor() const noexcept                   { return openedEditor; }

    WidgetInspectorTabGeneral& getGeneralTab() noexcept    { return general; }

    juce::ToggleButton btnLearnParam { "Learn Parameter" };
    juce::ToggleButton btnLearnMIDI { "Learn MIDI" };

    void resized() override;

private:
    const ProgramServices services;
    juce::Component::SafePointer<RackView> rackView;
    juce::Array<VuxRackWidget*> selection;
    juce::StringArray pluginNames;

    std::unique_ptr<PluginParamListener> parameterListener;
    juce::Component::SafePointer<VuxRackWidget> learningWidget;
    bool openedEditor = false;

    juce::Label lblProperties { "lblProperties", "Widget Properties" };
    juce::Label lblWidget { "lblWidget", {} };
    WidgetInspectorTabGeneral general;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetInspectorPanel)
};

} // namespace vux
