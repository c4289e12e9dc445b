// The rackspace manager's tempo, time signature, transport and metronome.
#include "document/RackSpaceManager.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "osc/OSCShowMessages.h"
#include "document/RackSpacePlayHead.h"
#include "document/TransportNotificationQueue.h"
#include "document/BackgroundRackspace.h"
#include "document/RackSpace.h"

#include <cmath>

namespace vux
{

namespace
{
// The AND clears the lowest set bit, so zero is left only when there was just one: 8 & 7 is 0, but
// 6 & 5 is 4. The test for n > 0 comes first because 0 would pass as well.
bool isPowerOfTwo (int n) noexcept { return n > 0 && (n & (n - 1)) == 0; }

bool isValidNumerator (int numerator) noexcept     { return numerator >= 1 && numerator <= 64; }
bool isValidDenominator (int denominator) noexcept { return isPowerOfTwo (denominator) && denominator <= 64; }

using Event = TransportNotificationQueue::Event;
} // namespace

// The playhead divides by a rate derived from the tempo, so zero must not get in. NaN and infinity
// fail the isfinite test.
bool RackSpaceManager::isValidTempo (double bpm) noexcept
{
    return std::isfinite (bpm) && bpm > 0.0;
}

bool RackSpaceManager::isValidTimeSignature (int numerator, int denominator) noexcept
{
    return isValidNumerator (numerator) && isValidDenominator (denominator);
}

//==============================================================================
bool RackSpaceManager::setTempo (double bpm)
{
    // Passing true sends the tempo on to Link. The playhead's Link callback calls applyTempo with
    // false, so a tempo that came from the session is not committed back to it.
    return applyTempo (bpm, true);
}

bool RackSpaceManager::applyTempo (double bpm, bool tellLink)
{
    if (! isValidTempo (bpm))
    {
        juce::Logger::writeToLog ("A tempo of " + juce::String (bpm) + " bpm was refused: the tempo must be a number above 0.");
        return false;
    }

    // This sets the current and the saved position alike, so the new tempo also becomes the
    // show's, even while a rackspace's own time is in force.
    playHead->setTempo (bpm);

    {
        // A take recording MIDI keeps the tempo change in its tempo track.
        const juce::ScopedLock sl (playHead->getLock());

        // recreateBackgroundRackspace takes the pointer out under this same lock, so the object
        // cannot be deleted during the call.
        if (auto* background = backgroundRackspace.load())
            background->recordingTempoChanged (bpm);
    }

    broadcast (MSG_TIME_PROPERTIES_CHANGED);

    if (auto* listener = playHead->getListener())
        if (auto* current = getCurrentRackSpace (false))
            listener->tempoChanged (*current, bpm);

    OSCShowMessages::sendCurrentBPM (osc, bpm);

    // pushTempoToLink reads the tempo back from the playhead, so it has to come after setTempo
    // above.
    if (tellLink)
        pushTempoToLink();

    return true;
}

bool RackSpaceManager::setTimeSignatureNumerator (int numerator)
{
    if (! isValidNumerator (numerator))
    {
        juce::Logger::writeToLog ("A time signature numerator of " + juce::String (numerator) + " was refused: it must lie between 1 and 64.");
        return false;
    }

    playHead->setTimeSignatureNumerator (numerator);
    broadcast (MSG_TIME_PROPERTIES_CHANGED);
    return true;
}

bool RackSpaceManager::setTimeSignatureDenominator (int denominator)
{
    if (! isValidDenominator (denominator))
    {
        juce::Logger::writeToLog ("A time signature denominator of " + juce::String (denominator)
                                  + " was refused: it must be 1, 2, 4, 8, 16, 32 or 64.");
        return false;
    }

    playHead->setTimeSignatureDenominator (denominator);
    broadcast (MSG_TIME_PROPERTIES_CHANGED);
    return true;
}

double RackSpaceManager::getTempo() const              { return playHead->getCurrentPosition().bpm; }
int RackSpaceManager::getTimeSigNumerator() const      { return playHead->getCurrentPosition().timeSigNumerator; }
int RackSpaceManager::getTimeSigDenominator() const    { return playHead->getCurrentPosition().timeSigDenominator; }
// Differs from getTempo while a rackspace brings its own time: with a show at 120 and a rackspace
// applied at 90, getTempo gives 90 and this gives 120.
double RackSpaceManager::getShowTempo() const          { return playHead->getSavedPosition().bpm; }

void RackSpaceManager::applyRackSpaceTimeInfo (int index)
{
    auto* rackSpace = getRackSpace (index);

    if (rackSpace == nullptr)
        return;

    const auto ownTime = rackSpace->resetTimeInfo;
    // The three values count as one set: 100 bpm with 7/6 is dropped whole, since 6 is no power of
    // two, and the show's time applies.
    const auto ownTimeValid = isValidTempo (rackSpace->bpm) && isValidTimeSignature (rackSpace->timeNum, rackSpace->timeDen);

    if (ownTime && ownTimeValid)
    {
        // Only the current position changes here. The saved one keeps the show's time for
        // restoreSavedTimeInfo to bring back at a later switch.
        playHead->applyTimeInfo (rackSpace->bpm, rackSpace->timeNum, rackSpace->timeDen);
    }
    else
    {
        if (ownTime)
            juce::Logger::writeToLog ("The time of rackspace \"" + rackSpace->getName() + "\" (" + juce::String (rackSpace->bpm) + " bpm, "
                                      + juce::String (rackSpace->timeNum) + "/" + juce::String (rackSpace->timeDen)
                                      + ") is not valid; the show's time is used.");

        playHead->restoreSavedTimeInfo();
    }

    pushTempoToLink();
    broadcast (MSG_TIME_PROPERTIES_CHANGED);
}

//==============================================================================
void RackSpaceManager::enablePlayhead (bool play, bool bypassScript)
{
    // A listener that returns true has taken over the request, and the transport stays as it is.
    // With no listener or no current rackspace the request goes straight through.
    if (! bypassScript)
        if (auto* listener = playHead->getListener())
            if (auto* current = getCurrentRackSpace (false))
                if (listener->startStopRequested (*current, play))
                    return;

    applyPlayheadState (play);
}

void RackSpaceManager::applyPlayheadState (bool play)
{
    // Without a device there is no transport to start, and the peers must not be told that
    // this side plays.
    if (globals.getAudioDeviceManager().getCurrentAudioDevice() != nullptr)
    {
        {
            // The lock is the audio callback's, so stopping the transport and the metronome
            // players is one step for the audio thread. The playhead's methods take it again,
            // which a JUCE CriticalSection allows on the same thread.
            const juce::ScopedLock sl (playHead->getLock());

            if (play)
            {
                // With Link enabled this only marks the start as pending; step() begins playing
                // once the session reaches a bar, or at once when there are no peers.
                playHead->startTransport();
            }
            else
            {
                playHead->stopTransport();

                if (auto* background = backgroundRackspace.load())
                    background->stopMetronomePlayers();
            }
        }

        playHead->pushPlayingToLink (play);
    }

    broadcast (MSG_TIME_PROPERTIES_CHANGED);
}

// A start still waiting for its Link bar counts as enabled, so linkStartStopChanged ignores the
// echo of that start. One lock spans both reads: otherwise a start that turned from pending to
// playing between them would be seen as neither.
bool RackSpaceManager::isPlayheadEnabled() const
{
    const juce::ScopedLock sl (playHead->getLock());
    return playHead->isPlaying() || playHead->isStartPending();
}

void RackSpaceManager::linkStartStopChanged (bool isPlayingNow)
{
    // Link also reports the start or stop this side committed itself.
    if (isPlayheadEnabled() != isPlayingNow)
        enablePlayhead (isPlayingNow, false);
}

void RackSpaceManager::pushTempoToLink()
{
    playHead->pushTempoToLink();
}

//==============================================================================
void RackSpaceManager::beatCallback (int numSamples, double sampleRate) noexcept
{
    const auto result = playHead->step (numSamples, sampleRate);
    // What step() found is posted as events, and handleTransportEvent does the broadcasting, so
    // the audio callback does not do it itself.
    auto* notifications = transportNotifications.get();

    if (notifications != nullptr && result.started)
        notifications->post ({ Event::timePropertiesChanged, -1, nullptr });

    if (notifications != nullptr && result.countIn)
        notifications->post ({ Event::aboutToStart, -1, nullptr });

    if (result.beat >= 0)
        reportBeat (result.beat, result.barBeat);
}

void RackSpaceManager::reportBeat (int beat, int barBeat) noexcept
{
    // While recreateBackgroundRackspace has the pointer at null, a beat gives neither a click nor
    // a report to the listener.
    auto* background = backgroundRackspace.load();

    if (background == nullptr)
        return;

    // barBeat is the beat modulo the numerator: in 4/4, beat 8 gives 0 and the bar's first click,
    // beat 9 gives 1 and the other one.
    if (metronomeOn.load())
        background->playMetronomeClick (barBeat == 0);

    // Loaded once, so the synchronous call and the queued event name the same rackspace even if a
    // switch publishes another in between.
    if (auto* current = audioThreadRackSpace.load())
    {
        if (auto* listener = playHead->getListener())
            listener->beatChangedSync (*current, beat);

        if (auto* notifications = transportNotifications.get())
            notifications->post ({ Event::newBeat, beat, current });
    }
}

void RackSpaceManager::handleTransportEvent (int kind, int beat, RackSpace* rackSpace)
{
    switch (kind)
    {
        case Event::timePropertiesChanged:
            broadcast (MSG_TIME_PROPERTIES_CHANGED);
            break;

        case Event::aboutToStart:
            broadcast (MSG_ABOUT_TO_START);
            break;

        // The pointer is only compared with the show's rackspaces until one matches; it must not
        // be dereferenced before that.
        case Event::newBeat:
            // The rackspace may have left the show since the beat.
            if (auto* listener = playHead->getListener(); listener != nullptr && indexOfRackSpace (rackSpace) >= 0)
                listener->beatChanged (*rackSpace, beat);
            break;

        default:
            break;
    }
}

void RackSpaceManager::releaseAudioThreadRackSpace (RackSpace* leaving)
{
    // Once the lock is held no callback is between reading the pointer and finishing its block,
    // so a rackspace that leaves the show can go, even one a switch has already replaced.
    const juce::ScopedLock sl (playHead->getLock());

    // If a switch has already published another rackspace, that one must stay, so the pointer is
    // cleared only when it still names the leaving one.
    if (audioThreadRackSpace.load() == leaving)
        audioThreadRackSpace = nullptr;
}

void RackSpaceManager::publishAudioThreadRackSpace (RackSpace* rackSpace) noexcept
{
    // A switch only exchanges the pointer: the rackspace switched away from stays alive, so a
    // callback still reporting its beat to it is harmless, and the audio thread never waits.
    audioThreadRackSpace.store (rackSpace);
}

//==============================================================================
void RackSpaceManager::installMidiClockCallbacks (VuxAudioDeviceManager& devices, std::function<void()> onQuarterNote)
{
    devices.setTempoCallback ([this] (float bpm)
    {
        // Only an active rackspace that follows the clock takes its tempo, and not while
        // Link leads.
        auto* current = getCurrentRackSpace (false);

        // setTempo stands last so that it runs only when the other conditions hold, and the
        // rackspace stores the tempo only if it was accepted.
        if (current != nullptr && current->syncClock && ! playHead->isLinkEnabled() && setTempo ((double) bpm))
            current->bpm = bpm;
    });

    devices.setTransportCallback ([this] (bool start) { enablePlayhead (start, false); });
    devices.setClockTickCallback ([this, onQuarterNote = std::move (onQuarterNote)]
    {
        // MIDI clock sends 24 ticks per quarter note, so ticks 24, 48 and so on call back. The
        // count is 0 while the clock is not followed, and 0 % 24 is 0 too, hence the test for
        // ticks > 0. Ticks are counted even when onQuarterNote is empty.
        if (const auto ticks = midiClockTick(); ticks > 0 && ticks % 24 == 0 && onQuarterNote)
            onQuarterNote();
    });
}

juce::int64 RackSpaceManager::midiClockTick() noexcept
{
    return playHead->countMidiClockTick();
}

// While Link is enabled the playhead only remembers this wish, and follows the clock once Link is
// switched off. Until then isClockFollowing returns false.
void RackSpaceManager::setClockFollowing (bool syncClock)
{
    playHead->setMidiClockSync (syncClock);
}

bool RackSpaceManager::isClockFollowing() const
{
    return playHead->isFollowingMidiClock();
}

//==============================================================================
void RackSpaceManager::setMetronomeActive (bool on)
{
    // reportBeat reads this flag at each beat, so a change takes effect from the next one.
    metronomeOn = on;

    if (auto* file = userSettings())
        file->setValue ("metronomeActive", on);

    broadcast (MSG_METRONOME_CHANGED);
}

void RackSpaceManager::recreateBackgroundRackspace()
{
    std::unique_ptr<BackgroundRackspace> old;

    {
        // Other threads reach the background rackspace only under this lock (stopping its
        // players), and the audio thread only inside it.
        const juce::ScopedLock sl (playHead->getLock());
        // The atomic pointer owns its object. The exchange moves that ownership to old, so the
        // slow teardown can run after the lock is released.
        old.reset (backgroundRackspace.exchange (nullptr));
    }

    // Out of the audio device before it goes.
    if (old != nullptr)
        old->deactivate (true, false);

    // The old one is destroyed before its successor is built, so the two do not exist side by
    // side.
    old.reset();

    auto fresh = std::make_unique<BackgroundRackspace> (*this, globals, settings);
    // Kept because release() below empties fresh, and activate() is still to be called.
    auto* added = fresh.get();

    {
        const juce::ScopedLock sl (playHead->getLock());
        // The slot was emptied above, so this normally returns null; anything found here is
        // retired in the same way as the first.
        old.reset (backgroundRackspace.exchange (fresh.release()));
    }

    if (old != nullptr)
        old->deactivate (true, false);

    old.reset();
    // Activated only after it is published, and outside the lock, so the audio callback is not
    // held up meanwhile.
    added->activate();
}

} // namespace vux
