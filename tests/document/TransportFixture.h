#pragma once

#include "ShowFixture.h"

#include "document/RackSpacePlayHead.h"
#include "document/BackgroundRackspace.h"
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include <array>
#include <atomic>
#include <vector>

namespace vux::test
{

using PlayHead = RackSpaceManager::RackSpacePlayHead;

/** Hears what the play head tells the script side, and can take start and stop requests as a
    script with a system-event callback would. */
struct TransportListener : PlayHead::Listener
{
    void beatChangedSync (RackSpace&, int beat) override          { syncBeats.push_back (beat); }
    void beatChanged (RackSpace& rackSpace, int beat) override    { postedBeats.push_back ({ &rackSpace, beat }); }
    void tempoChanged (RackSpace&, double bpm) override           { tempos.push_back (bpm); }

    bool startStopRequested (RackSpace&, bool play) override
    {
        startStopRequests.push_back (play);
        return takesStartStop;
    }

    std::vector<int> syncBeats;
    std::vector<std::pair<RackSpace*, int>> postedBeats;
    std::vector<double> tempos;
    std::vector<bool> startStopRequests;
    bool takesStartStop = false;
};

/** Hears beats on a real audio thread without allocating or locking: each beat, with whether
    the accent click was started for it, goes into a fixed array. */
struct AudioThreadBeats : PlayHead::Listener
{
    static constexpr int capacity = 256;

    void beatChangedSync (RackSpace&, int beat) override
    {
        const auto n = count.load();

        if (n >= capacity)
            return;

        auto* background = RackSpaceManager::getInstance()->getBackgroundRackspace();

        if (n == 0)
            firstBeatTime = juce::Time::getMillisecondCounterHiRes();

        beats[(size_t) n] = beat;
        accents[(size_t) n] = background != nullptr && background->getAccentPlayer().isPlaying();
        count = n + 1;
    }

    void beatChanged (RackSpace&, int) override {}
    void tempoChanged (RackSpace&, double) override {}
    bool startStopRequested (RackSpace&, bool) override { return false; }

    std::array<std::atomic<int>, capacity> beats {};
    std::array<std::atomic<bool>, capacity> accents {};
    std::atomic<int> count { 0 };
    std::atomic<double> firstBeatTime { 0.0 };
};

/** The show on the null device with a background rackspace whose transport steps the test's
    own thread runs, block by block, by a clock the test moves: every run is the same. */
struct TransportFixture : ShowFixture
{
    static constexpr double sampleRate = 48000.0;

    TransportFixture()
    {
        manager.recreateBackgroundRackspace();

        // Taken off the device: the steps below are the only ones.
        background().deactivate (true, false);
        playHead().setMillisecondClock (&clock);
        playHead().setListener (&listener);
        now() = 1000.0;
    }

    ~TransportFixture() override
    {
        manager.applyPlayheadState (false);
        playHead().setListener (nullptr);
        playHead().setMillisecondClock (&juce::Time::getMillisecondCounterHiRes);
    }

    static double& now() { static double milliseconds = 1000.0; return milliseconds; }
    static double clock() { return now(); }

    PlayHead& playHead()               { return manager.getPlayHead(); }
    BackgroundRackspace& background()  { return *manager.getBackgroundRackspace(); }

    /** What a step found, with the metronome and position right after it. */
    struct Step
    {
        int beat = -1;
        bool accentClick = false, beatClick = false;
        PlayHead::Position position;
    };

    /** One block: the step at its start, then the clock moves on by its length. */
    Step runBlock (int frames)
    {
        const auto reportedBefore = listener.syncBeats.size();
        manager.beatCallback (frames, sampleRate);

        Step step;
        step.beat = listener.syncBeats.size() > reportedBefore ? listener.syncBeats.back() : -1;
        step.accentClick = background().getAccentPlayer().isPlaying();
        step.beatClick = background().getBeatPlayer().isPlaying();
        step.position = playHead().getCurrentPosition();

        // Clicks sound for a moment only; the next beat's click is then a fresh start.
        background().stopMetronomePlayers();
        now() += frames / sampleRate * 1000.0;
        return step;
    }

    /** Blocks until the position has passed `beats`; the steps that reported a beat. */
    std::vector<Step> runUntilBeat (int frames, double beats)
    {
        std::vector<Step> reported;

        for (int guard = 0; guard < 1000000 && playHead().getCurrentPosition().ppqPosition < beats; ++guard)
            if (auto step = runBlock (frames); step.beat >= 0)
                reported.push_back (step);

        return reported;
    }

    TransportListener listener;
};

} // namespace vux::test
