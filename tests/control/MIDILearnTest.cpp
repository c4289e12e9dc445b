// MIDI learn: a target is shown what comes in, keeps the last message when learning moves on
// or ends, and global commands never share a control.
#include "MIDIControlTestFixture.h"
#include "midi/MIDIControlListener.h"

namespace vux
{
namespace
{
using juce::MidiMessage;
using test::runPendingMessages;
using Command = MIDIControlListener::GlobalMIDIListener;

// Learning is driven from two sides here: messages enter on a thread of their own, and the message
// thread catches up when runPendingMessages() is called. send() leaves that second part pending
// while play() runs it after each message, so the choice between them places a message before or
// after a change of target. A target shows the learned text while learning goes on, but enters its
// rackspace's assignment table only when learning ends or moves to another target.
struct MIDILearn : test::MIDIControlTest {};

TEST_F (MIDILearn, TheLastMessageIsLearnedAndFiledWhenLearningEnds)
{
    auto& knob = test::addWidget (rackSpace);
    listener().startLearning (&knob);

    // Both messages reach the knob, and the second replaces the first: controller 7 at 100 gives
    // 100 / 127, about 0.787.
    play ({ MidiMessage::controllerEvent (1, 5, 10), MidiMessage::controllerEvent (1, 7, 100) });
    EXPECT_EQ (knob.getMessageText(), "Keys : Controller 7, Channel 1") << "shown while learning";
    EXPECT_FLOAT_EQ (knob.getValue(), 100.0f / 127.0f) << "and the target follows the control";
    EXPECT_EQ (knob.getRegisteredTable(), nullptr) << "nothing is filed while learning";

    EXPECT_TRUE (listener().finishLearning());
    EXPECT_FALSE (listener().isLearning());
    EXPECT_EQ (knob.getMessageText(), "Keys : Controller 7, Channel 1");
    EXPECT_EQ (knob.getDeviceName(), "Keys");
    // The code holds the controller number above the status byte: 0x07 for controller 7, 0xb0 for
    // a control change on channel 1. The value 100 is no part of it, so every position of the knob
    // matches.
    EXPECT_EQ (knob.getMessageCode(), 0x07b0);
    EXPECT_EQ (knob.getRegisteredTable(), &rackSpace.getMidiAssignments());

    // Nothing pending is run before the check, so the value must be in place once the sending
    // thread has ended.
    send (MidiMessage::controllerEvent (1, 7, 0));
    EXPECT_EQ (knob.getValue(), 0.0f);
}

TEST_F (MIDILearn, AProgramChangeIsLearnedAndSwitchesNothing)
{
    // Program 1 needs a second rackspace to point at; with only one, staying at index 0 would
    // prove nothing.
    manager.createNewRackSpace (true);
    auto& knob = test::addWidget (rackSpace);
    listener().startLearning (&knob);

    play ({ MidiMessage::programChange (1, 1) });
    EXPECT_EQ (manager.getActiveIndex(), 0);
    EXPECT_TRUE (listener().finishLearning());
    EXPECT_EQ (knob.getMessageText(), "Keys : c0 01, Channel 1");
    // Same layout as for a controller: program 1 as 0x01 above the status byte 0xc0.
    EXPECT_EQ (knob.getMessageCode(), 0x01c0);
}

TEST_F (MIDILearn, MovingToAnotherTargetCompletesTheFirst)
{
    auto& a = test::addWidget (rackSpace);
    auto& b = test::addWidget (rackSpace);

    listener().startLearning (&a);
    play ({ MidiMessage::controllerEvent (1, 20, 1) });

    // The message arrived but the message thread has not told A yet: A still gets it.
    listener().startLearning (&b);
    EXPECT_EQ (a.getMessageText(), "Keys : Controller 20, Channel 1");
    // No pending message is run after the switch, so startLearning (&b) itself must have filed A's
    // assignment.
    EXPECT_EQ (a.getRegisteredTable(), &rackSpace.getMidiAssignments());
    EXPECT_EQ (listener().getLearnTarget(), &b);

    play ({ MidiMessage::controllerEvent (1, 21, 1) });
    listener().finishLearning();
    EXPECT_EQ (b.getMessageText(), "Keys : Controller 21, Channel 1");
    EXPECT_EQ (a.getMessageText(), "Keys : Controller 20, Channel 1") << "A keeps its own";
}

TEST_F (MIDILearn, AMessageThatArrivesBeforeTheSwitchGoesToTheTargetItWasLearnedFor)
{
    auto& a = test::addWidget (rackSpace);
    auto& b = test::addWidget (rackSpace);

    listener().startLearning (&a);
    // Sent without running what it posted, so the message thread's part is still waiting when B
    // becomes the target and must end at A.
    send (MidiMessage::controllerEvent (1, 22, 1));
    listener().startLearning (&b);
    runPendingMessages();

    EXPECT_EQ (a.getMessageText(), "Keys : Controller 22, Channel 1");
    EXPECT_EQ (b.getMessageText(), "") << "B never saw a message";
    listener().finishLearning();
    // B received nothing, so ending its learning files nothing.
    EXPECT_EQ (b.getRegisteredTable(), nullptr);
}

TEST_F (MIDILearn, AControlAlreadyUsedByAnotherGlobalCommandIsRefused)
{
    const auto cc60 = MidiMessage::controllerEvent (1, 60, 127);
    auto& tap = command (Command::tapTempo);
    auto& panic = command (Command::panic);

    listener().startLearningGlobalMapping (Command::tapTempo);
    play ({ cc60 });
    EXPECT_TRUE (listener().finishLearning());
    EXPECT_EQ (tap.getMessageText(), "Keys : Controller 60, Channel 1");

    listener().startLearningGlobalMapping (Command::panic);
    play ({ cc60 });
    // False reports the refusal. The newcomer loses both its text and its table entry, and the
    // earlier command is left as it was.
    EXPECT_FALSE (listener().finishLearning());
    EXPECT_EQ (panic.getMessageText(), "") << "the duplicate is cleared";
    EXPECT_EQ (panic.getRegisteredTable(), nullptr);
    EXPECT_EQ (tap.getMessageText(), "Keys : Controller 60, Channel 1") << "the first keeps it";

    // A widget may share a control with a global command.
    auto& knob = test::addWidget (rackSpace);
    listener().startLearning (&knob);
    play ({ cc60 });
    EXPECT_TRUE (listener().finishLearning());
    EXPECT_EQ (knob.getMessageText(), "Keys : Controller 60, Channel 1");
}

TEST_F (MIDILearn, NotesAreWithheldFromThePlugInsWhileLearning)
{
    auto& knob = test::addWidget (rackSpace);
    const auto noteOn = MidiMessage::noteOn (3, 70, 0.5f);
    const auto noteOff = MidiMessage::noteOff (3, 70);
    const auto controller = MidiMessage::controllerEvent (1, 90, 1);

    // The baseline: this note belongs to no assignment, so a true below can come from learning
    // alone.
    EXPECT_FALSE (listener().isAssigned ("Keys", noteOn));
    listener().startLearning (&knob);

    // Notes are claimed whatever the device name, even one the fixture never opened, while an
    // unassigned controller is not.
    for (const auto* device : { "Keys", "Pads", "Anything", "OMNI" })
    {
        EXPECT_TRUE (listener().isAssigned (device, noteOn)) << device;
        EXPECT_TRUE (listener().isAssigned (device, noteOff)) << device;
        EXPECT_FALSE (listener().isAssigned (device, controller)) << device;
    }

    listener().finishLearning();
    EXPECT_FALSE (listener().isAssigned ("Keys", noteOn));
}

TEST_F (MIDILearn, NotAssignedYetMeansNoAssignment)
{
    auto& knob = test::addWidget (rackSpace);
    // The placeholder text wins over a usable device and message code: nothing is stored or filed.
    knob.setMIDIAssignment ("(not assigned yet)", "Keys", 0x07b0, 0, false, nullptr, nullptr, false);
    EXPECT_EQ (knob.getMessageText(), "");
    EXPECT_EQ (knob.getRegisteredTable(), nullptr);

    listener().startLearning (&knob);
    // True also covers an end without any message; false is what a refused duplicate gives.
    EXPECT_TRUE (listener().finishLearning()) << "nothing learned, nothing assigned";
    EXPECT_EQ (knob.getRegisteredTable(), nullptr);
}

TEST_F (MIDILearn, ATargetThatGoesWhileLearningIsForgotten)
{
    auto* knob = &test::addWidget (rackSpace);
    listener().startLearning (knob);
    // The message thread's part is left pending on purpose: it runs after the widget is deleted
    // and must not reach it. The pointer is not used after deleteWidget().
    send (MidiMessage::controllerEvent (1, 23, 1));
    rackSpace.getPanel().deleteWidget (knob);

    EXPECT_EQ (listener().getLearnTarget(), nullptr);
    runPendingMessages();

    // Learning without a target ends with the next message.
    send (MidiMessage::controllerEvent (1, 24, 1));
    // Checked without running pending messages: with no target, the message itself ends learning,
    // and a later finishLearning() still returns true.
    EXPECT_FALSE (listener().isLearning());
    EXPECT_TRUE (listener().finishLearning());
}

} // namespace
} // namespace vux
