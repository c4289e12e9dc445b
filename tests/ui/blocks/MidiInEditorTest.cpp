// The MIDI IN block's editor and its keyboard: controls written to the block's parameters and
// set from them, the channel strip, the learn buttons and the keyboard's notes entering the
// block as input. Opening the editor never resets the block.
#include "internal/midi/MidiBlockTestSupport.h"

#include "app/ModifierKeyState.h"
#include "ui/blocks/MIDIMessageReceiverEditor.h"
#include "ui/blocks/MIDIMessageReceiverEditorComponent.h"
#include "support/MessageLoop.h"
#include "support/SyntheticMouseEvent.h"

namespace vux
{
namespace
{
using ReceiverBlock = MIDIMessageReceiver;

// The fixture pairs one MIDI IN block with its editor, so a case can change one side and read the
// other. open() has to run before panel(), which dereferences the editor. Button clicks and
// parameter refreshes arrive through the message queue, so cases pump it before they check the
// result. Audio is stepped by hand: nextBlock() runs the block and returns what it sent as hex
// bytes, and an empty string means silence.
struct MidiInEditor : ::testing::Test
{
    MIDIMessageReceiverEditor& open()
    {
        editor.reset (dynamic_cast<MIDIMessageReceiverEditor*> (in.block.createEditorIfNeeded()));

        // On the screen, so the keyboard finds the keys under the mouse.
        editor->addToDesktop (0);
        editor->setVisible (true);
        return *editor;
    }

    MIDIMessageReceiverEditorComponent& panel() { return editor->getPanel(); }

    // The modifier source is shared by the whole program, so a held Shift would otherwise leak
    // into the next case.
    ~MidiInEditor() override { setModifierKeySource ({}); }

    void holdShift (bool held)
    {
        // The flag is captured by value because the function is called long after holdShift() has
        // returned.
        setModifierKeySource ([held] { return held ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys(); });
    }

    // Four pixels above the key's bottom edge is below the black keys, so the centre of a white
    // key is not covered by a neighbour.
    static juce::Point<float> keyPoint (MidiKeyboardWithHooks& keyboard, int note)
    {
        const auto key = keyboard.getRectangleForKey (note);
        return { key.getCentreX(), key.getBottom() - 4.0f };
    }

    test::MidiInBlock in;
    // Declared after the block so that it is destroyed first, while the block it edits still
    // exists.
    std::unique_ptr<MIDIMessageReceiverEditor> editor;
};

TEST_F (MidiInEditor, SizeAndTheChannelStripFromTheBlock)
{
    // A destination is stored as channel / 16 and 0 means off. Index 2 is the third channel, so
    // 5/16 sends channel 3 to 5, and the 0 at index 3 shows as X.
    in.set (2, 5.0f / 16.0f);
    in.set (3, 0.0f);
    auto& opened = open();

    EXPECT_EQ (opened.getWidth(), 680);
    EXPECT_EQ (opened.getHeight(), 475);
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 680, 415));
    EXPECT_EQ (opened.getKeyboard().getBounds(), juce::Rectangle<int> (0, 415, 680, 60));
    EXPECT_EQ (opened.getKeyboard().getLowestVisibleKey(), 30);
    EXPECT_EQ (panel().pnlLabels.getBounds(), juce::Rectangle<int> (80, 70, 512, 68));

    for (int channel = 0; channel < 16; ++channel)
    {
        const auto* label = panel().destinationLabels[channel];
        const auto colour = label->findColour (juce::Label::textColourId);

        if (channel == 2)
        {
            EXPECT_EQ (label->getText(), "5");
            EXPECT_EQ (colour, juce::Colour (0xffff4848));
        }
        else if (channel == 3)
        {
            EXPECT_EQ (label->getText(), "X");
            EXPECT_EQ (colour, juce::Colour (0xffff0000));
            EXPECT_FALSE (panel().channelToggles[channel]->getToggleState());
        }
        else
        {
            // An untouched channel leads to itself, so its label is the index plus one.
            EXPECT_EQ (label->getText(), juce::String (channel + 1));
            EXPECT_EQ (colour, juce::Colour (0xfff5f5f5));
            EXPECT_TRUE (panel().channelToggles[channel]->getToggleState());
        }
    }

    for (auto* box : { &panel().cbMinNote, &panel().cbMaxNote })
    {
        // Octaves count from -2: note 127 is 10 octaves and 7 semitones up, which gives G8.
        ASSERT_EQ (box->getNumItems(), 128);
        EXPECT_EQ (box->getItemText (0), "C-2");
        EXPECT_EQ (box->getItemText (127), "G8");
    }
}

TEST_F (MidiInEditor, DestinationsAreTypedAndCheckedAndShiftTogglesTheOthers)
{
    open();
    juce::StringArray warnings;
    panel().showWarning = [&] (const juce::String& title, const juce::String& message) { warnings.add (title + ": " + message); };

    for (const auto* bad : { "17", "0", "" })
    {
        // The synchronous notification runs the check before setText returns. Index 4 still leads
        // to channel 5, so each refused text is replaced by "5".
        panel().destinationLabels[4]->setText (bad, juce::sendNotificationSync);
        EXPECT_EQ (panel().destinationLabels[4]->getText(), "5") << bad;
    }

    ASSERT_EQ (warnings.size(), 3);
    EXPECT_EQ (warnings[0], "Error: Please enter a valid MIDI channel number between 1..16!");
    // The refused texts never reached the parameter.
    EXPECT_EQ (in.block.getParameterValue (4), 5.0f / 16.0f);

    panel().destinationLabels[4]->setText ("9", juce::sendNotificationSync);
    EXPECT_EQ (in.block.getParameterValue (4), 9.0f / 16.0f);

    holdShift (true);
    panel().channelToggles[0]->triggerClick();   // off: everything else back to itself
    test::runPendingMessages();
    EXPECT_EQ (in.block.getParameterValue (0), 0.0f);

    // Channel 5 was sent to 9 above; finding 5/16 again shows that the Shift click put the others
    // back.
    for (int channel = 1; channel < 16; ++channel)
        EXPECT_EQ (in.block.getParameterValue (channel), (float) (channel + 1) / 16.0f) << channel;

    panel().channelToggles[0]->triggerClick();   // on: every other channel off
    test::runPendingMessages();
    EXPECT_EQ (in.block.getParameterValue (0), 1.0f / 16.0f);

    for (int channel = 1; channel < 16; ++channel)
        EXPECT_EQ (in.block.getParameterValue (channel), 0.0f) << channel;
}

TEST_F (MidiInEditor, EventBlockingInvertsAndShiftSetsAllNine)
{
    // The nine switches are parameters 288 to 296. With the first at 1 and the rest at 0,
    // inverting must give 0 followed by eight ones.
    in.set (ReceiverBlock::firstBlockSwitchParameter, 1.0f);   // NoteOn
    open();

    holdShift (false);
    panel().btnInvertAll.triggerClick();
    test::runPendingMessages();
    EXPECT_EQ (in.block.getParameterValue (288), 0.0f);

    for (int index = 289; index <= 296; ++index)
        EXPECT_EQ (in.block.getParameterValue (index), 1.0f) << index;

    // With one switch at 0 and the others at 1, setting all and inverting give different results,
    // so the two paths cannot be confused.
    in.set (290, 0.0f);
    holdShift (true);
    panel().btnInvertAll.triggerClick();
    test::runPendingMessages();

    for (int index = 288; index <= 296; ++index)
        EXPECT_EQ (in.block.getParameterValue (index), 1.0f) << index;

    EXPECT_EQ (in.block.getParameterValue (ReceiverBlock::monoLowestOnlyParameter), 0.0f) << "the monophonic options stay";
}

TEST_F (MidiInEditor, OpeningNeverResetsTheBlockAndTransposeFiftyWritesFortyEight)
{
    in.set (ReceiverBlock::transposeParameter, test::transposeValue (5));
    in.nextBlock();
    in.play ("Keys", test::noteOn (1, 60, 100));
    // 60 + 5 = 65, which is 41 in hex; velocity 100 is 64.
    EXPECT_EQ (in.nextBlock(), "90 41 64");

    // The note is still held here, so a reset caused by opening would show up as notes-off in the
    // next block.
    open();
    test::runPendingMessages();
    EXPECT_EQ (panel().sliderTranspose.getValue(), 5.0);
    EXPECT_EQ (in.nextBlock(), "") << "no reset: no notes-off were sent";

    in.set (ReceiverBlock::transposeParameter, test::transposeValue (50));
    // The slider ends at 48, so showing 50 clamps it and writes 48 back to the block. That happens
    // on the message loop, hence the wait.
    ASSERT_TRUE (test::dispatchUntil ([&] { return in.block.getTranspose() == 48; }));
    EXPECT_EQ (panel().sliderTranspose.getValue(), 48.0);
}

TEST_F (MidiInEditor, LearnButtonsTakeTheNextNoteFromTheInputOrTheKeyboard)
{
    auto& keyboard = open().getKeyboard();

    panel().btnLearnMinNote.triggerClick();
    test::runPendingMessages();
    EXPECT_TRUE (panel().isLearningMinNote());
    EXPECT_TRUE (in.block.learningMinNote.load());

    // While a learn button is on, pressing a key is enough to choose the note: 48 is C2.
    keyboard.mouseDown (test::mouseEventAt (keyboard, keyPoint (keyboard, 48)));
    ASSERT_TRUE (test::dispatchUntil ([&] { return panel().cbMinNote.getText() == "C2"; }));
    EXPECT_EQ (in.block.getMinNote(), 48);
    EXPECT_EQ (keyboard.getLowestNoteInRange(), 48);

    // The other button takes over without a reset; clicking it again resets the block.
    in.play ("Keys", test::noteOn (1, 60, 100));
    // Takes the note-on out of the way and leaves note 60 sounding, so a reset during the button
    // change could not pass as silence.
    in.nextBlock();
    panel().btnLearnMaxNote.triggerClick();
    test::runPendingMessages();
    EXPECT_FALSE (panel().isLearningMinNote());
    EXPECT_TRUE (in.block.learningMaxNote.load());
    EXPECT_EQ (in.nextBlock(), "");

    // A note from the device on the MIDI input thread sets the upper note.
    std::thread ([&] { in.play ("Keys", test::noteOn (1, 72, 100)); }).join();
    // The note has already been delivered when join() returns; what is awaited is the editor's
    // refresh. Note 72 is C4.
    EXPECT_TRUE (test::dispatchUntil ([&] { return panel().cbMaxNote.getText() == "C4"; }));
    EXPECT_TRUE (in.block.getKeyboardState().isNoteOn (1, 72)) << "the keyboard shows the device's notes";

    panel().btnLearnMaxNote.triggerClick();
    test::runPendingMessages();
    EXPECT_FALSE (in.block.learningMaxNote.load());
    // B0 7B 00 is controller 123, all notes off, on channel 1.
    EXPECT_TRUE (in.nextBlock().contains ("B0 7B 00")) << "turning learning off resets the block";
}

TEST_F (MidiInEditor, KeyboardNotesEnterTheBlockOnceAndDeviceNotesAreNotPlayedAgain)
{
    auto& keyboard = open().getKeyboard();
    // The false keeps the velocity at 100 wherever on the key the mouse lands.
    keyboard.setVelocity (100.0f / 127.0f, false);
    in.set (ReceiverBlock::transposeParameter, test::transposeValue (2));
    test::runPendingMessages();
    // Empties the output, so the next checks see just what the mouse causes.
    in.nextBlock();

    const auto c3 = keyPoint (keyboard, 60);
    keyboard.mouseDown (test::mouseEventAt (keyboard, c3));
    EXPECT_EQ (in.nextBlock(), "") << "a click sounds nothing";

    // The note starts when the mouse is dragged onto the key, not when it is pressed.
    keyboard.mouseDrag (test::mouseEventAt (keyboard, c3));
    keyboard.mouseUp (test::mouseEventAt (keyboard, c3, {}));
    // 60 + 2 = 62, or 3E: the transposition applies to keyboard notes too.
    EXPECT_EQ (in.nextBlock(), "90 3E 64, 80 3E 00") << "routed like device input";

    in.play ("Keys", test::noteOn (1, 64, 90));
    in.play ("Keys", test::noteOff (1, 64));
    EXPECT_EQ (in.nextBlock(), "90 42 5A, 80 42 00") << "a device note is played once, though the keyboard shows it";
}

TEST_F (MidiInEditor, ARefreshArrivingAfterTheEditorClosedDoesNothing)
{
    open();
    panel().btnLearnMinNote.triggerClick();
    test::runPendingMessages();
    ASSERT_TRUE (in.block.learningMinNote.load());

    // Closing while learning: the input thread stops learning with it.
    std::thread ([&] { in.set (ReceiverBlock::minNoteParameter, 0.5f); }).join();
    // The parameter change has left a refresh waiting, and nothing has pumped the queue since. The
    // editor goes first, so the last line delivers that refresh with no editor to receive it.
    editor.reset();
    EXPECT_EQ (in.block.getActiveEditor(), nullptr);
    EXPECT_FALSE (in.block.learningMinNote.load());
    test::runPendingMessages();
}

} // namespace
} // namespace vux
