// The background rackspace and its metronome: the built-in clicks (checked with soxi), the
// settings it reads and writes, the click files it falls back from, the output wiring, and
// that it never touches the show. Replacing it and loading clicks while it plays happen on a
// running audio device.
#include "app/Globals.h"
#include "document/ShowFixture.h"

#include "document/RackSpacePlayHead.h"
#include "document/BackgroundRackspace.h"
#include "engine/MetronomeClickSounds.h"
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vux
{
namespace
{
// The metronome consists of two file players, accent and beat, each holding its click in the first
// lane and wired to the audio output of the background rackspace's graph. A new rackspace reads
// clicks and volume from the settings, and the setters store what they are given, so the tests
// alternate between changing a value and recreating the rackspace. The number of frames in a lane
// tells which click is loaded, and the graph's connections tell which outputs it reaches. The last
// test does the same work while an audio device is rendering.
constexpr int laneVolume = AudioFilePlayerAudioProcessor::firstLaneVolumeParameter;

struct Metronome : test::ShowFixture
{
    // The keys are removed first and the rackspace made anew afterwards, because one made earlier
    // may have read values left in the settings.
    Metronome()
    {
        for (auto* key : { "metronomeAccentFile", "metronomeBeatFile", "metronomeVolume", "metronomeChannels" })
            settings().removeValue (key);

        manager.recreateBackgroundRackspace();
    }

    // The manager is asked each time because recreateBackgroundRackspace replaces the object. A
    // reference to it, or to one of its players, must not be kept across that call.
    BackgroundRackspace& background() { return *manager.getBackgroundRackspace(); }

    static const AudioFilePlayerAudioProcessor::LaneInfo& clickOf (const AudioFilePlayerAudioProcessor& player)
    {
        return player.getLaneInfo (0);
    }

    /** A mono WAV file of `frames` frames at 48 kHz. */
    juce::File writeWav (const juce::String& name, int frames)
    {
        auto target = file (name);
        juce::WavAudioFormat wav;
        // The stream is released to the writer, which owns it from then on. The writer goes out of
        // scope as the function returns, and that completes the file before a caller opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (target.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> samples (1, frames);

        // A sine of half scale, at about 764 Hz for 48 kHz.
        for (int i = 0; i < frames; ++i)
            samples.setSample (0, i, 0.5f * (float) std::sin (i * 0.1));

        writer->writeFromAudioSampleBuffer (samples, 0, frames);
        return target;
    }

    // Counts the links leaving one player and, on the way, checks that each runs from its first
    // output to the audio output node. A result of 2 thus means one mono click sent to two
    // channels.
    int connectionsFrom (juce::uint32 nodeId)
    {
        int count = 0;

        for (int i = 0; i < background().getGraph().getNumConnections(); ++i)
        {
            const auto* c = background().getGraph().getConnection (i);

            if (c->sourceNodeId == nodeId)
            {
                EXPECT_EQ (c->sourceChannelIndex, 0) << "only the player's first output carries the click";
                EXPECT_EQ (c->destNodeId, background().getAudioOutputNodeId());
                ++count;
            }
        }

        return count;
    }
};

TEST (MetronomeClickSounds, TheBuiltInClicksAreTheWavFilesSoxiExpects)
{
    // Sizes and lengths are written out as numbers here, independent of the constants that the
    // other tests use.
    const struct { const juce::MemoryBlock& image; size_t bytes; int frames; } clicks[] = {
        { MetronomeClickSounds::getAccentWav(), 30516, 6605 },
        { MetronomeClickSounds::getBeatWav(), 21204, 4277 },
    };

    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    float peaks[2] {};

    for (int i = 0; i < 2; ++i)
    {
        const auto& click = clicks[i];
        EXPECT_EQ (click.image.getSize(), click.bytes);

        const auto written = folder.getFile().getChildFile ("click" + juce::String (i) + ".wav");
        ASSERT_TRUE (written.replaceWithData (click.image.getData(), click.image.getSize()));

        juce::ChildProcess soxi;
        // soxi has to be installed: the test fails here if it can't be started, as there is no
        // skip.
        ASSERT_TRUE (soxi.start (juce::StringArray { "soxi", written.getFullPathName() }));
        const auto report = soxi.readAllProcessOutput();
        EXPECT_TRUE (report.contains ("Sample Rate    : 44100")) << report;
        EXPECT_TRUE (report.contains ("Channels       : 2")) << report;
        EXPECT_TRUE (report.contains ("Precision      : 16-bit")) << report;
        EXPECT_TRUE (report.contains (juce::String (click.frames) + " samples")) << report;
        EXPECT_TRUE (report.contains ("Sample Encoding: 16-bit Signed Integer PCM")) << report;

        // What the sound is: a click that starts at once and dies away to nothing.
        juce::WavAudioFormat wav;
        // The reader takes over the stream, and the stream refers to the image without copying it.
        // That works because the image outlives the reader. The final true deletes the stream if
        // no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (click.image, false), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> samples (2, click.frames);
        reader->read (&samples, 0, click.frames, 0, true, true);
        peaks[i] = samples.getMagnitude (0, click.frames);
        // 441 frames at 44100 Hz are 10 ms. This form looks at the first channel alone, while the
        // peak above is taken over both.
        EXPECT_GT (samples.getMagnitude (0, 0, 441), 0.3f * peaks[i]) << "heard within 10 ms";
        EXPECT_LT (samples.getMagnitude (0, click.frames - 100, 100), 0.01f) << "silent at its end";
    }

    // Index 0 is the accent and index 1 the beat, following the order of the table.
    EXPECT_GT (peaks[0], 1.5f * peaks[1]) << "the accent is clearly louder";
}

TEST_F (Metronome, WithoutSettingsBothPlayersHoldTheBuiltInClicksAtSeventyPercentOnOutputsOneAndTwo)
{
    // The wiring is checked at the end of this test, and that needs an open device with its output
    // channels.
    ASSERT_TRUE (deviceOpen);
    EXPECT_EQ (background().getName(), "Background");
    EXPECT_TRUE (background().isBackgroundRackspace());
    EXPECT_TRUE (background().drivesTransport);
    EXPECT_TRUE (background().isPlayerRegistered()) << "active from the start";
    EXPECT_EQ (manager.getNumRackSpaces(), 1) << "not one of the show's rackspaces";

    // Players are held by reference, so the table must not outlive this rackspace. Nothing in the
    // test recreates it.
    const struct { AudioFilePlayerAudioProcessor& player; int frames; } players[] = {
        { background().getAccentPlayer(), MetronomeClickSounds::accentFrames },
        { background().getBeatPlayer(), MetronomeClickSounds::beatFrames },
    };

    for (const auto& p : players)
    {
        // An empty lane would make the comparisons that follow meaningless, so the test ends here
        // in that case.
        ASSERT_GT (clickOf (p.player).frames, 0);
        EXPECT_EQ (clickOf (p.player).frames, p.frames);
        EXPECT_EQ (clickOf (p.player).channels, 2);
        EXPECT_EQ (clickOf (p.player).sampleRate, 44100.0);
        // The volume key was removed by the fixture, so 70 percent is the default, held by the
        // parameter as 0.7.
        EXPECT_FLOAT_EQ (p.player.getParameters()[laneVolume]->getValue(), 0.7f);
        EXPECT_EQ (p.player.getParameters()[laneVolume]->getName (100), "Lane 1 Volume");
        EXPECT_TRUE (p.player.isMetronomeInstance());
        EXPECT_FALSE (p.player.getGlobalLoop());
        EXPECT_EQ (p.player.getLanes().getOutputChoice (0), 5);
        EXPECT_EQ (p.player.getTotalNumInputChannels(), 0);
        EXPECT_EQ (p.player.getTotalNumOutputChannels(), 8);
        EXPECT_TRUE (p.player.deferrable) << "unloadable like a hosted plug-in";
    }

    EXPECT_EQ (connectionsFrom (background().getAccentNodeId()), 2);
    EXPECT_EQ (connectionsFrom (background().getBeatNodeId()), 2);
}

TEST_F (Metronome, VolumeIsStoredAsAPercentAndSetOnBothPlayers)
{
    // The setter takes a percentage and the parameter runs from 0 to 1, so 50 arrives as 0.5 while
    // the settings keep 50.
    background().setMetronomeVolume (50);
    EXPECT_FLOAT_EQ (background().getAccentPlayer().getParameters()[laneVolume]->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (background().getBeatPlayer().getParameters()[laneVolume]->getValue(), 0.5f);
    EXPECT_EQ (settings().getIntValue ("metronomeVolume"), 50);

    manager.recreateBackgroundRackspace();
    EXPECT_FLOAT_EQ (background().getBeatPlayer().getParameters()[laneVolume]->getValue(), 0.5f) << "read back by a new one";
}

TEST_F (Metronome, ClickFilesFallBackToTheBuiltInClickAndTheirPathsAreStored)
{
    // 1234 frames match neither built-in click, whose lengths are 6605 and 4277, so the length
    // alone shows which sound was loaded.
    const auto ownClick = writeWav ("own.wav", 1234);
    auto damaged = file ("damaged.wav");
    damaged.replaceWithText ("RIFF\x10\x00\x00\x00WAVEnot a wave at all");

    // A folder, a missing file, a damaged one, a relative path and no path at all each end with
    // the built-in click.
    const struct { juce::String path; int accentFrames; } cases[] = {
        { ownClick.getFullPathName(), 1234 },
        { folder.getFile().getFullPathName(), MetronomeClickSounds::accentFrames },
        { file ("missing.wav").getFullPathName(), MetronomeClickSounds::accentFrames },
        { damaged.getFullPathName(), MetronomeClickSounds::accentFrames },
        { "relative/click.wav", MetronomeClickSounds::accentFrames },
        { {}, MetronomeClickSounds::accentFrames },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        background().selectMetronomeAccentFile (c.path);
        ASSERT_GT (clickOf (background().getAccentPlayer()).frames, 0);
        EXPECT_EQ (clickOf (background().getAccentPlayer()).frames, c.accentFrames);
        // The path is stored even when it could not be loaded. The default "unset" tells a missing
        // key from the empty path stored by the last case.
        EXPECT_EQ (settings().getValue ("metronomeAccentFile", "unset"), c.path);
    }

    background().selectMetronomeBeatFile (ownClick.getFullPathName());
    EXPECT_EQ (clickOf (background().getBeatPlayer()).frames, 1234);
    // The lane reports the file's own rate, not the 44100 Hz of the built-in clicks.
    EXPECT_EQ (clickOf (background().getBeatPlayer()).sampleRate, 48000.0);
    EXPECT_EQ (settings().getValue ("metronomeBeatFile"), ownClick.getFullPathName());

    manager.recreateBackgroundRackspace();
    EXPECT_EQ (clickOf (background().getBeatPlayer()).frames, 1234) << "a new one reads the stored click";
}

TEST_F (Metronome, TheChannelSetDecidesTheConnections)
{
    ASSERT_TRUE (deviceOpen);
    // The digits are read from the right, the last one standing for the first output. "1" and "10"
    // therefore give one connection each, to different outputs, and "1111" still gives two.
    const struct { const char* channels; int each; } cases[] = { { "11", 2 }, { "10", 1 }, { "1", 1 }, { "0", 0 }, { "1111", 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        settings().setValue ("metronomeChannels", c.channels);
        // The setting is read at this call, and the connections made before are replaced: the
        // counts go down from 2 to 1 and then to 0 without being cleared by the test.
        background().connectMetronomeOutputs();
        EXPECT_EQ (connectionsFrom (background().getAccentNodeId()), c.each);
        EXPECT_EQ (connectionsFrom (background().getBeatNodeId()), c.each);
    }

    settings().setValue ("metronomeChannels", "10");
    background().connectMetronomeOutputs();
    // Both channel numbers count from 0, so this asks for a link from the player's first output to
    // the second device output.
    const auto* c = background().getGraph().getConnectionBetween (background().getAccentNodeId(), 0, background().getAudioOutputNodeId(), 1);
    EXPECT_NE (c, nullptr) << "\"10\" is the second output";
}

TEST_F (Metronome, EditingTheBackgroundRackspaceNeverMarksTheShowChanged)
{
    manager.setChangedFlag (false);

    background().connectMetronomeOutputs();
    background().setMetronomeVolume (30);
    background().selectMetronomeBeatFile ({});
    background().addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()));
    manager.recreateBackgroundRackspace();
    // Change notices may still be waiting in the message queue. They are delivered before the flag
    // is looked at, so that a late one would be seen.
    test::runPendingMessages();

    EXPECT_FALSE (manager.hasChangedSinceSaved());
}

TEST_F (Metronome, EachClickStopsTheOtherOne)
{
    // As the audio thread would: nothing renders meanwhile.
    const juce::ScopedLock audioThread (manager.getPlayHead().getLock());
    auto& accent = background().getAccentPlayer();
    auto& beat = background().getBeatPlayer();

    // The argument says whether the click is the accent: false starts the beat player, true the
    // accent player.
    background().playMetronomeClick (false);
    EXPECT_TRUE (beat.isPlaying());
    EXPECT_FALSE (accent.isPlaying());

    background().playMetronomeClick (true);
    EXPECT_TRUE (accent.isPlaying());
    EXPECT_FALSE (beat.isPlaying());

    // One of the two is still playing here, so the call has something to stop.
    background().stopMetronomePlayers();
    EXPECT_FALSE (accent.isPlaying() || beat.isPlaying());
}

/** The transport runs fast with the metronome on, on the null device, while the message
    thread replaces the background rackspace and its click sounds. */
TEST_F (Metronome, ReplacingItAndItsClicksWhileTheyPlayIsSafe)
{
    ASSERT_TRUE (deviceOpen);
    // 30000 frames at 48 kHz last 0.625 s, while a beat at tempo 999 takes about 0.06 s, so a
    // click is still sounding when the next one is due and when its sound is replaced.
    const auto ownClick = writeWav ("own.wav", 30000);
    manager.setTempo (999.0);
    manager.setMetronomeActive (true);
    manager.applyPlayheadState (true);

    for (int round = 0; round < 10; ++round)
    {
        // The uid is compared and not the address, because a new object may be placed where the
        // old one was.
        const auto before = background().uid;
        manager.recreateBackgroundRackspace();
        EXPECT_NE (background().uid, before);
        EXPECT_TRUE (background().isPlayerRegistered());

        for (int load = 0; load < 4; ++load)
        {
            // Even passes load the test's file and odd ones go back to the built-in clicks, so
            // both directions of the swap happen twice a round.
            background().selectMetronomeBeatFile (load % 2 == 0 ? ownClick.getFullPathName() : juce::String());
            background().selectMetronomeAccentFile (load % 2 == 0 ? ownClick.getFullPathName() : juce::String());
            // Waiting for three blocks lets the audio thread render with the new sounds before
            // they are replaced again.
            EXPECT_TRUE (test::NullAudioDeviceType::waitForBlocks (3));
        }
    }

    const auto blocks = background().getNumBlocksProcessed();
    EXPECT_TRUE (test::NullAudioDeviceType::waitForBlocks (10));
    // Ten blocks were waited for and nine are asked for, which leaves room for one that was under
    // way when the count was read.
    EXPECT_GE (background().getNumBlocksProcessed(), blocks + 9) << "the last one renders";
    EXPECT_GT (manager.getPlayHead().getCurrentPosition().ppqPosition, 0.0) << "and drives the transport";

    // The transport is stopped and the metronome switched off before the fixture is taken down.
    manager.applyPlayheadState (false);
    manager.setMetronomeActive (false);
}

} // namespace
} // namespace vux
