// The MIDI OUT block at a virtual output: what it sends from its graph, from its parameters
// and on activation and deactivation, and how it follows its output device.
#include "MidiBlockTestSupport.h"
#include "app/Globals.h"

#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "internal/midi/MIDIMessageSender.h"
#include "platform/MidiOutputSink.h"
#include "support/MessageLoop.h"
#include "support/ActivityLights.h"

#include <thread>

#include <limits>

namespace vux
{
namespace
{
using Block = MIDIMessageSender;
using test::noteOff;
using test::noteOn;

struct MidiOutBlock : ::testing::Test
{
    MidiOutBlock()
    {
        // The virtual output is added before the block is built, so that the block can find it by
        // name when it is constructed.
        test::addMidiOutput (output);
        block = std::make_unique<Block> (output, Globals::getInstance());
        block->prepareToPlay (48000.0, 256);
    }

    /** What the block sends for a buffer of these messages. */
    juce::String process (const std::vector<juce::MidiMessage>& messages)
    {
        // The block's own output is ignored here; what counts is what arrived at the device.
        test::processThrough (*block, messages);
        return takeSent();
    }

    // Gives only what arrived since the last call, so each check starts from an empty record.
    juce::String takeSent() { return sent.takeNew(); }

    // A random name gives each test an output of its own. It must stay declared before the
    // watcher, whose initialiser reads it.
    juce::String output = "Synth" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    test::OutputWatcher sent { output };
    // Declared last and so destroyed first, while the watcher on its output still exists.
    std::unique_ptr<Block> block;
};

// The manufacturer and data bytes differ from anything the tests send as channel messages, so "F0
// 41 10 F7" is easy to tell apart.
juce::MidiMessage sysex() { return juce::MidiMessage::createSysExMessage (juce::String ("\x41\x10").toRawUTF8(), 2); }

TEST_F (MidiOutBlock, SendsWhatReachesItOnItsChannel)
{
    EXPECT_EQ (block->getName(), "MIDI Out (" + output + ")");
    EXPECT_EQ (process ({ noteOn (5, 60, 100), juce::MidiMessage::programChange (2, 7), sysex() }), "90 3C 64, F0 41 10 F7")
        << "onto channel 1, program changes dropped, system exclusive unchanged";

    block->setParameterValue (Block::passProgramChangeParameter, 1.0f);
    // With forcing off, each message keeps its own channel: C1 is channel 2 and 94 is channel 5.
    block->setParameterValue (Block::forceChannelParameter, 0.0f);
    EXPECT_EQ (process ({ juce::MidiMessage::programChange (2, 7), noteOn (5, 61, 100) }), "C1 07, 94 3D 64");
}

TEST_F (MidiOutBlock, RangeAndTransposition)
{
    block->setParameterValue (Block::minNoteParameter, test::noteValue (60));
    block->setParameterValue (Block::maxNoteParameter, test::noteValue (72));
    block->setParameterValue (Block::transposeParameter, test::transposeValue (12));

    // The range is tested on the incoming pitch, before transposing: 72 is still inside and leaves
    // as 84 (54 hex), while 59 and 73 are dropped. Pressure on note 80 is neither filtered nor
    // moved.
    EXPECT_EQ (process ({ noteOn (1, 59, 100), noteOn (1, 60, 100), noteOn (1, 72, 100), noteOn (1, 73, 100),
                          juce::MidiMessage::aftertouchChange (1, 80, 50) }),
               "90 48 64, 90 54 64, A0 50 32") << "pressure on a note outside the range passes as it is";

    block->setParameterValue (Block::minNoteParameter, 0.0f);
    block->setParameterValue (Block::maxNoteParameter, 1.0f);
    // The top of the parameter is +50 semitones. 77 just reaches 127, but 100 would become 150, so
    // it is sent untransposed as 64 hex.
    block->setParameterValue (Block::transposeParameter, 1.0f);
    EXPECT_EQ (process ({ noteOn (1, 77, 100), noteOn (1, 100, 100) }), "90 7F 64, 90 64 64")
        << "a note pushed out of range by +50 keeps its pitch";
}

TEST_F (MidiOutBlock, ANoteOffLeavesTheWayItsNoteOnWent)
{
    EXPECT_EQ (process ({ noteOn (1, 60, 100), noteOn (1, 61, 100), noteOn (1, 62, 100) }), "90 3C 64, 90 3D 64, 90 3E 64");

    // The parameter spreads 16 channels over 0 to 1 in steps of 1/15, so 4/15 is channel 5.
    block->setParameterValue (Block::channelParameter, 4.0f / 15.0f);
    block->setParameterValue (Block::transposeParameter, test::transposeValue (7));
    // The new upper limit leaves out 61 and 62, which are being held; their releases must still
    // get through.
    block->setParameterValue (Block::maxNoteParameter, test::noteValue (60));

    // The three releases use channel 1 and the old pitches, as their note-ons did. The new note-on
    // takes the new settings: 60 + 7 = 67 (43 hex) on channel 5.
    EXPECT_EQ (process ({ noteOff (1, 60), noteOff (1, 61), noteOff (1, 62), noteOn (1, 60, 90) }), "80 3C 00, 80 3D 00, 80 3E 00, 94 43 5A")
        << "channel, transposition and range changed with keys held";

    // A note the range kept out stays out, with its release.
    EXPECT_EQ (process ({ noteOn (1, 70, 100) }), "");
    // The range would let note 70 through now, but its note-on was never sent, so its release must
    // not be either.
    block->setParameterValue (Block::maxNoteParameter, 1.0f);
    EXPECT_EQ (process ({ noteOff (1, 70) }), "");
}

TEST_F (MidiOutBlock, ControllerParametersSendAtOnceButNotWhileAShowLoads)
{
    // No buffer is processed: setting the parameter is enough to send. The offset from the first
    // controller parameter is the controller number, and 100/127 becomes the value 64 hex.
    block->setParameterValue (Block::firstControllerParameter + 7, 100.0f / 127.0f);
    EXPECT_EQ (takeSent(), "B0 07 64");

    auto& show = RackSpaceManager::createInstance();
    show.setLoading (true);
    block->setParameterValue (Block::firstControllerParameter + 7, 50.0f / 127.0f);
    // A program change parameter keeps its value only when the message could be sent, while a
    // controller keeps it regardless, as the checks below show.
    block->setParameterValue (Block::programChangeParameter, 9.0f / 127.0f);
    EXPECT_EQ (takeSent(), "") << "nothing is sent while loading";
    EXPECT_FLOAT_EQ (block->getParameterValue (Block::firstControllerParameter + 7), 50.0f / 127.0f) << "but the value is kept";
    EXPECT_EQ (block->getParameterValue (Block::programChangeParameter), 0.0f) << "a program change is not";
    show.setLoading (false);

    block->setParameterValue (Block::programChangeParameter, 9.0f / 127.0f);
    EXPECT_EQ (takeSent(), "C0 09");
    EXPECT_EQ (block->getParameterValueText (Block::programChangeParameter), "9 ");

    // No output has this name, so the program change again has nowhere to go and is not kept, and
    // the block's name carries no device in brackets.
    Block withoutOutput ("Nowhere", Globals::getInstance());
    withoutOutput.setParameterValue (Block::programChangeParameter, 9.0f / 127.0f);
    EXPECT_EQ (withoutOutput.getParameterValue (Block::programChangeParameter), 0.0f);
    EXPECT_EQ (withoutOutput.getName(), "MIDI Out");
}

TEST_F (MidiOutBlock, WhatItSendsFlashesTheMidiOutLight)
{
    // The light is created before anything is sent, so the flash cannot come too early for it.
    auto* light = test::makeMidiOutLight();
    ASSERT_NE (light, nullptr);

    // The graph's MIDI, on the audio thread.
    std::thread ([this] { test::processThrough (*block, { noteOn (1, 60, 100) }); }).join();
    ASSERT_EQ (takeSent(), "90 3C 64");
    // The light is updated through the message loop, which therefore has to run; waiting stops
    // after 5 seconds.
    EXPECT_TRUE (test::dispatchUntil ([&] { return light->isLit(); }, 5000)) << "a MIDI OUT block's send does not light it";
}

TEST_F (MidiOutBlock, ActivationAndDeactivation)
{
    block->setParameterValue (Block::channelParameter, 2.0f / 15.0f);
    block->sendBankSelect = true;
    block->bankMSB = 1;
    block->bankLSB = 2;
    block->sendProgramChange = true;
    block->programToSend = 5;

    block->rackspaceActivating();
    // Bank select goes first, controller 0 and then 32 (20 hex), since a receiver applies the bank
    // with the next program change. 2/15 is channel 3, hence the status bytes B2 and C2.
    EXPECT_EQ (takeSent(), "B2 00 01, B2 20 02, C2 05");

    // Without forcing, notes may have gone out on any channel, so deactivation has to send all
    // notes off on all sixteen.
    block->setParameterValue (Block::forceChannelParameter, 0.0f);
    EXPECT_FALSE (block->rackspaceDeactivating (true));
    EXPECT_EQ (takeSent(), "B0 7B 00, B1 7B 00, B2 7B 00, B3 7B 00, B4 7B 00, B5 7B 00, B6 7B 00, B7 7B 00, "
                           "B8 7B 00, B9 7B 00, BA 7B 00, BB 7B 00, BC 7B 00, BD 7B 00, BE 7B 00, BF 7B 00");

    block->rackspaceDeactivating (false);
    EXPECT_EQ (takeSent(), "") << "not active any more";
}

TEST_F (MidiOutBlock, ParametersNamesClampingAndState)
{
    // Controllers start at parameter 4, so index 127 is controller 123. Index 135 would be
    // controller 131, which does not exist, and its name is empty.
    EXPECT_EQ (block->getParameterNameOf (4), "CC 0 - Bank Select");
    EXPECT_EQ (block->getParameterNameOf (7), "CC 3");
    EXPECT_EQ (block->getParameterNameOf (11), "CC 7 - Volume (coarse)");
    EXPECT_EQ (block->getParameterNameOf (127), "CC 123 - All Notes Off");
    EXPECT_EQ (block->getParameterNameOf (135), "");

    // Values outside 0 to 1 are clamped, so 7.0 gives channel 16 and -3.0 gives channel 1. A NaN
    // must be caught separately, as plain comparisons do not clamp it, and ends at channel 1.
    const std::pair<float, const char*> channels[] = { { 9.0f / 15.0f, "10 " }, { 7.0f, "16 " }, { -3.0f, "1 " },
                                                       { std::numeric_limits<float>::quiet_NaN(), "1 " } };

    for (const auto& [value, text] : channels)
    {
        block->setParameterValue (Block::channelParameter, value);
        EXPECT_EQ (block->getParameterValueText (Block::channelParameter), juce::String (text)) << value;
    }

    block->setParameterValue (Block::channelParameter, 9.0f / 15.0f);
    block->setParameterValue (Block::transposeParameter, test::transposeValue (-12));
    block->setParameterValue (Block::minNoteParameter, test::noteValue (36));
    block->setParameterValue (Block::firstControllerParameter + 1, 64.0f / 127.0f);
    block->sendProgramChange = true;
    block->programToSend = 12;

    juce::MemoryBlock saved;
    block->getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    // The stored value is 64/127 as a float, widened to double and written with 20 decimals. The
    // exact text is checked because it is part of the saved format.
    EXPECT_EQ (xml->getStringAttribute ("paramCC1"), "0.50393700599670410156");

    Block copy ("Nowhere", Globals::getInstance());
    copy.setStateInformation (saved.getData(), (int) saved.getSize());

    for (int index = 0; index < Block::numParameters; ++index)
    {
        // Skipped because a block without an output does not keep this parameter, as the test of
        // the controller parameters shows.
        if (index == Block::programChangeParameter)
            continue;

        EXPECT_FLOAT_EQ (copy.getParameterValue (index), block->getParameterValue (index)) << index;
    }

    EXPECT_TRUE (copy.sendProgramChange.load());
    EXPECT_EQ (copy.programToSend.load(), 12);

    // A state without the channel mapping flag forces the channel; one without a
    // controller's value keeps the current value.
    juce::XmlElement older ("PLUGINSTATE");
    older.setAttribute ("paramCC1", 1.0);
    juce::MemoryBlock olderData;
    juce::AudioProcessor::copyXmlToBinary (older, olderData);
    // Moved away from 1 first, so the 1 expected after loading must come from the state that lacks
    // the flag.
    copy.setParameterValue (Block::forceChannelParameter, 0.0f);
    copy.setParameterValue (Block::firstControllerParameter + 5, 0.25f);
    copy.setStateInformation (olderData.getData(), (int) olderData.getSize());
    EXPECT_EQ (copy.getParameterValue (Block::forceChannelParameter), 1.0f);
    // The tolerance allows for rounding to a controller step: 0.25 * 127 is 31.75, and 32/127 is
    // 0.252.
    EXPECT_NEAR (copy.getParameterValue (Block::firstControllerParameter + 5), 0.25f, 0.005f);
    EXPECT_EQ (copy.getParameterValue (Block::firstControllerParameter + 1), 1.0f);
}

TEST_F (MidiOutBlock, SongPartsSendThroughTheBlockAndAClosedOutputIsLetGoFirst)
{
    // Passing program changes is off by default in this block, so this one gets out only because
    // it takes the song part's path and not the graph's.
    block->processMidiMessage (juce::MidiMessage::programChange (1, 4), false);
    EXPECT_EQ (takeSent(), "C0 04") << "a song part's program change always goes out";

    // In a rackspace, the block is told before Globals closes its output, and again when the
    // output is back.
    auto& show = RackSpaceManager::createInstance();
    show.createNewRackSpace (true);
    auto* rackSpace = show.getRackSpace (show.getNumRackSpaces() - 1);
    // The raw pointer is kept because the rackspace takes ownership on the next line; it is valid
    // until the rackspaces are removed.
    auto* sender = new Block (output, Globals::getInstance());
    rackSpace->addNode (std::unique_ptr<juce::AudioProcessor> (sender));
    ASSERT_NE (sender->getOutput(), nullptr);

    Globals::getInstance().excludeMidiDevice (output, false);
    EXPECT_EQ (sender->getOutput(), nullptr);
    EXPECT_FALSE (Globals::getInstance().isOpenMidiOutput (block->getOutput())) << "the block outside any rackspace is not told";
    // The block still holds the pointer to an output that is no longer open. The later check,
    // which finds only the note, shows that this program change was not delivered.
    block->sendMessageNow (block->getOutput(), juce::MidiMessage::programChange (1, 1));

    Globals::getInstance().includeMidiDevice (output, false);
    ASSERT_NE (sender->getOutput(), nullptr);
    test::processThrough (*sender, { noteOn (3, 60, 100) });
    EXPECT_EQ (takeSent(), "90 3C 64");

    // Destroys the sender along with its rackspace, so the pointer must not be used after this.
    show.removeAllRackSpaces (true);
}

} // namespace
} // namespace vux
