#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class RackUnit;

/** The inspector page of a selected panel: its twelve style buttons, with a frame on the
    button of the panel's style (a click gives the panel that style), and a button that saves
    the panel as a template. Message thread.
*/
class RackUnitInspectorPanel : public juce::Component
{
public:
    RackUnitInspectorPanel();
    ~RackUnitInspectorPanel() override;

    static constexpr int numStyles = 12;

    /** The panel shown, or none. */
    void setRackUnit (RackUnit* unit);
    RackUnit* getRackUnit() const noexcept          { return rackUnit.getComponent(); }

    /** Moves the frame onto the button of that style: `btnStyle1` to `btnStyle12` stand for
        styles 0 to 11, and any other style frames `btnStyle1`. */
    void frameStyle (int style);

    /** The button the frame lies on, 0 for `btnStyle1`. */
    int getFramedButtonIndex() const noexcept       { return framedButton; }

    /** Gives the panel shown the style of that button (0 for `btnStyle1`). */
    void chooseStyle (int index);

    /** Asks for a file and writes the panel shown as a panel template there. */
    void saveTemplate();

    juce::Button& getStyleButton (int index)        { return *styleButtons[index]; }
    juce::TextButton btnSaveTemplate { "btnSaveTemplate" };
    juce::Component& getSelectionFrame() noexcept   { return selectionFrame; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class Frame : public juce::Component
    {
    public:
        Frame() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override;
    };

    juce::Component::SafePointer<RackUnit> rackUnit;
    juce::Label lblProperties { "lblProperties", "Rack Unit Properties" };
    juce::OwnedArray<juce::TextButton> styleButtons;
    Frame selectionFrame;
    std::unique_ptr<juce::FileChooser> chooser;
    int framedButton = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackUnitInspectorPanel)
};

} // namespace vux
