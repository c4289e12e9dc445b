#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class MIDIMessageSender;

/** The controls of the MIDI OUT editor: what the block sends when its rackspace is
    activated, its channel and channel forcing, transposition, note range and program
    change pass-through. Everything but the activation messages goes through the block's
    parameters, so changes made elsewhere show here after a refresh. */
class MIDIMessageSenderEditorComponent : public juce::Component,
                                         private juce::Button::Listener,
                                         private juce::Slider::Listener,
                                         private juce::ComboBox::Listener
{
public:
    explicit MIDIMessageSenderEditorComponent (MIDIMessageSender& block);
    ~MIDIMessageSenderEditorComponent() override;

    /** Sets every control from the block. Message thread. */
    void updateControls();

    void paint (juce::Graphics&) override;
    void resized() override {}

    juce::ToggleButton tglSendProgramChange { "Program Change" }, tglSendBankSelect { "Bank select" };
    juce::Slider sliderProgramChange, sliderBankMSB, sliderBankLSB, sliderChannellNumber, sliderTranspose;
    juce::ComboBox cbMinNote { "cbMinNote" }, cbMaxNote { "cbMaxNote" };
    juce::ToggleButton cbMapAllToThisChannel { "Map all incoming MIDI to this channel" };
    juce::ToggleButton cbPassIncomingProgramChangeMessages { "Don't block Program Change messages" };

private:
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void enableActivationSliders();

    MIDIMessageSender& block;
    juce::OwnedArray<juce::Label> captions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageSenderEditorComponent)
};

} // namespace vux
