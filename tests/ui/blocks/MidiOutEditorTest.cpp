// The MIDI OUT block's editor and its keyboard, at a virtual output: controls written to the
// block and set from it, the note range chosen on the keyboard, and the keyboard's own notes
// sent once, straight to the output.
#include "internal/midi/MidiBlockTestSupport.h"
#include "app/Globals.h"

#include "internal/midi/MIDIMessageSender.h"
#include "ui/blocks/MIDIMessageSenderEditor.h"
#include "ui/blocks/MIDIMessageSenderEditorComponent.h"
#include "support/MessageLoop.h"
#include "support/SyntheticMouseEvent.h"

namespace vux
{
namespace
{
using SenderBlock = MIDIMessageSender;
using Keyboard = MIDIMessageSenderEditor::MidiKeyboardWithRange;

struct MidiOutEditor : ::testing::Test
{
    MidiOutEditor()
    {
        test::addMidiOutput (output);
        block = std::make_unique<SenderBlock> (output, Globals::getInstance());
        block->prepareToPlay (48000.0, 256);
    }

    MIDIMessageSenderEditor& open()
    {
        editor.reset (dynamic_cast<MIDIMessageSenderEditor*> (block->createEditorIfNeeded()));

        // On the screen, so the keyboard finds the keys under the mouse.
        editor->addToDesktop (0);
        editor->setVisible (true);
        return *editor;
    }

    MIDIMessageSenderEditorComponent& panel() { return editor->getPanel(); }

    /** The middle of a key, low enough to be on a white key's lower part. */
    static juce::Point<float> keyPoint (Keyboard& keyboard, int note)
    {
        const auto key = keyboard.getRectangleForKey (note);
        return { key.getCentreX(), key.getBottom() - 4.0f };
    }

    juce::String output = "Synth" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    test::OutputWatcher sent { output };
    std::unique_ptr<SenderBlock> block;
    std::unique_ptr<MIDIMessageSenderEditor> editor;
};

TEST_F (MidiOutEditor, SizeLayoutAndNoteBoxes)
{
    auto& opened = open();
    EXPECT_EQ (opened.getWidth(), 661);
    EXPECT_EQ (opened.getHeight(), 355);
    EXPECT_EQ (opened.getKeyboard().getBounds(), juce::Rectangle<int> (0, 295, 661, 60));

    opened.setSize (800, 500);
    EXPECT_EQ (opened.getKeyboard().getBounds(), juce::Rectangle<int> (0, 440, 800, 60));
    EXPECT_EQ (panel().sliderTranspose.getBounds(), juce::Rectangle<int> (176, 180, 96, 24));

    for (auto* box : { &panel().cbMinNote, &panel().cbMaxNote })
    {
        ASSERT_EQ (box->getNumItems(), 128);
        EXPECT_EQ (box->getItemText (0), "C-2");
        EXPECT_EQ (box->getItemText (60), "C3");
        EXPECT_EQ (box->getItemText (127), "G8");
        EXPECT_EQ (box->getItemId (127), 128);
    }

    block->setParameterValue (SenderBlock::minNoteParameter, 1.0f / 127.0f);
    ASSERT_TRUE (test::dispatchUntil ([&] { return panel().cbMinNote.getText() == "C#-2"; }));
}

TEST_F (MidiOutEditor, ChannelAndTransposeGoThroughTheParameters)
{
    block->setParameterValue (SenderBlock::transposeParameter, test::transposeValue (50));
    open();

    // The slider reaches 48 only: it shows 48 and writes it back.
    EXPECT_EQ (panel().sliderTranspose.getValue(), 48.0);
    ASSERT_TRUE (test::dispatchUntil ([&] { return block->getParameterValueText (SenderBlock::transposeParameter).getIntValue() == 48; }));
    EXPECT_EQ (test::transposeValue (48), block->getParameterValue (SenderBlock::transposeParameter));

    panel().sliderChannellNumber.setValue (10.0, juce::sendNotificationSync);
    EXPECT_NEAR (block->getParameterValue (SenderBlock::channelParameter), 0.6f, 1.0e-6f);
    EXPECT_EQ (block->getParameterValueText (SenderBlock::channelParameter).trim(), "10");

    // Set elsewhere (a widget on another thread), shown here.
    std::thread ([&] { block->setParameterValue (SenderBlock::channelParameter, 3.0f / 15.0f); }).join();
    EXPECT_TRUE (test::dispatchUntil ([&] { return panel().sliderChannellNumber.getValue() == 4.0; }));
}

TEST_F (MidiOutEditor, ActivationMessagesAreHeardAtOnceWhenSwitchedOn)
{
    open();
    EXPECT_FALSE (panel().sliderProgramChange.isEnabled());

    panel().tglSendProgramChange.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (panel().sliderProgramChange.isEnabled());
    EXPECT_TRUE (block->sendProgramChange.load());
    EXPECT_EQ (sent.takeNew(), "") << "switching sends nothing";

    panel().sliderProgramChange.setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (block->programToSend.load(), 7);
    EXPECT_EQ (sent.takeNew(), "C0 07");
}

TEST_F (MidiOutEditor, ShiftAndAltClicksSetTheNoteRange)
{
    auto& keyboard = open().getKeyboard();
    keyboard.setLowestVisibleKey (24);

    keyboard.mouseDown (test::mouseEventAt (keyboard, keyPoint (keyboard, 36), juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier)));
    keyboard.mouseDown (test::mouseEventAt (keyboard, keyPoint (keyboard, 84), juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (keyboard.getLowestNoteInRange(), 36);
    EXPECT_EQ (keyboard.getHighestNoteInRange(), 84);
    EXPECT_EQ (sent.takeNew(), "") << "a click plays nothing";

    test::processThrough (*block, { test::noteOn (1, 35, 100), test::noteOn (1, 36, 100), test::noteOn (1, 84, 100), test::noteOn (1, 85, 100) });
    EXPECT_EQ (sent.takeNew(), "90 24 64, 90 54 64");

    // Keys outside the range are shaded, those inside are not.
    const auto picture = keyboard.createComponentSnapshot (keyboard.getLocalBounds());
    const auto brightness = [&] (int note) { const auto p = keyPoint (keyboard, note).toInt(); return picture.getPixelAt (p.x, p.y).getBrightness(); };
    EXPECT_LT (brightness (35), 0.5f * brightness (36));
    EXPECT_LT (brightness (86), 0.5f * brightness (84));
}

TEST_F (MidiOutEditor, AKeyboardNoteIsSentOnceOnChannelOneUntransposed)
{
    block->setParameterValue (SenderBlock::channelParameter, 9.0f / 15.0f);
    block->setParameterValue (SenderBlock::transposeParameter, test::transposeValue (12));
    auto& keyboard = open().getKeyboard();
    keyboard.setVelocity (100.0f / 127.0f, false);
    test::runPendingMessages();

    // Pressing the mouse plays nothing; dragging onto a key plays it, releasing ends it.
    const auto c4 = keyPoint (keyboard, 60);
    keyboard.mouseDown (test::mouseEventAt (keyboard, c4));
    keyboard.mouseDrag (test::mouseEventAt (keyboard, c4));
    keyboard.mouseUp (test::mouseEventAt (keyboard, c4, {}));
    EXPECT_EQ (sent.takeNew(), "90 3C 64, 80 3C 00");

    // The block's next blocks drain what the keyboard queued in the state without sending it.
    test::processThrough (*block, { test::noteOn (1, 50, 90) });
    EXPECT_TRUE (block->getKeyboardState().isNoteOn (10, 62)) << "the keyboard shows what the block sent";
    test::processThrough (*block, { test::noteOff (1, 50) });
    EXPECT_EQ (sent.takeNew(), "99 3E 5A, 89 3E 00") << "the block's own notes, once, with its channel and transposition";
}

TEST_F (MidiOutEditor, ARefreshArrivingAfterTheEditorClosedDoesNothing)
{
    open();
    std::thread ([&] { block->setParameterValue (SenderBlock::minNoteParameter, 0.5f); }).join();
    editor.reset();
    EXPECT_EQ (block->getActiveEditor(), nullptr);
    test::runPendingMessages();
}

} // namespace
} // namespace vux
