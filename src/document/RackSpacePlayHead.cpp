#include "document/RackSpacePlayHead.h"

#include "app/NotificationNames.h"
#include "document/LinkSession.h"

#include <cmath>
#include <limits>
#include <utility>

namespace vux
{

RackSpaceManager::RackSpacePlayHead::RackSpacePlayHead (RackSpaceManager& ownerToUse, juce::AudioDeviceManager& devices,
                                                        bool linkStartStopSync)
    : owner (ownerToUse), deviceManager (devices), lock (devices.getAudioCallbackLock())
{
    LinkSession::Callbacks callbacks;

    callbacks.peersChanged = [this] (std::size_t numPeers)
    {
        linkPeers = (int) juce::jmin (numPeers, (std::size_t) std::numeric_limits<int>::max());
        owner.broadcast (MSG_TIME_PROPERTIES_CHANGED);
    };

    callbacks.tempoChanged = [this] (double bpm) { owner.applyTempo (bpm, false); };
    callbacks.startStopChanged = [this] (bool isPlayingNow) { owner.linkStartStopChanged (isPlayingNow); };

    link = std::make_unique<LinkSession> (position.bpm, linkStartStopSync, std::move (callbacks));
}

RackSpaceManager::RackSpacePlayHead::~RackSpacePlayHead()
{
    link.reset();
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RackSpaceManager::RackSpacePlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (position.bpm);
    info.setTimeSignature (TimeSignature { position.timeSigNumerator, position.timeSigDenominator });
    info.setTimeInSamples (position.timeInSamples);
    info.setTimeInSeconds (position.timeInSeconds);
    info.setPpqPosition (position.ppqPosition);
    info.setPpqPositionOfLastBarStart (position.ppqPositionOfLastBarStart);
    info.setEditOriginTime (0.0);
    info.setFrameRate (juce::AudioPlayHead::fps25);
    info.setIsPlaying (position.isPlaying);
    info.setIsRecording (false);
    info.setIsLooping (false);
    return info;
}

//==============================================================================
RackSpaceManager::RackSpacePlayHead::Position RackSpaceManager::RackSpacePlayHead::getCurrentPosition() const
{
    const juce::ScopedLock sl (lock);
    return position;
}

RackSpaceManager::RackSpacePlayHead::Position RackSpaceManager::RackSpacePlayHead::getSavedPosition() const
{
    const juce::ScopedLock sl (lock);
    return saved;
}

void RackSpaceManager::RackSpacePlayHead::recomputeTiming()
{
    beatsPerMs = position.bpm / 60.0 / 1000.0;

    if (auto* device = deviceManager.getCurrentAudioDevice())
        blocksPerClockTick = computeBlocksPerClockTick (position.bpm, device->getCurrentSampleRate(),
                                                         device->getCurrentBufferSizeSamples());
}

int RackSpaceManager::RackSpacePlayHead::computeBlocksPerClockTick (double bpm, double sampleRate, int bufferSize) noexcept
{
    if (! (bpm > 0.0 && sampleRate > 0.0 && bufferSize > 0))
        return 1;

    const auto beatsPerMillisecond = bpm / 60.0 / 1000.0;
    const auto blockMilliseconds = bufferSize / sampleRate * 1000.0;
    const auto blocks = (double) (1.0f / 24.0f) / beatsPerMillisecond / blockMilliseconds;

    return blocks >= 1.0 && blocks < (double) std::numeric_limits<int>::max() ? (int) blocks : 1;
}

// The writers below refuse what would stop the transport or divide by zero; the manager
// checks the same before it calls them, and says why.
void RackSpaceManager::RackSpacePlayHead::setTempo (double bpm)
{
    if (! isValidTempo (bpm))
        return;

    const juce::ScopedLock sl (lock);
    position.bpm = saved.bpm = bpm;
    recomputeTiming();
}

void RackSpaceManager::RackSpacePlayHead::setTimeSignatureNumerator (int numerator)
{
    if (! isValidTimeSignature (numerator, 4))
        return;

    const juce::ScopedLock sl (lock);
    position.timeSigNumerator = saved.timeSigNumerator = numerator;
}

void RackSpaceManager::RackSpacePlayHead::setTimeSignatureDenominator (int denominator)
{
    if (! isValidTimeSignature (4, denominator))
        return;

    const juce::ScopedLock sl (lock);
    position.timeSigDenominator = saved.timeSigDenominator = denominator;
}

void RackSpaceManager::RackSpacePlayHead::applyTimeInfo (double bpm, int numerator, int denominator)
{
    if (! (isValidTempo (bpm) && isValidTimeSignature (numerator, denominator)))
        return;

    const juce::ScopedLock sl (lock);
    position.bpm = bpm;
    position.timeSigNumerator = numerator;
    position.timeSigDenominator = denominator;
    recomputeTiming();
}

void RackSpaceManager::RackSpacePlayHead::restoreSavedTimeInfo()
{
    const juce::ScopedLock sl (lock);
    applyTimeInfo (saved.bpm, saved.timeSigNumerator, saved.timeSigDenominator);
}

//==============================================================================
void RackSpaceManager::RackSpacePlayHead::startTransport()
{
    const juce::ScopedLock sl (lock);

    if (position.isPlaying)
        return;

    lastBlockTimeMs = millisecondClock.load()();
    position.timeInSeconds = position.ppqPosition = 0.0;
    clockTicks = 0;
    clockSyncLost = false;
    correctionBlocksLeft = 0;
    recomputeTiming();
    running = false;
    lastBeat = -1;
    lastCountInMark = -1;

    // Without Link there is no bar to wait for.
    startPending = link->isEnabled();
    position.isPlaying = ! startPending;
}

void RackSpaceManager::RackSpacePlayHead::stopTransport()
{
    const juce::ScopedLock sl (lock);
    position.isPlaying = false;
    startPending = false;
    lastCountInMark = -1;
    position.timeInSeconds = position.ppqPosition = position.ppqPositionOfLastBarStart = 0.0;
    position.timeInSamples = 0;
    lastBeat = -1;
    running = false;
    correctionBlocksLeft = 0;
}

bool RackSpaceManager::RackSpacePlayHead::isPlaying() const
{
    const juce::ScopedLock sl (lock);
    return position.isPlaying;
}

bool RackSpaceManager::RackSpacePlayHead::isStartPending() const
{
    const juce::ScopedLock sl (lock);
    return startPending;
}

//==============================================================================
juce::int64 RackSpaceManager::RackSpacePlayHead::countMidiClockTick() noexcept
{
    if (! followingClock.load())
        return 0;

    const auto ticks = clockTicks.fetch_add (1) + 1;
    clockTickPending.store (true);
    return ticks;
}

void RackSpaceManager::RackSpacePlayHead::setMidiClockSync (bool rackSpaceFollowsClock)
{
    // Every rackspace switch comes here; the lock is the audio callback's, and a message
    // thread preempted while holding it would hold up the audio thread.
    if (rackSpaceFollowsClock == clockSyncWanted && followingClock.load() == (rackSpaceFollowsClock && ! link->isEnabled()))
        return;

    const juce::ScopedLock sl (lock);
    clockSyncWanted = rackSpaceFollowsClock;
    followingClock = clockSyncWanted && ! link->isEnabled();
}

bool RackSpaceManager::RackSpacePlayHead::isFollowingMidiClock() const
{
    const juce::ScopedLock sl (lock);
    return followingClock;
}

bool RackSpaceManager::RackSpacePlayHead::isMidiClockSyncLost() const
{
    const juce::ScopedLock sl (lock);
    return clockSyncLost;
}

int RackSpaceManager::RackSpacePlayHead::getBlocksPerClockTick() const
{
    const juce::ScopedLock sl (lock);
    return blocksPerClockTick;
}

//==============================================================================
RackSpaceManager::RackSpacePlayHead::StepResult RackSpaceManager::RackSpacePlayHead::step (int numSamples, double sampleRate) noexcept
{
    StepResult result;
    const auto nowMs = millisecondClock.load()();

    if (startPending && link->isEnabled())
        beginPendingStart (result);

    if (! position.isPlaying)
        return result;

    if (! running)
    {
        // The first block of a start is where the position begins.
        position.timeInSeconds = position.ppqPosition = position.ppqPositionOfLastBarStart = 0.0;
        position.timeInSamples = 0;
        running = true;
        firstAdvance = true;
        previousBlockSamples = numSamples;
        lastBlockTimeMs = nowMs;
        return result;
    }

    // The position at the start of this block: the blocks before it have been played.
    position.timeInSamples += previousBlockSamples;

    // Beat 0 begins where the start put the position, in the first block, which reports
    // nothing: for the beat check it lies ahead of that position.
    const auto previousPpq = std::exchange (firstAdvance, false) ? -1.0 : position.ppqPosition;

    if (link->isEnabled())
        position.ppqPosition = link->getBeatNow ((double) position.timeSigNumerator);
    else
        advance (sampleRate);

    previousBlockSamples = numSamples;

    position.timeInSeconds = position.ppqPosition / (beatsPerMs * 1000.0);

    const auto numerator = (double) position.timeSigNumerator;
    position.ppqPositionOfLastBarStart = std::floor (position.ppqPosition / numerator) * numerator;

    findBeat (previousPpq, result);
    lastBlockTimeMs = nowMs;
    return result;
}

void RackSpaceManager::RackSpacePlayHead::beginPendingStart (StepResult& result) noexcept
{
    const auto quantum = (double) position.timeSigNumerator;

    if (link->getNumPeers() == 0)
    {
        // Alone in the session: the bar begins here.
        link->forceBeatZeroNow (quantum);
    }
    else
    {
        // Waiting, the step time is that of the start request, so this is the number of beats
        // since then: once it reaches the phase, a bar of the session began in between.
        const auto elapsedBeats = (millisecondClock.load()() - lastBlockTimeMs) * beatsPerMs;
        const auto phase = link->getPhaseNow (quantum);

        if (elapsedBeats < phase)
        {
            position.isPlaying = false;
            const auto mark = (int) std::floor (phase * 2.0);

            if (lastCountInMark >= 0 && mark != lastCountInMark)
                result.countIn = true;

            lastCountInMark = mark;
            return;
        }
    }

    startPending = false;
    position.isPlaying = true;
    result.started = true;
}

void RackSpaceManager::RackSpacePlayHead::advance (double sampleRate) noexcept
{
    // By the samples of the block before, not by the wall clock between two callbacks: the
    // device's clock is the one the music follows, and callbacks come early or late.
    if (sampleRate > 0.0)
        position.ppqPosition += previousBlockSamples / sampleRate * 1000.0 * beatsPerMs;

    if (correctionBlocksLeft > 0)
    {
        --correctionBlocksLeft;
        position.ppqPosition += correctionPerBlock;
    }

    followMidiClock();
}

void RackSpaceManager::RackSpacePlayHead::followMidiClock() noexcept
{
    if (! (followingClock && clockTickPending && ! clockSyncLost))
        return;

    auto deviation = (double) clockTicks.load() * clockTickLength - position.ppqPosition;

    if (std::abs (deviation) > largestClockDrift)
    {
        // Too far apart to be pulled together: give up until the next start.
        clockSyncLost = true;
    }
    else
    {
        deviation = juce::jlimit (-largestClockCorrection, largestClockCorrection, deviation);

        if (deviation != 0.0)
        {
            correctionBlocksLeft = blocksPerClockTick;
            correctionPerBlock = deviation / blocksPerClockTick;
        }
    }

    clockTickPending = false;
}

void RackSpaceManager::RackSpacePlayHead::findBeat (double previousPpq, StepResult& result) noexcept
{
    const auto ppq = position.ppqPosition;

    if (! (ppq >= 0.0 && ppq < (double) std::numeric_limits<int>::max()))
        return;

    const auto beat = (int) std::floor (ppq);

    // A beat is reported once, in the block whose step finds the position in its first tenth,
    // or in the first block after it began, when blocks are longer than a tenth of a beat.
    if (beat <= lastBeat || (ppq - beat >= 0.1 && previousPpq >= (double) beat))
        return;

    result.beat = beat;
    result.barBeat = beat % position.timeSigNumerator;
    lastBeat = beat;
}

//==============================================================================
void RackSpaceManager::RackSpacePlayHead::setLinkEnabled (bool shouldBeEnabled)
{
    link->setEnabled (shouldBeEnabled);

    {
        const juce::ScopedLock sl (lock);
        followingClock = clockSyncWanted && ! shouldBeEnabled;

        // A start that waited for a Link bar has nothing to wait for any more.
        if (! shouldBeEnabled && startPending)
        {
            startPending = false;
            position.isPlaying = true;
        }
    }

    if (shouldBeEnabled)
        pushTempoToLink();

    owner.broadcast (MSG_TIME_PROPERTIES_CHANGED);
}

bool RackSpaceManager::RackSpacePlayHead::isLinkEnabled() const noexcept   { return link->isEnabled(); }
void RackSpaceManager::RackSpacePlayHead::setLinkStartStopSync (bool shouldSync) { link->setStartStopSyncEnabled (shouldSync); }
bool RackSpaceManager::RackSpacePlayHead::isLinkStartStopSyncEnabled() const { return link->isStartStopSyncEnabled(); }
double RackSpaceManager::RackSpacePlayHead::getLinkTempo() const            { return link->getTempo(); }
bool RackSpaceManager::RackSpacePlayHead::isLinkPlaying() const             { return link->isPlaying(); }

void RackSpaceManager::RackSpacePlayHead::pushTempoToLink()
{
    link->commitTempo (getCurrentPosition().bpm);
}

void RackSpaceManager::RackSpacePlayHead::pushPlayingToLink (bool play)
{
    if (link->isEnabled() && link->isStartStopSyncEnabled())
        link->commitPlaying (play);
}

void RackSpaceManager::RackSpacePlayHead::setListener (Listener* newListener) noexcept
{
    // Under the lock, so a beat being reported on the audio thread finishes with the old one.
    const juce::ScopedLock sl (lock);
    listener = newListener;
}

} // namespace vux
