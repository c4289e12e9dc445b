#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Real-time scheduling for the threads whose lateness a musician hears, asked for the way a
    JACK client asks for its own: SCHED_FIFO, below the audio thread.

    JACK runs its clients' audio threads five steps below its server: at 5 under the server's
    default of 10, higher on a tuned machine (65 under `jackd -R -P 70`). These threads stay below
    even the default, in the order their lateness is heard: MIDI input at 4 (it feeds the audio
    thread), script callbacks at 3 (a scripted split answers a note), OSC receive at 2 (a control
    surface). They ask with SCHED_RESET_ON_FORK, so the threads and programs they start (a
    script's external program) begin at normal priority.

    Where the system refuses (no rtprio in the limits), the thread runs on at normal priority and
    the program writes one line to its log for the whole run, naming the first thread refused.
*/
class RealtimePriority
{
public:
    enum class Role
    {
        midiInput,
        scriptCallbacks,
        oscReceive
    };

    /** The SCHED_FIFO priority the thread of that role asks for. */
    static int getPriority (Role role) noexcept;

    /** How the log names the thread of that role. */
    static const char* getThreadName (Role role) noexcept;

    /** Asks for the calling thread's real-time priority; true when it was granted. A refusal
        leaves the thread as it was. */
    static bool requestForThisThread (Role role);

    /** For a thread the class library makes and runs our code on (the MIDI input thread): asks
        on the first call from each thread and does nothing on later ones, so it can sit on a
        path that runs per message. */
    static void requestOncePerThread (Role role);

    /** What answers a request for the calling thread. */
    class Policy
    {
    public:
        virtual ~Policy() = default;

        /** Sets the calling thread's scheduling; 0 when done, else the error number of the
            refusal. */
        virtual int apply (Role role, int priority) = 0;
    };

    /** The system's answer: pthread_setschedparam on the calling thread. */
    static int applySystemScheduling (int priority) noexcept;

    /** While it lives, requests go to the given policy (a test's, one that refuses, say), and a
        refusal is logged once as if the program had just started. */
    class ScopedPolicy
    {
    public:
        explicit ScopedPolicy (Policy& policyToUse);
        ~ScopedPolicy();

    private:
        Policy* const previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedPolicy)
    };

private:
    static void reportRefusal (Role role, int error);
};

} // namespace vux
