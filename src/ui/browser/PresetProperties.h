#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class RackSpace;

/** The "Variation Properties" dialog: one variation's name and its explicit MIDI program
    change (program and bank). A new number is checked against the explicit numbers of every
    rackspace and the automatic numbers of rackspaces without any before anything is stored,
    so a refused or unconfirmed number leaves the variation as it was. Message thread.
*/
class PresetProperties : public juce::Component,
                         public juce::TextEditor::Listener,
                         public juce::Slider::Listener,
                         public juce::Button::Listener
{
public:
    PresetProperties (const ProgramServices& services, int rackspaceIndex, int variationIndex);
    ~PresetProperties() override;

    const int variationIndex;
    const int rackspaceIndex;

    juce::TextEditor edtName { "edtName" };
    juce::Label lblName { "new label", "Name:" };
    juce::Slider sliderPCNumber { "sliderPCNumber" };
    juce::ToggleButton toggleUsePC { "Assign program change number" };
    juce::TextButton btnApply { "Apply" }, btnCancel { "Cancel" };
    juce::Label lblPC { "lblPC", "Program Change:" }, lblBank { "lblBank", "Bank:" };
    juce::Slider sliderBank { "sliderPCNumber" };

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

private:
    RackSpace* findRackSpace() const;
    void apply();
    void store (int program, int bank);
    void finish (int result);
    void enableNumberControls (bool enabled);

    const ProgramServices services;
    juce::String rackSpaceUid;
    int focusPaintCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetProperties)
};

} // namespace vux
