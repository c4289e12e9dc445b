#include "script/runtime/ScriptCallbackScheduler.h"

#include "platform/RealtimePriority.h"
#include "platform/ThreadRecord.h"
#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/ScriptLogSink.h"

#include <cerrno>
#include <iostream>

namespace vux
{

namespace
{
    std::atomic<ScriptCallbackScheduler*> schedulerInstance { nullptr };

    void report (const juce::String& text)
    {
        std::cout << text << "\n" << std::flush;

        const ScriptLogSink::InUse log;

        if (auto* sink = log.get())
            sink->displayText (text, true);
    }
} // namespace

ScriptCallbackScheduler::ScriptCallbackScheduler (int queueCapacity)
    : juce::Thread ("ScriptCallbackScheduler"),
      queue (static_cast<size_t> (juce::jmax (2, queueCapacity)))
{
    sem_init (&wakeUp, 0, 0);

    // The program's own scheduler lives until exit and stops its thread then.
    makeThreadRecordBeforeThisObject();

    ScriptCallbackScheduler* none = nullptr;
    schedulerInstance.compare_exchange_strong (none, this);

    startThread();
}

ScriptCallbackScheduler::~ScriptCallbackScheduler()
{
    signalThreadShouldExit();
    sem_post (&wakeUp);
    stopThread (500);

    // What was still waiting is dropped, and with it the objects its records own.
    for (ScriptCallbackRecord record; queue.pop (record);)
        record.releaseOwnedObject();

    ScriptCallbackScheduler* self = this;
    schedulerInstance.compare_exchange_strong (self, nullptr);
    sem_destroy (&wakeUp);
}

ScriptCallbackScheduler* ScriptCallbackScheduler::getInstance() noexcept
{
    if (auto* current = schedulerInstance.load())
        return current;

    // The program's own scheduler, made on first use (the show makes it as it starts) and
    // taking over again whenever a scheduler made by someone else goes.
    static ScriptCallbackScheduler processWide;
    ScriptCallbackScheduler* none = nullptr;
    schedulerInstance.compare_exchange_strong (none, &processWide);
    return schedulerInstance.load();
}

bool ScriptCallbackScheduler::Schedule (ScriptCallbackRecord record)
{
    if (suspended.load())
        return false;

    record.epoch = epoch.load();
    const bool queued = queue.push (record);

    if (! queued)
        numDropped.fetch_add (1);

    wake();
    return queued;
}

bool ScriptCallbackScheduler::scheduleClosure (ScriptCallbackRecord::ClosureFunction function, void* context)
{
    ScriptCallbackRecord record;
    record.closure = function;
    record.context = context;
    return Schedule (record);
}

void ScriptCallbackScheduler::ClearQueue (bool suspend)
{
    if (suspend)
        suspended.store (true);

    // Records carry the epoch they were queued in; the thread skips those of an older one.
    epoch.fetch_add (1);
}

void ScriptCallbackScheduler::setSuspended (bool shouldBeSuspended) noexcept
{
    suspended.store (shouldBeSuspended);
}

void ScriptCallbackScheduler::wake() noexcept
{
    // Only a sleeping thread needs the (system-call) post; a busy one finds the record itself.
    if (sleeping.exchange (false))
        sem_post (&wakeUp);
}

void ScriptCallbackScheduler::waitForWork()
{
    while (sem_wait (&wakeUp) != 0 && errno == EINTR)
    {
    }
}

void ScriptCallbackScheduler::run()
{
    RealtimePriority::requestForThisThread (RealtimePriority::Role::scriptCallbacks);
    ScriptCallbackRecord record;

    while (! threadShouldExit())
    {
        if (! queue.pop (record))
        {
            reportDrops();
            sleeping.store (true);

            // A record queued before the flag was set has not posted: look once more.
            if (! queue.pop (record))
            {
                if (threadShouldExit())
                    break;

                waitForWork();
                continue;
            }

            sleeping.store (false);
        }

        runRecord (record);
        record.releaseOwnedObject();
        record.clearMidiMessage();
        reportDrops();
    }
}

void ScriptCallbackScheduler::runRecord (ScriptCallbackRecord& record)
{
    if (record.epoch != epoch.load())
        return;

    try
    {
        if (record.closure != nullptr)
            record.closure (record.context);
        else
            RuntimeEngine::runQueuedCallback (record);
    }
    catch (const std::exception& e)
    {
        report ("Callback Scheduler: " + juce::String::fromUTF8 (e.what()));
    }
    catch (...)
    {
        report ("Unexpected error");
    }
}

void ScriptCallbackScheduler::reportDrops()
{
    const auto dropped = numDropped.load();

    if (dropped == numDropsReported)
        return;

    const auto newDrops = dropped - numDropsReported;
    numDropsReported = dropped;
    report ("Callback Scheduler: " + juce::String ((juce::int64) newDrops)
            + " callback(s) dropped because the callback queue was full");
}

} // namespace vux
