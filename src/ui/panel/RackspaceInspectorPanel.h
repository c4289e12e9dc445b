#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The inspector page shown while nothing is selected on the front panel being edited: a
    title and a hint on how editing goes. Message thread.
*/
class RackspaceInspectorPanel : public juce::Component
{
public:
    RackspaceInspectorPanel();
    ~RackspaceInspectorPanel() override;

    void resized() override;

    juce::Label lblProperties { "lblProperties", "Properties" };
    juce::Label lblHint { "lblHint", "EDIT MODE\n\nClick on a panel or a widget to see its properties\n\n"
                                     "Add new widgets by dragging them onto a panel" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackspaceInspectorPanel)
};

} // namespace vux
