/*
 * Wraps one ableton::Link instance. Changes from this side capture a session state, modify it and
 * commit it, through Link's app calls on application threads and its audio calls on the
 * transport's thread. Changes in the session come back through callbacks on Link's thread, where
 * the tempo callback first checks for an echo of this side's own commit. The list of expected
 * echoes is shared by commitTempo and that callback, under its own mutex.
 */
#include "document/LinkSession.h"

#include <ableton/Link.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <mutex>

namespace vux
{

namespace
{
// For example, 1000 becomes 999 and 5 becomes 20.
double heldToLinkRange (double bpm) noexcept
{
    return juce::jlimit (LinkSession::minimumTempo, LinkSession::maximumTempo, bpm);
}
} // namespace

/** The Link instance with the tempos this side committed and has not yet heard back. */
struct LinkSession::Session
{
    explicit Session (double initialTempo) : link (heldToLinkRange (initialTempo)) {}

    /** Remembers a tempo whose echo is due. */
    void expectEcho (double bpm)
    {
        const std::lock_guard<std::mutex> lock (echoMutex);
        // The array is used as a ring: a ninth pending tempo overwrites the oldest of the eight.
        echoes[nextEcho] = { bpm, juce::Time::getMillisecondCounterHiRes() };
        nextEcho = (nextEcho + 1) % echoes.size();
    }

    /** True (and forgotten) when the tempo is one this side committed within the last
        couple of seconds. */
    bool takeEcho (double bpm)
    {
        const std::lock_guard<std::mutex> lock (echoMutex);
        const auto now = juce::Time::getMillisecondCounterHiRes();

        for (auto& echo : echoes)
        {
            // A time of 0 marks an unused entry. The tempo is compared with a tiny tolerance
            // rather than for exact equality.
            if (echo.time > 0.0 && now - echo.time < echoLifetimeMs && std::abs (echo.bpm - bpm) < 1.0e-9)
            {
                // Each entry swallows one callback. After a single commit of 120 has been echoed,
                // a peer's later change to 120 is passed on.
                echo = {};
                return true;
            }
        }

        return false;
    }

    struct Echo
    {
        double bpm = 0.0, time = 0.0;
    };

    // An echo that never arrives expires after two seconds, so it cannot hide a peer's change to
    // the same tempo much later.
    static constexpr double echoLifetimeMs = 2000.0;

    // Declared before the instance, so they outlive its threads while it is torn down.
    std::mutex echoMutex;
    std::array<Echo, 8> echoes {};
    size_t nextEcho = 0;

    ableton::Link link;
};

//==============================================================================
LinkSession::LinkSession (double initialTempo, bool startStopSync, Callbacks callbacks)
    : session (std::make_unique<Session> (initialTempo))
{
    auto& link = session->link;
    link.enableStartStopSync (startStopSync);

    link.setNumPeersCallback ([peersChanged = callbacks.peersChanged] (std::size_t numPeers)
    {
        if (peersChanged != nullptr)
            peersChanged (numPeers);
    });

    // The raw session pointer stays valid for the callback because the Session owns the Link
    // instance that calls it.
    link.setTempoCallback ([s = session.get(), tempoChanged = callbacks.tempoChanged] (double bpm)
    {
        if (tempoChanged != nullptr && ! s->takeEcho (bpm))
            tempoChanged (bpm);
    });

    link.setStartStopCallback ([startStopChanged = callbacks.startStopChanged] (bool isPlaying)
    {
        if (startStopChanged != nullptr)
            startStopChanged (isPlaying);
    });
}

LinkSession::~LinkSession()
{
    if (session->link.isEnabled())
        session->link.enable (false);

    session.reset();
}

void LinkSession::setEnabled (bool shouldBeEnabled)     { session->link.enable (shouldBeEnabled); }
bool LinkSession::isEnabled() const noexcept            { return session->link.isEnabled(); }

void LinkSession::setStartStopSyncEnabled (bool shouldBeEnabled) { session->link.enableStartStopSync (shouldBeEnabled); }
bool LinkSession::isStartStopSyncEnabled() const                 { return session->link.isStartStopSyncEnabled(); }

std::size_t LinkSession::getNumPeers() const noexcept   { return session->link.numPeers(); }

//==============================================================================
void LinkSession::commitTempo (double bpm)
{
    auto& link = session->link;
    const auto tempo = heldToLinkRange (bpm);
    auto state = link.captureAppSessionState();

    // Link answers a change of its tempo, and only a change, through the tempo callback.
    if (state.tempo() == tempo)
        return;

    // Must come before the commit: the callback runs on another thread and could otherwise look
    // for the echo before it is listed. The early return above matters too, since an unchanged
    // tempo brings no callback and its entry would linger, ready to swallow a peer's change.
    session->expectEcho (tempo);
    state.setTempo (tempo, link.clock().micros());
    link.commitAppSessionState (state);
}

double LinkSession::getTempo() const
{
    return session->link.captureAppSessionState().tempo();
}

void LinkSession::commitPlaying (bool isPlaying)
{
    auto& link = session->link;
    auto state = link.captureAppSessionState();

    // Repeating the current state would only give the session a new start or stop time.
    if (state.isPlaying() == isPlaying)
        return;

    state.setIsPlaying (isPlaying, link.clock().micros());
    link.commitAppSessionState (state);
}

bool LinkSession::isPlaying() const
{
    return session->link.captureAppSessionState().isPlaying();
}

//==============================================================================
double LinkSession::getPhaseNow (double quantum) const noexcept
{
    const auto& link = session->link;
    // With a quantum of 4, beat 6.5 lies at phase 2.5.
    return link.captureAudioSessionState().phaseAtTime (link.clock().micros(), quantum);
}

double LinkSession::getBeatNow (double quantum) const noexcept
{
    const auto& link = session->link;
    return link.captureAudioSessionState().beatAtTime (link.clock().micros(), quantum);
}

void LinkSession::forceBeatZeroNow (double quantum) noexcept
{
    auto& link = session->link;
    auto state = link.captureAudioSessionState();
    // Forcing moves the beat at once for the peers as well, where Link's requestBeatAtTime would
    // wait for a matching phase when peers are connected. At 120 bpm, getBeatNow with the same
    // quantum gives about 1 half a second later.
    state.forceBeatAtTime (0.0, link.clock().micros(), quantum);
    link.commitAudioSessionState (state);
}

} // namespace vux
