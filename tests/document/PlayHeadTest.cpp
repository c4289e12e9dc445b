// The play head: what plug-ins see before anything is set, the checks on tempo and time
// signature from every caller, a rackspace's own tempo, start and stop with the script's say,
// the transport step's beats, clicks and bar starts, and following an external MIDI clock.
#include "TransportFixture.h"

#include "app/NotificationNames.h"
#include "document/LinkSession.h"

#include <cmath>
#include <limits>
#include <thread>

namespace vux
{
namespace
{
using test::PlayHead;
using test::TransportFixture;

/** Collects the log lines written while it exists. */
struct LogCapture : juce::Logger
{
    // The logger found here is put back by the destructor, so captures that overlap must end in
    // the reverse order of their creation.
    LogCapture()  { previous = juce::Logger::getCurrentLogger(); juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override
    {
        // A log line is delivered on the thread that writes it, so the list is locked here and in
        // take().
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }

    // Hands over the lines and leaves the list empty, so each call returns only what was logged
    // since the one before. The refusal tests rely on this to count one line per refused value.
    juce::StringArray take()
    {
        const juce::ScopedLock sl (lock);
        return std::exchange (lines, {});
    }

    // Null when no logger was installed, and then the destructor sets null again.
    juce::Logger* previous = nullptr;
    juce::CriticalSection lock;
    juce::StringArray lines;
};

//==============================================================================
using PlayHeadTime = test::ShowFixture;

TEST_F (PlayHeadTime, BeforeAnythingIsSetPluginsSee120In44Stopped)
{
    const auto info = manager.getPlayHead().getPosition();
    ASSERT_TRUE (info.hasValue());
    EXPECT_EQ (*info->getBpm(), 120.0);
    EXPECT_EQ (info->getTimeSignature()->numerator, 4);
    EXPECT_EQ (info->getTimeSignature()->denominator, 4);
    EXPECT_FALSE (info->getIsPlaying());
    EXPECT_EQ (*info->getPpqPosition(), 0.0);
    EXPECT_EQ (*info->getTimeInSamples(), 0);
    EXPECT_FALSE (manager.getPlayHead().isLinkEnabled()) << "Link starts switched off";
    EXPECT_FALSE (manager.isPlayheadEnabled());
}

TEST_F (PlayHeadTime, TempoAndSignaturesThatMakeNoSenseAreRefusedWithALogLine)
{
    // 97 bpm and 3/8 differ from the starting 120 and 4/4, so a refusal that fell back to the
    // defaults would be noticed below.
    manager.setTempo (97.0);
    manager.setTimeSignatureNumerator (3);
    manager.setTimeSignatureDenominator (8);
    LogCapture log;

    // NaN compares false with everything, so a plain check for "zero or less" would let it
    // through. The infinities need an upper limit or a finiteness check.
    for (const auto bpm : { 0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (bpm);
        EXPECT_FALSE (manager.setTempo (bpm));
        EXPECT_EQ (log.take().size(), 1);
    }

    // 65 is the first value above the range; 64 is accepted further down.
    for (const auto numerator : { 0, -1, 65 })
    {
        SCOPED_TRACE (numerator);
        EXPECT_FALSE (manager.setTimeSignatureNumerator (numerator));
        EXPECT_EQ (log.take().size(), 1);
    }

    // 3 and 6 lie within the range but are not powers of two, while 128 is a power of two beyond
    // 64.
    for (const auto denominator : { 3, 0, -4, 6, 128 })
    {
        SCOPED_TRACE (denominator);
        EXPECT_FALSE (manager.setTimeSignatureDenominator (denominator));
        EXPECT_EQ (log.take().size(), 1);
    }

    EXPECT_EQ (manager.getTempo(), 97.0) << "nothing refused reached the play head";
    EXPECT_EQ (manager.getTimeSigNumerator(), 3);
    EXPECT_EQ (manager.getTimeSigDenominator(), 8);

    // Both ends of the range, 1 and 64, are accepted, and so is a numerator that is no power of
    // two.
    for (const auto& [numerator, denominator] : { std::pair { 1, 1 }, std::pair { 64, 64 }, std::pair { 7, 16 } })
    {
        EXPECT_TRUE (manager.setTimeSignatureNumerator (numerator));
        EXPECT_TRUE (manager.setTimeSignatureDenominator (denominator));
        EXPECT_EQ (manager.getTimeSigNumerator(), numerator);
        EXPECT_EQ (manager.getTimeSigDenominator(), denominator);
    }

    EXPECT_TRUE (log.take().isEmpty());
}

// The play head and Link each keep a tempo. The show's value is stored as given, and only the copy
// passed to Link is limited, here from 1000 to 999.
TEST_F (PlayHeadTime, ATempoAboveLinksRangeStaysHereAndReachesLinkHeldTo999)
{
    EXPECT_TRUE (manager.setTempo (1000.0));
    EXPECT_EQ (manager.getTempo(), 1000.0);
    EXPECT_EQ (manager.getShowTempo(), 1000.0);
    EXPECT_EQ (manager.getPlayHead().getLinkTempo(), 999.0);

    // Link reports the change back on its own thread; that echo must not become a new tempo.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (manager.getTempo(), 1000.0);

    // The low end works the same way: 5 bpm stays here while Link is held at 20, and the 20 that
    // Link reports back must not replace the 5.
    EXPECT_TRUE (manager.setTempo (5.0));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (manager.getTempo(), 5.0);
    EXPECT_EQ (manager.getPlayHead().getLinkTempo(), 20.0);
}

// A clock tick is a 24th of a beat. At 120 bpm and 48 kHz that is 48000 * 60 / (120 * 24) = 1000
// samples, and the result is the number of whole blocks in it, but at least 1.
TEST_F (PlayHeadTime, BlocksPerClockTickFollowTempoRateAndBufferSize)
{
    struct Case { double bpm, rate; int buffer, expected; };

    // The 1000 samples give 1000 / 64 = 15.6, so 15, and 1000 / 512 = 1.95, so 1. At 60 bpm and
    // 44.1 kHz a tick is 1837.5 samples, or 28 blocks of 64. At 999 bpm a block of 1024 is longer
    // than a tick, which gives 1 by the lower limit. The last three cases have a zero tempo, rate
    // or buffer size and must give 1 too, not a division by zero.
    for (const auto& c : { Case { 120.0, 48000.0, 512, 1 }, Case { 120.0, 48000.0, 64, 15 }, Case { 120.0, 48000.0, 256, 3 },
                           Case { 60.0, 44100.0, 64, 28 }, Case { 999.0, 48000.0, 1024, 1 },
                           Case { 0.0, 48000.0, 64, 1 }, Case { 120.0, 0.0, 64, 1 }, Case { 120.0, 48000.0, 0, 1 } })
    {
        SCOPED_TRACE (juce::String (c.bpm) + " bpm, " + juce::String (c.rate) + " Hz, " + juce::String (c.buffer));
        EXPECT_EQ (PlayHead::computeBlocksPerClockTick (c.bpm, c.rate, c.buffer), c.expected);
    }

    ASSERT_TRUE (deviceOpen);
    manager.setTempo (120.0);
    EXPECT_EQ (manager.getPlayHead().getBlocksPerClockTick(), 3) << "the null device: 256 frames at 48 kHz";
}

TEST_F (PlayHeadTime, ARackspaceWithItsOwnTempoShowsItAndLeavesTheShowsTempoAlone)
{
    ASSERT_TRUE (deviceOpen);
    manager.setTempo (120.0);
    manager.setTimeSignatureNumerator (4);
    manager.setTimeSignatureDenominator (4);
    manager.createNewRackSpace (true);
    auto& own = *manager.getRackSpace (1);
    // With this flag set, switching to the rackspace applies the bpm, timeNum and timeDen given
    // here in place of the show's.
    own.resetTimeInfo = true;
    own.bpm = 90.0f;
    own.timeNum = 3;
    own.timeDen = 8;

    ASSERT_TRUE (manager.switchToRackSpace (1, -1, true));
    EXPECT_EQ (manager.getTempo(), 90.0);
    EXPECT_EQ (manager.getTimeSigNumerator(), 3);
    EXPECT_EQ (manager.getTimeSigDenominator(), 8);
    // Two tempos are kept apart: getTempo() is the one in force, getShowTempo() the one that is
    // saved and returned to.
    EXPECT_EQ (manager.getShowTempo(), 120.0);
    EXPECT_EQ (*manager.getPlayHead().getPosition()->getBpm(), 90.0) << "what plug-ins see";
    EXPECT_EQ (manager.getPlayHead().getLinkTempo(), 90.0);
    EXPECT_EQ (manager.createXml (false)->getIntAttribute ("gbpm"), 120) << "the show saves its own tempo";

    ASSERT_TRUE (manager.switchToRackSpace (0, -1, true));
    EXPECT_EQ (manager.getTempo(), 120.0);
    EXPECT_EQ (manager.getTimeSigNumerator(), 4);

    ASSERT_TRUE (manager.switchToRackSpace (1, -1, true));
    // While the rackspace is active, a new tempo replaces both its 90 in force and the show's 120.
    EXPECT_TRUE (manager.setTempo (100.0));
    EXPECT_EQ (manager.getTempo(), 100.0);
    EXPECT_EQ (manager.getShowTempo(), 100.0) << "setting the tempo inside it sets the show's";

    // The show comes back at 100 and not at its earlier 120, because the tempo set inside the
    // other rackspace was stored as the show's.
    ASSERT_TRUE (manager.switchToRackSpace (0, -1, true));
    EXPECT_EQ (manager.getTempo(), 100.0);

    // A damaged rackspace time never reaches the play head.
    LogCapture log;
    // Only the bpm is damaged. The fallback is the show's 100, which can be told apart from both
    // the 90 this rackspace had and the 120 the show began with.
    own.bpm = 0.0f;
    ASSERT_TRUE (manager.switchToRackSpace (1, -1, true));
    EXPECT_EQ (manager.getTempo(), 100.0);

    // The switch also logs the rackspaces' activation; the damaged time is one line of its own.
    const auto lines = log.take();
    int timeLines = 0;

    for (const auto& line : lines)
        timeLines += line.contains ("is not valid; the show's time is used.") ? 1 : 0;

    EXPECT_EQ (timeLines, 1) << lines.joinIntoString ("\n");
}

//==============================================================================
struct TransportSteps : TransportFixture
{
    TransportSteps()
    {
        manager.setTempo (120.0);
        manager.setTimeSignatureNumerator (4);
        manager.setTimeSignatureDenominator (4);
        // Switched on here because the steps' click flags are checked; the test for the silent
        // metronome switches it off again.
        manager.setMetronomeActive (true);
    }
};

TEST_F (TransportSteps, BeatsComeOnceEachWithTheAccentAndBarStartOnEveryFourth)
{
    ASSERT_TRUE (deviceOpen);
    manager.applyPlayheadState (true);
    EXPECT_TRUE (playHead().isPlaying()) << "without Link a start plays at once";

    // The position begins at 0 in this block and no beat is reported yet. Beat 0 comes with the
    // next block, so the tests run one block before they collect beats.
    const auto first = runBlock (256);
    EXPECT_EQ (first.beat, -1) << "nothing in the first block";
    EXPECT_EQ (first.position.ppqPosition, 0.0);
    EXPECT_FALSE (first.accentClick || first.beatClick);

    // The result holds only the steps that reported a beat. Up to position 8.5 these are beats 0
    // to 8, nine in all.
    const auto steps = runUntilBeat (256, 8.5);
    ASSERT_EQ (steps.size(), 9u);

    for (int beat = 0; beat < 9; ++beat)
    {
        const auto& step = steps[(size_t) beat];
        SCOPED_TRACE (beat);
        EXPECT_EQ (step.beat, beat);
        EXPECT_EQ (step.accentClick, beat % 4 == 0);
        EXPECT_EQ (step.beatClick, beat % 4 != 0);
        EXPECT_GE (step.position.ppqPosition, beat);
        EXPECT_LT (step.position.ppqPosition, beat + 0.1) << "reported in the first tenth of its beat";
        // Integer division finds the start of the bar: beat 6 gives 6 / 4 * 4 = 4.
        EXPECT_EQ (step.position.ppqPositionOfLastBarStart, (double) (beat / 4 * 4));
        // At 120 bpm two beats pass in a second, so the time in seconds is half the position.
        EXPECT_NEAR (step.position.timeInSeconds, step.position.ppqPosition / 2.0, 1.0e-9);
    }

    // The posted half reaches the message thread, for the rackspace that was current.
    test::dispatchUntil ([this] { return listener.postedBeats.size() == 9; }, 5000);
    ASSERT_EQ (listener.postedBeats.size(), 9u);
    // Each posted entry pairs a rackspace with a beat number.
    EXPECT_EQ (listener.postedBeats.front().first, manager.getCurrentRackSpace (false));
    EXPECT_EQ (listener.postedBeats.back().second, 8);
}

TEST_F (TransportSteps, LongBlocksMissNoBeatAndReportNoneTwice)
{
    struct Case { int frames; double bpm; };

    // The longest step, 2048 frames at 999 bpm, is about 0.71 beat at 48 kHz, so a block holds at
    // most one beat start but nearly every block has one. At the other end, 64 frames at 20 bpm
    // make thousands of blocks per beat, and each beat must still be reported once.
    for (const auto& c : { Case { 1024, 300.0 }, Case { 512, 999.0 }, Case { 2048, 999.0 }, Case { 64, 20.0 } })
    {
        SCOPED_TRACE (juce::String (c.frames) + " frames at " + juce::String (c.bpm) + " bpm");
        // The stop puts the position back to 0, so every case counts its beats from 0 at its own
        // tempo.
        manager.applyPlayheadState (false);
        manager.setTempo (c.bpm);
        manager.applyPlayheadState (true);
        runBlock (c.frames);

        const auto steps = runUntilBeat (c.frames, 12.0);
        // Beats 0 to 11 must be there. Beat 12 may come with the last block, so more than twelve
        // is accepted.
        ASSERT_GE (steps.size(), 12u);

        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ (steps[i].beat, (int) i);
    }
}

TEST_F (TransportSteps, ThePositionFollowsTheSamplesNotWhenTheCallbacksCome)
{
    manager.applyPlayheadState (true);
    runBlock (256);
    // The fixed seed gives the same sequence of early and late callbacks in every run.
    juce::Random jitter (7);
    // The block's length in seconds times the two beats per second of 120 bpm.
    const auto beatsPerBlock = 256.0 / sampleRate * 2.0;

    for (int block = 1; block <= 400; ++block)
    {
        // Callbacks come up to 4 ms early or late, as on a busy machine.
        now() += (jitter.nextDouble() - 0.5) * 8.0;
        const auto step = runBlock (256);
        // The first block stood at 0, so this one must lie exactly its number of blocks further
        // on. The tolerance covers rounding only: a position taken from the jittered clock would
        // be off by up to 0.008 beat.
        ASSERT_NEAR (step.position.ppqPosition, block * beatsPerBlock, 1.0e-9);
        ASSERT_EQ (step.position.timeInSamples, block * 256);

        if (step.beat >= 0)
        {
            EXPECT_LE (step.position.ppqPosition - step.beat, beatsPerBlock + 1.0e-9) << "at most a block after beat " << step.beat << " began";
        }
    }

    // At 48 kHz, 400 blocks of 256 frames come to 4.27 beats, which contain the starts of beats 0
    // to 4.
    EXPECT_EQ (listener.syncBeats.size(), 5u);
}

TEST_F (TransportSteps, StopPutsThePositionBackAndSilencesBothPlayers)
{
    ASSERT_TRUE (deviceOpen);
    manager.applyPlayheadState (true);
    runUntilBeat (256, 2.5);

    // A click is sounding when the stop comes.
    background().playMetronomeClick (true);
    // Started directly, so that the stop finds both players at work and has to silence each of
    // them.
    background().getBeatPlayer().startPlayback();
    manager.applyPlayheadState (false);

    const auto position = playHead().getCurrentPosition();
    EXPECT_FALSE (position.isPlaying);
    EXPECT_EQ (position.ppqPosition, 0.0);
    EXPECT_EQ (position.timeInSeconds, 0.0);
    EXPECT_EQ (position.ppqPositionOfLastBarStart, 0.0);
    EXPECT_FALSE (background().getAccentPlayer().isPlaying());
    EXPECT_FALSE (background().getBeatPlayer().isPlaying());
    EXPECT_EQ (runBlock (256).beat, -1) << "nothing moves while stopped";

    // A new start counts from beat 0 again.
    manager.applyPlayheadState (true);
    // This block only sets the position to 0. Running on to 0.5 then yields beat 0 alone, with the
    // accent of a bar's start.
    runBlock (256);
    const auto steps = runUntilBeat (256, 0.5);
    ASSERT_EQ (steps.size(), 1u);
    EXPECT_EQ (steps[0].beat, 0);
    EXPECT_TRUE (steps[0].accentClick);
}

TEST_F (TransportSteps, WithTheMetronomeOffBeatsStillReachTheScriptsButNoClickSounds)
{
    ASSERT_TRUE (deviceOpen);
    manager.setMetronomeActive (false);
    // The default of true makes this fail if the setter did not write the setting at all.
    EXPECT_FALSE (test::ShowFixture::settings().getBoolValue ("metronomeActive", true));
    manager.applyPlayheadState (true);
    runBlock (256);

    for (const auto& step : runUntilBeat (256, 4.5))
        EXPECT_FALSE (step.accentClick || step.beatClick);

    // Beats 0 to 4 lie before position 4.5, and the listener gets them although no click was
    // played.
    EXPECT_EQ (listener.syncBeats.size(), 5u);
}

TEST_F (TransportSteps, AScriptWithASystemEventHandlerDecidesUnlessBypassed)
{
    ASSERT_TRUE (deviceOpen);
    // The listener now acts as a script that handles the request itself, so the manager must leave
    // the transport as it is.
    listener.takesStartStop = true;

    manager.enablePlayhead (true, false);
    EXPECT_EQ (listener.startStopRequests, std::vector<bool> { true });
    EXPECT_FALSE (manager.isPlayheadEnabled()) << "only the script's handler ran";

    // The second argument bypasses the script: the listener isn't asked, so its list of requests
    // stays at one entry.
    manager.enablePlayhead (true, true);
    EXPECT_TRUE (manager.isPlayheadEnabled()) << "bypassing the script starts at once";
    EXPECT_EQ (listener.startStopRequests.size(), 1u);

    // The handler takes the stop as well, so the transport bypassed into running a moment ago
    // keeps running.
    manager.enablePlayhead (false, false);
    EXPECT_TRUE (manager.isPlayheadEnabled());

    listener.takesStartStop = false;
    manager.enablePlayhead (false, false);
    EXPECT_FALSE (manager.isPlayheadEnabled()) << "a script that lets it pass";
    // The entries are the first start and the two stops. The bypassed start is not among them.
    EXPECT_EQ (listener.startStopRequests, (std::vector<bool> { true, false, false }));
}

TEST_F (TransportSteps, TheScriptSideHearsTempoChangesFromEveryCaller)
{
    // Drops what the fixture's own setTempo may have reported during construction.
    listener.tempos.clear();
    manager.setTempo (97.0);
    // Joined before the next call, so the order of the two tempos is fixed. The list is compared
    // without running the message loop, so a tempo has to reach the listener before setTempo
    // returns, on whichever thread it is called.
    std::thread other ([this] { manager.setTempo (98.0); });
    other.join();
    // A refused tempo must not be reported either.
    manager.setTempo (-1.0);

    EXPECT_EQ (listener.tempos, (std::vector<double> { 97.0, 98.0 }));
}

//==============================================================================
/** An external MIDI clock, injected at the MIDI dispatch entry point as a device would send
    it, 24 ticks a beat at 120 bpm, starting `lateBeats` after the transport. */
struct MidiClockFollowing : TransportSteps
{
    MidiClockFollowing()
    {
        manager.installMidiClockCallbacks (devices());
        // Ticks count only while the active rackspace follows the clock, so the switch is made on
        // the current one.
        manager.getCurrentRackSpace (false)->setSyncClock (true);
    }

    // The device manager is reached through Globals and is not the fixture's own. Callbacks left
    // installed would go on acting on this test's manager after the fixture has gone.
    ~MidiClockFollowing() override
    {
        devices().setTempoCallback ({});
        devices().setTransportCallback ({});
        devices().setClockTickCallback ({});
    }

    static VuxAudioDeviceManager& devices() { return Globals::getInstance().getAudioDeviceManager(); }

    /** Ticks without time stamps: the clock's tempo estimate stays out of these runs. */
    static void sendClock (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            devices().handleIncomingMidiMessage ("Clock Source", juce::MidiMessage::midiClock());
    }

    struct Run
    {
        double largestCorrection = 0.0; // the most any one block was moved beyond its length
        double lead = 0.0;              // the position minus the clock's beats at the end
    };

    /** Plays blocks until the position passes `beats`, the clock's first tick coming `lateBeats`
        after the transport's first beat began, the later ones as their time comes. */
    Run play (double beats, double lateBeats)
    {
        Run run;

        // Only a running transport moves the position, so startTransport() must come first or this
        // loop does not end.
        while (playHead().getCurrentPosition().ppqPosition < beats)
        {
            // now() counts milliseconds and a beat lasts 500 of them at 120 bpm. The result is
            // negative until the late clock begins.
            const auto clockBeats = (now() - clockStart) / 500.0 - lateBeats;

            // Tick n is due at n / 24 beats of the clock. With lateBeats at 0.1 the first one
            // falls due 0.142 beat, or about 71 ms, after clockStart. A loop rather than a single
            // check sends all ticks that fall due within one block.
            while (clockBeats >= (ticksSent + 1) / 24.0)
            {
                sendClock();
                ++ticksSent;
            }

            const auto before = playHead().getCurrentPosition().ppqPosition;
            const auto step = runBlock (256);
            // What the block would add without a clock. Whatever the position moved beyond or
            // short of this is the correction.
            const auto plain = 256.0 / sampleRate * 2.0;
            run.largestCorrection = std::max (run.largestCorrection, std::abs (step.position.ppqPosition - before - plain));
            // Worked out again after the block and not taken from clockBeats, which belongs to the
            // time before it.
            run.lead = step.position.ppqPosition - ((now() - clockStart) / 500.0 - lateBeats);
        }

        return run;
    }

    /** Starts the transport and runs its first block, where the position begins. */
    void startTransport()
    {
        manager.applyPlayheadState (true);
        // Taken before the first block, so the clock's beats and the transport's count from the
        // same moment.
        clockStart = now();
        ticksSent = 0;
        runBlock (256);
    }

    double clockStart = 0.0;
    // Kept between calls of play(), so a second call in the same run carries on with the clock
    // where the first one left it.
    int ticksSent = 0;
};

TEST_F (MidiClockFollowing, AClockATenthOfABeatLatePullsThePositionBackByAtMostA480thPerTick)
{
    ASSERT_TRUE (deviceOpen);
    ASSERT_TRUE (manager.isClockFollowing());
    startTransport();

    // By position 0.5 only about nine ticks have come. At 1/480 beat each they pull back no more
    // than 0.02, which leaves most of the 0.1 lead and fits the tolerance of 0.03.
    const auto early = play (0.5, 0.1);
    EXPECT_NEAR (early.lead, 0.1, 0.03) << "ahead of the late clock at first";

    // Removing a lead of 0.1 beat takes 48 ticks at 1/480 each, about two beats, so six beats
    // leave ample room to catch up.
    const auto run = play (6.0, 0.1);
    const auto blocksPerTick = playHead().getBlocksPerClockTick();
    ASSERT_EQ (blocksPerTick, 3);

    // With three blocks to a tick, one block may be moved by at most 1 / 1440, about 0.0007 beat.
    EXPECT_LE (run.largestCorrection, 1.0 / 480.0 / blocksPerTick + 1.0e-9) << "at most 1/480 beat per tick, spread over its blocks";
    EXPECT_GT (run.largestCorrection, 0.0);
    EXPECT_LT (std::abs (run.lead), 1.0 / 24.0) << "caught up with the clock, within a tick";
    EXPECT_FALSE (playHead().isMidiClockSyncLost());
}

TEST_F (MidiClockFollowing, ADriftOfMoreThanFourBeatsStopsCorrectingUntilTheNextStart)
{
    ASSERT_TRUE (deviceOpen);
    startTransport();
    runBlock (256);

    // These 120 ticks put the clock about five beats ahead, past the limit of four. They are not
    // counted in ticksSent, so play() below still sends its own ticks from the first one on.
    sendClock (24 * 5); // five beats in a moment
    runBlock (256);
    EXPECT_TRUE (playHead().isMidiClockSyncLost());
    EXPECT_LT (play (3.0, 0.1).largestCorrection, 1.0e-9) << "no correction at all any more";

    // The lost state lasts until the transport is stopped and started again; more ticks alone do
    // not clear it.
    manager.applyPlayheadState (false);
    startTransport();
    EXPECT_FALSE (playHead().isMidiClockSyncLost());
    EXPECT_GT (play (2.0, 0.1).largestCorrection, 1.0e-6) << "a new start follows the clock again";
}

TEST_F (MidiClockFollowing, EveryTwentyFourthTickIsAQuarterNoteForTheClockLight)
{
    std::atomic<int> quarterNotes { 0 };
    // Installs the callbacks a second time, now with a function to call at each quarter note.
    manager.installMidiClockCallbacks (devices(), [&quarterNotes] { ++quarterNotes; });
    ASSERT_TRUE (manager.isClockFollowing());

    // Tick 24 gives the first quarter note and tick 47 is one short of the second, so the next
    // single tick must bring it.
    sendClock (47);
    EXPECT_EQ (quarterNotes.load(), 1);
    sendClock (1);
    EXPECT_EQ (quarterNotes.load(), 2) << "48 ticks light it twice";

    manager.getCurrentRackSpace (false)->setSyncClock (false);
    sendClock (48);
    EXPECT_EQ (quarterNotes.load(), 2) << "a rackspace that does not follow the clock lights nothing";
}

TEST_F (MidiClockFollowing, TicksCountOnlyWhileTheActiveRackspaceFollowsTheClock)
{
    ASSERT_TRUE (deviceOpen);
    manager.getCurrentRackSpace (false)->setSyncClock (false);
    EXPECT_FALSE (manager.isClockFollowing());
    startTransport();
    // The clock is as late as in the test that does get corrected, so any trace of following it
    // would show here.
    EXPECT_LT (play (2.0, 0.1).largestCorrection, 1.0e-9);
}

TEST_F (MidiClockFollowing, AfterASwitchToARackspaceWithItsOwnTempoTheRunningClocksTempoIsTakenAgain)
{
    ASSERT_TRUE (deviceOpen);

    // Stamped ticks of a clock at 100 bpm, far later than any other test's, so that the
    // estimate starts afresh here.
    auto stamp = 1.0e7;
    // The stamp is captured by reference, so a later burst continues the clock without a gap in
    // its time stamps.
    const auto sendTimedClock = [&stamp] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto clock = juce::MidiMessage::midiClock();
            clock.setTimeStamp (stamp);
            // In seconds: 60 / (100 * 24) = 0.025 between two ticks, so 48 ticks are two beats.
            stamp += 60.0 / (100.0 * 24.0);
            devices().handleIncomingMidiMessage ("Clock Source", clock);
        }
    };

    sendTimedClock (48);
    ASSERT_DOUBLE_EQ (manager.getTempo(), 100.0);

    auto& ownTempo = *manager.getRackSpace (manager.createNewRackSpace (true));
    // The new rackspace has to follow the clock too, otherwise the second burst would not count at
    // all.
    ownTempo.setSyncClock (true);
    ownTempo.resetTimeInfo = true;
    ownTempo.bpm = 90.0f;
    ASSERT_TRUE (manager.switchToRackSpace (manager.getNumRackSpaces() - 1, -1, true));
    ASSERT_DOUBLE_EQ (manager.getTempo(), 90.0) << "the rackspace's own tempo first";

    // The clock's tempo is still 100, as it was before the switch. If only a change in the
    // estimate were passed on, the rackspace's 90 would stay.
    sendTimedClock (48);
    EXPECT_DOUBLE_EQ (manager.getTempo(), 100.0) << "the clock still running at 100 leads again";
}

TEST_F (MidiClockFollowing, MidiStartAndStopAtTheDispatchEntryPointStartAndStopTheTransport)
{
    ASSERT_TRUE (deviceOpen);
    // The transport is checked without running the message loop, so the start has to take effect
    // within this call.
    devices().handleIncomingMidiMessage ("Clock Source", juce::MidiMessage::midiStart());
    EXPECT_TRUE (manager.isPlayheadEnabled());

    devices().handleIncomingMidiMessage ("Clock Source", juce::MidiMessage::midiStop());
    EXPECT_FALSE (manager.isPlayheadEnabled());

    listener.takesStartStop = true;
    // A MIDI continue is treated as a start: the handler is asked with true, and since it takes
    // the request the transport stays stopped.
    devices().handleIncomingMidiMessage ("Clock Source", juce::MidiMessage::midiContinue());
    EXPECT_FALSE (manager.isPlayheadEnabled()) << "the script's handler may take a MIDI start too";
    EXPECT_EQ (listener.startStopRequests.back(), true);
}

} // namespace
} // namespace vux
