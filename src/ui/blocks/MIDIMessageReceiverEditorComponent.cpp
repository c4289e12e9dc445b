/*
 * Edits the receiver block's transposition, channel routing, keyboard split, velocity range and
 * event blocking. Parameters are held as fractions, so the handlers convert what the user sets
 * into that form and updateControls() converts it back for display. That refresh sets its controls
 * without notification, except for the transpose slider, so showing a value does not write it
 * again. A table ties the plain on/off toggles to their parameters, while the Learn buttons set
 * flags on the block that the MIDI input path reads.
 */
#include "ui/blocks/MIDIMessageReceiverEditorComponent.h"

#include "app/ModifierKeyState.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "ui/blocks/MidiEditorControls.h"

namespace vux
{

using ReceiverBlock = MIDIMessageReceiver;

namespace
{
constexpr int numChannels = 16;
const juce::Colour separatorColour (0xff2a6fa5);
const juce::Colour offColour (0xffff0000);
const juce::Colour ownChannelColour (0xfff5f5f5);

/** Red brightened by 0.4: each colour channel c becomes 255 - (255 - c) / 1.4. */
juce::Colour remappedColour()
{
    // A full channel stays at 255 and an empty one becomes 72, as 255 - 182.14 is cut to a whole
    // number. Pure red therefore turns into (255, 72, 72).
    const auto brighter = [] (int c) { return (juce::uint8) (255.0 - (255 - c) / 1.4); };
    return juce::Colour (brighter (255), brighter (0), brighter (0), (juce::uint8) 255);
}

// Velocities 1 to 127 map onto 0 to 1, and the next function reverses it: 64 gives 63 / 126 = 0.5,
// which returns as 1 + 63 = 64. Velocity 0 has no place on this scale.
float velocityValue (double velocity)  { return (float) (velocity - 1.0) / 126.0f; }
int velocityOf (float value)           { return 1 + juce::roundToInt (value * 126.0f); }
} // namespace

MIDIMessageReceiverEditorComponent::MIDIMessageReceiverEditorComponent (MIDIMessageReceiver& blockToEdit)
    : block (blockToEdit)
{
    const auto caption = [this] (const juce::String& text, juce::Rectangle<int> bounds,
                                 juce::Justification justification = juce::Justification::centredLeft)
    {
        // The array owns the label. The returned pointer is kept for the two captions whose bounds
        // are empty here because resized() places them.
        auto* label = captions.add (MidiEditorControls::makeCaption (text, bounds, justification));
        addAndMakeVisible (label);
        return label;
    };

    const auto place = [this] (juce::Component& control, juce::Rectangle<int> bounds, const juce::String& tooltip = {})
    {
        control.setBounds (bounds);

        // Not every component can carry a tooltip, so the text is set only where the cast
        // succeeds.
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&control))
            client->setTooltip (tooltip);

        addAndMakeVisible (control);
    };

    MidiEditorControls::setUpIncDecSlider (sliderTranspose, -48.0, 48.0, juce::Slider::TextBoxLeft, 40, 20);
    place (sliderTranspose, { 88, -2, 96, 24 });
    caption ("Transpose", { 8, -2, 80, 24 });
    caption ("semitones", { 184, -2, 150, 24 });

    caption ("Channel mappings:", { 8, 38, 150, 24 });
    sourceChannelsCaption = caption ("Source channels", {}, juce::Justification::centred);
    destinationChannelsCaption = caption ("Destination channels (click to change)", {}, juce::Justification::centred);
    buildChannelStrip();

    caption ("Keyboard split:", { 8, 174, 150, 24 });
    caption ("MIN note:", { 0, 227, 72, 24 }, juce::Justification::centredRight);
    caption ("MAX note:", { 144, 227, 78, 24 }, juce::Justification::centredRight);
    MidiEditorControls::fillNoteBox (cbMinNote);
    MidiEditorControls::fillNoteBox (cbMaxNote);
    place (cbMinNote, { 72, 231, 72, 16 }, "Click to choose lower note of split");
    place (cbMaxNote, { 224, 231, 72, 16 }, "Click to choose upper note of split");

    for (auto* learn : { &btnLearnMinNote, &btnLearnMaxNote })
    {
        learn->setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);
        addAndMakeVisible (learn);
    }

    btnLearnMinNote.setTooltip ("When enabled, you can play a note on your keyboard to set the minimum allowed note");
    btnLearnMaxNote.setTooltip ("When enabled, you can play a note on your keyboard to set the maximum allowed note");

    caption ("Velocity", { 456, 174, 72, 16 }, juce::Justification::centred);
    caption ("Min", { 338, 198, 40, 16 }, juce::Justification::centredRight);
    caption ("In", { 456, 194, 72, 16 }, juce::Justification::centred);
    caption ("|", { 456, 208, 72, 16 }, juce::Justification::centred);
    caption ("Max", { 602, 198, 40, 16 });
    caption ("Out", { 456, 226, 72, 16 }, juce::Justification::centred);
    caption ("From", { 336, 238, 42, 16 }, juce::Justification::centredRight);
    caption ("To", { 602, 238, 40, 16 });

    for (auto* slider : { &sliderMinVelocity, &sliderMaxVelocity, &sliderMinScale, &sliderMaxScale })
        MidiEditorControls::setUpIncDecSlider (*slider, 1.0, 127.0, juce::Slider::TextBoxAbove, 80, 16);

    place (sliderMinVelocity, { 376, 194, 36, 28 }, "Minimum note velocity. Notes with lower velocities will be blocked (except velocity 0)");
    place (sliderMaxVelocity, { 568, 194, 36, 28 }, "Maximum note velocity. Notes with higher velocities will be blocked");
    place (sliderMinScale, { 376, 234, 36, 28 }, "The lowest allowed velocity will be scaled or set to this value");
    place (sliderMaxScale, { 568, 234, 36, 28 }, "The highest allowed velocity will be scaled or set to this value");

    cbVelocityOutMethod.setJustificationType (juce::Justification::centred);
    cbVelocityOutMethod.addItem ("Scale", 1);
    cbVelocityOutMethod.addItem ("Constrain", 2);
    place (cbVelocityOutMethod, { 440, 244, 104, 16 });

    caption ("Event blocking:", { 8, 273, 104, 24 });
    // Each toggle is paired with its parameter index, and the pairs are not in index order:
    // pitchbend is 290, between NoteOff and aftertouch. Listening, display and writing all go
    // through this table, so a new toggle of this kind needs an entry here.
    boundToggles = { { &cbBlockNoteOn, 288 }, { &cbBlockNoteOff, 289 }, { &cbBlockAftertouch, 291 }, { &cbBlockPolytouch, 292 },
                     { &cbBlockPitchbend, 290 }, { &cbBlockModWheel, 294 }, { &cbBlockCCVolume, 295 }, { &cbBlockCCSustain, 296 },
                     { &cbBlockCC, 293 }, { &cbPlayLowestOnly, ReceiverBlock::monoLowestOnlyParameter },
                     { &cbPlayHighestOnly, ReceiverBlock::monoHighestOnlyParameter } };
    place (cbBlockNoteOn, { 145, 272, 80, 24 }, "Block NoteOn messages");
    place (cbBlockNoteOff, { 248, 272, 88, 24 }, "Block NoteOff messages");
    place (cbBlockAftertouch, { 337, 272, 104, 24 }, "Block Aftertouch (channel pressure) messages");
    place (cbBlockPolytouch, { 441, 272, 104, 24 }, "Block polyphonic aftertouch messages");
    place (cbBlockPitchbend, { 541, 272, 96, 24 }, "Block pitchbend messages");
    place (cbBlockModWheel, { 145, 299, 95, 24 }, "Block CC1 events (expression/mod wheel)");
    place (cbBlockCCVolume, { 248, 299, 78, 24 }, "Block CC7 messages");
    place (cbBlockCCSustain, { 337, 299, 84, 24 }, "Block CC64 messages");
    place (cbBlockCC, { 441, 299, 148, 24 }, "Block all CC messages, except Volume,  Sustain and ModWheel");

    // Lies over the caption "Event blocking:", which it makes clickable.
    btnInvertAll.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    btnInvertAll.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    btnInvertAll.setTooltip ("Invert all event states");
    addAndMakeVisible (btnInvertAll);

    caption ("Monophonic options", { 8, 332, 144, 16 });
    place (cbPlayLowestOnly, { 8, 363, 128, 24 }, "Play only the bottom note of a chord");
    place (cbPlayHighestOnly, { 153, 363, 119, 24 }, "Play only the top note of a chord");

    for (auto* slider : { &sliderTranspose, &sliderMinVelocity, &sliderMaxVelocity, &sliderMinScale, &sliderMaxScale })
        slider->addListener (this);

    for (auto* box : { &cbMinNote, &cbMaxNote, &cbVelocityOutMethod })
        box->addListener (this);

    // Has to follow the filling of the table, otherwise no toggle would be listened to.
    for (auto& bound : boundToggles)
        bound.toggle->addListener (this);

    for (auto* button : { &btnLearnMinNote, &btnLearnMaxNote, &btnInvertAll })
        button->addListener (this);

    // A replaceable callback, which labelTextChanged() skips when it is empty. The asynchronous
    // box lets the label's handler return at once instead of waiting for the user.
    showWarning = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };

    // Setting the size calls resized(), which dereferences the two channel captions, so they must
    // exist by now. The refresh comes last because it needs the toggle table, the filled note
    // boxes and the channel strip.
    setSize (680, 420);
    updateControls();
}

MIDIMessageReceiverEditorComponent::~MIDIMessageReceiverEditorComponent()
{
    // The input path stops learning with the editor gone.
    block.learningMinNote = false;
    block.learningMaxNote = false;
}

void MIDIMessageReceiverEditorComponent::buildChannelStrip()
{
    // Sixteen columns of 32 pixels make 512, and the lowest row starts at 52 and is 16 high, which
    // makes 68.
    pnlLabels.setSize (512, 68);
    addAndMakeVisible (pnlLabels);

    for (int k = 0; k < numChannels; ++k)
    {
        auto* toggle = channelToggles.add (std::make_unique<juce::ToggleButton>());
        auto tooltip = "Enable/disable channel " + juce::String (k + 1);

        if (k == 0)
            tooltip << "\nHold shift key down to disable/enable all other channels";

        toggle->setTooltip (tooltip);
        // Toggles are wider than their column: the first covers 6 to 54 and the second starts at
        // 38. The one added later lies in front and takes the clicks in the shared part.
        toggle->setBounds (32 * k + 6, 0, 48, 20);
        toggle->addListener (this);
        pnlLabels.addAndMakeVisible (toggle);

        // Adds two labels per channel, so in sourceLabels channel k's number is at 2k and its bar
        // at 2k + 1. The rows sit at 20 and 36, above the destination at 52.
        for (const auto& text : { juce::String (k + 1), juce::String ("|") })
        {
            auto* label = sourceLabels.add (std::make_unique<juce::Label> (juce::String(), text));
            label->setJustificationType (juce::Justification::centred);
            label->setBounds (32 * k, text == "|" ? 36 : 20, 32, 16);
            pnlLabels.addAndMakeVisible (label);
        }

        auto* destination = destinationLabels.add (std::make_unique<juce::Label> (juce::String (k + 1), juce::String (k + 1)));
        destination->setJustificationType (juce::Justification::centred);
        // A single click opens the text editor, and losing the focus keeps the typed text rather
        // than discarding it.
        destination->setEditable (true, false, false);
        destination->setBounds (32 * k, 52, 32, 16);
        destination->addListener (this);
        pnlLabels.addAndMakeVisible (destination);
    }
}

//==============================================================================
void MIDIMessageReceiverEditorComponent::updateControls()
{
    const auto p = [this] (int index) { return block.getParameterValue (index); };

    // Notified asynchronously: a transposition beyond the slider's reach is written back
    // clamped by the slider's own handler.
    sliderTranspose.setValue (MidiEditorControls::transposeSemitones (p (ReceiverBlock::transposeParameter)), juce::sendNotificationAsync);

    for (auto* box : { &cbMinNote, &cbMaxNote })
    {
        // Closes an open list first, so it does not stay up showing a choice that is about to be
        // replaced.
        box->hidePopup();
        MidiEditorControls::selectNote (*box, p (box == &cbMinNote ? ReceiverBlock::minNoteParameter : ReceiverBlock::maxNoteParameter));
    }

    // Walks the velocity parameters as one consecutive range. The slider pointer is used
    // unchecked, so velocitySliderFor() must know each index between these two ends.
    for (int index = ReceiverBlock::minNoteVelocityParameter; index <= ReceiverBlock::maxScaledNoteVelocityParameter; ++index)
        velocitySliderFor (index)->setValue (velocityOf (p (index)), juce::dontSendNotification);

    // Ids 1 and 2 are the ones given to Scale and Constrain in the constructor; comboBoxChanged()
    // uses the item index 0 or 1 instead.
    cbVelocityOutMethod.setSelectedId (p (ReceiverBlock::outputVelocityModeParameter) > 0.5f ? 2 : 1, juce::dontSendNotification);

    for (const auto& bound : boundToggles)
        bound.toggle->setToggleState (p (bound.parameter) > 0.5f, juce::dontSendNotification);

    // Routing is stored in sixteenths, with 0 for off: 0.3125 gives destination 5. Sixteenths are
    // exact in binary floating point, so cutting to an integer does not lose a channel.
    for (int channel = 0; channel < numChannels; ++channel)
        showDestination (channel, (int) (p (ReceiverBlock::firstChannelOutputParameter + channel) * 16.0f));
}

void MIDIMessageReceiverEditorComponent::showDestination (int channel, int destination)
{
    auto* label = destinationLabels[channel];
    const auto routed = destination >= 1 && destination <= numChannels;
    channelToggles[channel]->setToggleState (destination > 0, juce::dontSendNotification);

    // A destination below 1 means the channel is off: its toggle is cleared and the label shows a
    // red X.
    if (! routed && destination < 1)
    {
        label->setText ("X", juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, offColour);
        return;
    }

    // A destination above 16 counts as on and is shown as the channel's own number. For the third
    // channel, destination 3 appears in the pale colour and 5 in the brightened red.
    const auto shown = routed ? destination : channel + 1;
    label->setText (juce::String (shown), juce::dontSendNotification);
    label->setColour (juce::Label::textColourId, shown == channel + 1 ? ownChannelColour : remappedColour());
}

juce::Slider* MIDIMessageReceiverEditorComponent::velocitySliderFor (int parameter)
{
    switch (parameter)
    {
        case ReceiverBlock::minNoteVelocityParameter:        return &sliderMinVelocity;
        case ReceiverBlock::maxNoteVelocityParameter:        return &sliderMaxVelocity;
        case ReceiverBlock::minScaledNoteVelocityParameter:  return &sliderMinScale;
        case ReceiverBlock::maxScaledNoteVelocityParameter:  return &sliderMaxScale;
        default:                                     return nullptr;
    }
}

//==============================================================================
void MIDIMessageReceiverEditorComponent::paint (juce::Graphics& g)
{
    g.setColour (separatorColour);

    // These lines separate the sections whose captions the constructor places at fixed heights, so
    // moving a section means moving its line too.
    for (const auto y : { 30, 168, 266, 323 })
        g.fillRect (0, y, getWidth(), 2);

    g.fillRect (320, 174, 2, 88);
    g.fillRect (320, 331, 2, 75);
}

void MIDIMessageReceiverEditorComponent::resized()
{
    sourceChannelsCaption->setBounds (0, 46, getWidth(), 16);
    destinationChannelsCaption->setBounds (0, 146, getWidth(), 16);
    // At the width of 680 the strip starts at x = 80. It ends at y = 138, just above the
    // destination caption at 146.
    pnlLabels.setTopLeftPosition (getWidth() / 2 - 260, 70);
    btnLearnMinNote.setBounds (70, 212, 75, 18);
    btnLearnMaxNote.setBounds (222, 212, 75, 18);
    btnInvertAll.setBounds (8, 276, 104, 20);
}

//==============================================================================
void MIDIMessageReceiverEditorComponent::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // Two digits still allow 0, 17 to 99 and an empty text, so labelTextChanged() checks the range
    // itself.
    editor.setInputRestrictions (2, "1234567890");
}

void MIDIMessageReceiverEditorComponent::labelTextChanged (juce::Label* label)
{
    const auto channel = destinationLabels.indexOf (label);

    if (channel < 0)
        return;

    // Empty text reads as 0 and so takes the same path as a number out of range.
    const auto destination = label->getText().getIntValue();

    if (destination >= 1 && destination <= numChannels)
    {
        // One sixteenth per channel, so destination 10 is stored as 0.625. The text colour and the
        // channel's toggle follow at the next updateControls().
        block.setParameterValue (ReceiverBlock::firstChannelOutputParameter + channel, (float) destination * 0.0625f);
        return;
    }

    // Set without notification, so correcting the text does not call this handler again.
    label->setText (juce::String (channel + 1), juce::dontSendNotification);

    if (showWarning != nullptr)
        showWarning ("Error", "Please enter a valid MIDI channel number between 1..16!");
}

void MIDIMessageReceiverEditorComponent::sliderValueChanged (juce::Slider* slider)
{
    const auto value = slider->getValue();

    if (slider == &sliderTranspose)
    {
        // Only a real change is written: the block resets itself on every transposition it
        // is given, and opening the editor must not do that.
        const auto semitones = (int) value;

        if (semitones != MidiEditorControls::transposeSemitones (block.getParameterValue (ReceiverBlock::transposeParameter)))
            block.setParameterValue (ReceiverBlock::transposeParameter, MidiEditorControls::transposeValue (semitones));
    }
    else
    {
        // Finds the parameter by comparing slider pointers over the same index range as the
        // refresh. A velocity of 100 is stored as 99 / 126, about 0.786.
        for (int index = ReceiverBlock::minNoteVelocityParameter; index <= ReceiverBlock::maxScaledNoteVelocityParameter; ++index)
            if (velocitySliderFor (index) == slider)
                block.setParameterValue (index, velocityValue (value));
    }

    MidiEditorControls::offerTextEntry (*slider);
}

void MIDIMessageReceiverEditorComponent::comboBoxChanged (juce::ComboBox* box)
{
    // The position in a note box is taken as the note number, so item 60 is written as 60 / 127.
    // For the velocity method, the first item gives 0 and the second gives 1.
    const auto index = box->getSelectedItemIndex();

    if (box == &cbVelocityOutMethod)
        block.setParameterValue (ReceiverBlock::outputVelocityModeParameter, index > 0 ? 1.0f : 0.0f);
    else
        block.setParameterValue (box == &cbMinNote ? ReceiverBlock::minNoteParameter : ReceiverBlock::maxNoteParameter, (float) index / 127.0f);
}

const MIDIMessageReceiverEditorComponent::BoundToggle* MIDIMessageReceiverEditorComponent::findToggle (const juce::Button* button) const
{
    // Returns a pointer into the table, which stays valid because the table is filled only in the
    // constructor. Null means the button has a handler of its own.
    for (const auto& bound : boundToggles)
        if (bound.toggle == button)
            return &bound;

    return nullptr;
}

void MIDIMessageReceiverEditorComponent::buttonClicked (juce::Button* button)
{
    if (const auto* bound = findToggle (button))
        block.setParameterValue (bound->parameter, bound->toggle->getToggleState() ? 1.0f : 0.0f);
    else if (button == &btnLearnMinNote)
        toggleLearn (btnLearnMinNote, btnLearnMaxNote);
    else if (button == &btnLearnMaxNote)
        toggleLearn (btnLearnMaxNote, btnLearnMinNote);
    else if (button == &btnInvertAll)
        invertBlocking();

    // The cast gives null for the text buttons, which matches no entry, so they are skipped here.
    // Channel toggles are not in the table and pass through the chain above untouched.
    if (const auto channel = channelToggles.indexOf (dynamic_cast<juce::ToggleButton*> (button)); channel >= 0)
        channelToggleClicked (channel);
}

void MIDIMessageReceiverEditorComponent::toggleLearn (juce::TextButton& clicked, juce::TextButton& other)
{
    // The Learn button is flipped by hand and the other one switched off, so at most one of them
    // is learning at a time.
    clicked.setToggleState (! clicked.getToggleState(), juce::dontSendNotification);
    other.setToggleState (false, juce::dontSendNotification);

    // Mirrored for the input path, which reads them on the MIDI input thread.
    block.learningMinNote = btnLearnMinNote.getToggleState();
    block.learningMaxNote = btnLearnMaxNote.getToggleState();

    // The block is reset when learning is switched off by a second click. Moving from one Learn
    // button straight to the other does not reset it, as the clicked one is then on.
    if (! clicked.getToggleState())
        block.reset();
}

void MIDIMessageReceiverEditorComponent::invertBlocking()
{
    // With Shift held the nine event toggles are all switched on instead of being inverted.
    const auto allOn = isShiftKeyDown();

    // The synchronous notification runs buttonClicked() for each toggle that changes, and that
    // writes its parameter. The block thus already holds the new value if it asks for a refresh
    // before the loop ends. Toggles already on are not written again when Shift is held.
    for (auto* toggle : { &cbBlockNoteOn, &cbBlockNoteOff, &cbBlockPitchbend, &cbBlockCC, &cbBlockAftertouch,
                          &cbBlockPolytouch, &cbBlockCCVolume, &cbBlockCCSustain, &cbBlockModWheel })
        toggle->setToggleState (allOn || ! toggle->getToggleState(), juce::sendNotificationSync);
}

void MIDIMessageReceiverEditorComponent::channelToggleClicked (int channel)
{
    const auto shiftHeld = isShiftKeyDown();
    // The toggle has already changed when this runs. Switching on routes the channel to itself, 3
    // / 16 for the third, so an earlier remapping to another channel is not restored.
    const auto on = channelToggles[channel]->getToggleState();
    block.setParameterValue (ReceiverBlock::firstChannelOutputParameter + channel, on ? (float) (channel + 1) / 16.0f : 0.0f);

    if (! shiftHeld)
        return;

    // Shift works on any channel's toggle. Switching one on turns the other fifteen off, and
    // switching one off routes each of the others to its own number.
    for (int other = 0; other < numChannels; ++other)
        if (other != channel)
            block.setParameterValue (ReceiverBlock::firstChannelOutputParameter + other, on ? 0.0f : (float) (other + 1) / 16.0f);
}

} // namespace vux
