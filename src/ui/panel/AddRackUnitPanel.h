#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class RackView;

/** The bar below the last panel of a front panel, shown while the panel is edited, with one
    button that adds a panel: an empty one of one to four units, or one loaded from a panel
    template. Message thread.
*/
class AddRackUnitPanel : public juce::Component,
                         private juce::Button::Listener
{
public:
    AddRackUnitPanel();
    ~AddRackUnitPanel() override;

    /** The menu's items: the sizes of one to four units, and a panel from a template. */
    enum MenuItem { new1UItem = 10, new2UItem, new3UItem, new4UItem, fromTemplateItem = 1000 };

    /** Carries out a menu choice (0 for a dismissed menu); nothing unless the bar lies on a
        front panel. The template item asks for the file; a template that does not load (or
        a cancelled choice) leaves no panel behind, and its error is returned. */
    juce::Result performChoice (int itemId);

    /** Asks for the panel template file; an empty file for a cancelled choice. Tests answer
        the real chooser. */
    static juce::File chooseTemplateFile();

    juce::TextButton& getButton() noexcept { return btnAddRackUnit; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    juce::Result addFromTemplate (RackView& view);

    juce::TextButton btnAddRackUnit { "btnAddRackUnit" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddRackUnitPanel)
};

} // namespace vux
