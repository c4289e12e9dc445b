/*
 * Joins a settings panel and a playable keyboard that both work straight on one block, without
 * passing through the editor. Modifier clicks on the keyboard write the note range parameters,
 * while its note callbacks send MIDI messages to the block's output. Changes come back through
 * update(), which refreshes the panel from the block and repaints the keyboard.
 */
#include "ui/blocks/MIDIMessageSenderEditor.h"

#include "internal/midi/MIDIMessageSender.h"
#include "ui/blocks/MIDIMessageSenderEditorComponent.h"

namespace vux
{

MIDIMessageSenderEditor::MidiKeyboardWithRange::MidiKeyboardWithRange (juce::MidiKeyboardState& state, MIDIMessageSender& blockToUse)
    : MidiKeyboardWithHooks (state),
      block (blockToUse)
{
    showRangeOf (block, MIDIMessageSender::minNoteParameter, MIDIMessageSender::maxNoteParameter);
}

void MIDIMessageSenderEditor::MidiKeyboardWithRange::mouseDown (const juce::MouseEvent& e)
{
    // A click only sets the range; it never plays a note.
    const auto modifiers = e.mods;
    const auto note = getNoteAtPosition (e.position);

    // Parameters run from 0 to 1, so the note number is divided by 127: note 60 is stored as about
    // 0.472. Shift is tested first and wins when Alt is held too.
    if (modifiers.isShiftDown())
        block.setParameterValue (MIDIMessageSender::minNoteParameter, (float) note / 127.0f);
    else if (modifiers.isAltDown())
        block.setParameterValue (MIDIMessageSender::maxNoteParameter, (float) note / 127.0f);
}

void MIDIMessageSenderEditor::MidiKeyboardWithRange::keyboardNoteOn (int channel, int note, float velocity)
{
    // The clamp keeps the channel within 1 to 16 and the mask keeps the note within 7 bits, the
    // ranges a MIDI note message can carry.
    block.sendMessageNow (block.getOutput(), juce::MidiMessage::noteOn (juce::jlimit (1, 16, channel), note & 0x7f, velocity)
                                                              .withTimeStamp (juce::Time::getMillisecondCounterHiRes()));
}

void MIDIMessageSenderEditor::MidiKeyboardWithRange::keyboardNoteOff (int channel, int note)
{
    block.sendMessageNow (block.getOutput(), juce::MidiMessage::noteOff (juce::jlimit (1, 16, channel), note & 0x7f, (juce::uint8) 0)
                                                              .withTimeStamp (juce::Time::getMillisecondCounterHiRes()));
}

//==============================================================================
MIDIMessageSenderEditor::MIDIMessageSenderEditor (MIDIMessageSender& block)
    : InternalPluginEditor (block),
      keyboard (std::make_unique<MidiKeyboardWithRange> (block.getKeyboardState(), block)),
      panel (std::make_unique<MIDIMessageSenderEditorComponent> (block))
{
    addAndMakeVisible (*keyboard);
    addAndMakeVisible (*panel);

    // The parts' sizes at this moment (the keyboard's is still 0 x 0) plus one tile.
    const auto tile = getBackgroundTileSize();
    setSize (keyboard->getWidth() + panel->getWidth() + tile.getWidth(),
             keyboard->getHeight() + panel->getHeight() + tile.getHeight());
}

MIDIMessageSenderEditor::~MIDIMessageSenderEditor()
{
    // Detaching comes before the resets because update() dereferences both children, and their
    // pointers are null once reset.
    detachFromBlock();
    panel.reset();
    keyboard.reset();
}

void MIDIMessageSenderEditor::update()
{
    panel->updateControls();
    keyboard->repaint();
}

void MIDIMessageSenderEditor::resized()
{
    MidiKeyboardWithHooks::placeAboveKeyboard (getLocalBounds(), *panel, *keyboard, keyboardHeight);
}

} // namespace vux
