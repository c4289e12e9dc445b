// Notes held when a MIDI IN block stops listening (its rackspace is switched away): ended at
// once, or, with patch persist, each left sounding until the player releases its own key.
#include "app/Globals.h"
#include "MidiBlockTestSupport.h"
#include "midi/MIDIControlListener.h"

namespace vux
{
namespace
{
using test::controller;
using test::noteOff;
using test::noteOn;

juce::String pitchWheelsCentred()
{
    juce::StringArray wheels;

    for (int channel = 0; channel < 16; ++channel)
        wheels.add ("E" + juce::String::toHexString (channel).toUpperCase() + " 00 40");

    return wheels.joinIntoString (", ");
}

/** A block on every input, listening, with the MIDI control listener in front of it as at
    start-up; the device sends through the real input path. */
struct HeldNotes : ::testing::Test
{
    HeldNotes()
    {
        auto& globals = Globals::getInstance();
        globals.getAudioDeviceManager().addMidiInputCallback ({}, &globals.getMidiControlListener());
        test::addMidiInput ("A");
        test::addMidiInput ("B");
        in.block.connectMidiInput();
    }

    static void send (const juce::String& device, const juce::MidiMessage& message)
    {
        ASSERT_TRUE (Globals::getInstance().getMidiDevices().sendFromVirtualInput (device, message));
    }

    /** 60 and 64 held on channel 1 from A, and the pedal down. */
    void holdChord()
    {
        send ("A", noteOn (1, 60, 100));
        send ("A", noteOn (1, 64, 100));
        send ("A", controller (1, 64, 127));
        EXPECT_EQ (in.nextBlock(), "90 3C 64, 90 40 64, B0 40 7F");
    }

    static int waitingCallbacks() { return Globals::getInstance().getMidiControlListener().getNumNoteTrackerCallbacks(); }

    test::MidiInBlock in { "OMNI" };
};

TEST_F (HeldNotes, WithoutPatchPersistTheyEndAtOnce)
{
    holdChord();
    EXPECT_FALSE (in.block.disconnectMidiInput (false));
    EXPECT_EQ (in.nextBlock(), "90 3C 00, 90 40 00, B0 40 00, " + pitchWheelsCentred());
    EXPECT_EQ (waitingCallbacks(), 0);

    send ("A", noteOff (1, 60));
    EXPECT_EQ (in.nextBlock(), "") << "the block no longer listens";
}

TEST_F (HeldNotes, ARackspaceStoppedAtOnceGetsTheReleasesFirstWhenItPlaysAgain)
{
    // Left at once: the releases are queued but no block runs before the rackspace stops.
    // Away for longer than the first block after a pause reaches back (32 blocks).
    holdChord();
    EXPECT_FALSE (in.block.rackspaceDeactivating (false));
    in.block.rackspaceDeactivated();
    juce::Thread::sleep (400);
    in.block.rackspaceActivated();

    send ("A", noteOn (1, 67, 90));
    EXPECT_EQ (in.nextBlock(), "90 3C 00, 90 40 00, B0 40 00, " + pitchWheelsCentred() + ", 90 43 5A")
        << "the notes the instrument still holds end before anything new";
    EXPECT_EQ (in.nextBlock(), "") << "and only once";
}

TEST_F (HeldNotes, WithPatchPersistEachEndsWithItsOwnRelease)
{
    holdChord();
    send ("B", noteOn (1, 64, 80));
    EXPECT_EQ (in.nextBlock(), "90 40 50");

    EXPECT_TRUE (in.block.disconnectMidiInput (true));
    EXPECT_EQ (in.nextBlock(), pitchWheelsCentred()) << "nothing but the pitch wheels now";
    EXPECT_EQ (waitingCallbacks(), 4);

    send ("A", noteOff (1, 60));
    EXPECT_EQ (in.nextBlock(), "80 3C 00") << "the player's own release, through the old routing";
    EXPECT_EQ (in.block.getNumHeldNoteCallbacks(), 3) << "only the callback of 60 went";

    send ("B", noteOff (1, 64));
    EXPECT_EQ (in.nextBlock(), "80 40 00");
    EXPECT_EQ (in.block.getNumHeldNoteCallbacks(), 2) << "the same key held on A still waits for A";

    send ("A", controller (1, 64, 100));
    EXPECT_EQ (in.nextBlock(), "") << "pressing the pedal again is no release";
    EXPECT_EQ (waitingCallbacks(), 2);

    send ("A", controller (1, 64, 0));
    EXPECT_EQ (in.nextBlock(), "B0 40 00");
    send ("A", noteOff (1, 64));
    EXPECT_EQ (in.nextBlock(), "80 40 00");
    EXPECT_EQ (waitingCallbacks(), 0);
}

TEST_F (HeldNotes, ASecondDisconnectWaitsForTheSameNotesOnce)
{
    holdChord();
    EXPECT_TRUE (in.block.disconnectMidiInput (true));
    EXPECT_TRUE (in.block.disconnectMidiInput (true));
    EXPECT_EQ (waitingCallbacks(), 3);
}

TEST_F (HeldNotes, SourcelessNotesEndAtOnceEvenWithPatchPersist)
{
    in.block.getCollector().addMessageToQueue (noteOn (2, 50, 90));
    EXPECT_EQ (in.nextBlock(), "91 32 5A");

    EXPECT_FALSE (in.block.disconnectMidiInput (true));
    EXPECT_TRUE (in.nextBlock().startsWith ("91 32 00, E0 00 40"));
}

TEST_F (HeldNotes, ANoteThatStartsAfterTheDisconnectIsNotLeftSoundingInTheOldRackspace)
{
    // OSC sent to the rackspace that was current a moment ago still reaches its block: its
    // release will go to the rackspace now playing.
    auto& collector = in.block.getCollector();
    collector.addMessageToQueue (noteOn (1, 48, 90));
    EXPECT_EQ (in.nextBlock(), "90 30 5A");

    EXPECT_FALSE (in.block.disconnectMidiInput (false));
    EXPECT_TRUE (in.nextBlock().startsWith ("90 30 00, E0 00 40"));

    collector.addMessageToQueue (noteOn (1, 50, 90));
    collector.addMessageToQueue (controller (1, 64, 127));
    collector.addMessageToQueue (controller (1, 7, 100));
    EXPECT_EQ (in.nextBlock(), "B0 07 64") << "no new note nor pedal press, other controllers pass";
    EXPECT_EQ (collector.getHeldCount (MyMidiMessageCollector::unknownSource, 1, 50), 0);

    // Listening again, it plays.
    in.block.connectMidiInput();
    collector.addMessageToQueue (noteOn (1, 50, 90));
    collector.addMessageToQueue (noteOff (1, 50));
    EXPECT_EQ (in.nextBlock(), "90 32 5A, 80 32 00");
}

TEST_F (HeldNotes, WithPatchPersistANoteHeldBeforeStillEndsButNoNewOneStarts)
{
    holdChord();
    EXPECT_TRUE (in.block.disconnectMidiInput (true));
    in.process();

    in.block.getCollector().addMessageToQueue (noteOn (2, 70, 90));
    EXPECT_EQ (in.nextBlock(), "");

    send ("A", noteOff (1, 60));
    EXPECT_EQ (in.nextBlock(), "80 3C 00") << "the held note's own release still reaches the old rackspace";
}

TEST_F (HeldNotes, SwitchingBackBeforeTheReleaseDropsTheCallbacksAndTheReleaseStillArrives)
{
    holdChord();
    EXPECT_TRUE (in.block.disconnectMidiInput (true));
    in.process();

    in.block.connectMidiInput();
    EXPECT_EQ (waitingCallbacks(), 0);

    send ("A", noteOff (1, 60));
    EXPECT_EQ (in.nextBlock(), "80 3C 00") << "through the normal input, which still counts the note";
}

TEST (HeldNotesWithoutDevice, ABlockWithoutADeviceNameKeepsNothing)
{
    test::MidiInBlock in { {} };
    in.block.getCollector().addMessageToQueue (noteOn (1, 60, 100));
    in.process();

    EXPECT_FALSE (in.block.disconnectMidiInput (true));
    EXPECT_EQ (in.nextBlock(), "");
}

} // namespace
} // namespace vux
