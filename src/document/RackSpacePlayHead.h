#pragma once

#include "document/RackSpaceManager.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>

namespace vux
{

class LinkSession;

/** The one play head of the program: every rackspace graph hands it to its plug-ins, so all
    of them see the same tempo, time signature and transport position.

    It holds the position, the show's own tempo and time signature (the saved position, which
    a rackspace with a tempo of its own leaves alone), the transport state that the background
    rackspace's graph advances block by block, the following of an external MIDI clock, and
    the Ableton Link session through which tempo, bars, start and stop are shared.

    Threads: the transport step runs on the audio thread, inside the audio device's callback
    lock, and reads and writes the state without further locking. Every other thread reads and
    writes the state only while it holds that same lock (getLock()), so no plug-in ever reads
    a position that is half written. The lock is recursive: a caller may hold it around several
    of the writers below.
*/
class RackSpaceManager::RackSpacePlayHead : public juce::AudioPlayHead
{
public:
    /** What every plug-in is told. */
    struct Position
    {
        double bpm = 120.0;
        int timeSigNumerator = 4, timeSigDenominator = 4;
        juce::int64 timeInSamples = 0;
        double timeInSeconds = 0.0, ppqPosition = 0.0, ppqPositionOfLastBarStart = 0.0;
        bool isPlaying = false;
    };

    /** The script side of the transport: the script manager registers one, and the play head
        tells it of beats, tempo changes and start or stop requests for the current rackspace.
    */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Audio thread, as a beat begins: queue the current rackspace's synced beat callback
            (ScriptCallbackScheduler) and return at once; never block, allocate or log. */
        virtual void beatChangedSync (RackSpace& current, int beat) = 0;

        /** Message thread, shortly after that beat, for the rackspace that was current then
            (only while it still belongs to the show). */
        virtual void beatChanged (RackSpace& rackSpace, int beat) = 0;

        /** Message or Link thread: the show's tempo was set. */
        virtual void tempoChanged (RackSpace& current, double bpm) = 0;

        /** Message, MIDI or Link thread: a start (true) or stop request. True when the
            rackspace's script takes it (its system-event callback); the transport is then left
            alone, and the script decides. */
        virtual bool startStopRequested (RackSpace& current, bool play) = 0;
    };

    /** What one transport step found, for the manager to pass on. */
    struct StepResult
    {
        bool started = false;   // a start that waited for the Link bar began playing
        bool countIn = false;   // a new half beat of the count-in to the Link bar
        int beat = -1;          // the beat that began, or -1
        int barBeat = 0;        // its place in the bar, 0 on the downbeat
    };

    using MillisecondClock = double (*)();

    /** Link starts at 120 bpm, disabled, with start/stop sync as given. */
    RackSpacePlayHead (RackSpaceManager& owner, juce::AudioDeviceManager& devices, bool linkStartStopSync);

    /** Tears the Link session down (disabled first). */
    ~RackSpacePlayHead() override;

    /** Audio thread (inside the device's callback lock): the position, always available. */
    juce::Optional<PositionInfo> getPosition() const override;

    /** The audio device's callback lock, which guards all of the state. */
    juce::CriticalSection& getLock() const noexcept { return lock; }

    //==============================================================================
    // Any thread but the audio thread; each takes the lock.

    Position getCurrentPosition() const;
    Position getSavedPosition() const;

    /** The tempo in force and the show's own tempo. */
    void setTempo (double bpm);
    void setTimeSignatureNumerator (int numerator);
    void setTimeSignatureDenominator (int denominator);

    /** A rackspace's own tempo and signature in force; the show's stay saved. */
    void applyTimeInfo (double bpm, int numerator, int denominator);

    /** The show's tempo and signature in force again. */
    void restoreSavedTimeInfo();

    /** Starts the transport (a start while playing changes nothing): at once, or with Link
        enabled at the next bar of the Link session. */
    void startTransport();

    /** Stops the transport and puts the position back to the start. */
    void stopTransport();

    bool isPlaying() const;
    bool isStartPending() const;

    /** One tick of the external MIDI clock (MIDI input thread). */
    void countMidiClockTick();

    /** Follow the external MIDI clock: the active rackspace's wish, granted while Link is
        disabled. */
    void setMidiClockSync (bool rackSpaceFollowsClock);
    bool isFollowingMidiClock() const;
    bool isMidiClockSyncLost() const;
    int getBlocksPerClockTick() const;

    /** The number of audio blocks in one MIDI clock tick (1/24 beat), at least 1. */
    static int computeBlocksPerClockTick (double bpm, double sampleRate, int bufferSize) noexcept;

    //==============================================================================
    /** The audio thread: one step of the transport, before the background rackspace renders
        its block of numSamples at the sample rate. Allocates, locks and logs nothing. */
    StepResult step (int numSamples, double sampleRate) noexcept;

    //==============================================================================
    // Ableton Link.

    /** Switches Link on or off; the MIDI clock following is reconsidered. */
    void setLinkEnabled (bool shouldBeEnabled);
    bool isLinkEnabled() const noexcept;
    void setLinkStartStopSync (bool shouldSync);
    bool isLinkStartStopSyncEnabled() const;
    int getLinkPeerCount() const noexcept { return linkPeers.load(); }

    /** The session's tempo as Link sees it. */
    double getLinkTempo() const;
    bool isLinkPlaying() const;

    /** Gives Link the tempo in force (held to 20..999), whether or not Link is enabled. */
    void pushTempoToLink();

    /** With Link enabled and start/stop sync on, tells the peers to start or stop. */
    void pushPlayingToLink (bool play);

    //==============================================================================
    void setListener (Listener* newListener) noexcept;
    Listener* getListener() const noexcept { return listener.load(); }

    /** The millisecond clock the transport runs by (the high-resolution counter unless a
        test supplies its own). */
    void setMillisecondClock (MillisecondClock clock) noexcept { millisecondClock = clock; }

private:
    void recomputeTiming();
    void beginPendingStart (StepResult& result) noexcept;
    void advance (double sampleRate) noexcept;
    void followMidiClock() noexcept;
    void findBeat (double previousPpq, StepResult& result) noexcept;

    RackSpaceManager& owner;
    juce::AudioDeviceManager& deviceManager;
    juce::CriticalSection& lock;

    // Guarded by the lock (or the audio thread inside it).
    Position position, saved;
    bool startPending = false;
    int lastCountInMark = -1;
    double clockTickLength = (double) (1.0f / 24.0f);
    double largestClockCorrection = (double) (1.0f / 480.0f);
    double largestClockDrift = 4.0;
    juce::int64 clockTicks = 0;
    bool clockSyncLost = false;
    int blocksPerClockTick = 1;
    int correctionBlocksLeft = 0;
    double correctionPerBlock = 0.0;
    double lastBlockTimeMs = 0.0;
    int previousBlockSamples = 0;
    double beatsPerMs = 120.0 / 60.0 / 1000.0;
    bool running = false, firstAdvance = false;
    bool clockTickPending = false;
    bool clockSyncWanted = false, followingClock = false;
    int lastBeat = -1;

    std::atomic<int> linkPeers { 0 };
    std::atomic<Listener*> listener { nullptr };
    std::atomic<MillisecondClock> millisecondClock { &juce::Time::getMillisecondCounterHiRes };
    std::unique_ptr<LinkSession> link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpacePlayHead)
};

} // namespace vux
