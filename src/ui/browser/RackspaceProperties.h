#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class RackSpace;
class RackSpaceManager;

/** The content of the "Rackspace Properties" dialog: a rackspace's name, whether switching
    to it sets the show's tempo and time signature (and to what), whether it follows an
    external MIDI clock, how long it may sound on after a switch, and whether held notes
    survive a switch. Nothing is written before "Apply", which ends the run with 0; "Cancel"
    ends it with 1. Message thread.
*/
class RackspaceProperties : public juce::Component,
                            public juce::TextEditor::Listener,
                            public juce::Button::Listener,
                            public juce::Slider::Listener,
                            public juce::ComboBox::Listener,
                            public juce::Label::Listener
{
public:
    /** The dialog for the show's rackspace at that index. */
    RackspaceProperties (RackSpaceManager& show, int rackspaceIndex);
    ~RackspaceProperties() override;

    juce::Label lblName { {}, "Name:" };
    juce::TextEditor edtName { "edtName" };
    juce::ToggleButton tglChangeTimeInfo { "Set time information" };
    juce::ToggleButton tglExternalClock { "Sync with external clock" };
    juce::Label lblTempo { {}, "Tempo" }, lblBpm { {}, "bpm" };
    juce::Slider sliderBPM { "sliderBPM" };
    juce::Label lblTime { {}, "Time" };
    juce::Label lblNumerator { "lblNumerator", "64" };
    juce::Label lblSlash { {}, "/" };
    juce::ComboBox cbDenominator { "cbDenominator" };
    juce::Label lblTailLength { {}, "Maximum audio tail length" };
    juce::Slider sliderRackspaceDeactivationTimeout { "sliderRackspaceDeactivationTimeout" };
    juce::Label lblDeactivationTimeoutText { "lblDeactivationTimeoutText", "2.5s" };
    juce::ToggleButton tglPatchPersist { "Patch Persist" };
    juce::TextButton btnCancel { "Cancel" }, btnApply { "Apply" };

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override                    { repaint(); }

    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox*) override      {}
    void labelTextChanged (juce::Label* label) override;

private:
    RackSpace* findRackSpace() const;
    void apply();
    void showTailLength();

    RackSpaceManager& show;
    const int rackspaceIndex;
    juce::String rackSpaceUid;
    bool externalClockShown = false;
    int paintCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackspaceProperties)
};

} // namespace vux
