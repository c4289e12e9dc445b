#pragma once

#include "ui/blocks/InternalPluginEditor.h"
#include "ui/blocks/MidiKeyboardWithHooks.h"

#include <memory>

namespace vux
{

class MIDIMessageSender;
class MIDIMessageSenderEditorComponent;

/** The MIDI OUT block's editor: its controls above a keyboard that shows what the block
    sends, shades the keys outside its note range and plays straight to its output. */
class MIDIMessageSenderEditor : public InternalPluginEditor
{
public:
    /** Shift-click and Alt-click on a key set the lowest and highest note of the block's
        range; notes played on it leave at once on channel 1, untransposed. */
    class MidiKeyboardWithRange : public MidiKeyboardWithHooks
    {
    public:
        MidiKeyboardWithRange (juce::MidiKeyboardState& state, MIDIMessageSender& block);

        void mouseDown (const juce::MouseEvent&) override;
        void keyboardNoteOn (int channel, int note, float velocity) override;
        void keyboardNoteOff (int channel, int note) override;

    private:
        MIDIMessageSender& block;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardWithRange)
    };

    static constexpr int keyboardHeight = 60;

    explicit MIDIMessageSenderEditor (MIDIMessageSender& block);
    ~MIDIMessageSenderEditor() override;

    MIDIMessageSenderEditorComponent& getPanel() const noexcept { return *panel; }
    MidiKeyboardWithRange& getKeyboard() const noexcept         { return *keyboard; }

    /** Shows the block's settings again; the block calls it after each change. */
    void update();
    void blockChanged() override { update(); }

    void resized() override;

private:
    std::unique_ptr<MidiKeyboardWithRange> keyboard;
    std::unique_ptr<MIDIMessageSenderEditorComponent> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageSenderEditor)
};

} // namespace vux
