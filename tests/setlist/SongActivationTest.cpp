// What happens when a song part becomes current or a song is entered: the rackspace switch in
// setlist mode, tempo and time signature, the part's MIDI messages, transpose and the song's
// program change through the MIDI output sink.
#include "app/Globals.h"
#include "SetlistTestSupport.h"

#include "engine/PlainAudioProcessor.h"
#include "document/RackSpaceGraph.h"
#include "internal/midi/ObjectWithMIDIProcessCapability.h"
#include "platform/MidiDevices.h"

namespace vux
{
namespace
{
/** A MIDI block as a MIDI OUT block is to song parts: it records what it is given. */
class RecordingMidiBlock : public PlainAudioProcessor<juce::AudioProcessor>,
                           public ObjectWithMIDIProcessCapability
{
public:
    // No audio channels at all: the block is there for messages only.
    RecordingMidiBlock() { setPlayConfigDetails (0, 0, 48000.0, 256); }

    juce::Array<juce::MidiMessage> received;

    // Keeps the messages in the order of the calls, which is what the tests on ordering rely on.
    void processMidiMessage (const juce::MidiMessage& message, bool) override { received.add (message); }

    const juce::String getName() const override       { return "MIDI Out"; }
    void prepareToPlay (double, int) override         {}
    void releaseResources() override                  {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    bool acceptsMidi() const override                 { return true; }
    bool producesMidi() const override                { return true; }
};

// Gives each message as upper-case bytes separated by spaces, with a comma between messages:
// controller 7 at 100 on channel 1 reads "B0 07 64".
juce::String toHex (const juce::Array<juce::MidiMessage>& messages)
{
    juce::StringArray texts;

    for (const auto& message : messages)
        texts.add (juce::String::toHexString (message.getRawData(), message.getRawDataSize()).toUpperCase());

    return texts.joinIntoString (", ");
}

struct SongActivation : test::SetlistFixture
{
    void SetUp() override
    {
        // The base SetUp removes all rackspaces, so it has to run before the three are made.
        SetlistFixture::SetUp();
        makeRackSpaces (3);
        // The random number gives each test an output of its own, as nothing here removes the
        // outputs of earlier tests.
        output = "SongOut" + juce::String (juce::Random::getSystemRandom().nextInt());
        Globals::getInstance().getMidiDevices().addVirtualOutput (output);
        // The list of names is read at this point, so the virtual output must have been added
        // before.
        Globals::getInstance().updateMidiOutputs (Globals::getInstance().getMidiDevices().getOutputNames());
    }

    // The list grows for as long as the output exists. Tests therefore note its size first and cut
    // that many messages off the front afterwards.
    static juce::Array<juce::MidiMessage> sentTo (const juce::String& name)
    {
        return Globals::getInstance().getMidiDevices().getMessagesSentTo (name);
    }

    // The rackspace takes over the block, so the returned reference is good only while the node is
    // in it. The handle is the name by which a part's MIDI text addresses the block.
    RecordingMidiBlock& addMidiBlock (int rackSpaceIndex, const juce::String& handle)
    {
        auto& rackSpace = *show().getRackSpace (rackSpaceIndex);
        auto* node = rackSpace.addNode (std::make_unique<RecordingMidiBlock>());
        rackSpace.setNodeHandleName (node->nodeId, handle);
        return *dynamic_cast<RecordingMidiBlock*> (node->getProcessor());
    }

    juce::String output;
};

TEST_F (SongActivation, SongProgramChangeGoesToTheSongOutputOnItsChannel)
{
    settings().setValue ("songMidiOutDev", output);
    auto& song = makeSong ("S", { 0 });
    song.sendPC = true;
    // Bank 130 is 1 * 128 + 2, so controller 0 carries 01 and controller 32 (hex 20) carries 02,
    // both ahead of the program change.
    song.bankToSend = 130;
    song.pcToSend = 5;

    // Channel 2 shows as 1 in the low half of the status byte. Both 0 and 17 lie outside 1 to 16
    // and fall back to channel 1.
    const std::pair<int, const char*> channels[] = {
        { 2, "B1 00 01, B1 20 02, C1 05" },
        { 0, "B0 00 01, B0 20 02, C0 05" },
        { 17, "B0 00 01, B0 20 02, C0 05" },
    };

    for (auto [channel, expected] : channels)
    {
        settings().setValue ("songMidiOutCh", channel);
        const auto before = sentTo (output).size();
        const auto flashesBefore = Globals::getInstance().getMidiOutActivityCount();
        // Song 0 is selected again in each round, and each selection sends its messages anew even
        // though the song is already active.
        master().selectSong (0, 0);
        auto sent = sentTo (output);
        sent.removeRange (0, before);
        EXPECT_EQ (toHex (sent), expected) << "songMidiOutCh " << channel;
        // The three messages of one song change count as a single flash.
        EXPECT_EQ (Globals::getInstance().getMidiOutActivityCount() - flashesBefore, 1u) << "the MIDI-out light flashes";
    }

    song.sendPC = false;
    const auto before = sentTo (output).size();
    const auto flashesBefore = Globals::getInstance().getMidiOutActivityCount();
    master().selectSong (0, 0);
    EXPECT_EQ (sentTo (output).size(), before);
    EXPECT_EQ (Globals::getInstance().getMidiOutActivityCount(), flashesBefore);
}

TEST_F (SongActivation, PartTimeWinsOverSongTimeAndBadValuesNeverReachThePlayHead)
{
    auto& song = makeSong ("S", { 0, 0, 0, 0 });
    song.overrideTime = true;
    song.bpm = 96.0f;
    song.sigNum = 3;
    song.sigDen = 4;
    auto& own = *song.parts[1];
    own.overrideTime = true;
    own.bpm = 140.0f;
    own.sigNum = 4;
    own.sigDen = 4;
    auto& broken = *song.parts[2];
    broken.overrideTime = true;
    broken.bpm = 0.0f;
    broken.sigNum = 0;
    broken.sigDen = 3;

    // Part 1 has valid time of its own. Part 2 asks for an override too, but its 0 bpm and 0/3 are
    // unusable, so it gets the song's 96 in 3/4, just like parts 0 and 3, which ask for none.
    const struct { int part; double bpm; int num, den; } cases[] = {
        { 0, 96.0, 3, 4 }, { 1, 140.0, 4, 4 }, { 2, 96.0, 3, 4 }, { 3, 96.0, 3, 4 },
    };

    for (const auto& c : cases)
    {
        // A tempo that none of the cases expects, so a selection that left the tempo alone would
        // be noticed.
        show().setTempo (111.0f);
        song.selectPart (c.part);
        EXPECT_EQ (show().getTempo(), c.bpm) << "part " << c.part;
        EXPECT_EQ (show().getTimeSigNumerator(), c.num) << "part " << c.part;
        EXPECT_EQ (show().getTimeSigDenominator(), c.den) << "part " << c.part;
    }

    // Part 0 has no time of its own, so nothing is left to fall back on but the defaults.
    song.bpm = 0.0f;
    song.sigDen = 0;
    song.selectPart (0);
    EXPECT_EQ (show().getTempo(), 120.0) << "a broken song time falls back to 120 in 4/4";
    EXPECT_EQ (show().getTimeSigDenominator(), 4);

    song.overrideTime = false;
    show().setTempo (111.0f);
    song.selectPart (3);
    EXPECT_EQ (show().getTempo(), 111.0) << "without any override the time is left alone";
}

TEST_F (SongActivation, PartMessagesGoToMidiBlocksByHandleThenToOutputsByName)
{
    // The block sits in rackspace 1 because the part does; handles are looked up in the part's own
    // rackspace.
    auto& block = addMidiBlock (1, "mySynth");
    auto& song = makeSong ("S", { 1 });
    auto& part = *song.parts[0];

    // Commas separate targets and semicolons the messages for one target. The text returned names
    // the unknown target, yet the two valid ones are kept and receive their messages below.
    EXPECT_EQ (part.setMidiOut ("mySynth: 0xB0 7 100; 0xC0 3, " + output + ": 0x90 60 100, nowhere: 0xC0 1"),
               "Block or device: 'nowhere' does not exist in rackspace: 'Rackspace_1'");
    const auto before = sentTo (output).size();

    song.selectPart (0);
    EXPECT_EQ (toHex (block.received), "B0 07 64, C0 03") << "both messages, in order";
    EXPECT_GT (block.received[0].getTimeStamp(), 0.0);
    auto sent = sentTo (output);
    sent.removeRange (0, before);
    // Note 60 is hex 3C and velocity 100 is hex 64.
    EXPECT_EQ (toHex (sent), "90 3C 64");

    // Only rackspaces 0 to 2 exist.
    part.rackspace = 7;
    block.received.clear();
    song.selectPart (0);
    EXPECT_TRUE (block.received.isEmpty()) << "a part without an existing rackspace sends nothing";
}

TEST_F (SongActivation, OnlySetlistModeSwitchesRackspaces)
{
    useAudioDevice();
    ASSERT_TRUE (show().switchToRackSpace (0, 0, false));
    auto& song = makeSong ("S", { 0, 2 });
    song.parts[1]->variation = 2;
    addMidiBlock (2, "synth");
    song.parts[1]->overrideTime = true;
    song.parts[1]->bpm = 77.0f;

    // Setlist mode is still off from SetUp, so the part's tempo applies while rackspace 0 stays
    // active.
    song.selectPart (1);
    EXPECT_EQ (show().getActiveIndex(), 0);
    EXPECT_EQ (show().getTempo(), 77.0) << "the time still applies";

    Globals::getInstance().setSetlistMode (true);
    // Part 1 is already current, so going back to part 0 first makes the next call a real change
    // of part.
    song.selectPart (0);
    song.selectPart (1);
    EXPECT_EQ (show().getActiveIndex(), 2);
    EXPECT_EQ (show().getRackSpace (2)->getCurrentVariation(), 2);
}

TEST_F (SongActivation, SelectingParts)
{
    auto& song = makeSong ("S", { 0, 0 });
    test::NotificationRecorder notifications;

    // The song has parts 0 and 1, so these are the nearest invalid indexes on either side.
    song.selectPart (-1);
    song.selectPart (2);
    EXPECT_TRUE (notifications.take().isEmpty()) << "indexes outside the parts do nothing";

    song.selectPart (song.currentPart);
    EXPECT_EQ (notifications.count (MSG_SONG_OR_PART_SWITCHED), 1) << "the current part is applied again";

    // The flag is still set when the test ends; the base SetUp clears it for the next one.
    setlists().setImporting (true);
    song.selectPart (1);
    EXPECT_EQ (song.currentPart, 1);
    EXPECT_TRUE (notifications.take().isEmpty()) << "while importing only the index moves";
}

TEST_F (SongActivation, EnteringASongSetsItsTransposeOnlyWhenItDiffers)
{
    auto& song = makeSong ("S", { 0 });
    // Set before the recorder exists and equal to the song's own transpose, so entering the song
    // has nothing to change.
    show().setGlobalTranspose (0, false);
    test::NotificationRecorder notifications;

    master().selectSong (0, 0);
    EXPECT_EQ (notifications.count (MSG_GLOBAL_TRANSPOSE_CHANGED), 0);

    song.transpose = -3;
    master().selectSong (0, 0);
    EXPECT_EQ (show().getGlobalTranspose(), -3);
    EXPECT_EQ (notifications.count (MSG_GLOBAL_TRANSPOSE_CHANGED), 1);
}

} // namespace
} // namespace vux
