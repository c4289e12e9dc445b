/*
 * Lays out the controls at fixed positions and ties each to the block in both directions. User
 * changes arrive in the listener callbacks, which tell the controls apart by address. The program,
 * bank and send switches are stored straight in the block's fields; the other settings are scaled
 * to 0 to 1 and written with setParameterValue(). updateControls() is the way back: it undoes the
 * scaling and sets the controls silently, except for the transposition slider, whose handler must
 * run.
 */
#include "ui/blocks/MIDIMessageSenderEditorComponent.h"

#include "internal/midi/MIDIMessageSender.h"
#include "ui/blocks/MidiEditorControls.h"

namespace vux
{

using SenderBlock = MIDIMessageSender;

MIDIMessageSenderEditorComponent::MIDIMessageSenderEditorComponent (MIDIMessageSender& blockToEdit)
    : block (blockToEdit)
{
    const auto caption = [this] (const juce::String& text, juce::Rectangle<int> bounds, const juce::String& tooltip = {})
    {
        // The array owns the label, so the raw pointer stays valid for as long as this component
        // keeps its captions.
        auto* label = captions.add (MidiEditorControls::makeCaption (text, bounds));
        label->setTooltip (tooltip);
        addAndMakeVisible (label);
    };

    const auto place = [this] (juce::Component& control, juce::Rectangle<int> bounds, const juce::String& tooltip = {})
    {
        control.setBounds (bounds);

        // Tooltips are not part of juce::Component, so the cast finds the controls that accept
        // one. A control placed without a tooltip gets an empty one.
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&control))
            client->setTooltip (tooltip);

        addAndMakeVisible (control);
    };

    for (auto* slider : { &sliderProgramChange, &sliderBankMSB, &sliderBankLSB })
        MidiEditorControls::setUpIncDecSlider (*slider, 0.0, 127.0, juce::Slider::TextBoxLeft, 40, 20);

    MidiEditorControls::setUpIncDecSlider (sliderChannellNumber, 1.0, 16.0, juce::Slider::TextBoxLeft, 40, 20);
    MidiEditorControls::setUpIncDecSlider (sliderTranspose, -48.0, 48.0, juce::Slider::TextBoxLeft, 40, 20);
    MidiEditorControls::fillNoteBox (cbMinNote);
    MidiEditorControls::fillNoteBox (cbMaxNote);

    place (tglSendProgramChange, { 16, 96, 136, 24 });
    place (sliderProgramChange, { 160, 96, 96, 24 });
    caption ("When switching to this rack space - send the following data out", { 16, 64, 560, 24 });
    place (tglSendBankSelect, { 264, 96, 104, 24 });
    place (sliderBankMSB, { 432, 96, 96, 24 });
    caption ("MSB", { 384, 96, 39, 24 });
    place (sliderBankLSB, { 432, 128, 96, 24 });
    caption ("LSB", { 384, 128, 39, 24 });
    caption ("MIDI Channel", { 16, 16, 150, 24 }, "MIDI channel to use for sending program change message when rackspace is activated");
    place (sliderChannellNumber, { 176, 16, 96, 24 });
    place (sliderTranspose, { 176, 180, 96, 24 });
    caption ("Transpose all notes by", { 16, 180, 152, 24 });
    caption ("semitones", { 272, 180, 150, 24 });
    caption ("MIN note:", { 104, 250, 72, 24 });
    place (cbMinNote, { 176, 250, 72, 24 });
    caption ("MAX note:", { 256, 250, 78, 24 });
    place (cbMaxNote, { 336, 250, 72, 24 }, "Alt-click on keyboard to set high note");
    caption ("Note filtering:", { 16, 250, 150, 24 });
    place (cbMapAllToThisChannel, { 296, 16, 256, 24 }, "If checked, all incoming MIDI messages will be mapped to this channel.");
    place (cbPassIncomingProgramChangeMessages, { 16, 216, 280, 24 },
           "If checked, then incoming program change messages are passed through\n");

    for (auto* button : { &tglSendProgramChange, &tglSendBankSelect, &cbMapAllToThisChannel, &cbPassIncomingProgramChangeMessages })
        button->addListener (this);

    for (auto* slider : { &sliderProgramChange, &sliderBankMSB, &sliderBankLSB, &sliderChannellNumber, &sliderTranspose })
        slider->addListener (this);

    cbMinNote.addListener (this);
    cbMaxNote.addListener (this);

    // The size is fixed here because the editor adds up its children's sizes right after creating
    // them. The controls are then filled from the block, so the panel never starts out showing
    // widget defaults.
    setSize (600, 300);
    updateControls();
}

MIDIMessageSenderEditorComponent::~MIDIMessageSenderEditorComponent() = default;

void MIDIMessageSenderEditorComponent::updateControls()
{
    const auto p = [this] (int index) { return block.getParameterValue (index); };

    // Notified asynchronously: a transposition beyond the slider's reach is written back
    // clamped by the slider's own handler.
    sliderTranspose.setValue (MidiEditorControls::transposeSemitones (p (SenderBlock::transposeParameter)), juce::sendNotificationAsync);
    MidiEditorControls::selectNote (cbMinNote, p (SenderBlock::minNoteParameter));
    MidiEditorControls::selectNote (cbMaxNote, p (SenderBlock::maxNoteParameter));
    // The parameter spreads 16 channels over 15 steps: 0.6 times 15 is 9, plus 1 gives channel 10.
    // Rounding matters because a float product may land just under the whole number and would
    // otherwise drop to the channel below.
    sliderChannellNumber.setValue (juce::roundToInt (p (SenderBlock::channelParameter) * 15.0f) + 1, juce::dontSendNotification);
    cbMapAllToThisChannel.setToggleState (p (SenderBlock::forceChannelParameter) >= 0.5f, juce::dontSendNotification);
    cbPassIncomingProgramChangeMessages.setToggleState (p (SenderBlock::passProgramChangeParameter) >= 0.5f, juce::dontSendNotification);
    // These three must stay silent: a notification would reach sliderValueChanged(), which calls
    // sendActivationMessages(), so a mere refresh would trigger a send.
    sliderProgramChange.setValue (block.programToSend.load(), juce::dontSendNotification);
    sliderBankMSB.setValue (block.bankMSB.load(), juce::dontSendNotification);
    sliderBankLSB.setValue (block.bankLSB.load(), juce::dontSendNotification);
    tglSendProgramChange.setToggleState (block.sendProgramChange.load(), juce::dontSendNotification);
    tglSendBankSelect.setToggleState (block.sendBankSelect.load(), juce::dontSendNotification);
    // Runs after the toggles are set, but reads the block's flags rather than the buttons, so it
    // also works from buttonClicked() once the flag is stored.
    enableActivationSliders();
}

void MIDIMessageSenderEditorComponent::enableActivationSliders()
{
    // A slider can be moved only while its message is switched on; both bank sliders hang on the
    // one bank select flag.
    sliderProgramChange.setEnabled (block.sendProgramChange.load());
    sliderBankMSB.setEnabled (block.sendBankSelect.load());
    sliderBankLSB.setEnabled (block.sendBankSelect.load());
}

void MIDIMessageSenderEditorComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff2a6fa5));
    // The rules split the panel into three bands: the channel row above y 51, the activation
    // settings between, and transposition, pass-through and note range below y 171.
    g.fillRect (1, 51, getWidth() - 8, 2);
    g.fillRect (1, 171, getWidth() - 8, 2);
}

void MIDIMessageSenderEditorComponent::buttonClicked (juce::Button* button)
{
    // The button has already flipped when this is called, so the state read here is the new one.
    const auto on = button->getToggleState();

    if (button == &tglSendProgramChange)
        block.sendProgramChange = on;
    else if (button == &tglSendBankSelect)
        block.sendBankSelect = on;
    else if (button == &cbMapAllToThisChannel)
        block.setParameterValue (SenderBlock::forceChannelParameter, on ? 1.0f : 0.0f);
    else if (button == &cbPassIncomingProgramChangeMessages)
        block.setParameterValue (SenderBlock::passProgramChangeParameter, on ? 1.0f : 0.0f);

    // The two send flags are not written as parameters, so the sliders that depend on them are
    // enabled or disabled here directly.
    enableActivationSliders();
}

void MIDIMessageSenderEditorComponent::sliderValueChanged (juce::Slider* slider)
{
    const auto value = slider->getValue();

    if (slider == &sliderProgramChange || slider == &sliderBankMSB || slider == &sliderBankLSB)
    {
        // The outer condition admits just three sliders, so the last branch can only mean the bank
        // LSB. The reference lets one assignment serve all three fields. The value is stored
        // before the call below, which is made for each change of these sliders; the toggles only
        // store their flag.
        auto& field = slider == &sliderProgramChange ? block.programToSend : slider == &sliderBankMSB ? block.bankMSB : block.bankLSB;
        field = (int) value;
        block.sendActivationMessages();
    }
    else if (slider == &sliderChannellNumber)
    {
        // Inverse of the scaling in updateControls(): channel 1 gives 0, channel 10 gives 9 / 15 =
        // 0.6 and channel 16 gives 1.
        block.setParameterValue (SenderBlock::channelParameter, (float) (value - 1.0) / 15.0f);
    }
    else if (slider == &sliderTranspose)
    {
        // Only a real change is written: the block reacts to every transposition it is given.
        const auto semitones = (int) value;

        // The comparison is made in whole semitones, which also stops a refresh from echoing: with
        // 12 stored, the slider is set to 12, this finds 12 equal to 12 and writes nothing. If a
        // stored 60 moves the slider to its limit of 48, the two differ and 48 is written.
        if (semitones != MidiEditorControls::transposeSemitones (block.getParameterValue (SenderBlock::transposeParameter)))
            block.setParameterValue (SenderBlock::transposeParameter, MidiEditorControls::transposeValue (semitones));
    }

    MidiEditorControls::offerTextEntry (*slider);
}

void MIDIMessageSenderEditorComponent::comboBoxChanged (juce::ComboBox* box)
{
    // The item's index is taken as the note number, so the boxes must list the notes in order from
    // 0. Index 60 becomes about 0.472, the same scale the keyboard clicks use.
    const auto value = (float) box->getSelectedItemIndex() / 127.0f;
    block.setParameterValue (box == &cbMinNote ? SenderBlock::minNoteParameter : SenderBlock::maxNoteParameter, value);
}

} // namespace vux
