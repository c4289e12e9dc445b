#pragma once

#include "ui/blocks/InternalPluginEditor.h"
#include "ui/blocks/MidiKeyboardWithHooks.h"

#include <memory>

namespace vux
{

class MIDIMessageReceiver;
class MIDIMessageReceiverEditorComponent;

/** The MIDI IN block's editor: its routing controls above a keyboard that shows the notes
    reaching the block, shades the keys outside its split and plays into its input. */
class MIDIMessageReceiverEditor : public InternalPluginEditor
{
public:
    /** A click on a key sets the split's lower or upper note while the matching Learn
        button is on; notes played on it enter the block as its input does. */
    class MidiKeyboardWithRange : public MidiKeyboardWithHooks
    {
    public:
        MidiKeyboardWithRange (juce::MidiKeyboardState& state, MIDIMessageReceiverEditorComponent& panel,
                               MIDIMessageReceiver& block);

        void mouseDown (const juce::MouseEvent&) override;
        void keyboardNoteOn (int channel, int note, float velocity) override;
        void keyboardNoteOff (int channel, int note) override;

    private:
        MIDIMessageReceiverEditorComponent& panel;
        MIDIMessageReceiver& block;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardWithRange)
    };

    static constexpr int keyboardHeight = 60;

    explicit MIDIMessageReceiverEditor (MIDIMessageReceiver& block);
    ~MIDIMessageReceiverEditor() override;

    MIDIMessageReceiverEditorComponent& getPanel() const noexcept { return *panel; }
    MidiKeyboardWithRange& getKeyboard() const noexcept           { return *keyboard; }

    /** Shows the block's settings again; the block calls it after each change. */
    void update();
    void blockChanged() override { update(); }

    void resized() override;

private:
    std::unique_ptr<MIDIMessageReceiverEditorComponent> panel;
    std::unique_ptr<MidiKeyboardWithRange> keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageReceiverEditor)
};

} // namespace vux
