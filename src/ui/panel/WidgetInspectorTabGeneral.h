#pragma once

#include "widgets/VXColorButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class VuxRackWidget;

/** The property controls of the widget inspector for one selected widget: caption, handle
    and its OSC switch, group, the block and parameter it is bound to, its value and the
    value it takes on load, and a panel widget's two colours. Each control writes to the
    widget at once; what the widget refuses is said in `lblMessage`. Message thread.
*/
class WidgetInspectorTabGeneral : public juce::Component,
                                  private juce::ChangeListener
{
public:
    WidgetInspectorTabGeneral();
    ~WidgetInspectorTabGeneral() override;

    /** Fills the controls from the widget; none disables them. */
    void showWidget (VuxRackWidget* widget);
    VuxRackWidget* getWidget() const noexcept           { return widget.getComponent(); }

    /** The blocks that can be chosen, by node id and name. */
    void setPlugins (const juce::Array<juce::uint32>& nodeIds, const juce::StringArray& names);

    /** What a handle may be made of; everything else cannot be typed. */
    static constexpr const char* handleCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

    //==============================================================================
    // What the controls do, one call each.

    void applyCaption();
    void applyHandle();
    void applyOSC (bool enable);
    void applyGroup (const juce::String& group);
    void applyPlugin (juce::uint32 nodeId);
    void applyParameter (int parameterIndex);
    void applyValue (float value);
    void storeLoadValue();

    juce::String getMessage() const                     { return lblMessage.getText(); }

    /** The item of `cbParameter` that stands for the block's bypass switch. */
    static constexpr int bypassItemId = 100000;

    juce::TextEditor txtCaption { "txtCaption" }, txtHandle { "txtHandle" };
    juce::ToggleButton tglOverrideName { "Override name" }, tglEnableOSC { "OSC" };
    juce::ComboBox cbGroup { "cbGroup" }, cbPlugin { "cbPlugin" }, cbParameter { "cbParameter" };
    juce::Slider sldValue { "sldValue" };
    juce::TextButton btnLoadValue { "Store load value" };
    VXColorButton btnFillColor { "Fill Color" }, btnOutlineColor { "Outline Color" };
    juce::Label lblMessage { "lblMessage", {} };

    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void fillGroups();
    void fillParameters();
    void say (const juce::String& message);
    void widgetChanged();

    juce::Component::SafePointer<VuxRackWidget> widget;
    juce::Array<juce::uint32> pluginIds;
    juce::OwnedArray<juce::Label> captions;
    bool filling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetInspectorTabGeneral)
};

} // namespace vux
