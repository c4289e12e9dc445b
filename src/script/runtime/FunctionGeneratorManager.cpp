/*
 * Owns the generators and feeds them the time from a single timer. Generators are added first;
 * binding then attaches their script addresses and starts the timer if there is work, whereas
 * enabling one later needs a separate call to start the timer. Each tick works on a copy of the
 * active set and calls the timer-tick generator directly, outside that set. Methods holding the
 * lock call others that take it again, which relies on juce::CriticalSection being re-entrant.
 */
#include "script/runtime/FunctionGeneratorManager.h"

#include "script/compiler/CallbackNames.h"
#include "script/runtime/ADSR.h"
#include "script/runtime/FGRamp.h"
#include "script/runtime/FGSquareWave.h"
#include "script/runtime/FGTimer.h"
#include "script/runtime/RuntimeEngine.h"

namespace vux
{

FunctionGeneratorManager::FunctionGeneratorManager (RuntimeEngine& scriptEngine)
    : engine (scriptEngine), clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
}

FunctionGeneratorManager::~FunctionGeneratorManager()
{
    // The timer goes first so that no tick meets a deleted generator. The generators must then go
    // before the members are torn down, because their destructors use the lock and the active set.
    timer.stop();
    DeleteAllGenerators();
}

FunctionGenerator* FunctionGeneratorManager::createGenerator (int typeCode, const juce::String& name)
{
    std::unique_ptr<FunctionGenerator> generator;

    switch (typeCode)
    {
        case 18: generator = std::make_unique<FGRamp> (*this); break;
        case 19: generator = std::make_unique<FGSquareWave> (*this); break;
        case 20: generator = std::make_unique<ADSR> (*this); break;
        default: return nullptr;
    }

    return AddGenerator (std::move (generator), name);
}

FunctionGenerator* FunctionGeneratorManager::AddGenerator (std::unique_ptr<FunctionGenerator> generator, const juce::String& name)
{
    generator->name = name;
    generator->engine = &engine;

    const juce::ScopedLock sl (lock);
    generators.push_back (std::move (generator));
    // The pointer stays valid when the vector grows, since only the owning pointers move, not the
    // generators.
    return generators.back().get();
}

void FunctionGeneratorManager::setGeneratorEnabled (FunctionGenerator& generator, bool enable)
{
    const juce::ScopedLock sl (lock);

    if (! enable)
        activeGenerators.erase (&generator);
    else if (activeGenerators.count (&generator) == 0)
        generator.start();
}

void FunctionGeneratorManager::AddActiveGenerator (FunctionGenerator* generator)
{
    const juce::ScopedLock sl (lock);
    // Forgets the position of an earlier run. Otherwise a one-shot generator disabled at 990 and
    // started again would look wrapped at its first update and be removed at once.
    generator->lastPosition = -1.0;
    activeGenerators.insert (generator);
}

void FunctionGeneratorManager::RemoveActiveGenerator (FunctionGenerator* generator)
{
    const juce::ScopedLock sl (lock);
    activeGenerators.erase (generator);
}

bool FunctionGeneratorManager::isActive (const FunctionGenerator* generator) const
{
    const juce::ScopedLock sl (lock);
    return activeGenerators.count (generator) > 0;
}

void FunctionGeneratorManager::DeleteAllGenerators()
{
    const juce::ScopedLock sl (lock);
    // Each destructor calls RemoveActiveGenerator() and so erases its own entry while the set is
    // still usable; the clear at the end drops whatever is left.
    generators.clear();
    timerTickGenerator.reset();
    activeGenerators.clear();
}

void FunctionGeneratorManager::BindCallbacks()
{
    {
        const juce::ScopedLock sl (lock);

        for (auto& generator : generators)
        {
            // Starts at -1, which report() takes as no callback, and is stored whatever the lookup
            // returns, so an address from an earlier binding is replaced.
            int address = -1;
            engine.GetFunctionAddress (script::GetCallbackFunctionName (generator->name, 14), address);
            generator->callbackAddress = address;
        }

        int tickAddress = -1;

        if (engine.GetFunctionAddress ("$timertick", tickAddress))
        {
            timerTickGenerator = std::make_unique<FGTimer> (*this);
            timerTickGenerator->name = "$timertick";
            timerTickGenerator->engine = &engine;
            timerTickGenerator->callbackAddress = tickAddress;
        }
    }

    startTimerIfNeeded();
}

void FunctionGeneratorManager::OnTimer (double time)
{
    // Updating from a copy, outside the lock, lets a one-shot generator remove itself from the set
    // without breaking the loop. A generator disabled after the copy was made may still get this
    // one update.
    std::vector<FunctionGenerator*> active;

    {
        const juce::ScopedLock sl (lock);

        for (auto* generator : activeGenerators)
            active.push_back (const_cast<FunctionGenerator*> (generator));
    }

    for (auto* generator : active)
        generator->Update (time);

    if (timerTickGenerator != nullptr)
        timerTickGenerator->Tick();

    // The exchange clears the request while reading it, so one request stops the timer once and
    // does not end a later run.
    if (stopRequested.exchange (false))
        timer.stop();
}

void FunctionGeneratorManager::StartGeneratorTimers()
{
    startTimerIfNeeded();
}

void FunctionGeneratorManager::startTimerIfNeeded()
{
    const juce::ScopedLock sl (lock);

    if (! timer.isRunning() && (timerTickGenerator != nullptr || ! activeGenerators.empty()))
        timer.start (this, &FunctionGeneratorManager::OnTimer, timerPeriodMs);
}

void FunctionGeneratorManager::requestTimerStop()
{
    // A request made while the timer is stopped is dropped; if kept, it would end the next run
    // after its first tick.
    if (timer.isRunning())
        stopRequested = true;
}

void FunctionGeneratorManager::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

double FunctionGeneratorManager::now() const
{
    return clock();
}

int FunctionGeneratorManager::getNumGenerators() const
{
    const juce::ScopedLock sl (lock);
    return (int) generators.size();
}

FunctionGenerator* FunctionGeneratorManager::getGenerator (int index) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (index, (int) generators.size()) ? generators[(size_t) index].get() : nullptr;
}

} // namespace vux
