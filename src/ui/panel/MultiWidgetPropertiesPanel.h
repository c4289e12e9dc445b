#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class RackView;
class VuxRackWidget;
enum class WidgetAlignment;

/** The inspector page of several selected widgets: the seven alignment buttons, shown as
    the selection allows; each lines the widgets up after the first one selected.
    Message thread.
*/
class MultiWidgetPropertiesPanel : public juce::Component
{
public:
    MultiWidgetPropertiesPanel();
    ~MultiWidgetPropertiesPanel() override;

    void setSelection (RackView* view, const juce::Array<VuxRackWidget*>& widgets);
    RackView* getRackView() const noexcept                  { return rackView.getComponent(); }
    const juce::Array<VuxRackWidget*>& getSelection() const noexcept { return selection; }

    juce::TextButton btnAlignTop { "btnAlignTop" }, btnAlignBottom { "btnAlignBottom" },
                     btnAlignLeft { "btnAlignLeft" }, btnAlignRight { "btnAlignRight" },
                     btnSamesize { "btnSamesize" },
                     btnDistributeHorizontal { "btnDistributeHorizontal" },
                     btnDistributeVertical { "btnDistributeVertical" };

    /** Lines up the selected widgets. */
    void align (WidgetAlignment alignment);

    void resized() override;

private:
    juce::Component::SafePointer<RackView> rackView;
    juce::Array<VuxRackWidget*> selection;
    juce::Label lblProperties { "lblProperties", "Multi Widget Properties" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiWidgetPropertiesPanel)
};

} // namespace vux
