#pragma once

#include "ui/panel/WidgetListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The widget palette of the left pane, shown while the front panel is edited: a category
    chooser over the list of widget styles, on the theme's background texture.
    Message thread.
*/
class WidgetPanel : public juce::Component,
                    public juce::DragAndDropContainer,
                    public juce::ComboBox::Listener
{
public:
    WidgetPanel();
    ~WidgetPanel() override;

    juce::ComboBox& getGroupSelector() noexcept     { return cbGroupSelector; }
    WidgetListBox& getList() noexcept               { return list; }

    /** Sets the list's filter to the chosen category ("<All Widgets>" shows all). */
    void comboBoxChanged (juce::ComboBox* box) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::ComboBox cbGroupSelector { "cbGroupSelector" };
    WidgetListBox list;
    juce::Image texture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetPanel)
};

} // namespace vux
