#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

class MIDIMessageReceiver;

/** The controls of the MIDI IN editor: the channel map, the keyboard split with its learn
    buttons, transposition, the velocity window and its scaling, the blocking of event kinds
    and the monophonic options. Every control writes one of the block's parameters and is
    set again from them, so it shows what widgets, OSC, scripts and variations set. */
class MIDIMessageReceiverEditorComponent : public juce::Component,
                                           private juce::Label::Listener,
                                           private juce::Slider::Listener,
                                           private juce::ComboBox::Listener,
                                           private juce::Button::Listener
{
public:
    explicit MIDIMessageReceiverEditorComponent (MIDIMessageReceiver& block);
    ~MIDIMessageReceiverEditorComponent() override;

    /** Sets every control from the block's parameters. Message thread. */
    void updateControls();

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isLearningMinNote() const noexcept     { return btnLearnMinNote.getToggleState(); }
    bool isLearningMaxNote() const noexcept     { return btnLearnMaxNote.getToggleState(); }

    /** Shows a warning box; tests answer it. */
    std::function<void (const juce::String& title, const juce::String& message)> showWarning;

    juce::Slider sliderTranspose, sliderMinVelocity, sliderMaxVelocity, sliderMinScale, sliderMaxScale;
    juce::ComboBox cbMinNote { "cbMinNote" }, cbMaxNote { "cbMaxNote" }, cbVelocityOutMethod { "cbVelocityOutMethod" };
    juce::ToggleButton cbBlockNoteOn { "NoteOn" }, cbBlockNoteOff { "NoteOff" }, cbBlockAftertouch { "Aftertouch" },
                       cbBlockPolytouch { "Polytouch" }, cbBlockPitchbend { "PitchBend" }, cbBlockModWheel { "ModWheel" },
                       cbBlockCCVolume { "Volume" }, cbBlockCCSustain { "Sustain" }, cbBlockCC { "Other CC events" },
                       cbPlayLowestOnly { "Lowest only" }, cbPlayHighestOnly { "Highest only" };
    juce::TextButton btnLearnMinNote { "Learn" }, btnLearnMaxNote { "Learn" }, btnInvertAll;
    juce::OwnedArray<juce::Label> destinationLabels;
    juce::OwnedArray<juce::ToggleButton> channelToggles;
    juce::Component pnlLabels;

private:
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void labelTextChanged (juce::Label*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    struct BoundToggle
    {
        juce::ToggleButton* toggle;
        int parameter;
    };

    void buildChannelStrip();
    void toggleLearn (juce::TextButton& clicked, juce::TextButton& other);
    void invertBlocking();
    void channelToggleClicked (int channel);
    void showDestination (int channel, int destination);
    const BoundToggle* findToggle (const juce::Button*) const;
    juce::Slider* velocitySliderFor (int parameter);

    MIDIMessageReceiver& block;
    juce::OwnedArray<juce::Label> sourceLabels;
    juce::OwnedArray<juce::Label> captions;
    juce::Label* sourceChannelsCaption = nullptr;
    juce::Label* destinationChannelsCaption = nullptr;
    std::vector<BoundToggle> boundToggles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageReceiverEditorComponent)
};

} // namespace vux
