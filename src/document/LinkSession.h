#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace vux
{

/** The program's place in an Ableton Link session: tempo, beat and phase shared with the
    peers on the network, and optionally start and stop.

    Built disabled: nothing goes out on the network until setEnabled (true). Link keeps its
    tempos within 20 to 999 bpm; what is committed here is held to that range.

    The callbacks run on a thread of Link's own. A tempo that this side committed itself comes
    back through the tempo callback; those echoes are recognised and not passed on, so that a
    tempo outside Link's range (1000 here, 999 there) does not come back as a new tempo.

    The audio-thread operations (marked so) are realtime-safe and may only be called from the
    one thread that runs the transport; the others from any other thread.
*/
class LinkSession
{
public:
    struct Callbacks
    {
        std::function<void (std::size_t numPeers)> peersChanged;
        std::function<void (double bpm)> tempoChanged;
        std::function<void (bool isPlaying)> startStopChanged;
    };

    static constexpr double minimumTempo = 20.0, maximumTempo = 999.0;

    LinkSession (double initialTempo, bool startStopSync, Callbacks callbacks);

    /** Disables the session first, then tears it down; no callback runs afterwards. */
    ~LinkSession();

    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept;

    void setStartStopSyncEnabled (bool shouldBeEnabled);
    bool isStartStopSyncEnabled() const;

    std::size_t getNumPeers() const noexcept;

    //==============================================================================
    // Application threads.

    /** Sets the session's tempo now, held to 20..999. */
    void commitTempo (double bpm);

    /** The session's tempo as this side sees it. */
    double getTempo() const;

    /** Sets the session's playing state now, when it differs. */
    void commitPlaying (bool isPlaying);
    bool isPlaying() const;

    //==============================================================================
    // The audio thread.

    /** Where now lies in the bar of `quantum` beats, 0 <= phase < quantum. */
    double getPhaseNow (double quantum) const noexcept;

    /** The session's beat now, aligned to bars of `quantum` beats. */
    double getBeatNow (double quantum) const noexcept;

    /** Puts beat 0 at now, on a bar boundary, and commits it. */
    void forceBeatZeroNow (double quantum) noexcept;

private:
    struct Session;
    std::unique_ptr<Session> session;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkSession)
};

} // namespace vux
