/*
 * Joins the receiver block's settings panel with a keyboard. Mouse clicks on the keys set the
 * split limits while the panel is learning, and the note hooks queue MIDI messages in the block's
 * collector. Changes in the block come back through update(), which refreshes both parts.
 */
#include "ui/blocks/MIDIMessageReceiverEditor.h"

#include "internal/midi/MIDIMessageReceiver.h"
#include "ui/blocks/MIDIMessageReceiverEditorComponent.h"

namespace vux
{

namespace
{
juce::MidiMessage keyboardNote (int status, int channel, int note, int velocity)
{
    // Channels count from 1 but the status byte's low four bits count from 0, so a note-on (0x90)
    // for channel 3 becomes 0x92. Clamping keeps a bad channel from spilling into the message
    // type.
    const auto channelBits = juce::jlimit (0, 15, channel - 1);
    return juce::MidiMessage (status | channelBits, note & 0x7f, juce::jlimit (0, 127, velocity),
                              juce::Time::getMillisecondCounterHiRes());
}
} // namespace

MIDIMessageReceiverEditor::MidiKeyboardWithRange::MidiKeyboardWithRange (juce::MidiKeyboardState& state,
                                                                         MIDIMessageReceiverEditorComponent& panelToUse,
                                                                         MIDIMessageReceiver& blockToUse)
    : MidiKeyboardWithHooks (state),
      panel (panelToUse),
      block (blockToUse)
{
    showRangeOf (block, MIDIMessageReceiver::minNoteParameter, MIDIMessageReceiver::maxNoteParameter);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::mouseDown (const juce::MouseEvent& e)
{
    // A click only learns the split; it never plays a note.
    const auto note = getNoteAtPosition (e.position);

    // The parameter holds the note as a fraction of 127, so key 60 is stored as about 0.472. With
    // neither Learn button on, the click does nothing.
    if (panel.isLearningMinNote())
        block.setParameterValue (MIDIMessageReceiver::minNoteParameter, (float) note / 127.0f);
    else if (panel.isLearningMaxNote())
        block.setParameterValue (MIDIMessageReceiver::maxNoteParameter, (float) note / 127.0f);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::keyboardNoteOn (int channel, int note, float velocity)
{
    // Scales the 0 to 1 velocity to MIDI's 0 to 127, so 0.8 becomes 102.
    block.getCollector().addMessageToQueue (keyboardNote (0x90, channel, note, juce::roundToInt (velocity * 127.0f)));
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::keyboardNoteOff (int channel, int note)
{
    block.getCollector().addMessageToQueue (keyboardNote (0x80, channel, note, 0));
}

//==============================================================================
MIDIMessageReceiverEditor::MIDIMessageReceiverEditor (MIDIMessageReceiver& block)
    : InternalPluginEditor (block),
      panel (std::make_unique<MIDIMessageReceiverEditorComponent> (block)),
      keyboard (std::make_unique<MidiKeyboardWithRange> (block.getKeyboardState(), *panel, block))
{
    keyboard->setLowestVisibleKey (30);
    addAndMakeVisible (*keyboard);
    addAndMakeVisible (*panel);

    // The parts' sizes at this moment (the keyboard's height is still 0) plus one tile's height.
    setSize (panel->getWidth(), panel->getHeight() + getBackgroundTileSize().getHeight() + keyboard->getHeight());
}

MIDIMessageReceiverEditor::~MIDIMessageReceiverEditor()
{
    detachFromBlock();
    // The keyboard holds a reference to the panel and asks it about learning, so it goes first.
    // Construction runs the other way round for the same reason.
    keyboard.reset();
    panel.reset();
}

void MIDIMessageReceiverEditor::update()
{
    // The panel reads the parameters again, and the repaint lets the keys show a changed split.
    panel->updateControls();
    keyboard->repaint();
}

void MIDIMessageReceiverEditor::resized()
{
    MidiKeyboardWithHooks::placeAboveKeyboard (getLocalBounds(), *panel, *keyboard, keyboardHeight);
}

} // namespace vux
