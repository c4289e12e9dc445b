#pragma once

#include "app/BasicTimer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace vux
{

class FunctionGenerator;
class FGTimer;
class RuntimeEngine;

/** Owns the function generators of one script host and drives the active ones, and the
    script's TimerTick block, from one 20 ms timer on the message thread.

    Only this manager queues the TimerTick callback, so a script never gets two ticks for one.
    Binding and deleting run on the message thread, the thread of the timer, so a tick never
    works on a generator that is being deleted; the script's built-in functions start and stop
    generators from the callback thread through the active set, under the manager's lock. */
class FunctionGeneratorManager
{
public:
    /** The time in milliseconds; the high-resolution counter unless a test gives its own. */
    using Clock = std::function<double()>;

    static constexpr int timerPeriodMs = 20;

    /** @param engine  the script engine of the host: callbacks are queued into it and its
                        entry names are looked up */
    explicit FunctionGeneratorManager (RuntimeEngine& engine);
    virtual ~FunctionGeneratorManager();

    /** Makes a generator of a script type code (18 ramp, 19 square wave, 20 envelope), named and
        owned by this manager; null for any other code. */
    FunctionGenerator* createGenerator (int typeCode, const juce::String& name);

    /** Takes ownership of a generator and gives it the name and the engine. */
    FunctionGenerator* AddGenerator (std::unique_ptr<FunctionGenerator> generator, const juce::String& name);

    /** Enabling starts a generator that is not active (from the current time, afresh) and
        leaves an active one as it runs; disabling takes it out of the active set. The test and
        the change are one step under the manager's lock. The timer is left as it is. */
    void setGeneratorEnabled (FunctionGenerator& generator, bool enable);

    void AddActiveGenerator (FunctionGenerator* generator);
    void RemoveActiveGenerator (FunctionGenerator* generator);
    bool isActive (const FunctionGenerator* generator) const;

    /** Deletes every generator, the timer-tick generator included. The timer keeps its state. */
    void DeleteAllGenerators();

    /** After a script's system initialisation: looks up each generator's TimePassing block,
        makes the timer-tick generator when the script has a TimerTick block, and starts the
        timer when anything is there to drive. */
    void BindCallbacks();

    /** One tick of the timer: updates every active generator, then the timer-tick generator. */
    void OnTimer (double now);

    /** Starts the timer when it is not running and there is something to drive. */
    void StartGeneratorTimers();

    /** Stops the timer at the end of its next tick. */
    void requestTimerStop();

    bool isTimerRunning() const { return timer.isRunning(); }

    void setClock (Clock newClock);
    double now() const;

    int getNumGenerators() const;
    FunctionGenerator* getGenerator (int index) const;
    FGTimer* getTimerTickGenerator() const noexcept { return timerTickGenerator.get(); }

private:
    void startTimerIfNeeded();

    RuntimeEngine& engine;
    BasicTimer<FunctionGeneratorManager> timer;
    std::set<const FunctionGenerator*> activeGenerators;
    std::vector<std::unique_ptr<FunctionGenerator>> generators;
    mutable juce::CriticalSection lock;
    std::unique_ptr<FGTimer> timerTickGenerator;
    std::atomic<bool> stopRequested { false };
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FunctionGeneratorManager)
};

} // namespace vux
